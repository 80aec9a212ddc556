// The list screens' clipboard text and their column widths.
#include "model/lists/ListTable.h"

#include <gtest/gtest.h>

namespace {

// Expects the heading row, an empty line, then one tab-joined line per row, each ended by CR LF.
// With no rows only the heading and the empty line remain, and an empty cell still gets its tab,
// as in the blank Ref of the first row.
TEST(ListTableText, HeaderEmptyLineAndTabJoinedRows)
{
    const std::vector<CString> headings = {"Key", "Ref", "Legal Name", "Trading Name", "ABN"};
    EXPECT_EQ(ListTableText(headings, {}), "Key\tRef\tLegal Name\tTrading Name\tABN\r\n\r\n");
    EXPECT_EQ(ListTableText(headings, {{"51824753556001", "", "Alpha", "A & B", "51 824 753 556"},
                                       {"53004085616001", "R2", "Beta", "", "53 004 085 616"}}),
              "Key\tRef\tLegal Name\tTrading Name\tABN\r\n\r\n"
              "51824753556001\t\tAlpha\tA & B\t51 824 753 556\r\n"
              "53004085616001\tR2\tBeta\t\t53 004 085 616\r\n");
    // a short row fills its missing cells with empty texts
    EXPECT_EQ(ListTableText({"A", "B"}, {{"1"}}), "A\tB\r\n\r\n1\t\r\n");
}

TEST(ListTableText, ColumnWidthsFollowTheResolution)
{
    // Each case pairs a screen dpi and a width at 96 dpi with the expected width; dpi 0 leaves the
    // base width unchanged.
    struct {
        int dpi, base, width;
    } const cases[] = {
        {96, 90, 90},   {120, 90, 106}, {144, 90, 135},  {168, 90, 157},
        {192, 90, 180}, {0, 130, 130},  {120, 230, 273}, {96, 100, 100},
    };
    // At 120 dpi the factor is 1.1875, not 120/96, so 90 becomes 106.875 and the expected 106
    // shows the result is cut, not rounded. At 168 dpi, 90 × 1.75 = 157.5 gives 157.
    for (const auto& c : cases)
        EXPECT_EQ(ScaledColumnWidth(c.base, c.dpi), c.width) << c.dpi << " dpi, " << c.base;
    EXPECT_FLOAT_EQ(ListScaleFactor(120), 1.1875f);
}

}   // namespace
