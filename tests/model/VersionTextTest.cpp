// Version texts: the joined-digits number and the comparison part by part.
#include "model/program/VersionText.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionNumbers, NumberRuleJoinsTheDigits)
{
    EXPECT_EQ(VersionTextToNumber("6.0.0.1"), 6001);
    EXPECT_EQ(VersionTextToNumber("6.0.0.12"), 60012);
    EXPECT_EQ(VersionTextToNumber("6.0.x.1"), 999999);
    EXPECT_EQ(VersionTextToNumber("6.0.0.2\n"), 999999);
}

TEST(VersionNumbers, CompareDigitByDigitPart)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"6.0.0.10", "6.0.0.9", 1}, {"6.0.1.0", "6.0.0.10", 1}, {"6.0.0.1", "6.0.0.1", 0},  {"6.0.0.2", "6.0.0.1", 1},
        {"7.0.0.0", "6.9.9.99", 1}, {"6.1", "6.1.0.0", 0},      {"6.0.10.1", "6.0.9.9", 1}, {"06.0.0.1", "6.0.0.1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersionTexts(c.a, c.b), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareVersionTexts(c.b, c.a), -c.sign) << c.b << " vs " << c.a;
    }
    // Each bad text breaks one rule: it is empty, has an empty part, has five parts, has a
    // trailing space, contains a letter, or has a seven-digit part.
    for (const char* bad : {"", "6..0.1", "6.0.0.1.2", "6.0.0.1 ", "v6.0", "6.0.0.1234567", "."})
        EXPECT_FALSE(IsVersionText(bad)) << '"' << bad << '"';
}

}   // namespace
