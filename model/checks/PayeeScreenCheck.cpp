#include "model/checks/PayeeScreenCheck.h"

#include "model/checks/AddressRule.h"
#include "model/checks/FieldChecks.h"
#include "model/report/Cards.h"
#include "model/report/FinancialYear.h"
#include "platform/DateTime.h"
#include "platform/Services.h"

#include <initializer_list>
#include <iterator>

namespace {

// TrimBoth, then every run of blanks made one.
CString Clean(const CString& text)
{
    return CollapseSpaces(TrimBoth(text));
}

CString CleanUpper(const CString& text)
{
    CString s = Clean(text);
    s.MakeUpper();
    return s;
}

CString Without(CString text, const char* chars)
{
    for (const char* p = chars; *p; ++p)
        text.Remove(*p);
    return text;
}

// The characters removed first, then cleaned: removing them cannot bring white
// space to an end (")\t)" gives "", not "\t"), so cleaning the result again
// changes nothing and a second Update decides as the first.
CString CleanWithout(const CString& text, const char* chars)
{
    return Clean(Without(text, chars));
}

bool IsNumber(const CString& text)
{
    return !text.IsEmpty() && IsDigitsOnly(text);
}

// Digits, optionally after one leading "+" (an international number).
bool IsPhoneNumber(const CString& text)
{
    const CString digits = text.GetAt(0) == '+' ? text.Mid(1) : text;
    return IsNumber(digits);
}

bool IsValidPayeeAbn(const CString& abn)
{
    // Eleven zeros: the payee quoted no ABN (tax is then withheld).
    return IsNumber(abn) && (abn == "00000000000" || IsValidAbn(abn));
}

// A grant day or month: cleaned, one character padded with "0", blanks removed,
// empty as "00".  Marked when "00", not a number or 0.
CString GrantDayOrMonth(const CString& text, bool& bad)
{
    CString s = Clean(text);
    if (s.GetLength() == 1)
        s.Insert(0, '0');
    s.Remove(' ');
    if (s.IsEmpty())
        s = "00";
    if (s == "00" || !IsNumber(s) || StrToIntChecked(s) == 0)
        bad = true;
    return s;
}

void CheckGrantDate(PayeeScreenFields& out, const PayeeScreenFields& in, int yearEnded, PayeeMarks& marks,
                    PayeeReasons& reasons)
{
    bool bad = false;
    out.grantDay = GrantDayOrMonth(in.grantDay, bad);
    out.grantMonth = GrantDayOrMonth(in.grantMonth, bad);
    CString year = CleanWithout(in.grantYear, " ");
    if (year.IsEmpty())
        year = "0000";
    if (year == "0000" || !IsNumber(year))
        bad = true;
    out.grantYear = year;

    if (IsNumber(out.grantDay) && IsNumber(out.grantMonth) && IsNumber(year)) {
        const int d = StrToIntChecked(out.grantDay), m = StrToIntChecked(out.grantMonth);
        const int y = StrToIntChecked(year);
        const auto date = DaySerialFromDate(y, m, d);
        const auto low = DaySerialFromDate(yearEnded - 1, 7, 1);
        const auto high = DaySerialFromDate(yearEnded, 6, 30);
        if (!date || !low || !high || *date < *low || *date > *high)
            bad = true;
        else if (!bad) {
            // stored as two, two and four digits ("001" is "01")
            out.grantDay = CString::Formatted("%02d", d);
            out.grantMonth = CString::Formatted("%02d", m);
            out.grantYear = CString::Formatted("%04d", y);
        }
    } else {
        bad = true;
    }
    if (bad) {
        marks[PayeeMark::GrantDate] = 1;
        reasons[PayeeMark::GrantDate] = CString::Formatted(
            "The Grant Payment Date must be a date from 1 July %d to 30 June %d.", yearEnded - 1, yearEnded);
    }
}

// The cleanings of the screen's texts.
CString NoBlanks(const CString& text)
{
    return CleanWithout(text, " ");
}

CString NoBlanksOrBrackets(const CString& text)
{
    return CleanWithout(text, " ()");
}

CString NoBlanksOrDashes(const CString& text)
{
    return CleanWithout(text, " -");
}

// An ABN typed or pasted in its groups: its digits (as the payer and sender
// screens take it).
CString AbnDigits(const CString& text)
{
    return WithoutBlanks(Clean(text));
}

// The rules of one field's own text: why it is in error, empty when it is not.
// A field's name is its label on the screen.
template <const char* Field> CString BadName(const CString& s)
{
    return NameCharsReason(Field, s);
}

template <const char* Field> CString EmptyOrBadName(const CString& s)
{
    if (s.IsEmpty())
        return CString(Field) + " is empty.";
    return NameCharsReason(Field, s);
}

constexpr char kYourRefName[] = "Your Payee Ref No";
constexpr char kSurnameName[] = "Surname";
constexpr char kEntityNameName[] = "Entity Name";
constexpr char kTradingNameName[] = "Trading Name";
constexpr char kLine1Name[] = "Address Line 1";
constexpr char kLine2Name[] = "Address Line 2";
constexpr char kCountryName[] = "Country";
constexpr char kSuburbName[] = "Suburb/City";
constexpr char kFirstNameName[] = "First Name";
constexpr char kSecondNameName[] = "Other Given Name";
constexpr char kGrantNameName[] = "Name of Grant/Program";

CString NotEntityName(const CString& s)
{
    if (s == "Please Update")
        return "Entity Name is still \"Please Update\": type the payee's name.";
    return NameCharsReason(kEntityNameName, s);
}

CString NotPostcode(const CString& s)
{
    return s.GetLength() != 4 || !IsNumber(s) ? "The postcode must be 4 digits." : "";
}

CString NotPayeeAbn(const CString& s)
{
    if (IsValidPayeeAbn(s))
        return CString();
    if (s.IsEmpty())
        return "The ABN is empty: type the payee's 11-digit ABN, or 00000000000 where the payee quoted none.";
    if (!IsNumber(s))
        return "The ABN may hold only digits (blanks between the groups are allowed).";
    if (s.GetLength() != 11)
        return CString::Formatted("The ABN has %d digits: an ABN has 11.", s.GetLength());
    return "This is not a valid ABN: its check digits do not agree. Check it against the payee's invoice.";
}

CString NotPhone(const CString& s)
{
    if (s.IsEmpty())
        return CString();
    if (s.GetLength() > 15)
        return "The phone number is longer than 15 digits.";
    if (!IsPhoneNumber(s))
        return "The phone number may hold only digits, blanks and brackets, after one + for a number overseas.";
    return CString();
}

CString NotBsb(const CString& s)
{
    return !s.IsEmpty() && (s.GetLength() != 6 || !IsNumber(s))
               ? "The BSB must be 6 digits (a blank or - between the groups is allowed)."
               : "";
}

CString NotAccount(const CString& s)
{
    if (s.GetLength() > 9)
        return "The account number is longer than 9 digits.";
    if (!s.IsEmpty() && !IsNumber(s))
        return "The account number may hold only digits (and blanks or -).";
    return CString();
}

CString NotEmail(const CString& s)
{
    return IsAcceptableEmail(s)
               ? ""
               : "The e-mail address is not valid: a name, then @, then a domain with a full stop inside it.";
}

CString NotPaymentType(const CString& s)
{
    return IsOneOf(s, {"GRANT", "PAYMENT"}) ? "" : "Choose the payment type: GRANT or PAYMENT.";
}

CString NotStatement(const CString& s)
{
    return IsOneOf(s, {"Y", "N"}) ? "" : "Statement by Supplier must be Y or N.";
}

CString NotNane(const CString& s)
{
    return NaneChoiceOf(s) < 0 ? "NANE Income? must be one of: not stated, yes, no, don't know." : "";
}

// When a field or rule applies.  A field outside its part keeps the text given,
// except the address fields, which are left empty.
enum class Part {
    Always,
    Address,      // "No Address Available" not ticked
    Individual,   // "Individual" ticked
    Entity,       // "Entity" ticked
    Late,         // the fields of the 996-character report (2018 on)
    Grant,        // 2018 on, with the payment type "GRANT"
    Nane,         // the NANE indicator's years (2025 on)
};

struct CheckState {
    const PayeeScreenFields& c;   // the cleaned texts
    const PayeeScreenTicks& ticks;
    bool noFirstName;   // "This Payee does not have a First Name"
    bool late;
    bool nane;
    AddressRuleFaults address;
};

bool Applies(Part part, const CheckState& s)
{
    switch (part) {
    case Part::Always:
        return true;
    case Part::Address:
        return !s.ticks.noAddress;
    case Part::Individual:
        return s.ticks.individual;
    case Part::Entity:
        return s.ticks.entity;
    case Part::Late:
        return s.late;
    case Part::Grant:
        return s.late && s.c.paymentType == "GRANT";
    case Part::Nane:
        return s.nane;
    }
    return false;
}

// One text field: how it is cleaned, when it is checked, the mark it takes and
// the rule of its own text (none: nullptr), which says why the text fails.
struct FieldRow {
    CString PayeeScreenFields::*field;
    CString (*clean)(const CString&);
    Part part;
    int mark;
    CString (*fault)(const CString&);
};

using F = PayeeScreenFields;
using enum Part;
const FieldRow kFields[] = {
    {&F::yourRef, Clean, Always, PayeeMark::YourRef, BadName<kYourRefName>},
    {&F::surname, Clean, Always, PayeeMark::Surname, BadName<kSurnameName>},
    {&F::entityName, Clean, Always, PayeeMark::EntityName, NotEntityName},
    {&F::tradingName, Clean, Always, PayeeMark::TradingName, BadName<kTradingNameName>},
    {&F::line1, Clean, Address, PayeeMark::Line1, EmptyOrBadName<kLine1Name>},
    {&F::line2, Clean, Address, PayeeMark::Line2, BadName<kLine2Name>},
    {&F::country, CleanUpper, Address, PayeeMark::Country, BadName<kCountryName>},
    {&F::suburb, CleanUpper, Address, PayeeMark::Suburb, EmptyOrBadName<kSuburbName>},
    {&F::postcode, NoBlanks, Address, PayeeMark::Postcode, NotPostcode},
    {&F::state, CleanUpper, Address, PayeeMark::State, nullptr},   // the address rule below
    {&F::abn, AbnDigits, Always, PayeeMark::Abn, NotPayeeAbn},
    {&F::phone, NoBlanksOrBrackets, Always, PayeeMark::Phone, NotPhone},
    {&F::bsb, NoBlanksOrDashes, Always, PayeeMark::Bsb, NotBsb},
    {&F::account, NoBlanksOrDashes, Always, PayeeMark::Account, NotAccount},
    {&F::firstName, Clean, Always, PayeeMark::FirstName, BadName<kFirstNameName>},
    {&F::secondName, Clean, Always, PayeeMark::SecondName, BadName<kSecondNameName>},
    {&F::email, NoBlanks, Late, PayeeMark::Email, NotEmail},
    {&F::paymentType, CleanUpper, Late, PayeeMark::PaymentType, NotPaymentType},
    {&F::statement, CleanUpper, Late, PayeeMark::Statement, NotStatement},
    {&F::grantName, Clean, Grant, PayeeMark::GrantName, EmptyOrBadName<kGrantNameName>},
    {&F::nane, CleanUpper, Nane, PayeeMark::Nane, NotNane},
    // the grant date's three fields: CheckGrantDate
};

// A rule over several fields: when it applies, the marks it sets when it fails
// and why.
struct RuleRow {
    Part part;
    std::initializer_list<int> marks;
    bool (*fails)(const CheckState&);
    const char* reason;
};

using S = CheckState;
namespace M = PayeeMark;
const RuleRow kRules[] = {
    // a surname or an entity name, not both
    {Always,
     {M::EntityName, M::Surname},
     [](const S& s) { return s.c.entityName.IsEmpty() && s.c.surname.IsEmpty(); },
     "Type the payee's Surname (an individual) or Entity Name (an entity)."},
    {Always,
     {M::EntityName, M::Surname},
     [](const S& s) { return !s.c.entityName.IsEmpty() && !s.c.surname.IsEmpty(); },
     "A payee has a Surname or an Entity Name, not both."},
    // the address rule shared with Check All and the payer and sender screens
    {Address,
     {M::State},
     [](const S& s) { return s.address.unknownState; },
     "Choose the state: ACT, NSW, NT, QLD, SA, TAS, VIC or WA, or OTH for an address overseas."},
    {Address,
     {M::Postcode, M::State},
     [](const S& s) { return s.address.overseasMismatch; },
     "An address overseas has the state OTH with the postcode 9999, and the one never goes without the other."},
    {Address,
     {M::Postcode, M::State, M::Country},
     [](const S& s) { return s.address.overseasCountry; },
     "An address overseas (OTH, 9999) names its country, and not Australia."},
    {Address,
     {M::Country},
     [](const S& s) { return s.address.foreignCountry; },
     "An address in an Australian state has no other country: leave the country blank for Australia."},
    // bank account: both or neither
    {Always,
     {M::Account},
     [](const S& s) { return s.c.bsb.IsEmpty() && !s.c.account.IsEmpty(); },
     "An account number goes with its BSB: type the BSB."},
    {Always,
     {M::Bsb},
     [](const S& s) { return !s.c.bsb.IsEmpty() && s.c.account.IsEmpty(); },
     "A BSB goes with its account number: type the account number."},
    // first name: with a surname unless "does not have a First Name", never without one
    {Always,
     {M::FirstName},
     [](const S& s) { return !s.c.surname.IsEmpty() && s.c.firstName.IsEmpty() && !s.noFirstName; },
     "Type the First Name, or tick \"This Payee does not have a First Name\"."},
    {Always,
     {M::FirstName, M::Surname},
     [](const S& s) { return s.c.surname.IsEmpty() && !s.c.firstName.IsEmpty(); },
     "A First Name goes with a Surname: type the Surname."},
    // an individual: a surname of two letters or more, a first name of two or more
    // (or "does not have a First Name"), no "&" in either
    {Individual, {M::Surname}, [](const S& s) { return s.c.surname.IsEmpty(); }, "An individual needs a Surname."},
    {Individual,
     {M::FirstName},
     [](const S& s) { return s.c.firstName.GetLength() < 2 && !s.noFirstName; },
     "An individual's First Name has 2 letters or more: tick \"This Payee does not have a First Name\" where "
     "there is none."},
    {Individual,
     {M::Surname},
     [](const S& s) { return s.c.surname.GetLength() < 2; },
     "An individual's Surname has 2 letters or more."},
    {Individual,
     {M::FirstName},
     [](const S& s) { return s.c.firstName.Find('&') >= 0; },
     "An individual's First Name cannot hold \"&\": a payee of two people is an entity."},
    {Individual,
     {M::Surname},
     [](const S& s) { return s.c.surname.Find('&') >= 0; },
     "An individual's Surname cannot hold \"&\": a payee of two people is an entity."},
    // an entity: an entity name without a comma, no personal names
    {Entity, {M::EntityName}, [](const S& s) { return s.c.entityName.IsEmpty(); }, "An entity needs its Entity Name."},
    {Entity,
     {M::FirstName},
     [](const S& s) { return !s.c.firstName.IsEmpty(); },
     "An entity has no First Name: clear it, or choose Individual."},
    {Entity,
     {M::Surname},
     [](const S& s) { return !s.c.surname.IsEmpty(); },
     "An entity has no Surname: clear it, or choose Individual."},
    {Entity,
     {M::EntityName},
     [](const S& s) { return s.c.entityName.Find(',') >= 0; },
     "An entity's Entity Name cannot hold a comma."},
    // other given name: only with a first name, and not a number
    {Always,
     {M::SecondName},
     [](const S& s) { return !s.c.secondName.IsEmpty() && s.c.firstName.IsEmpty(); },
     "An Other Given Name goes with a First Name."},
    {Always,
     {M::SecondName},
     [](const S& s) { return !s.c.secondName.IsEmpty() && IsWholeNumber(s.c.secondName); },
     "The Other Given Name cannot be a number."},
    // the NANE indicator belongs to a grant: blank on any other payee
    {Nane,
     {M::Nane},
     [](const S& s) { return !s.c.nane.IsEmpty() && s.c.paymentType != "GRANT"; },
     "NANE Income? is for a grant only: choose \"Not stated\", or make the payment type GRANT."},
};

}   // namespace

int NaneChoiceOf(const CString& value)
{
    for (size_t i = 0; i < std::size(kNaneChoices); ++i)
        if (value == kNaneChoices[i].value)
            return int(i);
    return -1;
}

PayeeScreenCheck CheckPayeeScreen(const PayeeScreenFields& in, const PayeeScreenTicks& ticks, int yearEnded,
                                  const PayeeMarks& previousMarks)
{
    PayeeScreenCheck r;
    PayeeMarks& mark = r.marks;
    mark.fill(0);
    mark[PayeeMark::GrossTotal] = previousMarks[PayeeMark::GrossTotal];
    PayeeScreenFields& c = r.cleaned;
    r.lateFieldsChecked = YearHasPaymentDetails(yearEnded);
    r.naneChecked = YearHasNaneIndicator(yearEnded);
    CheckState state{c, ticks, ticks.noFirstName, r.lateFieldsChecked, r.naneChecked, {}};

    // Each field cleaned and checked on its own, in the table's order (the
    // payment type before the grant fields it decides).
    for (const FieldRow& row : kFields) {
        if (Applies(row.part, state)) {
            c.*row.field = row.clean(in.*row.field);
            if (const CString why = row.fault ? row.fault(c.*row.field) : CString(); !why.IsEmpty()) {
                mark[size_t(row.mark)] = 1;
                r.reasons[size_t(row.mark)] = why;
            }
        } else if (row.part != Part::Address) {
            c.*row.field = in.*row.field;   // not checked (not the year's, or no grant): kept as given
        }
    }
    if (Applies(Part::Grant, state)) {
        CheckGrantDate(c, in, yearEnded, mark, r.reasons);
    } else {
        c.grantDay = in.grantDay;
        c.grantMonth = in.grantMonth;
        c.grantYear = in.grantYear;
    }

    r.noAddressMark = ticks.noAddress ? "1" : "0";
    if (ticks.noAddress) {
        // the six address texts are left empty; anything typed there is a conflict
        const CString typed =
            Clean(in.line1) + Clean(in.suburb) + CleanWithout(in.postcode, " ") + CleanUpper(in.state);
        if (!typed.IsEmpty()) {
            mark[PayeeMark::NoAddressConflict] = 1;
            r.reasons[PayeeMark::NoAddressConflict] = kPayeeNoAddressConflict;
            r.addressConflict = true;
        }
    } else {
        state.address = CheckAddressRule(c.state, c.postcode, c.country);
    }

    // each mark keeps the first reason found for it
    for (const RuleRow& row : kRules)
        if (Applies(row.part, state) && row.fails(state))
            for (int i : row.marks) {
                if (!mark[size_t(i)])
                    r.reasons[size_t(i)] = row.reason;
                mark[size_t(i)] = 1;
            }

    // missing or one letter: an individual's first name is allowed only with
    // "does not have a First Name", so the box is shown
    r.showNoFirstNameBox = ticks.noFirstName || (ticks.individual && c.firstName.GetLength() < 2);

    int sum = 0;
    for (int m : mark)
        sum += m;
    r.passed = sum == 0;
    return r;
}

void ShowPayeeScreenCheckMessages(const PayeeScreenCheck& check)
{
    if (check.addressConflict)
        AfxMessageBox(kPayeeNoAddressConflict);
    if (!check.passed)
        AfxMessageBox(kPayeeCorrectHighlighted, MB_ICONWARNING);
}

void StorePayeeScreenValues(CCards& p, const PayeeScreenCheck& check, const CString& individual,
                            const CString& original, bool noFirstName, int includeZeroGross)
{
    const PayeeScreenFields& c = check.cleaned;
    p.m_strOriginal = original;
    p.m_strIndividual = individual;
    if (individual == "no") {
        p.m_strEntityName = c.entityName;
    } else if (individual == "yes") {
        p.m_strEntityName2 = "";
        p.m_strEntityName = "";
    }
    p.m_strTradingName = c.tradingName;
    p.m_nNoAddress = check.noAddressMark == "1" ? 1 : 0;
    p.m_strAddressLine1 = c.line1;
    p.m_strAddressLine2 = c.line2;
    p.m_strCountry = c.country;
    p.m_strSuburb = c.suburb;
    p.m_strAbn = c.abn;
    p.m_strPhone = c.phone;
    p.m_strBsb = c.bsb;
    p.m_strAccountNumber = c.account;
    p.m_strPostcode = c.postcode;
    p.m_strSurname = c.surname;
    p.m_strFirstName = c.firstName;
    p.m_strNoFirstName = noFirstName ? "1" : "0";
    p.m_nIncludeZeroGross = includeZeroGross;
    p.m_strSecondName = c.secondName;
    p.m_strState = c.state;
    p.m_strYourRef = c.yourRef;
    if (check.lateFieldsChecked) {
        p.m_strPaymentType = c.paymentType;
        p.m_strGrantDay = c.grantDay;
        p.m_strGrantMonth = c.grantMonth;
        p.m_strGrantYear = c.grantYear;
        p.m_strGrantName = c.grantName;
        p.m_strEmail = c.email;
        p.m_strStatementBySupplier = c.statement;
    }
    if (check.naneChecked)
        p.SetNane(c.nane);
    else if (p.m_strPaymentType != "GRANT")
        p.SetNane("");   // not offered in this year: kept only on a grant
}

void StoreNewPayeeScreenValues(CCards& p, int payeeId, const PayeeScreenCheck& check, const CString& individual,
                               const CString& original, bool noFirstName)
{
    StorePayeeScreenValues(p, check, individual, original, noFirstName, 0);
    const PayeeScreenFields& c = check.cleaned;
    p.m_nPayeeId = payeeId;
    p.m_strEntityName = c.entityName;
    p.m_strEntityName2 = c.entityName;
    p.m_strCardType = c.paymentType;
    // not yet checked: Check All decides (a new payee has no transactions yet)
    p.m_strCheckStatus = "0";
    p.m_strInclude = "1";
    p.m_strPaymentType = c.paymentType;
    p.m_strGrantDay = c.grantDay;
    p.m_strGrantMonth = c.grantMonth;
    p.m_strGrantYear = c.grantYear;
    p.m_strGrantName = c.grantName;
    p.m_strEmail = c.email;
    p.m_strStatementBySupplier = c.statement;
}
