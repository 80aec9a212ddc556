/*
 * Converts between Gregorian dates, day serials counted from 30/12/1899, seconds since 1970 at
 * midnight UTC and OLE Automation doubles, and parses and formats them. Every conversion passes
 * through DaysFromCivil and CivilFromDays, which count days from 1/1/1970 and are shifted by
 * kDaySerialOf1970; seconds are whole days times 86400. COleDateTime keeps a double and a status,
 * and each getter or Format call splits the double again through Split. GetLocalNow,
 * CTime::GetCurrentTime and ScopedFixedNow share one static optional that, while set, replaces the
 * system clock.
 */
#include "platform/DateTime.h"

#include <climits>
#include <cmath>
#include <ctime>

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1 January 1970 of a proleptic Gregorian date (any year in int64 range
// that the callers pass, which is 100..9999 after validation).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // The year is counted from March so the leap day falls at its end. For 1/1/1970: y becomes
    // 1969, era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 − 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d)
{
    // Inverse of DaysFromCivil: the count is moved to start in March of year 0, then the era, the
    // year of the era and the day of the year are taken off in turn.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division truncates toward zero; the quotient is lowered when a remainder exists and the
    // signs differ, so FloorDiv(-1, 86400) is -1 and the last second of 1969 lands on 31/12/1969.
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Empty unless a ScopedFixedNow is alive; a function-local static, so it exists before its first
// use.
std::optional<LocalDateTime>& FixedNow()
{
    static std::optional<LocalDateTime> fixed;
    return fixed;
}

const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

struct FormatFields {
    int64_t year;
    int month, day, hour, minute, second, dayOfWeek, dayOfYear;   // dayOfWeek 1 = Sunday
};

CString FormatWith(const char* format, const FormatFields& f)
{
    CString out;
    if (!format)
        return out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // start keeps the '%' so an unknown specifier, or a trailing '%' or '%#', can be copied
        // back as typed.
        const char* start = p;
        bool noPad = false;
        // '#' affects only the numeric specifiers: %#d gives "5" where %d gives "05".
        if (p[1] == '#') {
            noPad = true;
            ++p;
        }
        const char spec = p[1];
        if (spec == '\0') {
            out += start;   // a lone '%' at the end stays as it is
            break;
        }
        ++p;
        const char* pad2 = noPad ? "%d" : "%02d";
        switch (spec) {
        case 'd':
            out.AppendFormat(pad2, f.day);
            break;
        case 'm':
            out.AppendFormat(pad2, f.month);
            break;
        case 'Y':
            out.AppendFormat("%lld", static_cast<long long>(f.year));
            break;
        case 'y':
            // The double modulo keeps the result in 0..99 even for a negative year.
            out.AppendFormat(pad2, int(((f.year % 100) + 100) % 100));
            break;
        case 'H':
            out.AppendFormat(pad2, f.hour);
            break;
        case 'I':
            // Hours 0 and 12 both show as 12; hour 13 shows as 1.
            out.AppendFormat(pad2, f.hour % 12 == 0 ? 12 : f.hour % 12);
            break;
        case 'M':
            out.AppendFormat(pad2, f.minute);
            break;
        case 'S':
            out.AppendFormat(pad2, f.second);
            break;
        case 'p':
            out += f.hour < 12 ? "AM" : "PM";
            break;
        case 'j':
            out.AppendFormat(noPad ? "%d" : "%03d", f.dayOfYear);
            break;
        case 'A':
            // dayOfWeek runs 1..7 from Sunday, hence the - 1.
            out += kDayNames[f.dayOfWeek - 1];
            break;
        case 'a':
            out.Append(kDayNames[f.dayOfWeek - 1], 3);
            break;
        case 'B':
            out += kMonthNames[f.month - 1];
            break;
        case 'b':
            out.Append(kMonthNames[f.month - 1], 3);
            break;
        case '%':
            out += '%';
            break;
        default:
            // Copies the '%', an optional '#' and the letter, so "%#q" stays "%#q".
            out.Append(start, int(p - start + 1));
            break;
        }
    }
    return out;
}

int DayOfYear(int year, int month, int day)
{
    // Adds the lengths of all earlier months to the day: 1 March of a leap year gives 31 + 29 + 1
    // = 61.
    int n = day;
    for (int m = 1; m < month; ++m)
        n += DaysInMonth(year, m);
    return n;
}

bool ValidTime(int hour, int minute, int second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

}   // namespace

// ---------------------------------------------------------------- calendar

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

TypedDateReading ReadTypedDate(const CString& text, int& year, int& month, int& day)
{
    CString t = text;
    t.Trim();
    const std::string s = t.ToStdString();
    int fields[3] = {0, 0, 0};
    // Each part stops reading at its most digits, so "123/4/2024" leaves the '3' where a '/' is
    // expected and fails.
    const size_t widths[3][2] = {{1, 2}, {1, 2}, {4, 4}};   // fewest and most digits of each part
    size_t at = 0;
    for (int f = 0; f < 3; ++f) {
        if (f > 0) {
            if (at >= s.size() || s[at] != '/')
                return TypedDateReading::NotADate;
            ++at;
        }
        size_t digits = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9' && digits < widths[f][1]) {
            fields[f] = fields[f] * 10 + (s[at] - '0');
            ++at;
            ++digits;
        }
        if (digits < widths[f][0])
            return TypedDateReading::NotADate;
    }
    // Any text after the year, as in "5/7/20245", makes it no date.
    if (at != s.size())
        return TypedDateReading::NotADate;
    const int d = fields[0], m = fields[1], y = fields[2];
    // a day no month has, a month past 12 or a year outside the valid dates is no date at all
    if (d < 1 || d > 31 || !IsValidDate(y, m, 1))
        return TypedDateReading::NotADate;
    // The outputs are written before the month-length test so that NoSuchDay can carry the typed
    // values.
    day = d;
    month = m;
    year = y;
    return d <= DaysInMonth(y, m) ? TypedDateReading::Date : TypedDateReading::NoSuchDay;
}

bool ParseTypedDate(const CString& text, int& year, int& month, int& day)
{
    // Reads into locals so the outputs stay untouched for NoSuchDay too, where ReadTypedDate does
    // write them.
    int y = 0, m = 0, d = 0;
    if (ReadTypedDate(text, y, m, d) != TypedDateReading::Date)
        return false;
    year = y;
    month = m;
    day = d;
    return true;
}

const char* MonthName(int month)
{
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}

std::optional<int> DaySerialFromDate(int year, int month, int day)
{
    if (!IsValidDate(year, month, day))
        return std::nullopt;
    return int(DaysFromCivil(year, month, day) + kDaySerialOf1970);
}

bool DateFromDaySerial(int64_t serial, int& year, int& month, int& day)
{
    if (serial < kMinDaySerial || serial > kMaxDaySerial)
        return false;
    int64_t y;
    CivilFromDays(serial - kDaySerialOf1970, y, month, day);
    year = int(y);
    return true;
}

int DayOfWeekOfDaySerial(int64_t serial)
{
    // Serial 0 (30/12/1899) gives 6 + 1 = 7, Saturday. The + 7 and second % keep negative serials
    // in range, so -1 gives 6, Friday.
    return int(((serial + 6) % 7 + 7) % 7) + 1;
}

// ---------------------------------------------------------------- seconds since 1970

double DaySerialToSeconds(int serial)
{
    // Multiplied in int64 before the conversion, so the product never overflows int.
    return double((int64_t(serial) - kDaySerialOf1970) * kSecondsPerDay);
}

std::optional<int> SecondsToDaySerial(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    // Truncated before the bounds test, so -0.5 counts as second 0 and thus falls on 1/1/1970.
    const double whole = std::trunc(seconds);
    // lowest is midnight of 1/1/100 and highest the last second of 31/12/9999, both in seconds
    // since 1970.
    const double lowest = double((int64_t(kMinDaySerial) - kDaySerialOf1970) * kSecondsPerDay);
    const double highest = double((int64_t(kMaxDaySerial) + 1 - kDaySerialOf1970) * kSecondsPerDay - 1);
    if (whole < lowest || whole > highest)
        return std::nullopt;
    const int64_t days = FloorDiv(int64_t(whole), kSecondsPerDay);
    return int(days + kDaySerialOf1970);
}

std::optional<double> DateToSeconds(int year, int month, int day)
{
    const std::optional<int> serial = DaySerialFromDate(year, month, day);
    if (!serial)
        return std::nullopt;
    return DaySerialToSeconds(*serial);
}

bool SecondsToDate(double seconds, int& year, int& month, int& day)
{
    const std::optional<int> serial = SecondsToDaySerial(seconds);
    return serial && DateFromDaySerial(*serial, year, month, day);
}

CString FormatSecondsAsDate(double seconds)
{
    int y, m, d;
    if (!SecondsToDate(seconds, y, m, d))
        return CString("Invalid Date");
    return CString::Formatted("%02d/%02d/%04d", d, m, y);
}

// ---------------------------------------------------------------- now

LocalDateTime GetLocalNow()
{
    if (FixedNow())
        return *FixedNow();
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    LocalDateTime now;
    // If localtime_r fails the fields stay 0, and TodayDaySerial then falls back to serial 0.
    if (localtime_r(&t, &tm)) {
        now.year = tm.tm_year + 1900;
        now.month = tm.tm_mon + 1;
        now.day = tm.tm_mday;
        now.hour = tm.tm_hour;
        now.minute = tm.tm_min;
        now.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;   // leap second
    }
    return now;
}

int TodayDaySerial()
{
    const LocalDateTime now = GetLocalNow();
    return DaySerialFromDate(now.year, now.month, now.day).value_or(0);
}

// The current setting is copied before being overwritten, so nested objects restore in the reverse
// order of construction.
ScopedFixedNow::ScopedFixedNow(int year, int month, int day, int hour, int minute, int second) : m_previous(FixedNow())
{
    FixedNow() = LocalDateTime{year, month, day, hour, minute, second};
}

ScopedFixedNow::~ScopedFixedNow()
{
    FixedNow() = m_previous;
}

// ---------------------------------------------------------------- COleDateTime

COleDateTime::COleDateTime(double oleDate) : m_dt(oleDate)
{
    // The double is kept even when out of range; only the status marks it invalid.
    if (!std::isfinite(oleDate) || oleDate < double(kMinDaySerial) || oleDate >= double(kMaxDaySerial) + 1.0)
        m_status = invalid;
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    const LocalDateTime now = GetLocalNow();
    return COleDateTime(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

int COleDateTime::SetDate(int year, int month, int day)
{
    return SetDateTime(year, month, day, 0, 0, 0);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    const std::optional<int> serial = DaySerialFromDate(year, month, day);
    if (!serial || !ValidTime(hour, minute, second)) {
        // A refused date or time leaves the value at 0.0 with status invalid.
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    const double time = double(hour * 3600 + minute * 60 + second) / double(kSecondsPerDay);
    // Before the origin the time is subtracted so the fraction stays a positive time of day:
    // serial -1 at 06:00 gives -1.25, serial 2 gives 2.25.
    m_dt = *serial >= 0 ? *serial + time : *serial - time;
    m_status = valid;
    return 0;
}

int COleDateTime::SetTime(int hour, int minute, int second)
{
    return SetDateTime(1899, 12, 30, hour, minute, second);
}

bool COleDateTime::Split(Fields& f) const
{
    // The range is tested again: SetStatus can mark any double valid.
    if (m_status != valid || !std::isfinite(m_dt) || m_dt < double(kMinDaySerial)
        || m_dt >= double(kMaxDaySerial) + 1.0)
        return false;
    double day = std::trunc(m_dt);
    // fabs reads the time of a negative value as positive: -1.25 gives day -1 and 0.25, that is
    // 21600 seconds or 06:00.
    const double frac = std::fabs(m_dt - day);
    // Rounds to the nearest second, so 23:59:59.6 reaches 86400 and rolls over into the next day
    // below.
    int64_t secs = std::llround(frac * double(kSecondsPerDay));
    int64_t serial = int64_t(day);
    if (secs >= kSecondsPerDay) {
        // rounds up into the next calendar day (for dates before the origin the
        // next day has the smaller magnitude)
        secs -= kSecondsPerDay;
        serial += 1;
    }
    int y, m, d;
    if (!DateFromDaySerial(serial, y, m, d))
        return false;
    f.year = y;
    f.month = m;
    f.day = d;
    f.hour = int(secs / 3600);
    f.minute = int(secs / 60 % 60);
    f.second = int(secs % 60);
    f.dayOfWeek = DayOfWeekOfDaySerial(serial);
    f.dayOfYear = DayOfYear(y, m, d);
    return true;
}

double COleDateTime::Linear() const
{
    if (m_status != valid || m_dt >= 0.0)
        return m_dt;
    // Maps the pre-origin encoding onto a value that grows with time: -1.25 (29/12 06:00) becomes
    // -0.75, between -1 (29/12 00:00) and 0.
    const double day = std::trunc(m_dt);
    return day + std::fabs(m_dt - day);
}

int COleDateTime::GetYear() const
{
    Fields f;
    return Split(f) ? f.year : -1;
}
int COleDateTime::GetMonth() const
{
    Fields f;
    return Split(f) ? f.month : -1;
}
int COleDateTime::GetDay() const
{
    Fields f;
    return Split(f) ? f.day : -1;
}
int COleDateTime::GetHour() const
{
    Fields f;
    return Split(f) ? f.hour : -1;
}
int COleDateTime::GetMinute() const
{
    Fields f;
    return Split(f) ? f.minute : -1;
}
int COleDateTime::GetSecond() const
{
    Fields f;
    return Split(f) ? f.second : -1;
}
int COleDateTime::GetDayOfWeek() const
{
    Fields f;
    return Split(f) ? f.dayOfWeek : -1;
}
int COleDateTime::GetDayOfYear() const
{
    Fields f;
    return Split(f) ? f.dayOfYear : -1;
}

bool COleDateTime::GetDaySerial(int& serial) const
{
    Fields f;
    if (!Split(f))
        return false;
    // Split only yields dates that DateFromDaySerial produced in the valid range, so the optional
    // always holds a value here; the serial includes any rounding rollover into the next day.
    serial = *DaySerialFromDate(f.year, f.month, f.day);
    return true;
}

CString COleDateTime::Format(const char* format) const
{
    // Status null formats as empty text, unlike the other invalid values.
    if (m_status == null)
        return CString();
    Fields f;
    if (!Split(f))
        return CString("Invalid DateTime");
    return FormatWith(format, {f.year, f.month, f.day, f.hour, f.minute, f.second, f.dayOfWeek, f.dayOfYear});
}

// ---------------------------------------------------------------- CTime

CTime CTime::GetCurrentTime()
{
    if (FixedNow()) {
        const LocalDateTime& n = *FixedNow();
        std::tm tm{};
        tm.tm_year = n.year - 1900;
        tm.tm_mon = n.month - 1;
        tm.tm_mday = n.day;
        tm.tm_hour = n.hour;
        tm.tm_min = n.minute;
        tm.tm_sec = n.second;
        // -1 lets mktime decide whether daylight saving applies to the fixed local time.
        tm.tm_isdst = -1;
        return CTime(int64_t(std::mktime(&tm)));
    }
    return CTime(int64_t(std::time(nullptr)));
}

CString CTime::Format(const char* format) const
{
    const std::time_t t = std::time_t(m_time);
    std::tm tm{};
    // The year test keeps tm_year + 1900 within int before DayOfYear uses it.
    if (!localtime_r(&t, &tm) || tm.tm_year > INT_MAX - 1900)
        return CString();
    const int year = tm.tm_year + 1900;
    const int month = tm.tm_mon + 1;
    // tm_wday counts from 0 = Sunday, so + 1 matches FormatWith's 1..7; a leap second shows as 59.
    return FormatWith(format, {int64_t(tm.tm_year) + 1900, month, tm.tm_mday, tm.tm_hour, tm.tm_min,
                               tm.tm_sec > 59 ? 59 : tm.tm_sec, tm.tm_wday + 1, DayOfYear(year, month, tm.tm_mday)});
}
