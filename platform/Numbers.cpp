/*
 * Reads and writes numbers as text by fixed C rules, whatever the process locale is. The integer
 * parsers scan the text by hand, and ParseIntC and AtoiC narrow the 64-bit result. ParseDoubleC
 * first finds the extent of the number itself, then converts only that copy: through strtod_l with
 * one C locale object made once for the process, or through from_chars when that object could not
 * be made. Output goes through CString::Formatted and to_chars.
 */
#include "platform/Numbers.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

locale_t CLocale()
{
    // Made on first use and kept for the life of the process; it is null when newlocale fails,
    // which ParseDoubleC checks.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

}   // namespace

bool ParseInt64C(std::string_view text, long long& out, size_t* consumed, bool* clamped)
{
    if (consumed)
        *consumed = 0;
    if (clamped)
        *clamped = false;
    out = 0;
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !IsDigit(text[i]))
        return false;
    // Accumulate toward the sign so that LLONG_MIN itself fits.
    long long value = 0;
    bool over = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // After an overflow the loop still runs to the last digit, so `consumed` covers the whole
        // run of digits, as strtol's end pointer does.
        if (over)
            continue;
        if (negative) {
            // Division truncates toward zero, so the bound admits LLONG_MIN exactly. With value
            // -922337203685477580, digit 8 gives a bound of -922337203685477580, which is not
            // exceeded, and the result is -9223372036854775808; digit 9 gives -922337203685477579,
            // so it overflows.
            if (value < (LLONG_MIN + digit) / 10) {
                over = true;
                value = LLONG_MIN;
                continue;
            }
            value = value * 10 - digit;
        } else {
            if (value > (LLONG_MAX - digit) / 10) {
                over = true;
                value = LLONG_MAX;
                continue;
            }
            value = value * 10 + digit;
        }
    }
    out = value;
    if (consumed)
        *consumed = i;
    if (clamped)
        *clamped = over;
    return true;
}

bool ParseIntC(std::string_view text, int& out, size_t* consumed, bool* clamped)
{
    long long wide = 0;
    bool over = false;
    const bool ok = ParseInt64C(text, wide, consumed, &over);
    // Also covers a 64-bit result that fits but is outside int: "3000000000" gives INT_MAX with
    // clamped set. When no number is found, wide stays 0 and out becomes 0.
    if (wide > INT_MAX) {
        wide = INT_MAX;
        over = true;
    } else if (wide < INT_MIN) {
        wide = INT_MIN;
        over = true;
    }
    out = int(wide);
    if (clamped)
        *clamped = over;
    return ok;
}

int AtoiC(std::string_view text)
{
    int n = 0;
    // The result is not checked: a text with no number leaves n at 0.
    ParseIntC(text, n);
    return n;
}

bool ParseDoubleC(std::string_view text, double& out, size_t* consumed)
{
    if (consumed)
        *consumed = 0;
    out = 0.0;
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    // "5." and ".5" both count; "." alone has no digit and fails below.
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    // An exponent is taken only when a digit follows: for "1e" or "1e+", i stays before the "e"
    // and consumed is 1.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    // The extent is known; let the C library convert it, in the C locale, so that
    // rounding is exactly the runtime's.
    const std::string number(text.substr(start, i - start));
    double value = 0.0;
    bool overflow = false;
    if (const locale_t c = CLocale()) {
        errno = 0;
        char* end = nullptr;
        value = strtod_l(number.c_str(), &end, c);
        // ERANGE also comes with underflow; only an infinite result counts as overflow, so a tiny
        // value reads as 0 or a subnormal.
        overflow = errno == ERANGE && std::isinf(value);
    } else {
        // No C locale object (out of memory at start-up): from_chars is locale-free too.
        const char* first = number.c_str() + (number[0] == '+' ? 1 : 0);
        const auto r = std::from_chars(first, number.c_str() + number.size(), value);
        if (r.ec == std::errc::result_out_of_range) {
            overflow = true;
            value = number[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        }
    }
    out = value;
    if (consumed)
        *consumed = i;
    return !overflow && std::isfinite(value);
}

CString FormatDoubleC(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // decimals is kept in the range 0 to 60.
    if (decimals > 60)
        decimals = 60;
    return CString::Formatted("%.*f", decimals, value);   // CString formats in the C locale
}

CString FormatDoubleRoundTrip(double value)
{
    char buf[64];
    // to_chars writes no terminating NUL, so the length is passed explicitly.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return CString(buf, int(r.ptr - buf));
}
