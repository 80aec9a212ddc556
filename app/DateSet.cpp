/*
 * Lets the user set the report's financial year from the choices of ReportYearChoices. It locks
 * the list to a year already set, except when the report-file reader's change-of-year flag is
 * raised. OK stores the chosen year in the global report state and marks the document changed.
 * CYearChooserScreen runs the dialog for the reader.
 */
#include "app/DateSet.h"

#include "model/files/QuillonDoc.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "ui/SmallControls.h"

const ScreenIds& CDateSet::Ids()
{
    static const ScreenIds ids{"CDateSet", IDD, {kTitle, kYear, kHelp, IDOK}, kHelp, HelpPage::YearEnded};
    return ids;
}

CDateSet::CDateSet(QWidget* parent) : CDialog(Ids(), parent) {}

bool CDateSet::OnInitDialog()
{
    if (!g_toolTipYear.IsCreated())
        g_toolTipYear.Create(this);
    SetComboItems(kYear, ReportYearChoices());

    if (g_strYearEnded.IsEmpty()) {
        EnableItem(kYear, true);
    } else if (g_bC01YearChange == 1) {
        EnableItem(kYear, true);
        g_bC01YearChange = 0;
    } else {
        m_strYear = g_strYearEnded;
        EnableItem(kYear, false);
    }
    // Fails when the year is not among the choices; it is then appended and selected.
    if (!SelectComboText(kYear, m_strYear)) {
        // a year from a file that the list does not offer is still shown
        std::vector<CString> items = GetComboItems(kYear);
        items.push_back(m_strYear);
        SetComboItems(kYear, items);
        SelectComboText(kYear, m_strYear);
    }
    return true;
}

void CDateSet::OnOK()
{
    g_strYearEnded = GetDlgItemText(kYear);
    // The dialog stays open until a year is chosen.
    if (g_strYearEnded.IsEmpty()) {
        AfxMessageBox("You must select a year from the drop down list.");
        return;
    }
    // For "2024", g_nYearEnded becomes 2024 and g_strYearPrevious becomes "2023". Text that does
    // not parse leaves both unchanged but is still stored in g_strYearEnded.
    if (const std::optional<int> year = ParseReportYear(g_strYearEnded)) {
        g_nYearEnded = *year;
        g_strYearPrevious = CString::Formatted("%04d", g_nYearEnded - 1);
    }
    GetActiveDocument()->SetModifiedFlag(true);
    EndDialog(IDOK);
}

bool CYearChooserScreen::RunYearChooser()
{
    CDateSet dlg;
    return dlg.DoModal() == IDOK;
}
