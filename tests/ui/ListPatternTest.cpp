// The list pattern: columns scaled from their widths at 96 dpi, ticks as the
// selection, the one-tick rule with its messages, row ids and the table text.
#include "ui/ListPattern.h"
#include "model/lists/ListTable.h"
#include "platform/RecordingServices.h"
#include "ui/Dialog.h"

#include <gtest/gtest.h>

namespace {

const std::vector<ListColumn> kColumns = {
    {"ID", LVCFMT_LEFT, 50}, {"Name", LVCFMT_LEFT, 200}, {"Gross", LVCFMT_RIGHT, 90}};

// Runs `step` on a list laid out on the payer list's screen.
void WithList(const std::function<void(CListPattern&)>& step)
{
    ScopedModalScript script;
    script.Then(209, [&](CDialog& d) {
        CListPattern pattern(d, 1010, kColumns);
        pattern.Setup();
        step(pattern);
    });
    CDialog dlg(209);
    dlg.DoModal();
}

TEST(ListPatternTest, ColumnsTicksAndTheOneTickRule)
{
    ScopedRecordingServices svc;
    WithList([&](CListPattern& p) {
        CSortListCtrl& list = p.List();
        EXPECT_EQ(list.GetColumnCount(), 3);
        EXPECT_EQ(list.GetHeaderCtrl().sectionSize(1), ScaledColumnWidth(200, CListPattern::ScreenDpi()));

        // an empty list: All changes nothing, the rules give their messages
        p.TickAll(true);
        EXPECT_TRUE(p.TickedRows().empty());
        EXPECT_EQ(p.OneTickedRow("none", "many", "empty"), -1);
        EXPECT_EQ(p.OneTickedRow("none", "many"), -1);

        p.Fill({{"7", "Alpha", "10.00"}, {"x", "Beta", "20.00"}, {"12", "Gamma", "5.00"}});
        EXPECT_EQ(p.OneTickedRow("none", "many"), -1);
        p.TickAll(true);
        EXPECT_EQ(p.TickedRows(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(p.OneTickedRow("none", "many"), -1);
        p.TickAll(false);
        list.SetCheck(2, true);
        EXPECT_EQ(p.OneTickedRow("none", "many"), 2);

        int id = 0;
        EXPECT_TRUE(p.RowId(2, id));
        EXPECT_EQ(id, 12);
        EXPECT_FALSE(p.RowId(1, id));
        EXPECT_EQ(p.TableText(), "ID\tName\tGross\r\n\r\n7\tAlpha\t10.00\r\nx\tBeta\t20.00\r\n12\tGamma\t5.00\r\n");

        // a row id is one to nine digits, nothing else
        for (const char* text : {"-5", "+5", " 5", "1234567890", ""}) {
            list.SetItemText(0, 0, text);
            EXPECT_FALSE(p.RowId(0, id)) << text;
        }
        list.SetItemText(0, 0, "999999999");
        EXPECT_TRUE(p.RowId(0, id));
        EXPECT_EQ(id, 999999999);
        std::vector<CString> shown{"empty", "none", "none", "many"};
        shown.insert(shown.end(), 6, "ID does not convert to a valid integer.");   // "x" and the five above
        EXPECT_EQ(svc.messages.Texts(), shown);
        svc.messages.shown.clear();

        // rows filled with their item data; a copy header other than the column names
        p.Fill({{"3", "C", "1.00"}, {"4", "D", "2.00"}}, {30, 40});
        EXPECT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(list.GetItemData(1), 40);
        p.SetCopyHeader("Id\tWho\tAmount");
        EXPECT_EQ(p.TableText(), "Id\tWho\tAmount\r\n\r\n3\tC\t1.00\r\n4\tD\t2.00\r\n");

        // a copy the clipboard refuses shows its message
        svc.clipboard.fail = true;
        p.CopyTableToClipboard();
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"The clipboard is temporarily unavailable"}));
}

}   // namespace
