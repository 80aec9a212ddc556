#include "screens/CPayer3.h"

#include "model/HelpPages.h"
#include "model/PayerChecks.h"
#include "model/PayerListOps.h"
#include "model/QuillonDoc.h"
#include "model/ReportState.h"
#include "platform/Services.h"
#include "screens/Payer_List.h"
#include "screens/ScreenSupport.h"
#include "ui/SmallControls.h"

namespace {

struct Shown {
    int control;
    int slot;
};
// The payer values the screen shows (the ABN apart, which it shows in groups).
const Shown kShown[] = {
    {CPayer3::kName, kPayerName},       {CPayer3::kAbn, kPayerAbn},         {CPayer3::kTradingName, kPayerTradingName},
    {CPayer3::kBranch, kPayerBranch},   {CPayer3::kLine1, kPayerLine1},     {CPayer3::kLine2, kPayerLine2},
    {CPayer3::kSuburb, kPayerSuburb},   {CPayer3::kState, kPayerState},     {CPayer3::kPostcode, kPayerPostcode},
    {CPayer3::kCountry, kPayerCountry}, {CPayer3::kContact, kPayerContact}, {CPayer3::kPhone, kPayerPhone},
    {CPayer3::kFax, kPayerFax},         {CPayer3::kEmail, kPayerEmail},
};

struct Tip {
    int control;
    const char* text;
};
const Tip kTips[] = {
    {1001, "Enter the Business Name of the Payer - as per ABN Registration"},
    {1003, "Enter the Trading Name of the Payer - if any"},
    {1011, "Enter Payer's 11 digit ABN"},
    {1000, "Choose Payer's Branch No. Use 001 if none allocated by ATO"},
    {1255, "Enter Payer's postal address Line 1"},
    {1256, "Enter Payer's postal address Line 2 - leave empty if none"},
    {1257, "Enter suburb, town or city of Payer's postal address"},
    {1258, "Enter 4 digit postcode for the postal address of the Payer"},
    {1051, "Choose the state or territory for the postal address of the Payer"},
    {1259, "Enter Payer's Country - leave blank if Australia"},
    {1260, "Enter the name of a Payer contact person"},
    {1261, "Enter the 10 digit phone number of the nominated contact person"},
    {1262, "Enter Payer's 10 digit fax number"},
    {1263, "Enter Payer's email address"},
    {1213, "Click to view online help"},
    {2, "Click to close this screen without saving changes."},
    {1, "Click to update Payer Details in this report and close this window"},
};

}  // namespace

CPayer3::CPayer3(QWidget* parent) : CDialog(IDD, parent)
{
    OnClicked(kSelect, [this] { OnSelect(); });
    OnClicked(kHelp, [] { OpenHelpPageFor(IDD); });
}

bool CPayer3::OnInitDialog()
{
    SetTitleFont(*this, kTitle, "Tahoma");
    ShowPayer();
    TakePayerSnapshot();
    if (!g_toolTipPayer.IsCreated())
        g_toolTipPayer.Create(this);
    for (const Tip& t : kTips)
        g_toolTipPayer.AddWindowTool(t.text, GetDlgItem(t.control));
    return true;
}

void CPayer3::ShowPayer()
{
    const PayerSlots block = ReportPayerSlots();
    for (const Shown& s : kShown)
        SetDlgItemText(s.control, s.slot == kPayerAbn ? AbnDisplayForm(block[s.slot]) : block[s.slot]);
}

void CPayer3::ReadBack()
{
    PayerSlots block = ReportPayerSlots();
    for (const Shown& s : kShown)
        block[s.slot] = GetDlgItemText(s.control);
    block[kPayerAbn].Remove(' ');
    SetReportPayerSlots(block);
}

void CPayer3::OnOK()
{
    ReadBack();
    UpdatePayerForReport();
    EndDialog(IDOK);
}

void CPayer3::OnCancel()
{
    ReadBack();
    if (!PayerDiffersFromSnapshot()) {
        EndDialog(IDCANCEL);
        return;
    }
    switch (AfxMessageBox(kCancelQuestion, MB_YESNOCANCEL)) {
    case IDYES:
        GetActiveDocument()->SetModifiedFlag(true);
        OnOK();
        break;
    case IDNO:
        EndDialog(IDCANCEL);
        break;
    default:
        break;   // the screen stays open
    }
}

void CPayer3::OnSelect()
{
    Payer_List dlg;
    dlg.DoModal();
    if (g_bMyobSpendMoneyFlag == 1) {
        EndDialog(0);
        return;
    }
    SetTitleFont(*this, kTitle, "Tahoma");
    ShowPayer();
}
