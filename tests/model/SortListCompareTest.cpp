/*
 * Covers how list cells are compared and sorted, how each list keeps its sort column and
 * direction, and how stored column widths are encoded and read back. CompareSortTexts puts cells
 * in kind order: empty, then number, then date, then text. Numbers compare by value and the other
 * kinds compare within their own kind. SortRowsByColumn uses that comparison to reorder an index
 * vector stably. StoreSortState, ListsMaySort and NextSortAscending work on the shared sort
 * globals. The width encoder and decoder feed the "ListCtrls" profile section.
 */
#include "model/lists/SortCompare.h"

#include "model/report/ReportState.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

namespace {

// Only the sign of a comparison is specified, so results are folded to -1, 0 or 1 before they are
// checked.
int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

TEST(SortCompare, TableInBothDirections)
{
    struct Case {
        const char* a;
        const char* b;
        // The expected sign for ascending order. The swapped and descending checks are derived
        // from it.
        int sign;   // ascending order of a against b
    } cases[] = {
        {"30/06/2021", "05/07/2021", -1},
        {"31/12/2020", "01/01/2021", -1},
        {"05/07/2021", "05/07/2021", 0},
        {"9", "10", -1},
        {"3.75", "12.50", -1},
        {"12.10", "12.50", -1},
        {"12.99", "12.01", 1},
        {"-5.00", "3.00", -1},
        {"-12.50", "-3.75", -1},
        {"-0.00", "0", 0},
        {"1,234.50", "999.99", 1},
        {"100", "99.99", 1},
        {"007", "7.00", 0},
        {"12345678901234567890.01", "12345678901234567890.1", -1},
        {"ABC", "abd", -1},
        {"abc", "ABC", -1},
        {"Smith", "smith & co", -1},
        // mixed columns: empty, numbers, dates, texts - one consistent order
        {"", "0", -1},
        {"999", "01/01/2000", -1},
        {"31/12/2099", "A", -1},
        {"12.50", "ABC", -1},
        {"", "", 0},
        {"1.2.3", "1.3", 1},   // not a number: text order
    };
    // Each row is checked three ways: as given, with the arguments swapped (the sign must flip),
    // and with ascending false (the sign must also flip). For example, "1.2.3" is text and "1.3"
    // is a number, so the text sorts after it. The two twenty-digit values would be equal as
    // doubles, yet they must still order, so numbers are not simply converted to double.
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareSortTexts(c.a, c.b)), c.sign) << c.a << " | " << c.b;
        EXPECT_EQ(Sign(CompareSortTexts(c.b, c.a)), -c.sign) << c.b << " | " << c.a;
        EXPECT_EQ(Sign(CompareSortTexts(c.a, c.b, false)), -c.sign) << c.a << " | " << c.b << " descending";
    }
}

// Dates need a two-digit day and month, so "3/6/2021" is text. A trailing dot makes "12." text as
// well.
TEST(SortCompare, KindsOfCells)
{
    EXPECT_EQ(ClassifySortText(""), SortKind::Empty);
    EXPECT_EQ(ClassifySortText("10"), SortKind::Number);
    EXPECT_EQ(ClassifySortText("-5.00"), SortKind::Number);
    EXPECT_EQ(ClassifySortText("30/06/2021"), SortKind::Date);
    EXPECT_EQ(ClassifySortText("3/6/2021"), SortKind::Text);
    EXPECT_EQ(ClassifySortText("12."), SortKind::Text);
    EXPECT_EQ(ClassifySortText("PAYMENT"), SortKind::Text);
}

TEST(SortCompare, MixedColumnSortsConsistentlyAndStably)
{
    const std::vector<std::vector<CString>> rows = {
        {"x", "12.50"}, {"y", "ABC"},  {"z", "9"},   {"w", ""},           {"v", "30/06/2021"},
        {"u", "-5.00"}, {"t", "12.5"}, {"s", "abc"}, {"r", "05/07/2021"}, {"q", "3.75"},
    };
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Sorts the indices by column 1 in ascending order. Rows 0 ("12.50") and 6 ("12.5") are equal
    // and keep their input order. The kinds then follow empty, number, date, text, and "abc" comes
    // before "ABC".
    SortRowsByColumn(order, rows, 1, true);
    EXPECT_EQ(order, (std::vector<int>{3, 5, 9, 2, 0, 6, 4, 8, 7, 1}));
    // descending is the reverse, except that equal rows keep their order
    SortRowsByColumn(order, rows, 1, false);
    EXPECT_EQ(order, (std::vector<int>{1, 7, 8, 4, 0, 6, 2, 9, 5, 3}));
    // strict weak order across every pair (no contradiction a<b<c<a)
    for (const auto& a : rows)
        for (const auto& b : rows)
            for (const auto& c : rows)
                if (CompareSortTexts(a[1], b[1]) < 0 && CompareSortTexts(b[1], c[1]) < 0) {
                    // All 1000 ordered triples are tried, so any cycle in the mixed-kind order
                    // would fail here.
                    EXPECT_LT(CompareSortTexts(a[1], c[1]), 0);
                }
}

// Both lists start at column 1, ascending, and with choice 0, which lets them sort. TearDown only
// resets the choice, because that is the one global that blocks sorting.
class SortStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nAddPayeesChoice = 0;
        g_nSortColumn = g_nSortColumnOther = 1;
        g_bSortAscending = g_bSortAscendingOther = 1;
    }
    void TearDown() override { g_nAddPayeesChoice = 0; }
};

TEST_F(SortStateTest, TransactionListAndOtherListsKeepTheirOwnState)
{
    // Id 1045 writes g_nSortColumn and g_bSortAscending and leaves the Other pair alone.
    EXPECT_TRUE(StoreSortState(1045, 3, false));
    EXPECT_EQ(g_nSortColumn, 3);
    EXPECT_EQ(g_bSortAscending, 0);
    EXPECT_EQ(g_nSortColumnOther, 1);
    EXPECT_EQ(g_bSortAscendingOther, 1);

    EXPECT_TRUE(StoreSortState(1010, 2, false));
    // Ids 1010 and 1072 both write the Other pair, so the later call wins (column 4, ascending)
    // and g_nSortColumn keeps 3.
    EXPECT_TRUE(StoreSortState(1072, 4, true));
    EXPECT_EQ(g_nSortColumnOther, 4);
    EXPECT_EQ(g_bSortAscendingOther, 1);
    EXPECT_EQ(g_nSortColumn, 3);

    // With choice 4, ListsMaySort is false. StoreSortState then returns false for either id and
    // stores nothing.
    g_nAddPayeesChoice = 4;
    EXPECT_FALSE(ListsMaySort());
    EXPECT_FALSE(StoreSortState(1045, 0, true));
    EXPECT_FALSE(StoreSortState(1010, 0, false));
    EXPECT_EQ(g_nSortColumn, 3);
    EXPECT_EQ(g_nSortColumnOther, 4);
}

TEST(SortDirection, ClicksToggleTheSortedColumnOnly)
{
    // When the first two arguments differ, the result is ascending. When they match, the third
    // argument is flipped. An unsorted -1 also yields ascending.
    EXPECT_TRUE(NextSortAscending(2, 1, true));
    EXPECT_TRUE(NextSortAscending(2, 1, false));
    EXPECT_FALSE(NextSortAscending(2, 2, true));
    EXPECT_TRUE(NextSortAscending(2, 2, false));
    EXPECT_TRUE(NextSortAscending(0, -1, true));
}

TEST(StoredWidths, ApplyOnlyWhenTheCountMatches)
{
    // Three widths encode to 16 bytes, and the first eight bytes are compared with a fixed layout.
    const std::string value = EncodeColumnWidths({80, 120, 60});
    ASSERT_EQ(value.size(), 16u);
    EXPECT_EQ(value.substr(0, 8), std::string("\x03\x00\x00\x00\x50\x00\x00\x00", 8));
    std::vector<int> widths = {1};
    EXPECT_TRUE(DecodeColumnWidths(value, 3, widths));
    EXPECT_EQ(widths, (std::vector<int>{80, 120, 60}));
    widths = {1};
    // A count mismatch, a short value or an empty value each fail, and a failed decode leaves
    // widths as it was ({1}).
    EXPECT_FALSE(DecodeColumnWidths(value, 4, widths));
    EXPECT_FALSE(DecodeColumnWidths(value.substr(0, 12), 3, widths));   // cut short
    EXPECT_FALSE(DecodeColumnWidths("", 0, widths));
    EXPECT_EQ(widths, std::vector<int>{1});

    ScopedMemoryProfile profile;
    // Nothing is stored yet. After the write, only key "1010" with the matching count of 3 reads
    // back.
    EXPECT_FALSE(ReadStoredColumnWidths(1010, 3, widths));
    WriteProfileBinary("ListCtrls", "1010", value);
    EXPECT_TRUE(ReadStoredColumnWidths(1010, 3, widths));
    EXPECT_FALSE(ReadStoredColumnWidths(1045, 3, widths));
    EXPECT_FALSE(ReadStoredColumnWidths(1010, 2, widths));
}

}   // namespace
