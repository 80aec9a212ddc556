// The dialog tables: a layout parsed, broken layouts refused, and label texts.
#include "platform/DialogDef.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogTemplateTest, ParsesALayout)
{
    // The raw string keeps backslash escapes as typed, so the expected caption and text below show
    // that the parser turns \" into a quote and \n into a newline.
    const DialogDef d = ParseDialogDef(R"(
# a comment
DIALOG 900 "Quillon - \"Test\"" 200 100 "Arial" 9
LTEXT -1 "Line one\nLine two" 1 2 3 4
DEFPUSHBUTTON 1 "OK" 10 20 50 14 DISABLED
COMBOBOX 1000 "" 5 6 7 80 DROPDOWNLIST SORT
)");
    EXPECT_EQ(d.id, 900);
    EXPECT_EQ(d.caption, "Quillon - \"Test\"");
    EXPECT_EQ(d.cx, 200);
    EXPECT_EQ(d.cy, 100);
    EXPECT_EQ(d.fontFace, "Arial");
    EXPECT_EQ(d.fontPoints, 9);
    // Three controls from five lines: the comment line and the blank lines add none.
    ASSERT_EQ(d.controls.size(), 3u);
    EXPECT_EQ(d.controls[0].text, "Line one\nLine two");
    EXPECT_EQ(d.controls[0].id, -1);
    const ControlDef* ok = d.Find(1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->kind, ControlKind::DefPushButton);
    EXPECT_EQ(ok->x, 10);
    EXPECT_EQ(ok->cy, 14);
    EXPECT_TRUE(ok->Has("DISABLED"));
    EXPECT_TRUE(d.Find(1000)->Has("SORT"));
    // Control 0 does carry id -1, yet Find(-1) returns null, so Find does not look up -1.
    EXPECT_EQ(d.Find(-1), nullptr);
}

TEST(DialogTemplateTest, RefusesBrokenLayouts)
{
    // The empty text is refused too, since it has no DIALOG line.
    const char* broken[] = {
        "LTEXT 1 \"a\" 1 2 3 4",                                                          // no DIALOG first
        "DIALOG 1 \"a\" 1 2 \"Arial\" 8\nLTEXT 1 \"a\" 1 2 3",                            // missing size
        "DIALOG 1 \"a\" 1 2 \"Arial\" 8\nWIDGET 1 \"a\" 1 2 3 4",                         // unknown kind
        "DIALOG 1 \"a\" 1 2 \"Arial\" 8\nLTEXT 1 \"a 1 2 3 4",                            // unclosed text
        "DIALOG 1 \"a\" 1 2 \"Arial\" 8\nLTEXT x1 \"a\" 1 2 3 4",                         // id not a number
        "DIALOG 1 \"a\" 1 2 \"Arial\" 8\nLTEXT 5 \"a\" 1 2 3 4\nLTEXT 5 \"b\" 1 2 3 4",   // id twice
        "",
    };
    // Streaming the text names the input that failed to throw.
    for (const char* text : broken)
        EXPECT_THROW(ParseDialogDef(text), DialogParseError) << text;
}

TEST(DialogTemplateTest, LabelsShowAmpersandsOnce)
{
    EXPECT_EQ(MnemonicTextToPlain("A && B"), "A & B");
    EXPECT_EQ(MnemonicTextToPlain("A & B"), "A & B");
    // Worked through: "&&" gives "&", and in "&&&" the first pair gives "&" while the lone "&"
    // before a blank stays, giving "&&".
    EXPECT_EQ(MnemonicTextToPlain("R&&D &&& more"), "R&D && more");
    EXPECT_EQ(MnemonicTextToPlain("plain"), "plain");
}

}   // namespace
