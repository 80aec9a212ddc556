/*
 * Holds the shared payer form. kEdits and kMarks map each payer slot to its edit control and
 * colour mark, where 0 means the form has none. The constructor builds m_fields from them over
 * m_work, so ReadFields and ShowFields move texts between the screen and m_work through that one
 * table. CheckFields clears the old marks, checks what was read, keeps the reasons and shows the
 * cleaned values. ShowMarks then colours the slots it is given and shows their reasons.
 */
#include "screens/PayerForm.h"

#include "model/operations/PayerListOps.h"
#include "platform/Services.h"
#include "screens/ScreenSupport.h"

// By payer slot: name, ABN, trading name, branch, line 1, line 2, suburb, state,
// postcode, country, contact, phone, fax, (13-16 not on the form), e-mail,
// (18, 19 not on the form), reference.
const std::array<int, kPayerSlots> CPayerForm::kEdits = {
    kName,    kAbn,     kTradingName, kBranch, kLine1, kLine2, kSuburb, kState, kPostcode,
    kCountry, kContact, kPhone,       kFax,    0,      0,      0,       0,      kEmail,
    0,        0,        kRef};
// The marks line up slot by slot with kEdits. The reference slot (20) has an edit but its mark is
// 0, so it is never coloured.
const std::array<int, kPayerSlots> CPayerForm::kMarks = {kNameMark,
                                                         kAbnMark,
                                                         kTradingNameMark,
                                                         kBranchMark,
                                                         kLine1Mark,
                                                         kLine2Mark,
                                                         kSuburbMark,
                                                         kStateMark,
                                                         kPostcodeMark,
                                                         kCountryMark,
                                                         kContactMark,
                                                         kPhoneMark,
                                                         kFaxMark,
                                                         0,
                                                         0,
                                                         0,
                                                         0,
                                                         kEmailMark,
                                                         0,
                                                         0,
                                                         0};

const ExceptionTexts CPayerForm::kInitTexts{"An unknown error has occurred - Ref #1009.",
                                            "An unknown error has occurred - Ref #1010."};

// The form's fixed control ids are appended after the caller's `more`, so the caller's ids come
// first in the returned vector.
std::vector<int> CPayerForm::FormControls(std::vector<int> more)
{
    for (int id : {kTitle,     kRef,         kName,      kTradingName, kAbn,        kBranch,         kLine1,
                   kLine2,     kSuburb,      kPostcode,  kCountry,     kState,      kContact,        kPhone,
                   kFax,       kEmail,       kHelp,      kSave,        kCancel,     kNameMark,       kTradingNameMark,
                   kAbnMark,   kBranchMark,  kLine1Mark, kLine2Mark,   kSuburbMark, kPostcodeMark,   kCountryMark,
                   kStateMark, kContactMark, kPhoneMark, kFaxMark,     kEmailMark,  kNeverShownMark, kReasonLine})
        more.push_back(id);
    return more;
}

CPayerForm::CPayerForm(const ScreenIds& ids, QWidget* parent)
    : CDialog(ids, parent), m_fields(CFieldTable::FromSlots(SlotPointers(m_work), kEdits, kMarks))
{
    // Save runs OnOK with its own pair of error texts, separate from kInitTexts.
    OnClicked(
        kSave, [this] { OnOK(); },
        ExceptionTexts{"An unknown error has occurred - Ref #1007.", "An unknown error has occurred - Ref #1008."});
}

bool CPayerForm::OnInitDialog()
{
    std::vector<CString> branches(BranchChoices().begin(), BranchChoices().end());
    SetComboItems(kBranch, branches);
    std::vector<CString> states(StateChoices().begin(), StateChoices().end());
    SetComboItems(kState, states);
    // The ABN accepts digits and blanks, since its display form contains spaces. The postcode
    // accepts digits only.
    MakeDigitsAndBlanks(*this, kAbn);
    MakeDigitsOnly(*this, kPostcode);
    // An empty set clears every colour mark and the reason line.
    ShowMarks({});
    return true;
}

PayerSlots CPayerForm::ReadFields()
{
    m_fields.Store(*this);
    return m_work;
}

void CPayerForm::ShowFields(const PayerSlots& values)
{
    m_work = values;
    m_fields.Load(*this);   // a state that is not in the list selects nothing
    // The loaded raw ABN is replaced by its display form.
    SetDlgItemText(kAbn, AbnDisplayForm(m_work[kPayerAbn]));
}

void CPayerForm::ShowMarks(const std::bitset<kPayerSlots>& marks)
{
    m_fields.ShowMarks(*this, FailedRows(m_fields, m_work, marks));
    PayerSlots reasons;
    for (int slot = 0; slot < kPayerSlots; ++slot)
        if (marks.test(size_t(slot)))
            reasons[size_t(slot)] =
                m_reasons[size_t(slot)].IsEmpty() ? CString(kDuplicatePayerReason) : m_reasons[size_t(slot)];
    m_fields.ShowReasons(*this, ReasonRows(m_fields, m_work, reasons), kReasonLine);
}

PayerCheckResult CPayerForm::CheckFields()
{
    // Earlier marks are cleared first. This call shows none itself; a later ShowMarks call shows
    // the new ones using the reasons kept in m_reasons.
    ShowMarks({});
    PayerCheckResult r = CheckPayerFields(ReadFields());
    m_reasons = r.reasons;
    ShowFields(r.cleaned);
    // This replaces the ABN text that ShowFields just set with the check's own display form.
    SetDlgItemText(kAbn, r.abnDisplay);
    return r;
}

// A Save that fails its checks leaves the payer step (g_strStepPayer) as it
// was, not "0": these forms work on their own copy of the payer, so the
// report's payer is unchanged by what was typed, and its step stays true.
void CPayerForm::ShowCheckMessage()
{
    AfxMessageBox(kPayerCheckMessage, MB_OK | MB_ICONWARNING);
}
