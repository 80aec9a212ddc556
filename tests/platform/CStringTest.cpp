/*
 * Checks CString behaviour beyond storage. Indexes and counts outside the text are clamped rather
 * than failing, and searches give -1 when nothing is found. Case changes and no-case comparison
 * touch ASCII letters only, bytes compare as unsigned, and Format ignores the process locale. Text
 * converts between single bytes and UTF-8, with '?' for whatever has no byte.
 */
#include "platform/CString.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(CString, ExtractionPastTheEndGivesWhatIsThere)
{
    const CString s("abcdef");
    EXPECT_EQ(s.Mid(4), "ef");
    EXPECT_EQ(s.Mid(4, 10), "ef");
    EXPECT_EQ(s.Mid(10), "");
    // A negative start clamps to 0 and the count is kept, so Mid(-3, 2) gives the first two bytes.
    EXPECT_EQ(s.Mid(-3, 2), "ab");
    EXPECT_EQ(s.Mid(2, -1), "");
    EXPECT_EQ(s.Left(10), "abcdef");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(99), "abcdef");
    // Index 6 equals the length and reads the terminating NUL.
    EXPECT_EQ(s.GetAt(6), '\0');
}

TEST(CString, SearchAndChange)
{
    CString s("a-b-c");
    EXPECT_EQ(s.Find('-'), 1);
    EXPECT_EQ(s.Find('-', 2), 3);
    EXPECT_EQ(s.Find("c", 9), -1);
    EXPECT_EQ(s.ReverseFind('-'), 3);
    // Replace and Remove return how many matches they changed: two dashes replaced, then the four
    // dashes of "a--b--c" removed.
    EXPECT_EQ(s.Replace("-", "--"), 2);
    EXPECT_EQ(s, "a--b--c");
    EXPECT_EQ(s.Remove('-'), 4);
    EXPECT_EQ(s, "abc");
    // Insert past the end appends, giving "abc!", and Delete with too large a count stops at the
    // end, clearing all four bytes.
    s.Insert(99, "!");
    s.Delete(0, 99);
    EXPECT_EQ(s, "");
    CString t(" \t x y \r\n");
    // Trim removes tabs, carriage returns and line feeds as well as blanks.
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
    // The name is copied because the string setlocale returns can be overwritten by the next
    // setlocale call.
    std::string saved = old ? old : "C";
    // Both locales write a decimal comma. When neither is installed the check is skipped, and the
    // saved locale is restored either way.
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
    // Every single byte, NUL included, must come back unchanged from UTF-8.
    for (int b = 0; b < 256; ++b) {
        const CString one(char(b), 1);
        EXPECT_EQ(CString::FromUtf8(one.ToUtf8()), one) << b;
    }
}

TEST(CString, EmptyTextIsFoundWhereTheSearchStarts)
{
    const CString s("abc");
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find("", 2), 2);
    EXPECT_EQ(s.Find("", 3), 3);
    // An empty search text is found at any start up to the length, and not past it.
    EXPECT_EQ(s.Find("", 4), -1);
    EXPECT_EQ(CString().Find(""), 0);
    EXPECT_EQ(s.Find(static_cast<const char*>(nullptr)), -1);
}

TEST(CString, SpansTokensAndSets)
{
    const CString s("  12,34;;56  ");
    EXPECT_EQ(CString("123abc").SpanIncluding("0123456789"), "123");
    EXPECT_EQ(CString("abc;def").SpanExcluding(";,"), "abc");
    EXPECT_EQ(CString("abc").SpanExcluding(""), "abc");
    EXPECT_EQ(s.FindOneOf(",;"), 4);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);

    // Tokenize skips runs of delimiters and ends with start = -1.
    int pos = 0;
    std::vector<CString> tokens;
    // The last call, which sets pos to -1, returns a token that the loop discards.
    for (CString t = s.Tokenize(" ,;", pos); pos != -1; t = s.Tokenize(" ,;", pos))
        tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], "12");
    EXPECT_EQ(tokens[1], "34");
    EXPECT_EQ(tokens[2], "56");
    // A start past the end gives an empty token and ends the scan at once.
    pos = 99;
    EXPECT_EQ(s.Tokenize(",", pos), "");
    EXPECT_EQ(pos, -1);

    CString t("xx-abc-yy");
    // Trim with a set strips those bytes from both ends up to the first byte outside the set, so
    // the dashes stay.
    t.Trim("xy");
    EXPECT_EQ(t, "-abc-");
    t.TrimLeft('-');
    EXPECT_EQ(t, "abc-");
    t.TrimRight("-");
    EXPECT_EQ(t, "abc");
    CString blanks("  \t ");
    EXPECT_EQ(blanks.Trim(), "");
    CString nbsp("\xa0x\xa0");
    EXPECT_EQ(nbsp.Trim(), "\xa0x\xa0");   // a no-break space is no white space
}

TEST(CString, ConstructionAndChanges)
{
    EXPECT_EQ(CString('0', 4), "0000");
    EXPECT_EQ(CString('0', -1), "");
    EXPECT_EQ(CString("abcdef", 3), "abc");
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(CString(std::string("a\0b", 3)).GetLength(), 3);

    CString s("abc");
    EXPECT_EQ(s.Replace('b', 'b'), 0);
    EXPECT_EQ(s.Replace('b', 'x'), 1);
    EXPECT_EQ(s, "axc");
    EXPECT_EQ(s.Replace("", "z"), 0);
    EXPECT_EQ(s.Replace("x", ""), 1);
    EXPECT_EQ(s, "ac");
    // Insert and Delete return the new length: "ac" becomes "abc" (3), then an index of -5 clamps
    // to 0, giving "<abc" (4).
    EXPECT_EQ(s.Insert(1, 'b'), 3);
    EXPECT_EQ(s.Insert(-5, "<"), 4);
    EXPECT_EQ(s, "<abc");
    // Delete at -1 starts at 0 and removes '<'. Deleting 99 bytes from index 1 stops at the end,
    // leaving "a".
    EXPECT_EQ(s.Delete(-1, 1), 3);
    EXPECT_EQ(s.Delete(1, 99), 1);
    EXPECT_EQ(s, "a");
    EXPECT_EQ(s.Delete(5, 1), 1);
    s.SetAt(0, 'z');
    // An index past the end is ignored.
    s.SetAt(7, 'q');
    EXPECT_EQ(s, "z");
    CString r("abc");
    EXPECT_EQ(r.MakeReverse(), "cba");

    // Replace never rescans what it put in.
    CString aa("aaa");
    EXPECT_EQ(aa.Replace("a", "aa"), 3);
    EXPECT_EQ(aa, "aaaaaa");

    // Joins with a C string or a char on either side.
    EXPECT_EQ("x" + CString("y") + 'z', "xyz");
    EXPECT_EQ('a' + CString("b"), "ab");
}

TEST(CString, FormatLongTextsAndAppend)
{
    const std::string big(2000, 'q');
    CString s;
    // 2000 'q's plus '<', '>' and '7' make 2003 bytes.
    s.Format("<%s>%d", big.c_str(), 7);
    EXPECT_EQ(s.GetLength(), 2003);
    EXPECT_EQ(s.Right(3), "q>7");
    s.AppendFormat("%.3f", 0.5);
    EXPECT_EQ(s.Right(5), "0.500");
    EXPECT_EQ(CString::Formatted("%s", ""), "");
}

TEST(CString, CompareReturnsSignOnly)
{
    EXPECT_EQ(CString("a").Compare("b"), -1);
    EXPECT_EQ(CString("b").Compare("a"), 1);
    // "a" compares above a null pointer.
    EXPECT_EQ(CString("a").Compare(nullptr), 1);
    EXPECT_EQ(CString("\xe9").Compare("z"), 1);   // bytes above 127 sort after ASCII
    EXPECT_EQ(CString("abc").CompareNoCase("ABD"), -1);
    EXPECT_EQ(CString("\xc9").CompareNoCase("\xe9"), -1);   // only ASCII letters fold
}

TEST(CString, MalformedUtf8BecomesQuestionMarks)
{
    // The literal is split so that the hex escape ends at \x80 instead of taking the b after it.
    EXPECT_EQ(CString::FromUtf8("a\xc0\x80"
                                "b"),
              "a?b");                                          // overlong NUL never becomes a NUL byte
    EXPECT_EQ(CString::FromUtf8("\xe0\x80\xaf"), "?");         // overlong '/'
    EXPECT_EQ(CString::FromUtf8("\xed\xa0\x80"), "?");         // a surrogate
    EXPECT_EQ(CString::FromUtf8("\xf4\x90\x80\x80"), "?");     // beyond U+10FFFF
    EXPECT_EQ(CString::FromUtf8("\xf0\x9f\x98\x80!"), "?!");   // a real character with no byte
    EXPECT_EQ(CString::FromUtf8("\xe2\x82"), "??");            // cut short
    EXPECT_EQ(CString::FromUtf8("\xff"), "?");
    EXPECT_EQ(CString::FromUtf8("\xc2\x81"), "\x81");   // undefined bytes round-trip via C1
    EXPECT_EQ(CString::FromUtf8("\xc2\x80"), "?");      // U+0080 is not the euro sign
    // CodePointOf and ByteOf must invert each other for all 256 bytes.
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = CString::CodePointOf(static_cast<unsigned char>(b));
        EXPECT_EQ(CString::ByteOf(cp), b) << b;
    }
}
