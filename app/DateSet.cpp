#include "app/DateSet.h"

#include "model/FinancialYear.h"
#include "model/QuillonDoc.h"
#include "model/ReportState.h"
#include "platform/Services.h"
#include "ui/SmallControls.h"

CDateSet::CDateSet(QWidget* parent) : CDialog(IDD, parent)
{
}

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
    if (g_strYearEnded.IsEmpty()) {
        AfxMessageBox("You must select a year from the drop down list.");
        return;
    }
    const std::vector<CString> years = ReportYearChoices();
    for (const CString& y : years) {
        if (y == g_strYearEnded) {
            g_nYearEnded = std::stoi(y.ToStdString());
            g_strYearPrevious = CString::Formatted("%04d", g_nYearEnded - 1);
        }
    }
    GetActiveDocument()->SetModifiedFlag(true);
    EndDialog(IDOK);
}

bool CYearChooserScreen::RunYearChooser()
{
    CDateSet dlg;
    return dlg.DoModal() == IDOK;
}
