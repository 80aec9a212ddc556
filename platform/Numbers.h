// Numbers read from and written to text in the C locale, whatever the process
// locale is.  (A Qt program on Unix takes LC_NUMERIC from the environment, so the
// runtime's strtod/printf would read and write "12,50" under a German locale;
// amounts typed as "12.50" must read the same everywhere.)
//
// The parsers follow strtol/strtod as the program's checks rely on them: leading
// white space (blank, tab, line feed, vertical tab, form feed, carriage return) is
// skipped, one sign is accepted, then digits.  `consumed` reports how many
// characters of `text` made up the number, white space included; it is 0 when no
// number was found at all (as strtol leaves its end pointer at the start), so a
// caller tests "nothing left over" with consumed == text.size().
#pragma once

#include "platform/CString.h"

#include <cstddef>
#include <string>
#include <string_view>

// Base-10 integer as strtol reads it, limited to the int range: digits beyond it
// give INT_MAX (INT_MIN for a negative text) and set *clamped.  Returns true when
// at least one digit was read.
bool ParseIntC(std::string_view text, int& out, size_t* consumed = nullptr, bool* clamped = nullptr);

// The same in 64 bits.
bool ParseInt64C(std::string_view text, long long& out, size_t* consumed = nullptr, bool* clamped = nullptr);

// atoi as the list sorting uses it: the leading number, 0 when there is none, and
// limited to the int range instead of overflowing.
int AtoiC(std::string_view text);

// Decimal number as strtod reads it: optional sign, digits with at most one
// decimal point (at least one digit in all), then an optional exponent ("e"/"E",
// optional sign, digits; an "e" without digits is left over).  Only the point is a
// decimal separator.  Hexadecimal numbers, "inf" and "nan" are not numbers here.
// Returns true for a finite value.  A value too large for a double returns false
// with `out` set to +-HUGE_VAL and `consumed` covering the number; a value too
// small to represent reads as 0 or the nearest subnormal.  When nothing converts:
// false, out = 0, consumed = 0.
bool ParseDoubleC(std::string_view text, double& out, size_t* consumed = nullptr);

// printf "%.*f" in the C locale: FormatDoubleC(12.5, 2) is "12.50".  Not-finite
// values give "inf", "-inf" or "nan".
CString FormatDoubleC(double value, int decimals);
// The shortest text that reads back as the same double ("0.1", "1e+300").
CString FormatDoubleRoundTrip(double value);
