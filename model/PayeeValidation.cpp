#include "model/PayeeValidation.h"

#include "model/FieldChecks.h"
#include "model/FinancialYear.h"
#include "model/QuillonDoc.h"
#include "model/ReportState.h"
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

bool HasBadNameChars(const CString& s)
{
    return CheckNameChars(s) > 0;
}

bool IsOneOf(const CString& s, std::initializer_list<const char*> values)
{
    for (const char* v : values)
        if (s == v)
            return true;
    return false;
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
int GrantDateErrors(const CString& dayText, const CString& monthText, const CString& yearText,
                    int nYearEnded)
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

} // namespace

int CheckPayeeFields(CCards& c, int nYearEnded)
{
    int errors = 0;
    auto error = [&errors](bool failed) {
        if (failed)
            ++errors;
    };

    // 1. ABN: blanks removed; digits only, then the check digits (one error at
    // most).  Eleven zeros is the value for a payee who quoted no ABN.
    c.m_strAbn.Remove(' ');
    Tidy(c.m_strAbn);
    error(!IsDigitsOnly(c.m_strAbn) || (c.m_strAbn != "00000000000" && !IsValidAbn(c.m_strAbn)));

    // 2. your reference
    Tidy(c.m_strYourRef);
    error(HasBadNameChars(c.m_strYourRef));

    // 3. original or amended
    c.m_strOriginal.MakeLower();
    Tidy(c.m_strOriginal);
    error(!IsOneOf(c.m_strOriginal, {"yes", "no"}));

    // 4. trading name
    CleanName(c.m_strTradingName);
    error(HasBadNameChars(c.m_strTradingName));

    // 5. card type (cleaned only)
    CleanName(c.m_strCardType);

    // 6. a gross of 0 must be chosen
    error(c.m_nHasGross == 0 && c.m_nIncludeZeroGross != 1);

    // 7-9. surname and first name
    CleanName(c.m_strSurname);
    error(HasBadNameChars(c.m_strSurname));
    CleanName(c.m_strFirstName);
    error(HasBadNameChars(c.m_strFirstName));
    const CString& surname = c.m_strSurname;
    const CString& first = c.m_strFirstName;
    error(surname.IsEmpty() && !first.IsEmpty());

    // 10. second name
    CleanName(c.m_strSecondName);
    const CString& second = c.m_strSecondName;
    error(HasBadNameChars(second));
    error(!second.IsEmpty() && first.IsEmpty());
    error(!second.IsEmpty() && IsWholeNumber(second));

    // 11. entity name
    CleanName(c.m_strEntityName);
    const CString& entity = c.m_strEntityName;
    error(HasBadNameChars(entity));
    error(!entity.IsEmpty() && !surname.IsEmpty());
    error(entity.IsEmpty() && surname.IsEmpty());

    // 12-14. individual or entity
    c.m_strIndividual.MakeLower();
    Tidy(c.m_strIndividual);
    error(!IsOneOf(c.m_strIndividual, {"yes", "no"}));
    if (c.m_strIndividual == "yes") {
        error(surname.IsEmpty());
        // a one-letter first name only when "does not have a First Name" is ticked
        error(!first.IsEmpty() && first.GetLength() < 2 && c.m_strNoFirstName != "1");
        error(surname.GetLength() < 2);
        error(!surname.IsEmpty() && first.IsEmpty() && c.m_strNoFirstName != "1");
        error(first.Find('&') >= 0);
        error(surname.Find('&') >= 0);
    } else if (c.m_strIndividual == "no") {
        error(entity.IsEmpty());
        error(!first.IsEmpty());
        error(!surname.IsEmpty());
    }

    // 15. address lines
    CleanName(c.m_strAddressLine1);
    CleanName(c.m_strAddressLine2);
    error(HasBadNameChars(c.m_strAddressLine1));
    error(HasBadNameChars(c.m_strAddressLine2));
    error(c.m_strAddressLine1.IsEmpty() && !c.m_strAddressLine2.IsEmpty());

    if (c.m_nNoAddress == 0) {
        // 16. an address needs its first line
        error(c.m_strAddressLine1.IsEmpty());
        // 17. suburb
        CleanName(c.m_strSuburb);
        error(HasBadNameChars(c.m_strSuburb));
        error(c.m_strSuburb.IsEmpty());
        // 18. postcode: four digits
        Tidy(c.m_strPostcode);
        error(c.m_strPostcode.GetLength() != 4);
        error(!IsDigitsOnly(c.m_strPostcode));
        // 19. country, in capitals
        c.m_strCountry.MakeUpper();
        CleanName(c.m_strCountry);
        error(HasBadNameChars(c.m_strCountry));
        // 20. state, as stored
        const CString& state = c.m_strState;
        error(!IsOneOf(state, {"ACT", "NSW", "NT", "QLD", "SA", "TAS", "VIC", "WA", "OTH"}));
        // 21. overseas addresses
        const CString& pc = c.m_strPostcode;
        const CString& ctry = c.m_strCountry;
        const bool oth = state == "OTH";
        error(pc == "9999" && !oth);
        error(oth && pc != "9999");
        error(oth && pc == "9999" && ctry.IsEmpty());
        error(oth && pc == "9999" && ctry == "AUSTRALIA");
        error(!oth && !ctry.IsEmpty() && ctry != "AUSTRALIA");
    } else {
        // 22. no address: nothing may be left, the stored values taken as they are
        error(!(c.m_strAddressLine1 + c.m_strAddressLine2 + c.m_strSuburb + c.m_strPostcode +
                c.m_strCountry + c.m_strState)
                   .IsEmpty());
    }

    // 23. phone
    error(c.m_strPhone.GetLength() > 15);
    error(CheckPhoneChars(c.m_strPhone) > 0);

    // 24-26. bank account: BSB of six digits with an account of at most nine digits
    const CString& bsb = c.m_strBsb;
    const CString& account = c.m_strAccountNumber;
    if (!bsb.IsEmpty() && bsb.GetLength() != 6)
        error(true);
    else
        error(!IsDigitsOnly(bsb));
    if (account.GetLength() > 9)
        error(true);
    else
        error(!IsDigitsOnly(account));
    error(bsb.IsEmpty() && !account.IsEmpty());
    error(!bsb.IsEmpty() && account.IsEmpty());

    // 27-32 are fields of the 996-character report only (years from 2018)
    if (!YearHasPaymentDetails(nYearEnded))
        return errors;

    // 27. payment type
    Tidy(c.m_strPaymentType);
    c.m_strPaymentType.MakeUpper();
    if (c.m_strPaymentType == "BRANCH")
        c.m_strPaymentType = "PAYMENT";
    error(!IsOneOf(c.m_strPaymentType, {"GRANT", "PAYMENT"}));

    // 28. statement by supplier
    Tidy(c.m_strStatementBySupplier);
    c.m_strStatementBySupplier.MakeUpper();
    error(!IsOneOf(c.m_strStatementBySupplier, {"Y", "N"}));

    if (c.m_strPaymentType == "GRANT") {
        // 29. grant name
        CleanName(c.m_strGrantName);
        error(HasBadNameChars(c.m_strGrantName));
        error(c.m_strGrantName.IsEmpty());
        // 30. grant date parts: trimmed, then a one-digit day or month padded;
        // stored as two, two and four digits
        Tidy(c.m_strGrantDay);
        PadTwo(c.m_strGrantDay);
        Tidy(c.m_strGrantMonth);
        PadTwo(c.m_strGrantMonth);
        Tidy(c.m_strGrantYear);
        error(!IsDigitsOfLength(c.m_strGrantDay, 2));
        error(!IsDigitsOfLength(c.m_strGrantMonth, 2));
        error(!IsDigitsOfLength(c.m_strGrantYear, 4));
        // 31. the date itself
        errors += GrantDateErrors(c.m_strGrantDay, c.m_strGrantMonth, c.m_strGrantYear, nYearEnded);
    }

    // 32. e-mail
    error(!IsAcceptableEmail(c.m_strEmail));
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
