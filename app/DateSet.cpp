#include "app/DateSet.h"

#include "model/HelpPages.h"
#include "model/FinancialYear.h"
#include "model/QuillonDoc.h"
#include "model/ReportState.h"
#include "platform/Services.h"
#include "ui/SmallControls.h"

CDateSet::CDateSet(QWidget* parent) : CDialog(206, parent)
{
}

bool CDateSet::OnInitDialog()
{
    SetItemFont(1266, ProgramFont("Tahoma", 14));
    if (!g_toolTipYear.IsCreated())
        g_toolTipYear.Create(this);
    OnClicked(1002, [] { OpenHelpPageFor(206); });
    SetComboItems(1000, ReportYearChoices());

    if (g_strYearEnded.IsEmpty()) {
        EnableItem(1000, true);
    } else if (g_bC01YearChange == 1) {
        EnableItem(1000, true);
        g_bC01YearChange = 0;
    } else {
        m_strYear = g_strYearEnded;
        EnableItem(1000, false);
    }
    if (!SelectComboText(1000, m_strYear)) {
        // a year from a file that the list does not offer is still shown
        std::vector<CString> items = GetComboItems(1000);
        items.push_back(m_strYear);
        SetComboItems(1000, items);
        SelectComboText(1000, m_strYear);
    }
    return true;
}

void CDateSet::OnOK()
{
    g_strYearEnded = GetDlgItemText(1000);
    if (g_strYearEnded.IsEmpty()) {
        AfxMessageBox("You must select a year from the drop down list.");
        return;
    }
    const std::vector<CString> years = ReportYearChoices();
    for (const CString& y : years) {
        if (y == g_strYearEnded) {
            g_nYearEnded = std::stoi(y.str());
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
