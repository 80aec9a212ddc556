#include "screens/PayerForm.h"

#include "model/HelpPages.h"
#include "platform/Services.h"
#include "screens/ScreenSupport.h"

const CPayerForm::Field CPayerForm::kFields[15] = {
    {kName, kPayerName, 1221},       {kAbn, kPayerAbn, 1223},         {kTradingName, kPayerTradingName, 1222},
    {kBranch, kPayerBranch, 1224},   {kLine1, kPayerLine1, 1225},     {kLine2, kPayerLine2, 1226},
    {kSuburb, kPayerSuburb, 1227},   {kState, kPayerState, 1230},     {kPostcode, kPayerPostcode, 1228},
    {kCountry, kPayerCountry, 1229}, {kContact, kPayerContact, 1231}, {kPhone, kPayerPhone, 1232},
    {kFax, kPayerFax, 1233},         {kEmail, kPayerEmail, 1234},     {kRef, kPayerRef, 0},
};

CPayerForm::CPayerForm(int resourceId, QWidget* parent) : CDialog(resourceId, parent)
{
    OnClicked(kHelp, [this] { OpenHelpPageFor(ResourceId()); });
}

bool CPayerForm::OnInitDialog()
{
    SetTitleFont(*this, kTitle, "Tahoma");
    std::vector<CString> branches(BranchChoices().begin(), BranchChoices().end());
    SetComboItems(kBranch, branches);
    std::vector<CString> states(StateChoices().begin(), StateChoices().end());
    SetComboItems(kState, states);
    MakeDigitsAndBlanks(*this, kAbn);
    MakeDigitsOnly(*this, kPostcode);
    ShowMarks({});
    return true;
}

PayerSlots CPayerForm::ReadFields() const
{
    PayerSlots values;
    for (const Field& f : kFields)
        values[f.slot] = GetDlgItemText(f.control);
    return values;
}

void CPayerForm::ShowFields(const PayerSlots& values)
{
    for (const Field& f : kFields) {
        if (f.control == kState) {
            if (!SelectComboText(kState, values[f.slot]))
                SelectComboText(kState, CString());
        } else if (f.control == kAbn) {
            SetDlgItemText(kAbn, AbnDisplayForm(values[f.slot]));
        } else {
            SetDlgItemText(f.control, values[f.slot]);
        }
    }
}

void CPayerForm::ShowMarks(const std::bitset<kPayerSlots>& marks)
{
    for (const Field& f : kFields)
        if (f.mark)
            ShowMark(*this, f.mark, marks.test(f.slot));
    ShowMark(*this, kNeverShownMark, false);
}

PayerCheckResult CPayerForm::CheckFields()
{
    ShowMarks({});
    PayerCheckResult r = CheckPayerFields(ReadFields());
    ShowFields(r.cleaned);
    SetDlgItemText(kAbn, r.abnDisplay);
    return r;
}

void CPayerForm::ShowCheckMessage()
{
    AfxMessageBox(kPayerCheckMessage, MB_OK | MB_ICONWARNING);
}
