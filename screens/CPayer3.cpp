/*
 * Edits the report's own payer. kShown gives, for each payer slot, the control that shows it;
 * m_fields is built from pointers into m_shown and these ids. OnInitDialog shows the payer and
 * takes a snapshot. ReadBack writes the typed values into the report's payer slots; Update (OnOK)
 * then calls UpdatePayerForReport. OnCancel compares the report's payer with the snapshot and asks
 * before discarding. Select opens the payer list and then shows the payer again from the report.
 */
#include "screens/CPayer3.h"

#include "model/checks/PayerChecks.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/PayerListOps.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "screens/Payer_List.h"
#include "screens/ScreenSupport.h"
#include "ui/SmallControls.h"

namespace {

// By payer slot (as CPayerForm::kEdits): what the screen shows.
const std::array<int, kPayerSlots> kShown = {CPayer3::kName,
                                             CPayer3::kAbn,
                                             CPayer3::kTradingName,
                                             CPayer3::kBranch,
                                             CPayer3::kLine1,
                                             CPayer3::kLine2,
                                             CPayer3::kSuburb,
                                             CPayer3::kState,
                                             CPayer3::kPostcode,
                                             CPayer3::kCountry,
                                             CPayer3::kContact,
                                             CPayer3::kPhone,
                                             CPayer3::kFax,
                                             0,
                                             0,
                                             0,
                                             0,
                                             CPayer3::kEmail,
                                             0,
                                             0,
                                             0};

// Each control id with its tip text, attached in OnInitDialog.
const ControlTip kTips[] = {
    {CPayer3::kName, "Enter the Business Name of the Payer - as per ABN Registration"},
    {CPayer3::kTradingName, "Enter the Trading Name of the Payer - if any"},
    {CPayer3::kAbn, "Enter Payer's 11 digit ABN"},
    {CPayer3::kBranchCombo, "Choose Payer's Branch No. Use 001 if none allocated by ATO"},
    {CPayer3::kLine1, "Enter Payer's postal address Line 1"},
    {CPayer3::kLine2, "Enter Payer's postal address Line 2 - leave empty if none"},
    {CPayer3::kSuburb, "Enter suburb, town or city of Payer's postal address"},
    {CPayer3::kPostcode, "Enter 4 digit postcode for the postal address of the Payer"},
    {CPayer3::kStateCombo, "Choose the state or territory for the postal address of the Payer"},
    {CPayer3::kCountry, "Enter Payer's Country - leave blank if Australia"},
    {CPayer3::kContact, "Enter the name of a Payer contact person"},
    {CPayer3::kPhone, "Enter the 10 digit phone number of the nominated contact person"},
    {CPayer3::kFax, "Enter Payer's 10 digit fax number"},
    {CPayer3::kEmail, "Enter Payer's email address"},
    {CPayer3::kHelp, "Click to view online help"},
    {CPayer3::kCancel, "Click to close this screen without saving changes."},
    {CPayer3::kUpdate, "Click to update Payer Details in this report and close this window"},
};

}   // namespace

const ScreenIds& CPayer3::Ids()
{
    static const ScreenIds ids{"CPayer3",
                               IDD,
                               {kTitle, kSelect, kName,     kTradingName, kAbn,     kBranch,      kLine1,
                                kLine2, kSuburb, kPostcode, kState,       kCountry, kContact,     kPhone,
                                kFax,   kEmail,  kHelp,     kUpdate,      kCancel,  kBranchCombo, kStateCombo},
                               kHelp,
                               HelpPage::PayerDetails};
    return ids;
}

CPayer3::CPayer3(QWidget* parent)
    : CDialog(Ids(), parent), m_fields(CFieldTable::FromSlots(SlotPointers(m_shown), kShown))
{
    OnClicked(kSelect, [this] { OnSelect(); });
    // Update runs OnOK, so OnCancel's Dispatch(kUpdate) saves by the same path.
    OnClicked(kUpdate, [this] { OnOK(); });
}

bool CPayer3::OnInitDialog()
{
    ShowPayer();
    // Taken after ShowPayer, so it holds the payer as it was when the screen opened.
    TakePayerSnapshot();
    AttachToolTips(g_toolTipPayer, *this, kTips);
    return true;
}

void CPayer3::ShowPayer()
{
    // m_shown is refilled from the report each time, so the controls show the report's current
    // payer.
    m_shown = ReportPayerSlots();
    m_fields.Load(*this);
    // Replaces the ABN text Load wrote with its display form.
    SetDlgItemText(kAbn, AbnDisplayForm(m_shown[kPayerAbn]));
}

void CPayer3::ReadBack()
{
    // Starting from the report's slots means slots that have no control (0 in kShown) keep their
    // report values when Store writes the shown ones.
    m_shown = ReportPayerSlots();
    m_fields.Store(*this);
    // Strips the display form's spaces, for example "12 345 678 901" becomes "12345678901".
    m_shown[kPayerAbn].Remove(' ');
    SetReportPayerSlots(m_shown);
}

void CPayer3::OnOK()
{
    ReadBack();
    UpdatePayerForReport();
    EndDialog(IDOK);
}

void CPayer3::OnCancel()
{
    // The typed values are in the report before the comparison, so any edit makes it differ from
    // the snapshot.
    ReadBack();
    if (!PayerDiffersFromSnapshot()) {
        EndDialog(IDCANCEL);
        return;
    }
    switch (AfxMessageBox(kCancelQuestion, MB_YESNOCANCEL)) {
    case IDYES:
        GetActiveDocument()->SetModifiedFlag(true);
        // Yes saves through Update, which closes the screen.
        Dispatch(kUpdate);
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
    // When the payer list leaves this flag at 1, the screen ends with 0 and does not show the
    // payer again.
    if (g_bMyobSpendMoneyFlag == 1) {
        EndDialog(0);
        return;
    }
    ShowPayer();
}
