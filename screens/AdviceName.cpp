/*
 * Collects the date for the advices of every included payee and the six parts of their file names.
 * OnOK writes them into report globals, runs CreateAllPdfAdvices and closes the screen.
 */
#include "screens/AdviceName.h"

#include "advice/AdviceRun.h"
#include "model/report/ReportState.h"
#include "ui/DatePicker.h"
#include "ui/SmallControls.h"

#include <QApplication>

namespace {

// Each of the four field combos offers these; " " leaves that part blank, as kField2 and kField3
// start.
const std::vector<CString> kFieldItems = {" ", "ABN", "Payee_ID", "Payee_Name", "Ref_No", "Year"};

}   // namespace

const ScreenIds& AdviceName::Ids()
{
    static const ScreenIds ids{
        "AdviceName",
        IDD,
        {kTitle, kDate, kFirstText, kField1, kField2, kField3, kField4, kLastText, kHelp, kSelectFolder, kCancel},
        kHelp,
        HelpPage::GenerateNoAbn};
    return ids;
}

AdviceName::AdviceName(QWidget* parent) : CDialog(Ids(), parent) {}

bool AdviceName::OnInitDialog()
{
    Item<CDatePicker>(kDate)->SetDate(QDate::currentDate());
    SetDlgItemText(kFirstText, CString());
    for (int id : {kField1, kField2, kField3, kField4})
        SetComboItems(id, kFieldItems);
    SelectComboText(kField1, "Payee_Name");
    SelectComboText(kField2, " ");
    SelectComboText(kField3, " ");
    SelectComboText(kField4, "Year");
    SetDlgItemText(kLastText, "Payment_Advice");
    return true;
}

void AdviceName::OnOK()
{
    const auto date = Item<CDatePicker>(kDate)->DateForOK();
    if (!date)
        return;
    g_strAdviceSingle = "No";
    // Unpadded day/month/year, for example 5/7/2024.
    g_strAdviceDate = CString::Formatted("%d/%d/%d", date->day(), date->month(), date->year());
    const int ids[6] = {kFirstText, kField1, kField2, kField3, kField4, kLastText};
    // Filled in screen order: first text, the four fields, last text, into g_astrAdviceNamePart[0]
    // to [5].
    for (int i = 0; i < 6; ++i)
        g_astrAdviceNamePart[i] = GetDlgItemText(ids[i]);
    CreateAllPdfAdvices();
    EndDialog(IDOK);
}

void CreateAllPdfAdvices()
{
    // Set before the folder dialog is made.
    g_strFolderPurpose = "1";
    CFolderDialog folder(QApplication::activeWindow());
    WriteAllPdfAdvices();
}
