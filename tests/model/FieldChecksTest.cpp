/*
 * Tests the field-checking helpers in FieldChecks.h with table-driven cases. The helpers cover
 * integer and decimal parsing with their sentinel results, ABN and WPN checksums,
 * allowed-character sets for names and phones, CCharCheck sets and small text formatters. Tests
 * that care whether a message box appears run under ScopedRecordingServices, which records shown
 * messages in svc.messages.shown so they can be counted and read. Each loop streams the input into
 * the failure text so a failing case names itself.
 */
#include "model/checks/FieldChecks.h"
#include "platform/DecimalCommaLocale.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// One row of the StrToIntChecked table: the input text and the int the call must return for it.
struct IntCase {
    const char* text;
    int expected;
};

// Leading blanks, tabs and a sign are read as strtol reads them. Any leftover character, a lone
// sign, an all-blank text, a decimal point or a hex prefix gives 999999. Out-of-range values
// clamp, so "2147483648" and both 11-digit texts give 2147483647 and "-2147483649" gives INT_MIN,
// while the empty text gives 0.
TEST(StrToIntChecked, FollowsStrtolWithTheSentinelAndClampsToInt)
{
    const IntCase cases[] = {
        {"", 0},
        {" 12", 12},
        {"\t12", 12},
        {"12 ", 999999},
        {"+7", 7},
        {"-7", -7},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"12345678901", 2147483647},
        {"51824753556", 2147483647},
        {"-2147483649", INT_MIN},
        {"      ", 999999},
        {"+", 999999},
        {"-", 999999},
        {"12.5", 999999},
        {"0x10", 999999},
        {"1a", 999999},
        {"abc", 999999},
        {"007", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntChecked(c.text), c.expected) << "text '" << c.text << "'";
}

// Unlike CParsedInt and StrToDoubleChecked, a failed StrToIntChecked records no message, so the
// caller decides what to show.
TEST(StrToIntChecked, ShowsNothing)
{
    ScopedRecordingServices svc;
    StrToIntChecked("abc");
    EXPECT_TRUE(svc.messages.shown.empty());
}

// IsWholeNumber accepts what StrToIntChecked converts, including the empty text and a sign, which
// lets a caller tell a stored 999999 from the failure sentinel. IsDigitsOnly is stricter, refusing
// signs, blanks and points while still counting the empty text as digits.
TEST(WholeNumberTests, TellRealValuesFromTheSentinel)
{
    EXPECT_TRUE(IsWholeNumber("999999"));
    EXPECT_TRUE(IsWholeNumber(""));
    EXPECT_TRUE(IsWholeNumber("-12"));
    EXPECT_FALSE(IsWholeNumber("12 "));
    EXPECT_FALSE(IsWholeNumber("      "));

    struct Case {
        const char* text;
        bool digits;
    } cases[] = {{"", true},    {"0123456789", true}, {"999999", true}, {"+1", false},         {"-1", false},
                 {" 1", false}, {"1 ", false},        {"1.0", false},   {"-1234567995", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsDigitsOnly(c.text), c.digits) << "text '" << c.text << "'";
}

// A good text gives its value and no message; a bad one leaves the value at 0 and records exactly
// one message.
TEST(CParsedInt, HoldsTheValueOrShowsTheMessage)
{
    ScopedRecordingServices svc;
    EXPECT_EQ(CParsedInt("2019").GetValue(), 2019);
    EXPECT_TRUE(svc.messages.shown.empty());

    CParsedInt bad("20x9");
    EXPECT_EQ(bad.GetValue(), 0);
    ASSERT_EQ(svc.messages.shown.size(), 1u);
    EXPECT_EQ(svc.messages.shown[0].text, "'20x9'does not convert to a valid Integer");
    // Masking with MB_TYPEMASK compares only the button set, so an icon flag could be added
    // without failing this check.
    EXPECT_EQ(svc.messages.shown[0].type & MB_TYPEMASK, unsigned(MB_OK));
}

// A leading blank, a sign and an exponent are accepted, and both the empty text and nullptr give 0
// silently. Trailing blanks, thousands separators, a second point, hex, inf and nan are each
// refused with 9.9e-08 and one message.
TEST(StrToDoubleChecked, ParsesAmountsAndRejectsLeftovers)
{
    ScopedRecordingServices svc;
    EXPECT_EQ(StrToDoubleChecked("12.50"), 12.5);
    EXPECT_EQ(StrToDoubleChecked(" -3"), -3.0);
    EXPECT_EQ(StrToDoubleChecked("1e3"), 1000.0);
    EXPECT_EQ(StrToDoubleChecked(""), 0.0);
    EXPECT_EQ(StrToDoubleChecked(nullptr), 0.0);
    EXPECT_TRUE(svc.messages.shown.empty());

    for (const char* bad : {"12.50 ", "1,000.00", "12.5.0", "abc", "0x10", "inf", "nan", " "}) {
        // Cleared per input so each refusal is counted on its own.
        svc.messages.shown.clear();
        EXPECT_EQ(StrToDoubleChecked(bad), 9.9e-08) << bad;
        ASSERT_EQ(svc.messages.shown.size(), 1u) << bad;
        EXPECT_EQ(svc.messages.shown[0].text, "Check Amounts - use only numbers and 1 decimal point");
    }
}

// With a decimal-comma C locale active, the point is still the decimal separator and the comma is
// refused, so amounts parse the same whatever the machine's locale. The test is skipped where no
// such locale exists.
TEST(StrToDoubleChecked, ReadsAPointUnderADecimalCommaLocale)
{
    ScopedDecimalCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    ScopedRecordingServices svc;
    EXPECT_EQ(StrToDoubleChecked("12.50"), 12.5);
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_EQ(StrToDoubleChecked("12,50"), 9.9e-08);
}

// Only eleven plain digits are considered. The sums in the case comments come from subtracting one
// from the first digit and weighting the digits 10, 1, 3, 5 up to 19. So "10000000032" sums 3×17 +
// 2×19 = 89 and passes, while "10000000031" sums 51 + 19 = 70 and fails.
TEST(IsValidAbn, ChecksTheWeightedSum)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"51824753556", true},
        {"10000000032", true},     // weighted sum 89
        {"10000000031", false},    // 70
        {"00000000000", false},    // -10
        {"1000000003", false},     // 10 characters
        {"100000000322", false},   // 12 characters
        {"", false},
        {"53 004 085 616", false},
        {"1000000 032", false},   // 10 digits and a blank: checked as 1000000032 + "0"
        {"53004085616", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidAbn(c.text), c.valid) << "ABN '" << c.text << "'";
}

// Only nine plain digits are accepted: a sign, a letter or a tenth digit fails. All zeros pass
// because their weighted sum is 0, which divides by 11.
TEST(IsValidWpn, NineDigitsDivisibleByEleven)
{
    // 1 2 3 4 5 6 7 8 x: 10+14+24+16+30+18+35+16 = 163; 163 + x divisible by 11 -> x = 2
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"123456782", true},   {"123456781", false}, {"12345678", false}, {"12345678a", false},
                 {"1234567820", false}, {"000000000", true},  {"+23456782", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidWpn(c.text), c.valid) << "WPN '" << c.text << "'";
}

// Each check returns 0 when every character is allowed, else the 1-based position of the first
// refused one. The comma in "Smith," gives 6, and the "x" in the phone text gives 14. Names allow
// apostrophes, ampersands, brackets, hashes, slashes, quotes, hyphens and digits, but not commas,
// points, tabs, plus signs or bytes above 127. Phones allow digits, blanks, plus signs, brackets
// and hyphens.
TEST(CharacterSets, NameAndPhoneSets)
{
    struct Case {
        const char* text;
        int name;
        int phone;
    } cases[] = {
        {"", 0, 0},
        {"O'Brien & Sons (Aust) #2 / \"Co\" - 1", 0, 1},
        {"Smith,", 6, 1},
        {"Smith.", 6, 1},
        {"Caf\xe9", 4, 1},   // an accented letter, byte above 127
        {"\x80uro", 1, 1},
        {"+61 (2) 9999-1234", 1, 0},
        {"02 9999 1234 x", 0, 14},
        {"tab\there", 4, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckNameChars(c.text), c.name) << "name '" << c.text << "'";
        EXPECT_EQ(CheckPhoneChars(c.text), c.phone) << "phone '" << c.text << "'";
    }
}

// AddRange refuses, adding nothing, unless the first character is below the second. Adding a
// character already held still returns true and keeps one copy.
TEST(CCharCheck, AddRangeContainsAndFindInvalid)
{
    CCharCheck set;
    EXPECT_FALSE(set.AddRange('b', 'b'));
    EXPECT_FALSE(set.AddRange('z', 'a'));
    EXPECT_TRUE(set.Chars().empty());
    EXPECT_TRUE(set.AddRange('a', 'c'));
    EXPECT_TRUE(set.Add('b'));   // already there: held once
    EXPECT_TRUE(set.Add('x'));
    EXPECT_EQ(std::string(set.Chars().begin(), set.Chars().end()), "abcx");
    EXPECT_TRUE(set.Contains('x'));
    EXPECT_FALSE(set.Contains('d'));
    // characters compare as signed: a range from a byte above 127 up to 'a' is valid
    CCharCheck high;
    // The bounds compare as -2 and 1, so the range holds -2 through 1: '\xff' (-1) and '\0' are
    // in, and '\x02' is out.
    EXPECT_TRUE(high.AddRange('\xfe', '\x01'));
    EXPECT_TRUE(high.Contains('\xff'));
    EXPECT_TRUE(high.Contains('\0'));
    EXPECT_FALSE(high.Contains('\x02'));

    // The start is a 1-based position, and any value below 1 means the first character. The result
    // is the 1-based position of the first character outside the set from there on, or 0 when
    // there is none or the start lies past the end. An empty set therefore refuses whatever the
    // start points at.
    EXPECT_EQ(set.FindInvalid("abd", 1), 3);
    EXPECT_EQ(set.FindInvalid("dab", 0), 1);
    EXPECT_EQ(set.FindInvalid("dab", -5), 1);
    EXPECT_EQ(set.FindInvalid("dab", 2), 0);
    EXPECT_EQ(set.FindInvalid("ab", 3), 0);   // shorter than the start
    EXPECT_EQ(set.FindInvalid("abd", 3), 3);
    EXPECT_EQ(CCharCheck().FindInvalid("abc", 2), 2);   // empty set
}

// CollapseSpaces shrinks each run of blanks to one, keeping a single leading and trailing blank
// and leaving tabs alone. TrimBoth strips all six C whitespace characters from both ends.
// ContainsText answers "yes" or "no", matches case exactly and finds an empty pattern anywhere.
TEST(TextHelpers, CollapseTrimContainsIntToStr)
{
    EXPECT_EQ(CollapseSpaces("a     b"), "a b");
    EXPECT_EQ(CollapseSpaces("  a  b  "), " a b ");
    EXPECT_EQ(CollapseSpaces("a\t\tb"), "a\t\tb");
    EXPECT_EQ(CollapseSpaces(""), "");

    EXPECT_EQ(TrimBoth(" \t\r\n\v\fa b \t\r\n"), "a b");
    EXPECT_EQ(TrimBoth("   "), "");

    EXPECT_EQ(ContainsText("ABC", "B"), "yes");
    EXPECT_EQ(ContainsText("ABC", "b"), "no");
    EXPECT_EQ(ContainsText("ABC", ""), "yes");
    EXPECT_EQ(ContainsText("", ""), "yes");

    // Base 10 keeps a minus sign, even for INT_MIN, but base 16 shows the 32-bit pattern, so -1
    // gives "ffffffff". A base of 1 gives the empty string.
    EXPECT_EQ(IntToStr(0, 10), "0");
    EXPECT_EQ(IntToStr(123456789, 10), "123456789");
    EXPECT_EQ(IntToStr(-99999999, 10), "-99999999");
    EXPECT_EQ(IntToStr(INT_MIN, 10), "-2147483648");
    EXPECT_EQ(IntToStr(255, 16), "ff");
    EXPECT_EQ(IntToStr(5, 2), "101");
    EXPECT_EQ(IntToStr(-1, 16), "ffffffff");
    EXPECT_EQ(IntToStr(5, 1), "");
}

// Each byte is written in lowercase hex without a leading zero, so 0x0A, 0x1F gives "a1f" and
// 0x01, 0x23 gives "123". Output stops at the first zero byte or after eight bytes, so the ninth
// byte of "nine" is dropped. nullptr gives the empty string, and a char literal is accepted too.
TEST(BytesToHex, StopsAtZeroOrEightBytes)
{
    const unsigned char a[] = {0x0A, 0x1F, 0x00, 0x33};
    EXPECT_EQ(BytesToHex(a), "a1f");
    const unsigned char b[] = {0x01, 0x23, 0x00};
    EXPECT_EQ(BytesToHex(b), "123");
    const unsigned char nine[] = {1, 2, 3, 4, 5, 6, 7, 0xff, 9};
    EXPECT_EQ(BytesToHex(nine), "1234567ff");
    const unsigned char none[] = {0, 1};
    EXPECT_EQ(BytesToHex(none), "");
    EXPECT_EQ(BytesToHex(static_cast<const unsigned char*>(nullptr)), "");
    EXPECT_EQ(BytesToHex("\x0a\x1f"), "a1f");
}

}   // namespace
