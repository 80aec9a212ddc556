/*
 * Shows, read-only and without check boxes, the values that the report file will cut. The columns
 * come from CutValues' names, and the rows and count from the CutValues the dialog owns.
 * AskWriteAnyway runs it modally and turns the result into a yes or no.
 */
#include "app/CutValuesList.h"

#include <utility>

const std::vector<ListColumn>& CCutValuesList::CutColumns()
{
    static const std::vector<ListColumn> columns = [] {
        // Widths pair with the column names by index, so there can be at most four names.
        const int widths[] = {230, 140, 220, 210};
        std::vector<ListColumn> c;
        const std::vector<CString>& names = CutValues::ColumnNames();
        for (size_t i = 0; i < names.size(); ++i)
            c.push_back({names[i].GetString(), LVCFMT_LEFT, widths[i]});
        return c;
    }();
    return columns;
}

const ScreenIds& CCutValuesList::Ids()
{
    static const ScreenIds ids{"CCutValuesList",
                               IDD,
                               {kTitle, kNote, kList, kCount, kCopy, kHelp, kWrite, kGoBack},
                               kHelp,
                               HelpPage::Generate};
    return ids;
}

CCutValuesList::CCutValuesList(CutValues cuts, QWidget* parent)
    : CDialog(Ids(), parent), m_cuts(std::move(cuts)), m_list(*this, kList, CutColumns())
{
    OnClicked(kCopy, [this] { m_list.CopyTableToClipboard(); });
}

bool CCutValuesList::OnInitDialog()
{
    m_list.Setup();
    List().SetCheckBoxes(false);   // nothing here is chosen: the list only tells
    m_list.Fill(m_cuts.RowTexts());
    const int count = int(m_cuts.Rows().size());
    SetDlgItemText(kCount,
                   count == 1 ? CString("1 value will be cut.") : CString::Formatted("%d values will be cut.", count));
    return true;
}

bool CCutValuesList::AskWriteAnyway(const CutValues& cuts)
{
    CCutValuesList dlg(cuts);
    // Only Write File (IDOK) returns true; Go Back, Escape and the close box give false.
    return dlg.DoModal() == IDOK;
}
