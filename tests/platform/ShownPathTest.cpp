// A file's name in a text the program shows: the name as the user gave it,
// whatever its script, and byte for byte the text it always was where
// Windows-1252 holds the name.
#include "platform/ShownPath.h"

#include "support/ScriptNames.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using testsupport::kScriptNames;

TEST(ShownPath, ANameInAnyScriptShowsAsItIsCalled)
{
    for (const auto& [script, name] : kScriptNames) {
        SCOPED_TRACE(script);
        const std::string path = std::string("/home/u/Clients & Co/") + name;
        EXPECT_EQ(ShownPath(CString(path)).ToUtf8(), path);
        EXPECT_EQ(("Cannot open the file " + ShownPath(CString(path)) + ".").ToUtf8(),
                  "Cannot open the file " + path + ".");
    }
    // the characters Windows-1252 lacks go in runs; those it holds are its own bytes
    EXPECT_EQ(ShownPath("報告書.quillon"), CString("\x81"
                                                   "E5A0B1E5918AE69BB8\x8D.quillon"));
    EXPECT_EQ(ShownPath("Báo cáo thuế.quillon"), CString("B\xE1o c\xE1o thu\x81"
                                                         "E1BABF\x8D.quillon"));
    // the undefined bytes' controls are no characters of Windows-1252 either
    EXPECT_EQ(ShownPath("a\xC2\x81.quillon").ToUtf8(), "a\xC2\x81.quillon");
}

TEST(ShownPath, ANameWindows1252HoldsIsTheTextItAlwaysWas)
{
    for (const char* name : {"Café.quillon", "report 2024.quillon", "Müller & Söhne €.quillon", "“Q”–R.quillon"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ShownPath(name), CString::FromUtf8(name));
        EXPECT_EQ(ShownPath(name).ToUtf8(), name);
    }
    EXPECT_EQ(ShownPath("Café.quillon"), CString("Caf\xE9.quillon"));
}

TEST(ShownPath, BytesThatAreNoUtf8AreQuestionMarksAsBefore)
{
    EXPECT_EQ(ShownPath("caf\xE9 \xFF.quillon"), CString::FromUtf8("caf\xE9 \xFF.quillon"));
    EXPECT_EQ(ShownPath("caf\xE9 \xFF.quillon"), "caf? ?.quillon");
    EXPECT_EQ(ShownPath("報\xFF\xE5\xA0.quillon").ToUtf8(), "報???.quillon");   // a stray byte, a character cut short
}

// Only a whole run that ShownPath could have made shows as characters: one
// never stands for a "/", a NUL or any character a text holds as itself, and
// a broken or forged one reads byte by byte, as every text always did.  What
// leaves the program (ToUtf8Plain) never reads a run.
TEST(ShownPath, OnlyAWholeRunShowsAsItsCharacters)
{
    const char* const notRuns[] = {
        "\x81"
        "2F\x8D",   // "/"
        "\x81"
        "00\x8D",   // a NUL
        "\x81"
        "C3A9\x8D",   // "é", which Windows-1252 holds
        "\x81"
        "e5a0b1\x8D",   // lower case
        "\x81"
        "E5A0\x8D",   // a character cut short
        "\x81"
        "E5A0B\x8D",   // half a byte
        "\x81\x8D",    // empty
        "\x81"
        "E5A0B1",   // no end
        "\x81"
        "E5 A0B1\x8D",
    };
    for (const char* text : notRuns) {
        SCOPED_TRACE(text + 1);
        EXPECT_EQ(CString(text).ToUtf8(), CString(text).ToUtf8Plain());
    }
    EXPECT_EQ(ShownPath("報.quillon").ToUtf8Plain(), "\xC2\x81"
                                                     "E5A0B1\xC2\x8D.quillon");
}

}   // namespace
