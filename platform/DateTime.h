// Dates as the program counts them.
//
// A day serial is a whole number of days since 30 December 1899 (the origin of
// OLE Automation dates): 0 is 30/12/1899, 25569 is 1/1/1970, 43647 is 1/7/2019.
// Valid calendar dates are those of the Gregorian calendar in the years 100 to
// 9999, that is day serials -657434 (1/1/100) to 2958465 (31/12/9999).
//
// A transaction's date (Ctran::m_dDate) is held as seconds since 1 January 1970
// of that day at midnight UTC: (day serial - 25569) x 86400.  It is a calendar
// date, not a moment: it is shown and compared as that date everywhere, and the
// local time zone never moves it to the day before or after.
//
// "Today" and "now" are the local date and time of the machine; tests fix them
// with ScopedFixedNow.
#pragma once

#include "platform/CString.h"

#include <cstdint>
#include <optional>

// ---- calendar dates and day serials

constexpr int kMinDaySerial = -657434;    // 1 January 100
constexpr int kMaxDaySerial = 2958465;    // 31 December 9999
constexpr int kDaySerialOf1970 = 25569;   // 1 January 1970

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);   // 0 for a month outside 1..12
// A real Gregorian date in the years 100 to 9999.
bool IsValidDate(int year, int month, int day);

// The day serial of a date; nothing for a date that IsValidDate refuses.
std::optional<int> DaySerialFromDate(int year, int month, int day);
// The date of a day serial; false (and the outputs untouched) outside the valid range.
bool DateFromDaySerial(int64_t serial, int& year, int& month, int& day);
// 1 = Sunday ... 7 = Saturday (30 December 1899 was a Saturday).
int DayOfWeekOfDaySerial(int64_t serial);

// ---- seconds since 1970 at midnight UTC (Ctran::m_dDate)

// (serial - 25569) x 86400, exact in a double.
double DaySerialToSeconds(int serial);
// The date of a seconds value, truncated to whole seconds and then taken to the day
// it falls in (days start at midnight UTC).  Nothing for a value that is not finite
// or lies outside the valid dates.
std::optional<int> SecondsToDaySerial(double seconds);
// The seconds of a date at midnight UTC; nothing for an invalid date.
std::optional<double> DateToSeconds(int year, int month, int day);
bool SecondsToDate(double seconds, int& year, int& month, int& day);
// A date as the user types it: day, month and year between "/" ("5/7/2024" or
// "05/07/2024": one or two digits for the day and the month, four for the year;
// blanks around the whole allowed).  False for any other text and for a date
// that IsValidDate refuses; the outputs are then untouched.
bool ParseTypedDate(const CString& text, int& year, int& month, int& day);
// The same reading, telling a day the month does not have from text that is no
// date: "31/02/2026" is typed in the form, with a day of 1 to 31, a month of 1
// to 12 and a year of 100 to 9999, but February 2026 has no day 31.  The
// outputs hold the date, or the day, month and year as typed for NoSuchDay;
// they are untouched for NotADate.
enum class TypedDateReading { Date, NoSuchDay, NotADate };
TypedDateReading ReadTypedDate(const CString& text, int& year, int& month, int& day);
// "January" to "December"; empty outside 1..12.
const char* MonthName(int month);

// A transaction date as "dd/mm/yyyy" (e.g. "05/07/2024"), or "Invalid Date" when the
// value is no valid date.  Same result in every time zone.
CString FormatSecondsAsDate(double seconds);

// ---- now and today

// The local date and time of now, as broken-down fields.
struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalDateTime GetLocalNow();
// Today's local date as a day serial.
int TodayDaySerial();

// Fixes "now" for the lifetime of the object (tests); nests, restoring the
// previous setting at the end.
class ScopedFixedNow {
public:
    ScopedFixedNow(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
    ~ScopedFixedNow();
    ScopedFixedNow(const ScopedFixedNow&) = delete;
    ScopedFixedNow& operator=(const ScopedFixedNow&) = delete;

private:
    std::optional<LocalDateTime> m_previous;
};

// ---- COleDateTime: an OLE Automation date (days since 30/12/1899 with the time
// of day as the fraction) with a status, as the framework's class behaves.
//
// Only dates of the years 100 to 9999 are valid; a failed SetDate/SetDateTime, or
// a double outside that range, makes the value invalid.  Getters of an invalid
// value return -1 and Format gives "Invalid DateTime".  Before the origin the OLE
// encoding keeps the day in the whole part and the time as a positive fraction
// (-1.25 is 29/12/1899 06:00); comparisons take that into account.
class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;       // 30/12/1899 00:00, valid
    COleDateTime(double oleDate);   // NOLINT: the framework converts implicitly
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    static COleDateTime GetCurrentTime();   // local now (see ScopedFixedNow)
    static COleDateTime FromDaySerial(int serial) { return COleDateTime(double(serial)); }

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    // 0 on success, 1 (and the value invalid) for a date or time that does not exist.
    int SetDate(int year, int month, int day);
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetTime(int hour, int minute, int second);   // on 30/12/1899, as the framework does

    int GetYear() const;
    int GetMonth() const;   // 1..12
    int GetDay() const;     // 1..31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;   // 1 = Sunday ... 7 = Saturday
    int GetDayOfYear() const;   // 1 = 1 January

    // The OLE date itself, and the day serial of its date part (false when invalid).
    double GetOleDate() const { return m_dt; }
    operator double() const { return m_dt; }   // NOLINT
    bool GetDaySerial(int& serial) const;

    // strftime-like, always in English and independent of the process locale:
    // %d %m %Y %y %H %M %S %j %A %a %B %b %p %%; %#d and %#m drop the leading zero;
    // other specifiers are copied as they stand.  Invalid: "Invalid DateTime".
    CString Format(const char* format = "%d/%m/%Y %H:%M:%S") const;

    // Comparisons in time order; an invalid value compares by its stored double.
    friend bool operator==(const COleDateTime& a, const COleDateTime& b) { return a.Linear() == b.Linear(); }
    friend bool operator!=(const COleDateTime& a, const COleDateTime& b) { return !(a == b); }
    friend bool operator<(const COleDateTime& a, const COleDateTime& b) { return a.Linear() < b.Linear(); }
    friend bool operator>(const COleDateTime& a, const COleDateTime& b) { return b < a; }
    friend bool operator<=(const COleDateTime& a, const COleDateTime& b) { return !(b < a); }
    friend bool operator>=(const COleDateTime& a, const COleDateTime& b) { return !(a < b); }

private:
    struct Fields {
        int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
    };
    bool Split(Fields& f) const;
    double Linear() const;

    double m_dt = 0.0;
    DateTimeStatus m_status = valid;
};

// ---- CTime: seconds since 1 January 1970 UTC in 64 bits (the payer list keeps one,
// always 0).  Format shows the moment in local time.
class CTime {
public:
    CTime() = default;
    CTime(int64_t t) : m_time(t) {}   // NOLINT
    static CTime GetCurrentTime();    // see ScopedFixedNow
    int64_t GetTime() const { return m_time; }
    // strftime-like as COleDateTime::Format; "" when the moment cannot be shown.
    CString Format(const char* format) const;
    friend bool operator==(const CTime& a, const CTime& b) { return a.m_time == b.m_time; }
    friend bool operator!=(const CTime& a, const CTime& b) { return a.m_time != b.m_time; }

private:
    int64_t m_time = 0;
};
