/*
 * Gives the day-serial bounds of a financial year and works out the last ended year from a date or
 * the local clock. It also lists and parses the years offered for reports and grants, with lists
 * and parsing sharing one upper bound.
 */
#include "model/report/FinancialYear.h"

#include "platform/DateTime.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Day serial of a date of any year of the proleptic Gregorian calendar: the
// calendar repeats every 400 years (146097 days), so the year is moved into
// 2000..2399 and the cycles are added back.
int64_t DaySerialOfAnyYear(int64_t year, int month, int day)
{
    int64_t cycles = 0;
    if (year < 2000) {
        // Years below 2000 step up by whole cycles, rounded up: 1999 gives cycles -1 and inCycle
        // 2399, and 1600 gives -1 and 2000.
        cycles = -((2000 - year + 399) / 400);
    } else if (year > 2399) {
        cycles = (year - 2000) / 400;
    }
    const int64_t inCycle = year - cycles * 400;
    const auto serial = DaySerialFromDate(static_cast<int>(inCycle), month, day);
    return (serial ? *serial : 0) + cycles * 146097;
}

int ClampToInt(int64_t v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

}   // namespace

CFinancialYear::CFinancialYear(int nYear)
{
    // The bounds are 30 June of nYear-1 and 1 July of nYear, the days just outside 1 July to 30
    // June. 64-bit arithmetic lets far years leave int range before ClampToInt pins them.
    m_nLowBound = ClampToInt(DaySerialOfAnyYear(int64_t(nYear) - 1, 6, 30));
    m_nHighBound = ClampToInt(DaySerialOfAnyYear(int64_t(nYear), 7, 1));
}

int LastEndedFinancialYear(int year, int month, int /*day*/)
{
    // From July on, the year ending 30 June of the same calendar year is over: 15 August 2024
    // gives 2024, and 10 March 2024 gives 2023.
    return month >= 7 ? year : year - 1;
}

int LastEndedFinancialYear()
{
    const LocalDateTime now = GetLocalNow();
    return LastEndedFinancialYear(now.year, now.month, now.day);
}

namespace {

// The years from `first` to the last ended financial year, ascending.
std::vector<CString> YearsUpToLastEnded(int first)
{
    const int last = std::max(LastEndedFinancialYear(), first);
    std::vector<CString> years;
    for (int y = first; y <= last; ++y)
        years.push_back(CString::Formatted("%d", y));
    return years;
}

}   // namespace

std::vector<CString> ReportYearChoices()
{
    return YearsUpToLastEnded(kFirstReportYear);
}

std::optional<int> ParseYearText(const CString& text, int first, int last)
{
    const int length = text.GetLength();
    // At most four digits, so year cannot overflow; an empty text, a sign or a space gives no
    // value.
    if (length < 1 || length > 4)
        return std::nullopt;
    int year = 0;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        year = year * 10 + (c - '0');
    }
    if (year < first || year > last)
        return std::nullopt;
    return year;
}

std::optional<int> ParseReportYear(const CString& text)
{
    return ParseYearText(text, kFirstReportYear, std::max(LastEndedFinancialYear(), kFirstReportYear));
}

std::vector<CString> GrantYearChoices()
{
    return YearsUpToLastEnded(kFirstGrantYear);
}
