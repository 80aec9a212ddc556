/*
 * Tests for the C-locale number routines: integer parsing that follows strtol but clamps to the
 * int or long long range, AtoiC, double parsing that reads only decimal numbers and reports
 * overflow, and fixed or round-trip formatting. Table cases pass each text through the parser and
 * check the return value, the stored value, the characters consumed and, for integers, the clamp
 * flag. The last test switches the runtime to a decimal-comma locale and checks that none of these
 * routines follow it.
 */
#include "platform/Numbers.h"
#include "platform/DecimalCommaLocale.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// One integer case. `consumed` counts leading white space too, and `clamped` says whether the
// digits overflowed int and were saturated.
struct IntCase {
    const char* text;
    bool ok;
    int value;
    size_t consumed;
    bool clamped;
};

}   // namespace

TEST(Numbers, ParseIntFollowsStrtolAndClampsToInt)
{
    // All digits are consumed even when the value saturates: "12345678901" stores INT_MAX with 11
    // consumed. Parsing is base 10 only, so "0x1A" stops after the leading 0 with 1 consumed.
    const IntCase cases[] = {
        {"", false, 0, 0, false},
        {"      ", false, 0, 0, false},   // only blanks: nothing converts, all left over
        {"12", true, 12, 2, false},
        {" 12", true, 12, 3, false},
        {"12 ", true, 12, 2, false},   // the trailing blank is left over
        {"+7", true, 7, 2, false},
        {"-7", true, -7, 2, false},
        {"+", false, 0, 0, false},
        {"- 7", false, 0, 0, false},
        {"\t\r\n\v\f9", true, 9, 6, false},
        {"12.5", true, 12, 2, false},
        {"0x1A", true, 0, 1, false},
        {"1e3", true, 1, 1, false},
        {"007", true, 7, 3, false},
        {"2147483647", true, INT_MAX, 10, false},
        {"2147483648", true, INT_MAX, 10, true},
        {"12345678901", true, INT_MAX, 11, true},   // never wraps round to something small
        {"99999999999999999999999", true, INT_MAX, 23, true},
        {"-2147483648", true, INT_MIN, 11, false},
        {"-2147483649", true, INT_MIN, 11, true},
        {"\xa0"
         "5",
         false, 0, 0, false},   // a no-break space is no white space here
    };
    // The outputs start at -99, 99 and true so that a parser which left them untouched would fail.
    // The failing rows show that every output is reset to 0, 0 and false.
    for (const IntCase& c : cases) {
        int v = -99;
        size_t used = 99;
        bool clamped = true;
        EXPECT_EQ(ParseIntC(c.text, v, &used, &clamped), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(used, c.consumed) << c.text;
        EXPECT_EQ(clamped, c.clamped) << c.text;
    }
}

// Passing nullptr for the consumed count is allowed. LLONG_MIN is exact and unclamped, while one
// past LLONG_MAX saturates with the flag set.
TEST(Numbers, ParseInt64AndAtoi)
{
    long long v = 0;
    bool clamped = false;
    EXPECT_TRUE(ParseInt64C("-9223372036854775808", v, nullptr, &clamped));
    EXPECT_EQ(v, LLONG_MIN);
    EXPECT_FALSE(clamped);
    EXPECT_TRUE(ParseInt64C("9223372036854775808", v, nullptr, &clamped));
    EXPECT_EQ(v, LLONG_MAX);
    EXPECT_TRUE(clamped);

    // AtoiC keeps the leading number and drops the rest, returns 0 when there are no digits, and
    // saturates like ParseIntC.
    EXPECT_EQ(AtoiC("12.99"), 12);
    EXPECT_EQ(AtoiC("abc"), 0);
    EXPECT_EQ(AtoiC(" -3x"), -3);
    EXPECT_EQ(AtoiC("99999999999"), INT_MAX);
}

namespace {

// Double case: same layout as IntCase, but with no clamp flag.
struct DoubleCase {
    const char* text;
    bool ok;
    double value;
    size_t consumed;
};

}   // namespace

TEST(Numbers, ParseDoubleReadsDecimalNumbersOnly)
{
    // An exponent counts only with digits after it, so "2e" and "2e+" consume 1. Underflow is not
    // a failure: "1e-400" returns true, zero and 6 consumed.
    const DoubleCase cases[] = {
        {"", false, 0.0, 0},        {"   ", false, 0.0, 0},    {"12.50", true, 12.5, 5},
        {" 12.50", true, 12.5, 6},  {"12.50 ", true, 12.5, 5}, {"-0.75", true, -0.75, 5},
        {"+3", true, 3.0, 2},       {".5", true, 0.5, 2},      {"5.", true, 5.0, 2},
        {".", false, 0.0, 0},       {"-.", false, 0.0, 0},     {"1.2.3", true, 1.2, 3},   // a second point is left over
        {"1,234.00", true, 1.0, 1},   // a thousands comma is left over
        {"12,50", true, 12.0, 2},     // the comma is never a decimal separator
        {"1e3", true, 1000.0, 3},   {"1E-2", true, 0.01, 4},   {"2e", true, 2.0, 1},     // an exponent needs digits
        {"2e+", true, 2.0, 1},      {"$5", false, 0.0, 0},     {"0x10", true, 0.0, 1},   // no hexadecimal numbers
        {"inf", false, 0.0, 0},     {"nan", false, 0.0, 0},    {"-infinity", false, 0.0, 0},
        {"1e-400", true, 0.0, 6},   // too small: reads as zero
    };
    // Same sentinel scheme as the integer loop, so every row checks the value and the count even
    // when parsing fails.
    for (const DoubleCase& c : cases) {
        double v = -99;
        size_t used = 99;
        EXPECT_EQ(ParseDoubleC(c.text, v, &used), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(used, c.consumed) << c.text;
    }
}

// Overflow returns false but still stores a signed infinity and the count. In "-1e999x" the
// trailing x is left over, so 6 characters are consumed.
TEST(Numbers, ParseDoubleReportsOverflow)
{
    double v = 0;
    size_t used = 0;
    EXPECT_FALSE(ParseDoubleC("1e999", v, &used));
    EXPECT_TRUE(std::isinf(v));
    EXPECT_GT(v, 0);
    EXPECT_EQ(used, 5u);
    EXPECT_FALSE(ParseDoubleC("-1e999x", v, &used));
    EXPECT_LT(v, 0);
    EXPECT_EQ(used, 6u);
}

// Exact equality with the compiler's literal shows that parsing picks the same nearest double.
TEST(Numbers, ParseDoubleRoundsAsTheRuntimeDoes)
{
    double v = 0;
    ASSERT_TRUE(ParseDoubleC("0.1", v));
    EXPECT_EQ(v, 0.1);
    ASSERT_TRUE(ParseDoubleC("123456789.123456789", v));
    EXPECT_EQ(v, 123456789.123456789);
    ASSERT_TRUE(ParseDoubleC("9.9e-08", v));
    EXPECT_EQ(v, 9.9e-08);
}

TEST(Numbers, FormatInTheCLocale)
{
    EXPECT_EQ(FormatDoubleC(12.5, 2), "12.50");
    EXPECT_EQ(FormatDoubleC(-0.005, 2), "-0.01");   // -0.005 is stored just below; printf rounds the stored value
    EXPECT_EQ(FormatDoubleC(1234567.891, 0), "1234568");
    // A negative digit count prints no decimals, and 1.5 rounds to "2".
    EXPECT_EQ(FormatDoubleC(1.5, -3), "2");
    EXPECT_EQ(FormatDoubleRoundTrip(0.1), "0.1");
    EXPECT_EQ(FormatDoubleRoundTrip(1e300), "1e+300");
    double back = 0;
    // The round-trip text, read back, gives exactly the double that was formatted.
    ASSERT_TRUE(ParseDoubleC(FormatDoubleRoundTrip(2.0 / 3.0).ToStdString(), back));
    EXPECT_EQ(back, 2.0 / 3.0);
}

TEST(Numbers, DecimalCommaLocaleChangesNothing)
{
    // The guard changes the process locale for this scope. When no such locale exists it is
    // inactive and the test is skipped.
    ScopedDecimalCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale could be made on this machine";
    // The runtime itself now reads and writes with a comma ...
    EXPECT_EQ(std::strtod("12,5", nullptr), 12.5);
    // ... and ours does not.
    double v = 0;
    size_t used = 0;
    EXPECT_TRUE(ParseDoubleC("12.50", v, &used));
    EXPECT_EQ(v, 12.5);
    EXPECT_EQ(used, 5u);
    // Under the comma locale "12,50" still reads as 12 with only 2 consumed, just as in the C
    // locale.
    EXPECT_TRUE(ParseDoubleC("12,50", v, &used));
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(FormatDoubleC(12.5, 2), "12.50");
    EXPECT_EQ(FormatDoubleRoundTrip(0.25), "0.25");
    int n = 0;
    EXPECT_TRUE(ParseIntC(" 42", n));
    EXPECT_EQ(n, 42);
}
