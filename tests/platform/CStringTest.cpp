#include "platform/CString.h"

#include <clocale>
#include <gtest/gtest.h>

TEST(CString, ExtractionPastTheEndGivesWhatIsThere)
{
    const CString s("abcdef");
    EXPECT_EQ(s.Mid(4), "ef");
    EXPECT_EQ(s.Mid(4, 10), "ef");
    EXPECT_EQ(s.Mid(10), "");
    EXPECT_EQ(s.Mid(-3, 2), "ab");
    EXPECT_EQ(s.Mid(2, -1), "");
    EXPECT_EQ(s.Left(10), "abcdef");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(99), "abcdef");
    EXPECT_EQ(s.GetAt(6), '\0');
}

TEST(CString, SearchAndChange)
{
    CString s("a-b-c");
    EXPECT_EQ(s.Find('-'), 1);
    EXPECT_EQ(s.Find('-', 2), 3);
    EXPECT_EQ(s.Find("c", 9), -1);
    EXPECT_EQ(s.ReverseFind('-'), 3);
    EXPECT_EQ(s.Replace("-", "--"), 2);
    EXPECT_EQ(s, "a--b--c");
    EXPECT_EQ(s.Remove('-'), 4);
    EXPECT_EQ(s, "abc");
    s.Insert(99, "!");
    s.Delete(0, 99);
    EXPECT_EQ(s, "");
    CString t(" \t x y \r\n");
    t.Trim();
    EXPECT_EQ(t, "x y");
}

TEST(CString, CaseChangesTouchAsciiOnly)
{
    CString s("abc\xe9\xc9Z");
    s.MakeUpper();
    EXPECT_EQ(s, "ABC\xe9\xc9Z");
    s.MakeLower();
    EXPECT_EQ(s, "abc\xe9\xc9z");
}

TEST(CString, ComparesBytesUnsigned)
{
    EXPECT_LT(CString("Z"), CString("\xe9"));
    EXPECT_LT(CString("ab"), CString("abc"));
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
}

TEST(CString, FormatIgnoresTheProcessLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        CString s;
        s.Format("%.2f", 12.5);
        EXPECT_EQ(s, "12.50");
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(CString::Formatted("%05d|%-3s|", 42, "a"), "00042|a  |");
}

TEST(CString, Windows1252RoundTrip)
{
    // Euro sign, curly quotes and e-acute: bytes 0x80, 0x93, 0x94, 0xE9.
    const CString s("\x80 \x93x\x94 \xe9");
    EXPECT_EQ(s.ToUtf8(), "\xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d \xc3\xa9");
    EXPECT_EQ(CString::FromUtf8(s.ToUtf8()), s);
    EXPECT_EQ(CString::FromUtf8("\xe4\xb8\xad"), "?");   // a CJK character has no byte
    for (int b = 0; b < 256; ++b) {
        const CString one(char(b), 1);
        EXPECT_EQ(CString::FromUtf8(one.ToUtf8()), one) << b;
    }
}
