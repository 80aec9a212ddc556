/*
 * Tests the date layer. Day serials count from 30 December 1899 (serial 0) across years 100 to
 * 9999, and typed dates are read as dd/mm/yyyy. Seconds since 1970 are taken at UTC midnight. The
 * COleDateTime and CTime wrappers are covered with their valid, invalid and null status, as is a
 * clock that can be fixed. Tests that depend on the local zone set TZ through ScopedTimeZone,
 * which puts back the previous value on scope exit.
 */
#include "platform/DateTime.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Runs a block with the TZ environment variable set, restoring it afterwards.
class ScopedTimeZone {
public:
    // The old value is copied because setenv may overwrite or free the string getenv returned;
    // tzset then makes the C library reread TZ.
    explicit ScopedTimeZone(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        // Restores the previous TZ, or removes it when there was none, and calls tzset again so
        // later local-time conversions see the restored zone.
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset TZ apart from an empty one.
    bool m_had = false;
    std::string m_old;
};

// Zones on both sides of UTC, including some of the largest offsets in use, so any conversion
// through local time would move a date to the day before or after.
const char* const kZones[] = {"UTC", "Australia/Sydney", "America/Los_Angeles", "Pacific/Kiritimati",
                              "Pacific/Pago_Pago"};

struct DateCase {
    int y, m, d;
    int serial;
};

}   // namespace

TEST(DateTime, DaySerialsOfKnownDates)
{
    // 31/12/1899 is 1 and 1/1/1900 is 2, so 28/2/1900 is 2 + 31 + 27 = 60 and 1/3/1900 is 61.
    // 1/1/1970 at 25569 is the serial the seconds conversions pivot on.
    const DateCase cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},         {1900, 2, 28, 60},
        {1900, 3, 1, 61},   // 1900 was no leap year (unlike a spreadsheet's count)
        {1970, 1, 1, 25569}, {2000, 2, 29, 36585}, {2012, 6, 30, 41090},    {2013, 7, 1, 41456},
        {2019, 7, 1, 43647}, {100, 1, 1, -657434}, {9999, 12, 31, 2958465}, {1899, 12, 29, -1},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(DaySerialFromDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y = 0, m = 0, d = 0;
        // Each serial must also map back to the same date.
        ASSERT_TRUE(DateFromDaySerial(c.serial, y, m, d));
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST(DateTime, InvalidDatesHaveNoSerial)
{
    // Refused: days a month lacks, 29 February outside leap years (2100 is divisible by 100 but
    // not by 400), zero or out-of-range parts, years before 100 or after 9999, and negative years.
    const int bad[][3] = {{2019, 2, 29},  {2100, 2, 29},     {2019, 4, 31}, {2019, 0, 1},  {2019, 13, 1},
                          {2019, 1, 0},   {2019, 1, 32},     {99, 12, 31},  {10000, 1, 1}, {0, 0, 0},
                          {999999, 7, 1}, {2019, 999999, 1}, {-2019, 7, 1}};
    for (const auto& b : bad)
        EXPECT_FALSE(DaySerialFromDate(b[0], b[1], b[2]).has_value()) << b[0] << "-" << b[1] << "-" << b[2];
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_TRUE(IsValidDate(2024, 2, 29));
    // The outputs start at 7 so the later check shows that a refused serial leaves them untouched.
    int y = 7, m = 7, d = 7;
    EXPECT_FALSE(DateFromDaySerial(kMinDaySerial - 1, y, m, d));
    EXPECT_FALSE(DateFromDaySerial(kMaxDaySerial + 1, y, m, d));
    EXPECT_FALSE(DateFromDaySerial(std::numeric_limits<int64_t>::min(), y, m, d));
    EXPECT_EQ(y, 7);
}

TEST(DateTime, EverySerialRoundTripsAndFollowsTheDayBefore)
{
    int py = 0, pm = 0, pd = 0;
    ASSERT_TRUE(DateFromDaySerial(kMinDaySerial, py, pm, pd));
    // Walks every serial in range, about 3.6 million days. Each date must be the day after the
    // previous one: the next day of the month, the 1st after a month's last day, or 1 January
    // after 31 December. Together with the round trip, this catches any gap or repeat.
    for (int s = kMinDaySerial + 1; s <= kMaxDaySerial; ++s) {
        int y, m, d;
        ASSERT_TRUE(DateFromDaySerial(s, y, m, d));
        const bool next = (y == py && m == pm && d == pd + 1)
                          || (y == py && m == pm + 1 && d == 1 && pd == DaysInMonth(py, pm))
                          || (y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31);
        ASSERT_TRUE(next) << s;
        ASSERT_EQ(DaySerialFromDate(y, m, d), s);
        py = y;
        pm = m;
        pd = d;
    }
    // Weekdays run from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(DayOfWeekOfDaySerial(0), 7);       // Saturday 30/12/1899
    EXPECT_EQ(DayOfWeekOfDaySerial(43647), 2);   // Monday 1/7/2019
    EXPECT_EQ(DayOfWeekOfDaySerial(-1), 6);      // Friday 29/12/1899
}

TEST(DateTime, TypedDatesAreReadWholeOrNotAtAll)
{
    // Three outcomes: a real date, a well-formed date the calendar lacks (31 February), and text
    // that is no date at all.
    constexpr TypedDateReading kDate = TypedDateReading::Date, kNoSuchDay = TypedDateReading::NoSuchDay,
                               kNotADate = TypedDateReading::NotADate;
    struct Case {
        const char* text;
        TypedDateReading reading;
        int year = 0, month = 0, day = 0;   // as read (kept for a day the month does not have)
    };
    // Day and month take one or two digits and the year exactly four, with blanks allowed only
    // around the whole text. A year of 0000 or any stray character makes it no date, even when the
    // day would also be missing.
    const Case cases[] = {
        {"20/08/2025", kDate, 2025, 8, 20},
        {"5/7/2024", kDate, 2024, 7, 5},
        {"05/7/2024", kDate, 2024, 7, 5},
        {" 29/02/2024 ", kDate, 2024, 2, 29},
        {"31/12/9999", kDate, 9999, 12, 31},
        {"01/01/0100", kDate, 100, 1, 1},
        {"29/02/2000", kDate, 2000, 2, 29},
        {"31/02/2026", kNoSuchDay, 2026, 2, 31},
        {"29/02/2025", kNoSuchDay, 2025, 2, 29},
        {"29/02/1900", kNoSuchDay, 1900, 2, 29},
        {"30/02/2024", kNoSuchDay, 2024, 2, 30},
        {"31/04/2026", kNoSuchDay, 2026, 4, 31},
        {"31/6/2026", kNoSuchDay, 2026, 6, 31},
        {"32/01/2026", kNotADate},
        {"00/07/2024", kNotADate},
        {"05/13/2024", kNotADate},
        {"05/00/2024", kNotADate},
        {"31/02/0000", kNotADate},
        {"05/07/0000", kNotADate},
        {"05/07/24", kNotADate},
        {"05/07/20245", kNotADate},
        {"005/07/2024", kNotADate},
        {"05-07-2024", kNotADate},
        {"05/07/2024x", kNotADate},
        {"31/02/2026x", kNotADate},
        {"5 /7/2024", kNotADate},
        {"", kNotADate},
        {"//", kNotADate},
        {"+5/7/2024", kNotADate},
        {"05/07/", kNotADate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int year = -1, month = -1, day = -1;
        EXPECT_EQ(ReadTypedDate(c.text, year, month, day), c.reading);
        if (c.reading == kNotADate) {
            EXPECT_EQ(year, -1);   // untouched
        } else {
            EXPECT_EQ(year, c.year);
            EXPECT_EQ(month, c.month);
            EXPECT_EQ(day, c.day);
        }
        // the plain reading takes dates only, and leaves the outputs untouched otherwise
        year = month = day = -1;
        // ParseTypedDate accepts only real dates; for a day the calendar lacks it fails and leaves
        // the outputs at -1.
        EXPECT_EQ(ParseTypedDate(c.text, year, month, day), c.reading == kDate);
        EXPECT_EQ(year, c.reading == kDate ? c.year : -1);
    }
}

TEST(DateTime, SecondsSince1970AtMidnightUtc)
{
    // Seconds are (serial - 25569) * 86400: serial 43647 gives 18078 * 86400 = 1561939200, and
    // serial 0 gives -25569 * 86400 = -2209161600.
    EXPECT_EQ(DaySerialToSeconds(43647), 1561939200.0);
    EXPECT_EQ(DaySerialToSeconds(0), -2209161600.0);
    EXPECT_EQ(DaySerialToSeconds(kDaySerialOf1970), 0.0);
    EXPECT_EQ(DateToSeconds(2012, 7, 1), 1341100800.0);
    EXPECT_FALSE(DateToSeconds(2013, 2, 31).has_value());

    EXPECT_EQ(SecondsToDaySerial(1561939200.0), 43647);
    // Any second within a day maps to that day's serial, and one second before midnight maps to
    // the day before.
    EXPECT_EQ(SecondsToDaySerial(1561939200.0 + 86399.9), 43647);
    EXPECT_EQ(SecondsToDaySerial(1561939199.0), 43646);
    EXPECT_EQ(SecondsToDaySerial(-0.5), kDaySerialOf1970);   // truncated to 0 seconds first
    // Negative whole seconds fall back to the previous day.
    EXPECT_EQ(SecondsToDaySerial(-1.0), kDaySerialOf1970 - 1);
    EXPECT_EQ(SecondsToDaySerial(-2209161600.0 + 86400.0), 1);
    EXPECT_EQ(SecondsToDaySerial(DaySerialToSeconds(kMinDaySerial)), kMinDaySerial);
    EXPECT_EQ(SecondsToDaySerial(DaySerialToSeconds(kMaxDaySerial) + 86399.0), kMaxDaySerial);
    // The last second of 31/12/9999 is the top of the range. One more second, a second before the
    // first day, NaN, infinity and ±1e300 all give no serial.
    EXPECT_FALSE(SecondsToDaySerial(DaySerialToSeconds(kMaxDaySerial) + 86400.0).has_value());
    EXPECT_FALSE(SecondsToDaySerial(DaySerialToSeconds(kMinDaySerial) - 1.0).has_value());
    EXPECT_FALSE(SecondsToDaySerial(std::nan("")).has_value());
    EXPECT_FALSE(SecondsToDaySerial(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(SecondsToDaySerial(1e300).has_value());
    EXPECT_FALSE(SecondsToDaySerial(-1e300).has_value());
}

TEST(DateTime, TransactionDatesIgnoreTheLocalTimeZone)
{
    // Each zone must give the same dates, since these dates are taken at UTC.
    for (const char* zone : kZones) {
        ScopedTimeZone tz(zone);
        // 1561939200 is midnight UTC on 1 July 2019. Sydney's local clock would show 10:00 and Los
        // Angeles 30 June, yet the date stays 01/07/2019.
        EXPECT_EQ(FormatSecondsAsDate(1561939200.0), "01/07/2019") << zone;
        EXPECT_EQ(FormatSecondsAsDate(1561939200.0 + 86399.0), "01/07/2019") << zone;
        EXPECT_EQ(FormatSecondsAsDate(*DateToSeconds(2024, 6, 30)), "30/06/2024") << zone;
        // Times before 1970 and before 1900 format as UTC dates too. NaN and 1e18 seconds fall
        // outside the serial range and print "Invalid Date".
        EXPECT_EQ(FormatSecondsAsDate(-86400.0), "31/12/1969") << zone;
        EXPECT_EQ(FormatSecondsAsDate(DaySerialToSeconds(1)), "31/12/1899") << zone;
        EXPECT_EQ(FormatSecondsAsDate(std::nan("")), "Invalid Date") << zone;
        EXPECT_EQ(FormatSecondsAsDate(1e18), "Invalid Date") << zone;
        int y, m, d;
        ASSERT_TRUE(SecondsToDate(*DateToSeconds(2013, 1, 1), y, m, d));
        // Packing the date as y * 10000 + m * 100 + d lets one check report all three parts.
        EXPECT_EQ(y * 10000 + m * 100 + d, 20130101) << zone;
    }
}

TEST(DateTime, OleDateSetDateAndStatus)
{
    // A default COleDateTime is valid and sits at serial 0.
    COleDateTime dt;
    EXPECT_EQ(dt.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(dt.Format("%d/%m/%Y"), "30/12/1899");

    // SetDate returns 0 on success.
    EXPECT_EQ(dt.SetDate(2019, 7, 1), 0);
    EXPECT_EQ(dt.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(dt.GetOleDate(), 43647.0);
    EXPECT_EQ(dt.GetYear(), 2019);
    EXPECT_EQ(dt.GetMonth(), 7);
    EXPECT_EQ(dt.GetDay(), 1);
    EXPECT_EQ(dt.GetDayOfWeek(), 2);
    // 31 + 28 + 31 + 30 + 31 + 30 = 181 days come before July, so 1 July is day 182.
    EXPECT_EQ(dt.GetDayOfYear(), 182);
    int serial = 0;
    EXPECT_TRUE(dt.GetDaySerial(serial));
    EXPECT_EQ(serial, 43647);

    // A grant "date" of 31 February, or a part that was no number (the sentinel), is refused.
    for (const auto& b :
         {std::array<int, 3>{2013, 2, 31}, {999999, 7, 1}, {2013, 999999, 1}, {99, 1, 1}, {10000, 1, 1}}) {
        // A refused date returns 1 and marks the object invalid. Every getter then gives -1, and
        // Format prints "Invalid DateTime".
        EXPECT_EQ(dt.SetDate(b[0], b[1], b[2]), 1);
        EXPECT_EQ(dt.GetStatus(), COleDateTime::invalid);
        EXPECT_EQ(dt.GetYear(), -1);
        EXPECT_EQ(dt.GetDayOfWeek(), -1);
        EXPECT_FALSE(dt.GetDaySerial(serial));
        EXPECT_EQ(dt.Format("%d/%m/%Y"), "Invalid DateTime");
    }
    // Setting a real date makes the object valid again; 1/1/100 is the lowest serial.
    EXPECT_EQ(dt.SetDate(100, 1, 1), 0);
    EXPECT_EQ(dt.GetOleDate(), double(kMinDaySerial));
    // Hour 24 is out of range, even though it would be the end of the day.
    EXPECT_EQ(COleDateTime(2019, 7, 1, 24, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(2019, 7, 1, 23, 59, 59).GetStatus(), COleDateTime::valid);
    // A bound built from no year (0) is itself invalid.
    EXPECT_EQ(COleDateTime(-1, 7, 1, 0, 0, 0).GetStatus(), COleDateTime::invalid);
}

TEST(DateTime, OleDateFromDoubles)
{
    // 43647.5 is half a day past midnight of 1 July 2019, so noon.
    const COleDateTime noon(43647.5);
    EXPECT_EQ(noon.GetHour(), 12);
    EXPECT_EQ(noon.Format("%d/%m/%Y %H:%M:%S"), "01/07/2019 12:00:00");

    // Before the origin the time is a positive fraction beside a negative day.
    const COleDateTime before(-1.25);
    // -1.25 is day -1 (29/12/1899) plus a quarter day, so 06:00. Ordering follows that real time:
    // -1.0 (midnight on the 29th) comes first, and -2.5 (noon on the 28th) comes before both.
    EXPECT_EQ(before.Format("%d/%m/%Y %H:%M"), "29/12/1899 06:00");
    EXPECT_LT(COleDateTime(-1.0), before);
    EXPECT_LT(before, COleDateTime(0.0));
    EXPECT_LT(COleDateTime(-2.5), COleDateTime(-1.0));

    // A time a hair short of midnight rounds to the next day.
    EXPECT_EQ(COleDateTime(43647.999999999).Format("%d/%m/%Y %H:%M:%S"), "02/07/2019 00:00:00");

    // Values below 1/1/100, from the day after 31/12/9999 on, NaN, huge values and infinity all
    // give an invalid object whose getters return -1.
    for (double bad : {double(kMinDaySerial) - 0.5, double(kMaxDaySerial) + 1.0, std::nan(""), 1e300,
                       -std::numeric_limits<double>::infinity()}) {
        const COleDateTime dt(bad);
        EXPECT_EQ(dt.GetStatus(), COleDateTime::invalid) << bad;
        EXPECT_EQ(dt.GetMonth(), -1);
    }
    // Half a day past the top serial is still inside 31/12/9999.
    EXPECT_EQ(COleDateTime(double(kMaxDaySerial) + 0.5).GetYear(), 9999);
    COleDateTime forced(1e300);
    forced.SetStatus(COleDateTime::valid);   // marked valid by hand, still no date
    // Even when marked valid, an out-of-range value gives -1 and the invalid text.
    EXPECT_EQ(forced.GetYear(), -1);
    EXPECT_EQ(forced.Format("%d"), "Invalid DateTime");
    // FromDaySerial builds a date from a whole serial; 41090 is 30/06/2012.
    EXPECT_EQ(COleDateTime::FromDaySerial(41090).Format("%d/%m/%Y"), "30/06/2012");
}

TEST(DateTime, FormatSpecifiers)
{
    // Friday 5 July 2024, 13:04:09.
    const COleDateTime dt(2024, 7, 5, 13, 4, 9);
    EXPECT_EQ(dt.Format("%d/%m/%Y"), "05/07/2024");
    // %# drops leading zeros. %j is the day of the year: 182 days come before July in 2024, so 5
    // July is 187.
    EXPECT_EQ(dt.Format("%#d/%#m/%Y"), "5/7/2024");
    EXPECT_EQ(dt.Format("%d/%m/%Y %H:%M"), "05/07/2024 13:04");
    EXPECT_EQ(dt.Format("%A %a %B %b %y %j"), "Friday Fri July Jul 24 187");
    EXPECT_EQ(dt.Format("%I:%M %p"), "01:04 PM");
    // %% prints one percent sign; an unknown specifier and a lone trailing % pass through as
    // written.
    EXPECT_EQ(dt.Format("100%% %Q %"), "100% %Q %");
    EXPECT_EQ(dt.Format(""), "");
    COleDateTime null;
    // A null date formats as the empty text.
    null.SetStatus(COleDateTime::null);
    EXPECT_EQ(null.Format("%d"), "");
}

TEST(DateTime, FixedNowAndToday)
{
    // The fixed time is taken as local Sydney time, so Format shows exactly 09:30.
    ScopedTimeZone tz("Australia/Sydney");
    {
        ScopedFixedNow now(2024, 7, 5, 9, 30, 0);
        EXPECT_EQ(COleDateTime::GetCurrentTime().Format("%d/%m/%Y %H:%M"), "05/07/2024 09:30");
        EXPECT_EQ(TodayDaySerial(), *DaySerialFromDate(2024, 7, 5));
        EXPECT_EQ(CTime::GetCurrentTime().Format("%d/%m/%Y %H:%M"), "05/07/2024 09:30");
        {
            // An inner fix overrides the outer one: 41455 is 30/06/2013, one day before 1/7/2013
            // at 41456.
            ScopedFixedNow inner(2013, 6, 30);
            EXPECT_EQ(TodayDaySerial(), 41455);
        }
        // When the inner fix ends, the outer date comes back.
        EXPECT_EQ(TodayDaySerial(), *DaySerialFromDate(2024, 7, 5));
    }
    // Unfixed: today is the local date of the clock.
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // With no fix, today must match the local date from the system clock.
    const int today = TodayDaySerial();
    const int expected = *DaySerialFromDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    EXPECT_LE(std::abs(today - expected), 1);   // the clock may cross midnight in between
}

TEST(DateTime, CTimeShowsLocalTime)
{
    // A default CTime holds 0 seconds, and times too large or too small for a calendar date format
    // as empty text.
    EXPECT_EQ(CTime().GetTime(), 0);
    EXPECT_EQ(CTime(std::numeric_limits<int64_t>::max()).Format("%Y"), "");
    EXPECT_EQ(CTime(std::numeric_limits<int64_t>::min()).Format("%Y"), "");
    {
        ScopedTimeZone tz("UTC");
        // The same instant, midnight UTC on 1 July 2019, shown in three zones.
        EXPECT_EQ(CTime(int64_t(1561939200)).Format("%d/%m/%Y %H:%M"), "01/07/2019 00:00");
    }
    {
        ScopedTimeZone tz("Australia/Sydney");   // UTC+10 in July
        EXPECT_EQ(CTime(int64_t(1561939200)).Format("%d/%m/%Y %H:%M"), "01/07/2019 10:00");
    }
    {
        ScopedTimeZone tz("America/Los_Angeles");   // UTC-7 in July
        EXPECT_EQ(CTime(int64_t(1561939200)).Format("%d/%m/%Y %H:%M"), "30/06/2019 17:00");
    }
}
