#include "model/checks/PayeeValidation.h"

#include "model/checks/AddressRule.h"
#include "model/checks/FieldChecks.h"
#include "model/files/QuillonDoc.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/DateTime.h"
#include "platform/Services.h"

#include <climits>
#include <initializer_list>
#include <string>

namespace {

bool IsTrimSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// In place: white space removed at both ends (TrimBoth), then every run of
// blanks reduced to one (CollapseSpaces); with `marks`, every comma and full
// stop first becomes a blank.  One pass, no allocation.
void TidyInPlace(CString& text, bool marks)
{
    char* const s = text.GetBuffer();
    const size_t size = size_t(text.GetLength());
    if (marks)
        for (size_t i = 0; i < size; ++i)
            if (s[i] == ',' || s[i] == '.')
                s[i] = ' ';
    size_t first = 0, last = size;
    while (first < last && IsTrimSpace(s[first]))
        ++first;
    while (last > first && IsTrimSpace(s[last - 1]))
        --last;
    size_t out = 0;
    for (size_t i = first; i < last; ++i) {
        if (s[i] == ' ' && out > 0 && s[out - 1] == ' ')
            continue;
        s[out++] = s[i];
    }
    text.Truncate(int(out));
}

// *trim*: TrimBoth, then CollapseSpaces.
void Tidy(CString& s)
{
    TidyInPlace(s, false);
}

// *name cleaning*: commas and full stops to blanks, then trimmed.
void CleanName(CString& s)
{
    TidyInPlace(s, true);
}

// A day or month of one character gets a leading "0".
void PadTwo(CString& s)
{
    if (s.GetLength() == 1)
        s.Insert(0, '0');
}

bool IsDigitsOfLength(const CString& s, int length)
{
    return s.GetLength() == length && IsDigitsOnly(s);
}

// The check copy of a date part: blanks removed, an empty part as zeros.
CString DatePartCopy(CString s, const char* whenEmpty)
{
    s.Remove(' ');
    return s.IsEmpty() ? CString(whenEmpty) : s;
}

// Value of a part of digits only; 0 when it is none (the callers have counted that error).
int DatePartValue(const CString& s)
{
    if (s.IsEmpty() || !IsDigitsOnly(s))
        return 0;
    return StrToIntChecked(s);
}

// Errors of the grant payment date (checked on copies, nothing written back).
int GrantDateErrors(const CString& dayText, const CString& monthText, const CString& yearText, int nYearEnded)
{
    int errors = 0;
    const CString day = DatePartCopy(dayText, "00");
    const CString month = DatePartCopy(monthText, "00");
    const CString year = DatePartCopy(yearText, "0000");

    const bool dayNumber = IsDigitsOnly(day);
    const bool monthNumber = IsDigitsOnly(month);
    const bool yearNumber = IsDigitsOnly(year);
    if (day == "00")
        ++errors;
    if (!dayNumber || DatePartValue(day) == 0)
        ++errors;
    if (month == "00")
        ++errors;
    if (!monthNumber || DatePartValue(month) == 0)
        ++errors;
    if (year == "0000")
        ++errors;
    if (!yearNumber)
        ++errors;

    if (!dayNumber || !monthNumber || !yearNumber)
        return errors + 1;   // no date can be formed
    const int d = DatePartValue(day), m = DatePartValue(month), y = DatePartValue(year);
    const auto date = DaySerialFromDate(y, m, d);
    if (!date)
        return errors + 1;   // not a real calendar date
    // Both bound days are allowed; a bound that is no real date is not tested.
    if (const auto low = nYearEnded > INT_MIN ? DaySerialFromDate(nYearEnded - 1, 7, 1) : std::nullopt;
        low && *date < *low)
        ++errors;
    if (const auto high = DaySerialFromDate(nYearEnded, 6, 30); high && *date > *high)
        ++errors;
    return errors;
}

// The cleanings of the stored values, in place.
void NoBlanksTidy(CString& s)
{
    s.Remove(' ');
    Tidy(s);
}

void LowerTidy(CString& s)
{
    s.MakeLower();
    Tidy(s);
}

void TidyUpper(CString& s)
{
    Tidy(s);
    s.MakeUpper();
}

// A payment type in capitals; "BRANCH" is an older name of "PAYMENT".
void TidyPaymentType(CString& s)
{
    TidyUpper(s);
    if (s == "BRANCH")
        s = "PAYMENT";
}

void UpperCleanName(CString& s)
{
    s.MakeUpper();
    CleanName(s);
}

// A grant day or month: trimmed, then one digit padded.
void TidyPadTwo(CString& s)
{
    Tidy(s);
    PadTwo(s);
}

// The rules of one field's own value: the number of errors.
// Eleven zeros is the value for a payee who quoted no ABN.
int AbnErrors(const CString& s)
{
    return !IsDigitsOnly(s) || (s != "00000000000" && !IsValidAbn(s));
}

int BadName(const CString& s)
{
    return HasBadNameChars(s);
}

int EmptyOrBadName(const CString& s)
{
    return s.IsEmpty() || HasBadNameChars(s);
}

int NotYesNo(const CString& s)
{
    return !IsOneOf(s, {"yes", "no"});
}

// four digits: the length and the digits each count
int PostcodeErrors(const CString& s)
{
    return int(s.GetLength() != 4) + int(!IsDigitsOnly(s));
}

// at most 15 characters of the phone set: each counts
int PhoneErrors(const CString& s)
{
    return int(s.GetLength() > 15) + int(CheckPhoneChars(s) > 0);
}

// six digits (one error at most)
int BsbErrors(const CString& s)
{
    return (!s.IsEmpty() && s.GetLength() != 6) || !IsDigitsOnly(s);
}

// at most nine digits (one error at most)
int AccountErrors(const CString& s)
{
    return s.GetLength() > 9 || !IsDigitsOnly(s);
}

int NotPaymentType(const CString& s)
{
    return !IsOneOf(s, {"GRANT", "PAYMENT"});
}

int NotStatement(const CString& s)
{
    return !IsOneOf(s, {"Y", "N"});
}

int NotTwoDigits(const CString& s)
{
    return !IsDigitsOfLength(s, 2);
}

int NotFourDigits(const CString& s)
{
    return !IsDigitsOfLength(s, 4);
}

int NotEmail(const CString& s)
{
    return !IsAcceptableEmail(s);
}

// "Y", "N", "U" (the payer does not know) or blank (not stated)
int NotNaneIndicator(const CString& s)
{
    return !IsOneOf(s, {"", "Y", "N", "U"});
}

// When a field or rule applies.  A field outside its part is neither cleaned
// nor checked.
enum class Part {
    Always,
    Address,      // an address is available
    NoAddress,    // "No Address Available"
    Individual,   // the payee is an individual ("yes")
    Entity,       // the payee is an entity ("no")
    Late,         // the fields of the 996-character report (years from 2018)
    Grant,        // years from 2018, with the payment type "GRANT"
    Nane,         // the grant's NANE indicator of the report file (years from 2025)
};

struct CheckState {
    const CCards& c;    // the cleaned values
    bool noFirstName;   // "does not have a First Name" ticked ("1")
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
        return s.c.m_nNoAddress == 0;
    case Part::NoAddress:
        return s.c.m_nNoAddress != 0;
    case Part::Individual:
        return s.c.m_strIndividual == "yes";
    case Part::Entity:
        return s.c.m_strIndividual == "no";
    case Part::Late:
        return s.late;
    case Part::Grant:
        return s.late && s.c.m_strPaymentType == "GRANT";
    case Part::Nane:
        return s.nane;
    }
    return false;
}

// One stored value: how it is cleaned (not: nullptr), when, and the rule of
// its own value (none: nullptr).
struct FieldRow {
    CString CCards::*field;
    void (*clean)(CString&);
    Part part;
    int (*errors)(const CString&);
};

using C = CCards;
using enum Part;
const FieldRow kFields[] = {
    {&C::m_strAbn, NoBlanksTidy, Always, AbnErrors},
    {&C::m_strYourRef, Tidy, Always, BadName},
    {&C::m_strOriginal, LowerTidy, Always, NotYesNo},
    {&C::m_strTradingName, CleanName, Always, BadName},
    {&C::m_strCardType, CleanName, Always, nullptr},
    {&C::m_strSurname, CleanName, Always, BadName},
    {&C::m_strFirstName, CleanName, Always, BadName},
    {&C::m_strSecondName, CleanName, Always, BadName},
    {&C::m_strEntityName, CleanName, Always, BadName},
    {&C::m_strIndividual, LowerTidy, Always, NotYesNo},
    {&C::m_strAddressLine1, CleanName, Always, BadName},
    {&C::m_strAddressLine2, CleanName, Always, BadName},
    {&C::m_strSuburb, CleanName, Address, EmptyOrBadName},
    {&C::m_strPostcode, Tidy, Address, PostcodeErrors},
    {&C::m_strCountry, UpperCleanName, Address, BadName},
    {&C::m_strState, nullptr, Address, nullptr},   // as stored: the address rule below
    {&C::m_strPhone, nullptr, Always, PhoneErrors},
    {&C::m_strBsb, nullptr, Always, BsbErrors},
    {&C::m_strAccountNumber, nullptr, Always, AccountErrors},
    {&C::m_strPaymentType, TidyPaymentType, Late, NotPaymentType},
    {&C::m_strStatementBySupplier, TidyUpper, Late, NotStatement},
    {&C::m_strGrantName, CleanName, Grant, EmptyOrBadName},
    {&C::m_strGrantDay, TidyPadTwo, Grant, NotTwoDigits},
    {&C::m_strGrantMonth, TidyPadTwo, Grant, NotTwoDigits},
    {&C::m_strGrantYear, Tidy, Grant, NotFourDigits},
    {&C::m_strEmail, nullptr, Late, NotEmail},
    {&C::m_strSpare, TidyUpper, Nane, NotNaneIndicator},   // the NANE indicator (GetNane)
};

// A rule over several values: when it applies; one error when it fails.
struct RuleRow {
    Part part;
    bool (*fails)(const CheckState&);
};

bool AnyAddressLeft(const CCards& c)
{
    return !(c.m_strAddressLine1 + c.m_strAddressLine2 + c.m_strSuburb + c.m_strPostcode + c.m_strCountry
             + c.m_strState)
                .IsEmpty();
}

using S = CheckState;
const RuleRow kRules[] = {
    // a gross of 0 must be chosen
    {Always, [](const S& s) { return s.c.m_nHasGross == 0 && s.c.m_nIncludeZeroGross != 1; }},
    // names: a first name only with a surname, a second name only with a first
    // name and not a number, a surname or an entity name but not both
    {Always, [](const S& s) { return s.c.m_strSurname.IsEmpty() && !s.c.m_strFirstName.IsEmpty(); }},
    {Always, [](const S& s) { return !s.c.m_strSecondName.IsEmpty() && s.c.m_strFirstName.IsEmpty(); }},
    {Always, [](const S& s) { return !s.c.m_strSecondName.IsEmpty() && IsWholeNumber(s.c.m_strSecondName); }},
    {Always, [](const S& s) { return !s.c.m_strEntityName.IsEmpty() && !s.c.m_strSurname.IsEmpty(); }},
    {Always, [](const S& s) { return s.c.m_strEntityName.IsEmpty() && s.c.m_strSurname.IsEmpty(); }},
    // an individual: a surname of two letters or more; a first name of two or
    // more, unless "does not have a First Name" is ticked; no "&" in either
    {Individual, [](const S& s) { return s.c.m_strSurname.IsEmpty(); }},
    {Individual, [](const S& s) { return s.c.m_strFirstName.GetLength() == 1 && !s.noFirstName; }},
    {Individual, [](const S& s) { return s.c.m_strSurname.GetLength() < 2; }},
    {Individual,
     [](const S& s) { return s.c.m_strFirstName.IsEmpty() && !s.c.m_strSurname.IsEmpty() && !s.noFirstName; }},
    {Individual, [](const S& s) { return s.c.m_strFirstName.Find('&') >= 0; }},
    {Individual, [](const S& s) { return s.c.m_strSurname.Find('&') >= 0; }},
    // an entity: an entity name and no personal names
    {Entity, [](const S& s) { return s.c.m_strEntityName.IsEmpty(); }},
    {Entity, [](const S& s) { return !s.c.m_strFirstName.IsEmpty(); }},
    {Entity, [](const S& s) { return !s.c.m_strSurname.IsEmpty(); }},
    // address lines: the second only with the first; an address needs its first line
    {Always, [](const S& s) { return s.c.m_strAddressLine1.IsEmpty() && !s.c.m_strAddressLine2.IsEmpty(); }},
    {Address, [](const S& s) { return s.c.m_strAddressLine1.IsEmpty(); }},
    // the address rule shared with the payee, payer and sender screens
    {Address, [](const S& s) { return s.address.unknownState; }},
    {Address, [](const S& s) { return s.address.overseasMismatch; }},
    {Address, [](const S& s) { return s.address.overseasCountry; }},
    {Address, [](const S& s) { return s.address.foreignCountry; }},
    // no address: nothing may be left, the stored values taken as they are
    {NoAddress, [](const S& s) { return AnyAddressLeft(s.c); }},
    // a NANE indicator belongs to a grant only
    {Nane, [](const S& s) { return s.c.m_strPaymentType != "GRANT" && !s.c.m_strSpare.IsEmpty(); }},
    // bank account: both or neither
    {Always, [](const S& s) { return s.c.m_strBsb.IsEmpty() && !s.c.m_strAccountNumber.IsEmpty(); }},
    {Always, [](const S& s) { return !s.c.m_strBsb.IsEmpty() && s.c.m_strAccountNumber.IsEmpty(); }},
};

}   // namespace

int CheckPayeeFields(CCards& c, int nYearEnded)
{
    CheckState state{
        c, c.m_strNoFirstName == "1", YearHasPaymentDetails(nYearEnded), YearHasNaneIndicator(nYearEnded), {}};
    int errors = 0;
    // Each value cleaned and checked on its own, in the table's order (the
    // individual tick and the payment type before the values they decide).
    for (const FieldRow& row : kFields) {
        if (!Applies(row.part, state))
            continue;
        if (row.clean)
            row.clean(c.*row.field);
        if (row.errors)
            errors += row.errors(c.*row.field);
    }
    if (Applies(Part::Address, state))
        state.address = CheckAddressRule(c.m_strState, c.m_strPostcode, c.m_strCountry);
    for (const RuleRow& row : kRules)
        if (Applies(row.part, state) && row.fails(state))
            ++errors;
    // the grant payment date itself, checked on copies of its parts
    if (Applies(Part::Grant, state))
        errors += GrantDateErrors(c.m_strGrantDay, c.m_strGrantMonth, c.m_strGrantYear, nYearEnded);
    return errors;
}

void CheckAllPayees()
{
    g_strPayeeCheckResult = "0";
    g_strStepPayeeFields = "0";
    CWaitCursor wait;

    int errors = 0;
    bool visited = false;
    for (auto& [id, payee] : g_mapPayees) {
        (void)id;
        g_strStepPayeeFields = "0";
        if (payee.m_strInclude != "1")
            continue;
        visited = true;
        const int found = CheckPayeeFields(payee, g_nYearEnded);
        if (found > 0) {
            payee.m_strCheckStatus = "3";
            g_strStepPayeeFields = "1";
            errors += found;
        } else {
            payee.m_strCheckStatus = "4";
        }
    }

    GetActiveDocument()->SetModifiedFlag(true);

    if (errors > 0) {
        g_strPayeeCheckResult = "2";
        g_strStepPayeeFields = "0";
    } else if (visited) {
        g_strStepPayeeFields = "2";
        g_strPayeeCheckResult = "1";
    } else {
        g_strPayeeCheckResult = "3";
    }
}
