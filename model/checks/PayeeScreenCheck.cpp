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

void CheckGrantDate(PayeeScreenFields& out, const PayeeScreenFields& in, int yearEnded, PayeeMarks& marks)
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
    if (bad)
        marks[PayeeMark::GrantDate] = 1;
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

// The rules of one field's own text (true: in error).
bool BadName(const CString& s)
{
    return HasBadNameChars(s);
}

bool EmptyOrBadName(const CString& s)
{
    return s.IsEmpty() || HasBadNameChars(s);
}

bool NotEntityName(const CString& s)
{
    return HasBadNameChars(s) || s == "Please Update";
}

bool NotPostcode(const CString& s)
{
    return s.GetLength() != 4 || !IsNumber(s);
}

bool NotPayeeAbn(const CString& s)
{
    return !IsValidPayeeAbn(s);
}

// at most 15 characters
bool NotPhone(const CString& s)
{
    return !s.IsEmpty() && (s.GetLength() > 15 || !IsPhoneNumber(s));
}

// six digits
bool NotBsb(const CString& s)
{
    return !s.IsEmpty() && (s.GetLength() != 6 || !IsNumber(s));
}

// at most nine digits
bool NotAccount(const CString& s)
{
    return s.GetLength() > 9 || (!s.IsEmpty() && !IsNumber(s));
}

bool NotEmail(const CString& s)
{
    return !IsAcceptableEmail(s);
}

bool NotPaymentType(const CString& s)
{
    return !IsOneOf(s, {"GRANT", "PAYMENT"});
}

bool NotStatement(const CString& s)
{
    return !IsOneOf(s, {"Y", "N"});
}

bool NotNane(const CString& s)
{
    return NaneChoiceOf(s) < 0;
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
// the rule of its own text (none: nullptr).
struct FieldRow {
    CString PayeeScreenFields::*field;
    CString (*clean)(const CString&);
    Part part;
    int mark;
    bool (*fails)(const CString&);
};

using F = PayeeScreenFields;
using enum Part;
const FieldRow kFields[] = {
    {&F::yourRef, Clean, Always, PayeeMark::YourRef, BadName},
    {&F::surname, Clean, Always, PayeeMark::Surname, BadName},
    {&F::entityName, Clean, Always, PayeeMark::EntityName, NotEntityName},
    {&F::tradingName, Clean, Always, PayeeMark::TradingName, BadName},
    {&F::line1, Clean, Address, PayeeMark::Line1, EmptyOrBadName},
    {&F::line2, Clean, Address, PayeeMark::Line2, BadName},
    {&F::country, CleanUpper, Address, PayeeMark::Country, BadName},
    {&F::suburb, CleanUpper, Address, PayeeMark::Suburb, EmptyOrBadName},
    {&F::postcode, NoBlanks, Address, PayeeMark::Postcode, NotPostcode},
    {&F::state, CleanUpper, Address, PayeeMark::State, nullptr},   // the address rule below
    {&F::abn, Clean, Always, PayeeMark::Abn, NotPayeeAbn},
    {&F::phone, NoBlanksOrBrackets, Always, PayeeMark::Phone, NotPhone},
    {&F::bsb, NoBlanksOrDashes, Always, PayeeMark::Bsb, NotBsb},
    {&F::account, NoBlanksOrDashes, Always, PayeeMark::Account, NotAccount},
    {&F::firstName, Clean, Always, PayeeMark::FirstName, BadName},
    {&F::secondName, Clean, Always, PayeeMark::SecondName, BadName},
    {&F::email, NoBlanks, Late, PayeeMark::Email, NotEmail},
    {&F::paymentType, CleanUpper, Late, PayeeMark::PaymentType, NotPaymentType},
    {&F::statement, CleanUpper, Late, PayeeMark::Statement, NotStatement},
    {&F::grantName, Clean, Grant, PayeeMark::GrantName, EmptyOrBadName},
    {&F::nane, CleanUpper, Nane, PayeeMark::Nane, NotNane},
    // the grant date's three fields: CheckGrantDate
};

// A rule over several fields: when it applies, the marks it sets when it fails.
struct RuleRow {
    Part part;
    std::initializer_list<int> marks;
    bool (*fails)(const CheckState&);
};

using S = CheckState;
namespace M = PayeeMark;
const RuleRow kRules[] = {
    // a surname or an entity name, not both
    {Always, {M::EntityName, M::Surname}, [](const S& s) { return s.c.entityName.IsEmpty() == s.c.surname.IsEmpty(); }},
    // the address rule shared with Check All and the payer and sender screens
    {Address, {M::State}, [](const S& s) { return s.address.unknownState; }},
    {Address, {M::Postcode, M::State}, [](const S& s) { return s.address.overseasMismatch; }},
    {Address, {M::Postcode, M::State, M::Country}, [](const S& s) { return s.address.overseasCountry; }},
    {Address, {M::Country}, [](const S& s) { return s.address.foreignCountry; }},
    // bank account: both or neither
    {Always, {M::Account}, [](const S& s) { return s.c.bsb.IsEmpty() && !s.c.account.IsEmpty(); }},
    {Always, {M::Bsb}, [](const S& s) { return !s.c.bsb.IsEmpty() && s.c.account.IsEmpty(); }},
    // first name: with a surname unless "does not have a First Name", never without one
    {Always,
     {M::FirstName},
     [](const S& s) { return !s.c.surname.IsEmpty() && s.c.firstName.IsEmpty() && !s.noFirstName; }},
    {Always, {M::FirstName, M::Surname}, [](const S& s) { return s.c.surname.IsEmpty() && !s.c.firstName.IsEmpty(); }},
    // an individual: a surname of two letters or more, a first name of two or more
    // (or "does not have a First Name"), no "&" in either
    {Individual, {M::Surname}, [](const S& s) { return s.c.surname.IsEmpty(); }},
    {Individual, {M::FirstName}, [](const S& s) { return s.c.firstName.GetLength() < 2 && !s.noFirstName; }},
    {Individual, {M::Surname}, [](const S& s) { return s.c.surname.GetLength() < 2; }},
    {Individual, {M::FirstName}, [](const S& s) { return s.c.firstName.Find('&') >= 0; }},
    {Individual, {M::Surname}, [](const S& s) { return s.c.surname.Find('&') >= 0; }},
    // an entity: an entity name without a comma, no personal names
    {Entity, {M::EntityName}, [](const S& s) { return s.c.entityName.IsEmpty(); }},
    {Entity, {M::FirstName}, [](const S& s) { return !s.c.firstName.IsEmpty(); }},
    {Entity, {M::Surname}, [](const S& s) { return !s.c.surname.IsEmpty(); }},
    {Entity, {M::EntityName}, [](const S& s) { return s.c.entityName.Find(',') >= 0; }},
    // other given name: only with a first name, and not a number
    {Always, {M::SecondName}, [](const S& s) { return !s.c.secondName.IsEmpty() && s.c.firstName.IsEmpty(); }},
    {Always, {M::SecondName}, [](const S& s) { return !s.c.secondName.IsEmpty() && IsWholeNumber(s.c.secondName); }},
    // the NANE indicator belongs to a grant: blank on any other payee
    {Nane, {M::Nane}, [](const S& s) { return !s.c.nane.IsEmpty() && s.c.paymentType != "GRANT"; }},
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
            if (row.fails && row.fails(c.*row.field))
                mark[size_t(row.mark)] = 1;
        } else if (row.part != Part::Address) {
            c.*row.field = in.*row.field;   // not checked (not the year's, or no grant): kept as given
        }
    }
    if (Applies(Part::Grant, state)) {
        CheckGrantDate(c, in, yearEnded, mark);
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
            r.addressConflict = true;
        }
    } else {
        state.address = CheckAddressRule(c.state, c.postcode, c.country);
    }

    for (const RuleRow& row : kRules)
        if (Applies(row.part, state) && row.fails(state))
            for (int i : row.marks)
                mark[size_t(i)] = 1;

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
