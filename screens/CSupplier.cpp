/*
 * Runs the Sender Details screen over a working copy, m_work, of the sender slots. m_fields moves
 * text between the controls and m_work: Show fills m_work and then the controls, and Read stores
 * the controls back into m_work. Update, Set as Default and Close with Yes all pass through Check,
 * which cleans and marks the fields before anything leaves the screen. Enter and Escape are routed
 * through Dispatch to the Update and Close bindings, so they get the same Ref texts as the
 * buttons.
 */
#include "screens/CSupplier.h"

#include "model/files/QuillonDoc.h"
#include "model/operations/SenderOps.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "screens/ScreenSupport.h"
#include "ui/SmallControls.h"

// Indexed by sender slot, so entry n is the control of slot n; the final 0 is the slot with no
// control, which m_fields therefore neither loads nor stores.
const std::array<int, kSenderSlots> CSupplier::kEdits = {kName,
                                                         kAbn,
                                                         kStreetLine1,
                                                         kStreetLine2,
                                                         kStreetSuburb,
                                                         kStreetState,
                                                         kStreetPostcode,
                                                         kStreetCountry,
                                                         kPostalLine1,
                                                         kPostalLine2,
                                                         kPostalSuburb,
                                                         kPostalState,
                                                         kPostalPostcode,
                                                         kPostalCountry,
                                                         kContact,
                                                         kPhone,
                                                         kFax,
                                                         kEmail,
                                                         0};
// Same slot order as kEdits: entry n is the "E" mark beside the control of slot n, and the final 0
// is again the slot with no control.
const std::array<int, kSenderSlots> CSupplier::kMarks = {kNameMark,
                                                         kAbnMark,
                                                         kStreetLine1Mark,
                                                         kStreetLine2Mark,
                                                         kStreetSuburbMark,
                                                         kStreetStateMark,
                                                         kStreetPostcodeMark,
                                                         kStreetCountryMark,
                                                         kPostalLine1Mark,
                                                         kPostalLine2Mark,
                                                         kPostalSuburbMark,
                                                         kPostalStateMark,
                                                         kPostalPostcodeMark,
                                                         kPostalCountryMark,
                                                         kContactMark,
                                                         kPhoneMark,
                                                         kFaxMark,
                                                         kEmailMark,
                                                         0};

namespace {

// Tooltip text for each control, attached in OnInitDialog; the "E" marks and the two buttons bound
// without Ref texts have no tip here.
const ControlTip kTips[] = {
    {CSupplier::kName, "Enter the Name of the person/entity that will be sending the data"},
    {CSupplier::kAbn, "Enter Sender's 11 digit ABN or WPN"},
    {CSupplier::kStreetLine1, "Enter Sender's street address Line 1"},
    {CSupplier::kStreetLine2, "Enter Sender's street address Line 2 - leave empty if none"},
    {CSupplier::kStreetSuburb, "Enter suburb, town or city of Sender's street address"},
    {CSupplier::kStreetPostcode, "Enter 4 digit postcode for the street address of the Sender"},
    {CSupplier::kStreetState, "Choose the state or territory for the street address of the Sender"},
    {CSupplier::kStreetCountry, "Enter Sender's Country - leave blank if Australia"},
    {CSupplier::kPostalLine1, "Enter Sender's postal address Line 1"},
    {CSupplier::kPostalLine2, "Enter Sender's postal address Line 2 - leave empty if none"},
    {CSupplier::kPostalSuburb, "Enter suburb, town or city of Sender's postal address"},
    {CSupplier::kPostalPostcode, "Enter 4 digit postcode for the postal address of the Sender"},
    {CSupplier::kPostalState, "Choose the state or territory for the postal address of the Sender"},
    {CSupplier::kPostalCountry, "Enter Sender's Country - leave blank if Australia"},
    {CSupplier::kLoadDefault, "Click to load previously saved Sender Details"},
    {CSupplier::kSetAsDefault, "Click to save the current details as default Sender Details"},
    {CSupplier::kContact, "Enter the name of a contact person in the entity sending the data"},
    {CSupplier::kPhone, "Enter the 10 digit phone number of the nominated contact person"},
    {CSupplier::kFax, "Enter Sender's 10 digit fax number"},
    {CSupplier::kEmail, "Enter Sender's email address"},
    {CSupplier::kHelp, "Click to view online help"},
    {CSupplier::kClose, "Click to close this screen without saving changes."},
    {CSupplier::kUpdate, "Click to update Sender Details in this report and close this window"},
};

}   // namespace

const ScreenIds& CSupplier::Ids()
{
    // Every control the screen names, including the marks and the reason line, with kHelp as its
    // Help button and the Sender Details help page.
    static const ScreenIds ids{"CSupplier",
                               IDD,
                               {kTitle,
                                kLoadDefault,
                                kSetAsDefault,
                                kSameAsPayer,
                                kLoadC01,
                                kHelp,
                                kUpdate,
                                kClose,
                                kName,
                                kAbn,
                                kStreetLine1,
                                kStreetLine2,
                                kStreetSuburb,
                                kStreetPostcode,
                                kStreetCountry,
                                kStreetState,
                                kPostalLine1,
                                kPostalLine2,
                                kPostalSuburb,
                                kPostalPostcode,
                                kPostalCountry,
                                kPostalState,
                                kContact,
                                kPhone,
                                kFax,
                                kEmail,
                                kNameMark,
                                kAbnMark,
                                kStreetLine1Mark,
                                kStreetLine2Mark,
                                kStreetSuburbMark,
                                kStreetPostcodeMark,
                                kStreetCountryMark,
                                kStreetStateMark,
                                kPostalLine1Mark,
                                kPostalLine2Mark,
                                kPostalSuburbMark,
                                kPostalPostcodeMark,
                                kPostalCountryMark,
                                kPostalStateMark,
                                kContactMark,
                                kPhoneMark,
                                kFaxMark,
                                kEmailMark,
                                kReasonLine},
                               kHelp,
                               HelpPage::SenderDetails};
    return ids;
}

// m_fields is built over the slots of m_work, so Load reads m_work and Store writes m_work; Read
// and Show depend on this.
CSupplier::CSupplier(QWidget* parent)
    : CDialog(Ids(), parent), m_fields(CFieldTable::FromSlots(SlotPointers(m_work), kEdits, kMarks))
{
    // Each of these four bindings carries two Ref texts that are shown when its handler throws.
    OnClicked(
        kUpdate, [this] { Update(); },
        ExceptionTexts{"An unknown error has occurred - Ref #1022.", "An unknown error has occurred - Ref #1023."});
    OnClicked(
        kLoadDefault, [this] { OnLoadDefault(); },
        ExceptionTexts{"An unknown error has occurred - Ref #1026.", "An unknown error has occurred - Ref #1027."});
    OnClicked(
        kSetAsDefault, [this] { OnSetAsDefault(); },
        ExceptionTexts{"An unknown error has occurred - Ref #1018.", "An unknown error has occurred  - Ref #1019."});
    OnClicked(
        kClose, [this] { Close(); },
        ExceptionTexts{"An unknown error has occurred - Ref #1024.", "An unknown error has occurred - Ref #1025."});
    // These two bindings carry no Ref texts of their own.
    OnClicked(kSameAsPayer, [this] { OnSameAsPayer(); });
    OnClicked(kLoadC01, [this] { OnLoadC01(); });
}

bool CSupplier::OnInitDialog()
{
    // Any exception in the set-up is shown with Ref #1020 or #1021, and the method still returns
    // true.
    RunShowingExceptions(
        [this] {
            // Both state combos get the same choices, copied once from StateChoices.
            const std::vector<CString> states(StateChoices().begin(), StateChoices().end());
            SetComboItems(kStreetState, states);
            SetComboItems(kPostalState, states);
            MakeDigitsAndBlanks(*this, kAbn);
            MakeDigitsOnly(*this, kStreetPostcode);
            MakeDigitsOnly(*this, kPostalPostcode);
            // Marks from an earlier session are cleared before any values are shown.
            m_fields.ShowMarks(*this, {});
            // Values are taken from the snapshot, so edits that were never confirmed by Update are
            // not shown again.
            m_work = SenderSnapshot();   // what was never confirmed is dropped
            Show(m_work);
            // The C01 button is shown only when g_strC01Loaded is exactly "Yes".
            ShowItem(kLoadC01, g_strC01Loaded == "Yes");
            AttachToolTips(g_toolTipSender, *this, kTips);
        },
        ExceptionTexts{"An unknown error has occurred - Ref #1020.", "An unknown error has occurred - Ref #1021."});
    return true;
}

SenderSlots CSupplier::Read()
{
    // Store overwrites only the slots that have controls, so the last slot keeps the value m_work
    // already held.
    m_fields.Store(*this);   // the gateway id keeps its value
    return m_work;
}

void CSupplier::Show(const SenderSlots& values)
{
    m_work = values;
    m_fields.Load(*this);
    // Load writes the stored ABN; it is then replaced by its display form, so the control and
    // m_work can differ by the spaces Close strips.
    SetDlgItemText(kAbn, AbnDisplayForm(m_work[kSenderAbn]));
}

bool CSupplier::Check(SenderCheckCaller caller)
{
    // Marks from the previous check are cleared before the new result is shown.
    m_fields.ShowMarks(*this, {});
    const SenderCheckResult r = CheckSenderFields(Read());
    // Show makes the cleaned values the new m_work whether or not the check passed, so later reads
    // start from them.
    Show(r.cleaned);
    // The ABN text from the check replaces the display form that Show has just written.
    SetDlgItemText(kAbn, r.abnDisplay);
    m_fields.ShowMarks(*this, FailedRows(m_fields, m_work, r.marks));
    m_fields.ShowReasons(*this, ReasonRows(m_fields, m_work, r.reasons), kReasonLine);
    if (r.Passed())
        return true;
    // Repainting before the modal box makes the new marks and reason visible while it is open.
    repaint();
    // The warning text depends on the caller, so Update and Set as Default can word it
    // differently.
    AfxMessageBox(SenderCheckMessage(caller), MB_OK | MB_ICONWARNING);
    return false;
}

void CSupplier::Update()
{
    // A failed check leaves the screen open with its marks shown; SenderUpdateFailed runs on this
    // path as well as on an exception.
    if (!Check(SenderCheckCaller::Update)) {
        SenderUpdateFailed();
        return;
    }
    try {
        UpdateSenderForReport(m_work);
        // The screen closes only after the report update and the main view refresh have both
        // returned.
        RefreshMainViewIfAny();
    } catch (...) {
        SenderUpdateFailed();   // the binding of Update shows its Ref text; the screen stays open
        throw;
    }
    EndDialog(IDOK);
}

void CSupplier::OnOK()
{
    // Enter runs the Update binding, so its Ref texts apply.
    Dispatch(kUpdate);
}

void CSupplier::OnCancel()
{
    // Escape and the close box run the Close binding rather than ending the screen directly.
    Dispatch(kClose);
}

void CSupplier::Close()
{
    try {
        SenderSlots shown = Read();
        // Spaces are removed so that an ABN differing only by the spaces of its display form does
        // not count as a change.
        shown[kSenderAbn].Remove(' ');
        // Nothing changed since the snapshot: the screen closes without asking.
        if (!SenderDiffersFromSnapshot(shown)) {
            EndDialog(IDCANCEL);
            return;
        }
        switch (AfxMessageBox(kCloseQuestion, MB_YESNOCANCEL)) {
        case IDYES:
            // The screen stays open if the checks fail.
            Dispatch(kUpdate);   // closes when the checks pass
            break;
        case IDNO:
            EndDialog(IDCANCEL);   // the report's sender was never changed here
            break;
        // Cancel or any other answer keeps the screen open with its values.
        default:
            break;
        }
    } catch (...) {
        EndDialog(IDCANCEL);   // the binding shows its Ref text; the screen closes
        throw;
    }
}

// The check runs first; its failure stops the save before the question is asked.
void CSupplier::OnSetAsDefault()
{
    if (!Check(SenderCheckCaller::SetAsDefault))
        return;
    // Only Yes saves, and it saves m_work, which Check has just made the cleaned values.
    if (AfxMessageBox(kSetDefaultQuestion, MB_YESNOCANCEL) != IDYES)
        return;
    SaveSenderDefaults(m_work);
}

void CSupplier::OnLoadDefault()
{
    // The loaded values replace every slot of m_work with no check; Check runs on the next Update.
    if (AfxMessageBox(kLoadDefaultQuestion, MB_YESNOCANCEL) != IDYES)
        return;
    Show(LoadSenderDefaults());
}

void CSupplier::OnSameAsPayer()
{
    // An empty payer key means no payer is chosen, so nothing is copied.
    if (g_strPayerKey.IsEmpty()) {
        AfxMessageBox("Please first select a Payer for this Report.", MB_OK);
        return;
    }
    // The current screen values go in, so SenderFromPayer starts from what is typed.
    Show(SenderFromPayer(Read()));
    AfxMessageBox("You will need to update Street Address details, as these are not stored for the Payer.", MB_OK);
}

void CSupplier::OnLoadC01()
{
    // Read first so that the slots from kSenderGatewayId on keep their on-screen values; for
    // example, with kSenderGatewayId 18, slots 0–17 come from g_astrSenderC01 and slot 18 is kept.
    SenderSlots values = Read();
    for (int slot = 0; slot < kSenderGatewayId; ++slot)
        values[slot] = g_astrSenderC01[slot];
    Show(values);
}
