/*
 * Checks the payee edit screen, cleaning each typed text and marking every field that breaks a
 * rule, then stores the cleaned values into a payee. CheckPayeeScreen returns the cleaned fields,
 * one mark per field, and flags for the no-address conflict and for whether the payment-detail
 * fields were checked for the year. ShowPayeeScreenCheckMessages turns those flags into message
 * boxes. StorePayeeScreenValues and StoreNewPayeeScreenValues then copy the result into a CCards;
 * neither looks at passed.
 */
#include "model/PayeeScreenCheck.h"

#include "model/Cards.h"
#include "model/FieldChecks.h"
#include "model/FinancialYear.h"
#include "platform/DateTime.h"
#include "platform/Services.h"

#include <initializer_list>

namespace {

// TrimBoth, then every run of blanks made one.
CString Clean(const CString& text)
{
    return CollapseSpaces(TrimBoth(text));
}

CString CleanUpper(const CString& text)
{
    CString s = Clean(text);
    // Upper case after cleaning, so country, suburb and state compare against capital values such
    // as "AUSTRALIA" and "NSW".
    s.MakeUpper();
    return s;
}

CString Without(CString text, const char* chars)
{
    // Every occurrence of each listed character goes, so "(02) 1234" with " ()" gives "021234".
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

bool HasBadChars(const CString& text)
{
    return CheckNameChars(text) > 0;
}

bool IsOneOf(const CString& s, std::initializer_list<const char*> values)
{
    for (const char* v : values)
        if (s == v)
            return true;
    return false;
}

bool IsNumber(const CString& text)
{
    return !text.IsEmpty() && IsDigitsOnly(text);
}

// Digits, optionally after one leading "+" (an international number).
bool IsPhoneNumber(const CString& text)
{
    // Only a leading "+" is skipped: "+611234" checks "611234", while a "+" anywhere else fails.
    // Within this file it is called only for a non-empty phone.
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
    // Padding comes before blanks are removed, so "7" gives "07", but "1 2" (three characters) is
    // not padded and becomes "12".
    CString s = Clean(text);
    if (s.GetLength() == 1)
        s.Insert(0, '0');
    s.Remove(' ');
    if (s.IsEmpty())
        s = "00";
    // A part that is all digits but worth 0, such as "000", is marked as well as "00".
    if (s == "00" || !IsNumber(s) || StrToIntChecked(s) == 0)
        bad = true;
    return s;
}

void CheckGrantDate(PayeeScreenFields& out, const PayeeScreenFields& in, int yearEnded, PayeeMarks& marks)
{
    // One flag gathers the failures of day, month and year, so any bad part marks the single
    // GrantDate field.
    bool bad = false;
    out.grantDay = GrantDayOrMonth(in.grantDay, bad);
    out.grantMonth = GrantDayOrMonth(in.grantMonth, bad);
    CString year = CleanWithout(in.grantYear, " ");
    if (year.IsEmpty())
        year = "0000";
    if (year == "0000" || !IsNumber(year))
        bad = true;
    out.grantYear = year;

    // A date is formed only when all three parts are digits; otherwise the else branch marks it.
    if (IsNumber(out.grantDay) && IsNumber(out.grantMonth) && IsNumber(year)) {
        const int d = StrToIntChecked(out.grantDay), m = StrToIntChecked(out.grantMonth);
        const int y = StrToIntChecked(year);
        const auto date = DaySerialFromDate(y, m, d);
        // The allowed range runs from 1 July of the year before yearEnded to 30 June of yearEnded,
        // both days included; for yearEnded 2020 that is 1 Jul 2019 to 30 Jun 2020. Parts that
        // make no calendar date, such as day 31 of month 2, give no serial and are marked.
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
    // Only ever set here; CheckPayeeScreen zeroes every mark before calling.
    if (bad)
        marks[PayeeMark::GrantDate] = 1;
}

}   // namespace

PayeeScreenCheck CheckPayeeScreen(const PayeeScreenFields& in, const PayeeScreenTicks& ticks, int yearEnded,
                                  const PayeeMarks& previousMarks)
{
    PayeeScreenCheck r;
    PayeeMarks& mark = r.marks;
    // Every mark starts at 0 except GrossTotal, which is carried over from previousMarks because
    // this function never sets it; it still counts toward passed at the end.
    mark.fill(0);
    mark[PayeeMark::GrossTotal] = previousMarks[PayeeMark::GrossTotal];
    // Marks are only set to 1, never cleared, so a field failing several rules is marked once.
    auto set = [&mark](std::initializer_list<int> which) {
        for (int i : which)
            mark[size_t(i)] = 1;
    };
    PayeeScreenFields& c = r.cleaned;

    // your reference
    c.yourRef = Clean(in.yourRef);
    if (HasBadChars(c.yourRef))
        set({PayeeMark::YourRef});

    // surname and entity name
    c.surname = Clean(in.surname);
    if (HasBadChars(c.surname))
        set({PayeeMark::Surname});
    c.entityName = Clean(in.entityName);
    if (HasBadChars(c.entityName))
        set({PayeeMark::EntityName});
    // Exactly one of entity name and surname must be given; both empty or both filled marks both
    // fields.
    if (c.entityName.IsEmpty() == c.surname.IsEmpty())   // both or neither
        set({PayeeMark::EntityName, PayeeMark::Surname});
    // The comparison is exact and case-sensitive, after cleaning.
    if (c.entityName == "Please Update")
        set({PayeeMark::EntityName});

    c.tradingName = Clean(in.tradingName);
    if (HasBadChars(c.tradingName))
        set({PayeeMark::TradingName});

    // address
    if (!ticks.noAddress) {
        // The text "0" or "1" is what StorePayeeScreenValues turns into m_nNoAddress.
        r.noAddressMark = "0";
        c.line1 = Clean(in.line1);
        if (c.line1.IsEmpty() || HasBadChars(c.line1))
            set({PayeeMark::Line1});
        c.line2 = Clean(in.line2);
        if (HasBadChars(c.line2))
            set({PayeeMark::Line2});
        c.country = CleanUpper(in.country);
        if (HasBadChars(c.country))
            set({PayeeMark::Country});
        c.suburb = CleanUpper(in.suburb);
        if (c.suburb.IsEmpty() || HasBadChars(c.suburb))
            set({PayeeMark::Suburb});
        c.postcode = CleanWithout(in.postcode, " ");
        // Blanks are removed before the length test, so "2 000" passes as "2000".
        if (c.postcode.GetLength() != 4 || !IsNumber(c.postcode))
            set({PayeeMark::Postcode});
        c.state = CleanUpper(in.state);
        if (!IsOneOf(c.state, {"ACT", "NSW", "NT", "QLD", "SA", "TAS", "VIC", "WA", "OTH"}))
            set({PayeeMark::State});
        // State "OTH" and postcode "9999" must go together, and then the country must be named and
        // not AUSTRALIA. Any other state allows only an empty country or AUSTRALIA.
        const bool oth = c.state == "OTH";
        if (c.postcode == "9999" && !oth)
            set({PayeeMark::Postcode, PayeeMark::State});
        if (oth && c.postcode != "9999")
            set({PayeeMark::Postcode, PayeeMark::State});
        if (oth && c.postcode == "9999" && (c.country.IsEmpty() || c.country == "AUSTRALIA"))
            set({PayeeMark::Postcode, PayeeMark::State, PayeeMark::Country});
        if (!oth && !c.country.IsEmpty() && c.country != "AUSTRALIA")
            set({PayeeMark::Country});
    } else {
        r.noAddressMark = "1";
        const CString typed =
            Clean(in.line1) + Clean(in.suburb) + CleanWithout(in.postcode, " ") + CleanUpper(in.state);
        if (!typed.IsEmpty()) {
            set({PayeeMark::NoAddressConflict});
            r.addressConflict = true;
        }
        // the six address texts are left empty
    }

    // ABN: eleven digits with valid check digits, or eleven zeros
    c.abn = Clean(in.abn);
    if (!IsValidPayeeAbn(c.abn))
        set({PayeeMark::Abn});

    // phone: blanks and brackets removed; digits, at most 15 characters
    c.phone = CleanWithout(in.phone, " ()");
    // An empty phone is allowed. Otherwise it is measured after blanks and brackets go, so "(02)
    // 1234 5678" is checked as the ten digits "0212345678".
    if (!c.phone.IsEmpty() && (c.phone.GetLength() > 15 || !IsPhoneNumber(c.phone)))
        set({PayeeMark::Phone});

    // bank account: BSB of six digits, account of at most nine, both or neither
    c.bsb = CleanWithout(in.bsb, " -");
    // Blanks and dashes go first, so "012-345" is checked as "012345".
    if (!c.bsb.IsEmpty() && (c.bsb.GetLength() != 6 || !IsNumber(c.bsb)))
        set({PayeeMark::Bsb});
    c.account = CleanWithout(in.account, " -");
    if (c.account.GetLength() > 9 || (!c.account.IsEmpty() && !IsNumber(c.account)))
        set({PayeeMark::Account});
    // Both or neither: a lone account marks Account, a lone BSB marks Bsb.
    if (c.bsb.IsEmpty() && !c.account.IsEmpty())
        set({PayeeMark::Account});
    if (!c.bsb.IsEmpty() && c.account.IsEmpty())
        set({PayeeMark::Bsb});

    // first name
    c.firstName = Clean(in.firstName);
    if (HasBadChars(c.firstName))
        set({PayeeMark::FirstName});
    // Applies whatever is ticked: a surname without a first name needs the "does not have a First
    // Name" tick.
    if (!c.surname.IsEmpty() && c.firstName.IsEmpty() && !ticks.noFirstName)
        set({PayeeMark::FirstName});
    if (c.surname.IsEmpty() && !c.firstName.IsEmpty())
        set({PayeeMark::FirstName, PayeeMark::Surname});

    // The box follows the tick and is also turned on for an individual whose first name is under
    // two characters.
    r.showNoFirstNameBox = ticks.noFirstName;
    // The individual and entity ticks are tested independently, so with both ticked both sets of
    // rules apply.
    if (ticks.individual) {
        if (c.surname.IsEmpty())
            set({PayeeMark::Surname});
        if (c.firstName.GetLength() < 2) {
            // missing or one letter: allowed only with "does not have a First Name"
            r.showNoFirstNameBox = true;
            if (!ticks.noFirstName)
                set({PayeeMark::FirstName});
        }
        if (c.surname.GetLength() < 2)
            set({PayeeMark::Surname});
        if (c.firstName.Find('&') >= 0)
            set({PayeeMark::FirstName});
        if (c.surname.Find('&') >= 0)
            set({PayeeMark::Surname});
    }
    if (ticks.entity) {
        if (c.entityName.IsEmpty())
            set({PayeeMark::EntityName});
        if (!c.firstName.IsEmpty())
            set({PayeeMark::FirstName});
        if (!c.surname.IsEmpty())
            set({PayeeMark::Surname});
        if (c.entityName.Find(',') >= 0)
            set({PayeeMark::EntityName});
    }

    // other given name: only with a first name, and not a number
    c.secondName = Clean(in.secondName);
    if (HasBadChars(c.secondName))
        set({PayeeMark::SecondName});
    // A second name needs a first name and may not be a whole number.
    if (!c.secondName.IsEmpty() && (c.firstName.IsEmpty() || IsWholeNumber(c.secondName)))
        set({PayeeMark::SecondName});

    // the fields of the 996-character report (2018 on)
    r.lateFieldsChecked = YearHasPaymentDetails(yearEnded);
    // For years without payment details the seven fields pass through as typed, and
    // lateFieldsChecked stays false so StorePayeeScreenValues does not write them.
    if (!r.lateFieldsChecked) {
        c.paymentType = in.paymentType;
        c.statement = in.statement;
        c.email = in.email;
        c.grantDay = in.grantDay;
        c.grantMonth = in.grantMonth;
        c.grantYear = in.grantYear;
        c.grantName = in.grantName;
    } else {
        c.email = CleanWithout(in.email, " ");
        if (!IsAcceptableEmail(c.email))
            set({PayeeMark::Email});
        c.paymentType = CleanUpper(in.paymentType);
        if (!IsOneOf(c.paymentType, {"GRANT", "PAYMENT"}))
            set({PayeeMark::PaymentType});
        c.statement = CleanUpper(in.statement);
        if (!IsOneOf(c.statement, {"Y", "N"}))
            set({PayeeMark::Statement});
        // Only a grant checks its name and date; for "PAYMENT" or an invalid type the grant fields
        // pass through unchanged.
        if (c.paymentType == "GRANT") {
            c.grantName = Clean(in.grantName);
            if (c.grantName.IsEmpty() || HasBadChars(c.grantName))
                set({PayeeMark::GrantName});
            CheckGrantDate(c, in, yearEnded, mark);
        } else {
            c.grantDay = in.grantDay;
            c.grantMonth = in.grantMonth;
            c.grantYear = in.grantYear;
            c.grantName = in.grantName;
        }
    }

    int sum = 0;
    for (int m : mark)
        sum += m;
    // Passed only when every mark is 0, the carried GrossTotal mark included.
    r.passed = sum == 0;
    return r;
}

void ShowPayeeScreenCheckMessages(const PayeeScreenCheck& check)
{
    // The conflict message comes first; both messages can appear for one check.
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
    // "no" takes the entity name, "yes" clears both entity names, and any other value leaves them
    // as they were.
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
    // Payment-detail fields are written only when they were checked for the year; otherwise the
    // payee keeps its stored values.
    if (check.lateFieldsChecked) {
        p.m_strPaymentType = c.paymentType;
        p.m_strGrantDay = c.grantDay;
        p.m_strGrantMonth = c.grantMonth;
        p.m_strGrantYear = c.grantYear;
        p.m_strGrantName = c.grantName;
        p.m_strEmail = c.email;
        p.m_strStatementBySupplier = c.statement;
    }
}

void StoreNewPayeeScreenValues(CCards& p, int payeeId, const PayeeScreenCheck& check,
                               const CString& individual, const CString& original, bool noFirstName)
{
    // After the shared store, a new payee has both entity names set from the cleaned entity name
    // even for an individual. Its card type comes from the payment type. Its payment-detail fields
    // are written whether or not they were checked.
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
