/*
 * Shows the lines an import did not take, as a three-column table: place, column and problem. The
 * problem list is moved into the screen. Its headings name the first two columns, and its rows
 * fill the table. Copy puts the table on the clipboard, Save writes it through SaveImportProblems,
 * and ShowImportProblems opens the screen only when there is at least one row.
 */
#include "screens/ImportProblems.h"

#include <utility>

const ScreenIds& CImportProblems::Ids()
{
    static const ScreenIds ids{
        "CImportProblems", IDD, {kTitle, kNote, kList, kCopy, kSave, kClose}, 0, HelpPage::Index};
    return ids;
}

std::vector<ListColumn> CImportProblems::Columns(const ImportProblemList& problems)
{
    // the headings live as long as the screen: they are the list's own texts
    return {{problems.placeHeading.GetString(), LVCFMT_RIGHT, 50},
            {problems.columnHeading.GetString(), LVCFMT_LEFT, 130},
            {"Problem", LVCFMT_LEFT, 620}};
}

CImportProblems::CImportProblems(ImportProblemList problems, QWidget* parent)
    : CDialog(Ids(), parent), m_problems(std::move(problems)), m_list(*this, kList, Columns(m_problems))
{
    OnClicked(kCopy, [this] { m_list.CopyTableToClipboard(); });
    OnClicked(kSave, [this] { SaveImportProblems(m_problems); });
}

bool CImportProblems::OnInitDialog()
{
    SetDlgItemText(kTitle, m_problems.title);
    SetDlgItemText(kNote, m_problems.note);
    m_list.Setup();
    m_list.Fill(ImportProblemRows(m_problems));
    return true;
}

void ShowImportProblems(const ImportProblemList& problems)
{
    // An empty list opens no screen at all.
    if (problems.rows.empty())
        return;
    CImportProblems screen(problems);
    screen.DoModal();
}
