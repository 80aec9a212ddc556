/*
 * Cleans and checks the fields of the payer and sender screens, returning the cleaned texts with a
 * mark and a reason for each failed slot. CheckPayerFields and CheckSenderFields each copy the
 * typed slots, clean the slots the screen shows, then run the name, ABN, branch, address and
 * contact rules in turn. Every rule reports through one SlotMarker bound to the result's marks and
 * reasons, so a slot broken by several rules keeps the reason of the first. The address and
 * contact helpers take slot numbers, so one body serves the payer's postal address and the
 * sender's street and postal addresses. Some rules also rewrite the cleaned text: the ABN and
 * e-mail lose their blanks, and the state and country become capitals. Rules that run later read
 * those rewritten values.
 */
#include "model/checks/PayerChecks.h"

#include "model/checks/AddressRule.h"
#include "model/checks/FieldChecks.h"

const char* const kPayerCheckMessage = "Please correct all fields marked with an 'E' and press Save again.";

namespace {

// Applied to each screen slot before any rule runs, so the rules and the texts written back to the
// screen see the same text.
CString Clean(const CString& text)
{
    return CollapseSpaces(TrimBoth(text));
}

// Marks a slot with the reason it is in error; a slot keeps the first reason
// found for it.
template <size_t N> struct SlotMarker {
    std::bitset<N>& marks;
    std::array<CString, N>& reasons;
    void operator()(int slot, const CString& reason) const
    {
        // Testing before setting is what keeps the first reason. For example, payer postcode "12a"
        // with state "VIC" is marked by the length test, and the digit test's later call only sets
        // the bit again.
        if (!marks.test(size_t(slot)))
            reasons[size_t(slot)] = reason;
        marks.set(size_t(slot));
    }
};

// The name rule of a field: why it fails (empty, or a character a name cannot
// hold), empty when it passes.
CString NameReason(const char* field, const CString& text, bool required)
{
    if (text.IsEmpty())
        return required ? CString(field) + " is empty." : CString();
    return NameCharsReason(field, text);
}

// The address rules shared by the payer's postal address and the sender's two
// addresses, over the slots of one address in `w`; each failed field marks its
// slot.  `allowNtThreeDigits`: a 3-digit postcode passes with state "NT".
// `which` names the address in the reasons ("Postal address").
struct AddressSlots {
    int line1, line2, suburb, state, postcode, country;
    const char* which;
};

template <size_t N>
void CheckAddress(std::array<CString, N>& w, const AddressSlots& a, bool allowNtThreeDigits, const SlotMarker<N>& mark)
{
    const CString which(a.which);
    if (const CString why = NameReason(which + " Line 1", w[a.line1], true); !why.IsEmpty())
        mark(a.line1, why);
    if (!w[a.line2].IsEmpty() && w[a.line1].IsEmpty())
        mark(a.line2, which + " Line 2 goes with a Line 1: type Line 1 first.");
    else if (const CString why = NameReason(which + " Line 2", w[a.line2], false); !why.IsEmpty())
        mark(a.line2, why);
    if (const CString why = NameReason(which + " Suburb/City", w[a.suburb], true); !why.IsEmpty())
        mark(a.suburb, why);

    // The capitals are written into the cleaned slots, so the screen gets them back, and the "NT"
    // comparison and CheckAddressRule see upper case. A typed "nt" with postcode "820" therefore
    // passes the length rule where allowed.
    w[a.country].MakeUpper();
    w[a.state].MakeUpper();
    const CString& state = w[a.state];
    const CString& postcode = w[a.postcode];
    const CString& country = w[a.country];

    const int len = postcode.GetLength();
    const char* postcodeReason =
        allowNtThreeDigits ? "The postcode must be 4 digits (3 in the NT)." : "The postcode must be 4 digits.";
    // Payer postcode "820" with state "NT" passes the length test. The same postcode in the
    // sender's postal address (allowNtThreeDigits false) is marked. An empty postcode has length 0
    // and is always marked here.
    if (!(len == 4 || (allowNtThreeDigits && len == 3 && state == "NT")))
        mark(a.postcode, postcodeReason);
    if (!IsDigitsOnly(postcode))
        mark(a.postcode, postcodeReason);
    const AddressRuleFaults rule = CheckAddressRule(state, postcode, country);
    // The reason comes from the first of unknownState, overseasMismatch and overseasCountry that
    // is set, else the last text. That one text goes to each slot that State(), Postcode() and
    // Country() report.
    const char* ruleReason =
        rule.unknownState ? "Choose the state: ACT, NSW, NT, QLD, SA, TAS, VIC or WA, or OTH for an address overseas."
        : rule.overseasMismatch ? "An address overseas has the state OTH with the postcode 9999, and the one never "
                                  "goes without the other."
        : rule.overseasCountry  ? "An address overseas (OTH, 9999) names its country, and not Australia."
                                : "An address in an Australian state has no other country: leave the country blank "
                                  "for Australia.";
    if (rule.State())
        mark(a.state, ruleReason);
    if (rule.Postcode())
        mark(a.postcode, ruleReason);
    if (rule.Country())
        mark(a.country, ruleReason);
    // A blank country passes this test. A country the rule above already marked keeps the rule's
    // reason.
    if (!country.IsEmpty() && HasBadNameChars(country))
        mark(a.country, NameCharsReason(which + " Country", country));
}

// Why a phone or fax number fails, empty when it passes.
CString PhoneReason(const char* field, const CString& phone, bool required)
{
    if (phone.IsEmpty())
        return required ? CString(field) + " is empty." : CString();
    // Length is tested before characters, so a 16-character number with letters reports only its
    // length.
    if (phone.GetLength() > 15)
        return CString(field) + " is longer than 15 characters.";
    if (CheckPhoneChars(phone) > 0)
        return CString(field) + " may hold only digits, blanks and + ( ) -.";
    return CString();
}

// The contact rules of both screens: a contact name, a phone number, an
// optional fax number and an optional e-mail address (its blanks removed).
struct ContactSlots {
    int contact, phone, fax, email;
};

template <size_t N> void CheckContact(std::array<CString, N>& w, const ContactSlots& c, const SlotMarker<N>& mark)
{
    if (const CString why = NameReason("Contact Name", w[c.contact], true); !why.IsEmpty())
        mark(c.contact, why);
    if (const CString why = PhoneReason("Phone", w[c.phone], true); !why.IsEmpty())
        mark(c.phone, why);
    if (const CString why = PhoneReason("Fax", w[c.fax], false); !why.IsEmpty())
        mark(c.fax, why);
    // The blank-free address is written back before the test, so the screen shows what was
    // checked.
    w[c.email] = WithoutBlanks(w[c.email]);
    if (!IsAcceptableEmail(w[c.email]))
        mark(c.email, "The e-mail address is not valid: a name, then @, then a domain with a full stop inside it.");
}

// Why an ABN (without its blanks) is not one, empty when it is.
CString AbnReason(const CString& abn)
{
    // The tests run in this order: empty, non-digit, length. For example, "1234567890" gives "The
    // ABN has 10 digits". Check digits are left to the callers, which test them only after this
    // passes.
    if (abn.IsEmpty())
        return "The ABN is empty: type the 11-digit ABN.";
    if (!IsDigitsOnly(abn))
        return "The ABN may hold only digits (blanks between the groups are allowed).";
    if (abn.GetLength() != 11)
        return CString::Formatted("The ABN has %d digits: an ABN has 11.", abn.GetLength());
    return CString();
}

constexpr const char* kAbnCheckDigits = "This is not a valid ABN: its check digits do not agree.";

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
    // Keeps only the marks of the four identity slots.
    return marks & identity;
}

PayerCheckResult CheckPayerFields(const PayerSlots& typed)
{
    PayerCheckResult r;
    r.cleaned = typed;
    PayerSlots& w = r.cleaned;
    // Only these 15 slots are cleaned. The other slots keep the typed text copied into `cleaned`
    // above.
    for (int slot :
         {kPayerName, kPayerAbn, kPayerTradingName, kPayerBranch, kPayerLine1, kPayerLine2, kPayerSuburb, kPayerState,
          kPayerPostcode, kPayerCountry, kPayerContact, kPayerPhone, kPayerFax, kPayerEmail, kPayerRef})
        w[slot] = Clean(typed[slot]);
    const SlotMarker<kPayerSlots> mark{r.marks, r.reasons};

    if (const CString why = NameReason("Name", w[kPayerName], true); !why.IsEmpty())
        mark(kPayerName, why);
    if (const CString why = NameReason("Trading Name", w[kPayerTradingName], false); !why.IsEmpty())
        mark(kPayerTradingName, why);

    CString& abn = w[kPayerAbn];
    // The blank-free ABN is written back, so Key() and the "00" branch test below use bare digits.
    abn = WithoutBlanks(abn);
    if (const CString why = AbnReason(abn); !why.IsEmpty())
        mark(kPayerAbn, why);
    else if (!IsValidAbn(abn))
        mark(kPayerAbn, kAbnCheckDigits);
    // Built even when the ABN is marked, so the screen still gets its display form.
    r.abnDisplay = AbnDisplayForm(abn);

    const CString& branch = w[kPayerBranch];
    // "1" fails the length test. "000" passes it but then needs an ABN starting "00". Here `abn`
    // is the blank-free text.
    if (branch.GetLength() != 3 || !IsDigitsOnly(branch))
        mark(kPayerBranch, "The branch must be 3 digits: 001 where the ATO gave the payer none.");
    else if (branch == "000" && abn.Left(2) != "00")
        mark(kPayerBranch, "Branch 000 goes only with a withholding payer number (an ABN that starts with 00).");

    CheckAddress(w,
                 {kPayerLine1, kPayerLine2, kPayerSuburb, kPayerState, kPayerPostcode, kPayerCountry, "Postal address"},
                 true, mark);

    CheckContact(w, {kPayerContact, kPayerPhone, kPayerFax, kPayerEmail}, mark);
    return r;
}

SenderCheckResult CheckSenderFields(const SenderSlots& typed)
{
    SenderCheckResult r;
    r.cleaned = typed;
    SenderSlots& w = r.cleaned;
    // Cleans slots 0 to 17 except the ABN, leaving the gateway id (18) as typed. The ABN is not
    // trimmed here, so the empty test below sees the raw text.
    for (int slot = 0; slot < kSenderGatewayId; ++slot)
        if (slot != kSenderAbn)
            w[slot] = Clean(typed[slot]);
    const SlotMarker<kSenderSlots> mark{r.marks, r.reasons};

    if (const CString why = NameReason("Name", w[kSenderName], true); !why.IsEmpty())
        mark(kSenderName, why);

    CString& abn = w[kSenderAbn];
    // A single blank counts as empty. This reason, which names the WPN, is set before AbnReason's
    // own empty reason, so it is the one kept.
    if (abn.IsEmpty() || abn == " ")
        mark(kSenderAbn, "The ABN is empty: type the 11-digit ABN or WPN.");
    abn = WithoutBlanks(abn);
    // Eleven zeros is no ABN, nor "00" and a WPN (nine zeros pass the WPN sum).
    if (const CString why = AbnReason(abn); !why.IsEmpty())
        mark(kSenderAbn, why);
    else if (abn == "00000000000")
        mark(kSenderAbn, "00000000000 is no ABN: type the sender's 11-digit ABN or WPN.");
    else if (abn.Left(2) == "00" ? !IsValidWpn(abn.Mid(2)) : !IsValidAbn(abn))
        mark(kSenderAbn, abn.Left(2) == "00" ? "This is not a valid WPN (00 and the 9 digits of a withholding payer "
                                               "number): its check digit does not agree."
                                             : kAbnCheckDigits);
    r.abnDisplay = AbnDisplayForm(abn);

    CheckAddress(w,
                 {kSenderStreetLine1, kSenderStreetLine2, kSenderStreetSuburb, kSenderStreetState,
                  kSenderStreetPostcode, kSenderStreetCountry, "Street address"},
                 true, mark);
    // The sender's postal address, unlike the street address, does not accept a 3-digit NT
    // postcode.
    CheckAddress(w,
                 {kSenderPostalLine1, kSenderPostalLine2, kSenderPostalSuburb, kSenderPostalState,
                  kSenderPostalPostcode, kSenderPostalCountry, "Postal address"},
                 false, mark);

    CheckContact(w, {kSenderContact, kSenderPhone, kSenderFax, kSenderEmail}, mark);
    return r;
}

CString SenderCheckMessage(SenderCheckCaller caller)
{
    // The message names the button the user pressed, so "Set as Default" and Update each ask for
    // their own button again.
    return caller == SenderCheckCaller::SetAsDefault
               ? "Please correct all fields marked with an 'E' and press 'Set as Default' again."
               : "Please correct all fields marked with an 'E' and press Update again.";
}
