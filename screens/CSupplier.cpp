#include "screens/CSupplier.h"

#include "model/HelpPages.h"
#include "model/QuillonDoc.h"
#include "model/ReportState.h"
#include "model/SenderOps.h"
#include "platform/Services.h"
#include "screens/ScreenSupport.h"
#include "ui/SmallControls.h"

const CSupplier::Field CSupplier::kFields[18] = {
    {1239, 1221}, {1240, 1222}, {1241, 1223}, {1242, 1224}, {1243, 1225}, {1050, 1228},
    {1244, 1226}, {1245, 1227}, {1246, 1229}, {1247, 1230}, {1248, 1231}, {1051, 1234},
    {1249, 1232}, {1250, 1233}, {1251, 1235}, {1252, 1236}, {1253, 1237}, {1254, 1238},
};

namespace {

struct Tip {
    int control;
    const char* text;
};
const Tip kTips[] = {
    {1239, "Enter the Name of the person/entity that will be sending the data"},
    {1240, "Enter Sender's 11 digit ABN or WPN"},
    {1241, "Enter Sender's street address Line 1"},
    {1242, "Enter Sender's street address Line 2 - leave empty if none"},
    {1243, "Enter suburb, town or city of Sender's street address"},
    {1244, "Enter 4 digit postcode for the street address of the Sender"},
    {1050, "Choose the state or territory for the street address of the Sender"},
    {1245, "Enter Sender's Country - leave blank if Australia"},
    {1246, "Enter Sender's postal address Line 1"},
    {1247, "Enter Sender's postal address Line 2 - leave empty if none"},
    {1248, "Enter suburb, town or city of Sender's postal address"},
    {1249, "Enter 4 digit postcode for the postal address of the Sender"},
    {1051, "Choose the state or territory for the postal address of the Sender"},
    {1250, "Enter Sender's Country - leave blank if Australia"},
    {1002, "Click to load previously saved Sender Details"},
    {1003, "Click to save the current details as default Sender Details"},
    {1251, "Enter the name of a contact person in the entity sending the data"},
    {1252, "Enter the 10 digit phone number of the nominated contact person"},
    {1253, "Enter Sender's 10 digit fax number"},
    {1254, "Enter Sender's email address"},
    {1213, "Click to view online help"},
    {2, "Click to close this screen without saving changes."},
    {1, "Click to update Sender Details in this report and close this window"},
};

}  // namespace

CSupplier::CSupplier(QWidget* parent) : CDialog(IDD, parent)
{
    OnClicked(kLoadDefault, [this] { OnLoadDefault(); });
    OnClicked(kSetAsDefault, [this] { OnSetAsDefault(); });
    OnClicked(kSameAsPayer, [this] { OnSameAsPayer(); });
    OnClicked(kLoadC01, [this] { OnLoadC01(); });
    OnClicked(kHelp, [] { OpenHelpPageFor(IDD); });
}

bool CSupplier::OnInitDialog()
{
    RunGuarded(
        [this] {
            SetTitleFont(*this, kTitle, "Arial");
            const std::vector<CString> states(StateChoices().begin(), StateChoices().end());
            SetComboItems(kStreetState, states);
            SetComboItems(kPostalState, states);
            MakeDigitsAndBlanks(*this, kAbn);
            MakeDigitsOnly(*this, 1244);
            MakeDigitsOnly(*this, 1249);
            for (const Field& f : kFields)
                ShowMark(*this, f.mark, false);
            m_work = SenderSnapshot();   // what was never confirmed is dropped
            Show(m_work);
            ShowItem(kLoadC01, g_strC01Loaded == "Yes");
            if (!g_toolTipSender.IsCreated())
                g_toolTipSender.Create(this);
            for (const Tip& t : kTips)
                g_toolTipSender.AddWindowTool(t.text, GetDlgItem(t.control));
        },
        "An unknown error has occurred - Ref #1020.", "An unknown error has occurred - Ref #1021.");
    return true;
}

SenderSlots CSupplier::Read() const
{
    SenderSlots values = m_work;
    for (int slot = 0; slot < kSenderGatewayId; ++slot)
        values[slot] = GetDlgItemText(kFields[slot].control);
    return values;
}

void CSupplier::Show(const SenderSlots& values)
{
    for (int slot = 0; slot < kSenderGatewayId; ++slot) {
        const int id = kFields[slot].control;
        if (id == kStreetState || id == kPostalState)
            SelectComboText(id, values[slot]);
        else if (id == kAbn)
            SetDlgItemText(id, AbnDisplayForm(values[slot]));
        else
            SetDlgItemText(id, values[slot]);
    }
}

bool CSupplier::Check(SenderCheckCaller caller)
{
    for (const Field& f : kFields)
        ShowMark(*this, f.mark, false);
    const SenderCheckResult r = CheckSenderFields(Read());
    m_work = r.cleaned;
    Show(m_work);
    SetDlgItemText(kAbn, r.abnDisplay);
    for (int slot = 0; slot < kSenderGatewayId; ++slot)
        ShowMark(*this, kFields[slot].mark, r.marks.test(slot));
    if (r.Passed())
        return true;
    repaint();
    AfxMessageBox(SenderCheckMessage(caller), MB_OK | MB_ICONWARNING);
    return false;
}

bool CSupplier::Update()
{
    if (!Check(SenderCheckCaller::Update)) {
        SenderUpdateFailed();
        return false;
    }
    const bool done = RunGuarded(
        [this] {
            UpdateSenderForReport(m_work);
            RefreshMainViewIfAny();
        },
        "An unknown error has occurred - Ref #1022.", "An unknown error has occurred - Ref #1023.");
    if (!done) {
        SenderUpdateFailed();
        return false;
    }
    EndDialog(IDOK);
    return true;
}

void CSupplier::OnOK()
{
    Update();
}

void CSupplier::OnCancel()
{
    SenderSlots shown = Read();
    shown[kSenderAbn].Remove(' ');
    if (!SenderDiffersFromSnapshot(shown)) {
        EndDialog(IDCANCEL);
        return;
    }
    switch (AfxMessageBox(kCloseQuestion, MB_YESNOCANCEL)) {
    case IDYES:
        Update();   // closes when the checks pass
        break;
    case IDNO:
        EndDialog(IDCANCEL);   // the report's sender was never changed here
        break;
    default:
        break;
    }
}

void CSupplier::OnSetAsDefault()
{
    if (!Check(SenderCheckCaller::SetAsDefault))
        return;
    if (AfxMessageBox(kSetDefaultQuestion, MB_YESNOCANCEL) != IDYES)
        return;
    RunGuarded([this] { SaveSenderDefaults(m_work); }, "An unknown error has occurred - Ref #1018.",
               "An unknown error has occurred  - Ref #1019.");
}

void CSupplier::OnLoadDefault()
{
    if (AfxMessageBox(kLoadDefaultQuestion, MB_YESNOCANCEL) != IDYES)
        return;
    RunGuarded(
        [this] {
            m_work = LoadSenderDefaults();
            Show(m_work);
        },
        "An unknown error has occurred - Ref #1026.", "An unknown error has occurred - Ref #1027.");
}

void CSupplier::OnSameAsPayer()
{
    if (g_strPayerKey.IsEmpty()) {
        AfxMessageBox("Please first select a Payer for this Report.", MB_OK);
        return;
    }
    Show(SenderFromPayer(Read()));
    AfxMessageBox("You will need to update Street Address details, as these are not stored for the Payer.", MB_OK);
}

void CSupplier::OnLoadC01()
{
    SenderSlots values = Read();
    for (int slot = 0; slot < kSenderGatewayId; ++slot)
        values[slot] = g_astrSenderC01[slot];
    Show(values);
}
