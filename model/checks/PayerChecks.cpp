#include "model/checks/PayerChecks.h"

#include "model/checks/AddressRule.h"
#include "model/checks/FieldChecks.h"

const char* const kPayerCheckMessage = "Please correct all fields marked with an 'E' and press Save again.";

namespace {

CString Clean(const CString& text)
{
    return CollapseSpaces(TrimBoth(text));
}

CString WithoutBlanks(CString text)
{
    text.Remove(' ');
    return text;
}

// The address rules shared by the payer's postal address and the sender's two
// addresses, over the slots of one address in `w`; each failed field marks its
// slot.  `allowNtThreeDigits`: a 3-digit postcode passes with state "NT".
struct AddressSlots {
    int line1, line2, suburb, state, postcode, country;
};

template <size_t N>
void CheckAddress(std::array<CString, N>& w, const AddressSlots& a, bool allowNtThreeDigits, std::bitset<N>& marks)
{
    if (w[a.line1].IsEmpty() || HasBadNameChars(w[a.line1]))
        marks.set(a.line1);
    if (!w[a.line2].IsEmpty() && (w[a.line1].IsEmpty() || HasBadNameChars(w[a.line2])))
        marks.set(a.line2);
    if (w[a.suburb].IsEmpty() || HasBadNameChars(w[a.suburb]))
        marks.set(a.suburb);

    w[a.country].MakeUpper();
    w[a.state].MakeUpper();
    const CString& state = w[a.state];
    const CString& postcode = w[a.postcode];
    const CString& country = w[a.country];

    const int len = postcode.GetLength();
    if (!(len == 4 || (allowNtThreeDigits && len == 3 && state == "NT")))
        marks.set(a.postcode);
    if (!IsDigitsOnly(postcode))
        marks.set(a.postcode);
    const AddressRuleFaults rule = CheckAddressRule(state, postcode, country);
    if (rule.State())
        marks.set(a.state);
    if (rule.Postcode())
        marks.set(a.postcode);
    if (rule.Country())
        marks.set(a.country);
    if (!country.IsEmpty() && HasBadNameChars(country))
        marks.set(a.country);
}

bool IsBadPhone(const CString& phone, bool required)
{
    if (phone.IsEmpty())
        return required;
    return phone.GetLength() > 15 || CheckPhoneChars(phone) > 0;
}

// The contact rules of both screens: a contact name, a phone number, an
// optional fax number and an optional e-mail address (its blanks removed).
struct ContactSlots {
    int contact, phone, fax, email;
};

template <size_t N> void CheckContact(std::array<CString, N>& w, const ContactSlots& c, std::bitset<N>& marks)
{
    if (w[c.contact].IsEmpty() || HasBadNameChars(w[c.contact]))
        marks.set(c.contact);
    if (IsBadPhone(w[c.phone], true))
        marks.set(c.phone);
    if (IsBadPhone(w[c.fax], false))
        marks.set(c.fax);
    w[c.email] = WithoutBlanks(w[c.email]);
    if (!IsAcceptableEmail(w[c.email]))
        marks.set(c.email);
}

}   // namespace

const std::array<const char*, 10>& BranchChoices()
{
    static const std::array<const char*, 10> branches = {"001", "002", "003", "004", "005",
                                                         "006", "007", "008", "009", "010"};
    return branches;
}

std::bitset<kPayerSlots> PayerCheckResult::IdentityMarks() const
{
    std::bitset<kPayerSlots> identity;
    for (int slot : {kPayerName, kPayerTradingName, kPayerAbn, kPayerBranch})
        identity.set(slot);
    return marks & identity;
}

PayerCheckResult CheckPayerFields(const PayerSlots& typed)
{
    PayerCheckResult r;
    r.cleaned = typed;
    PayerSlots& w = r.cleaned;
    for (int slot :
         {kPayerName, kPayerAbn, kPayerTradingName, kPayerBranch, kPayerLine1, kPayerLine2, kPayerSuburb, kPayerState,
          kPayerPostcode, kPayerCountry, kPayerContact, kPayerPhone, kPayerFax, kPayerEmail, kPayerRef})
        w[slot] = Clean(typed[slot]);
    auto mark = [&r](int slot) { r.marks.set(slot); };

    if (w[kPayerName].IsEmpty() || HasBadNameChars(w[kPayerName]))
        mark(kPayerName);
    if (!w[kPayerTradingName].IsEmpty() && HasBadNameChars(w[kPayerTradingName]))
        mark(kPayerTradingName);

    CString& abn = w[kPayerAbn];
    if (abn.IsEmpty())
        mark(kPayerAbn);
    abn = WithoutBlanks(abn);
    if (abn.GetLength() != 11 || !IsDigitsOnly(abn) || !IsValidAbn(abn))
        mark(kPayerAbn);
    r.abnDisplay = AbnDisplayForm(abn);

    const CString& branch = w[kPayerBranch];
    if (branch.GetLength() != 3 || !IsDigitsOnly(branch))
        mark(kPayerBranch);
    else if (branch == "000" && abn.Left(2) != "00")
        mark(kPayerBranch);

    CheckAddress(w, {kPayerLine1, kPayerLine2, kPayerSuburb, kPayerState, kPayerPostcode, kPayerCountry}, true,
                 r.marks);

    CheckContact(w, {kPayerContact, kPayerPhone, kPayerFax, kPayerEmail}, r.marks);
    return r;
}

SenderCheckResult CheckSenderFields(const SenderSlots& typed)
{
    SenderCheckResult r;
    r.cleaned = typed;
    SenderSlots& w = r.cleaned;
    for (int slot = 0; slot < kSenderGatewayId; ++slot)
        if (slot != kSenderAbn)
            w[slot] = Clean(typed[slot]);
    auto mark = [&r](int slot) { r.marks.set(slot); };

    if (w[kSenderName].IsEmpty() || HasBadNameChars(w[kSenderName]))
        mark(kSenderName);

    CString& abn = w[kSenderAbn];
    if (abn.IsEmpty() || abn == " ")
        mark(kSenderAbn);
    abn = WithoutBlanks(abn);
    // Eleven zeros is no ABN, nor "00" and a WPN (nine zeros pass the WPN sum).
    if (abn.GetLength() != 11 || !IsDigitsOnly(abn) || abn == "00000000000")
        mark(kSenderAbn);
    else if (abn.Left(2) == "00" ? !IsValidWpn(abn.Mid(2)) : !IsValidAbn(abn))
        mark(kSenderAbn);
    r.abnDisplay = AbnDisplayForm(abn);

    CheckAddress(w,
                 {kSenderStreetLine1, kSenderStreetLine2, kSenderStreetSuburb, kSenderStreetState,
                  kSenderStreetPostcode, kSenderStreetCountry},
                 true, r.marks);
    CheckAddress(w,
                 {kSenderPostalLine1, kSenderPostalLine2, kSenderPostalSuburb, kSenderPostalState,
                  kSenderPostalPostcode, kSenderPostalCountry},
                 false, r.marks);

    CheckContact(w, {kSenderContact, kSenderPhone, kSenderFax, kSenderEmail}, r.marks);
    return r;
}

CString SenderCheckMessage(SenderCheckCaller caller)
{
    return caller == SenderCheckCaller::SetAsDefault
               ? "Please correct all fields marked with an 'E' and press 'Set as Default' again."
               : "Please correct all fields marked with an 'E' and press Update again.";
}
