/*
 * Tests the sortable list control against the screens' transaction and payee lists. Each test
 * builds a CSortListCtrl with its columns and rows, then drives it by calling its methods or by
 * sending mouse events to the header or the rows. It checks the row order, check boxes, item data,
 * selection and the header arrow. The list's id picks the global sort state it writes: 1045 writes
 * g_nSortColumn and g_bSortAscending, and 1010 writes the "Other" pair. The fixture resets these
 * globals before every test.
 */
#include "ui/SortListCtrl.h"

#include "model/lists/SortCompare.h"
#include "model/report/ReportState.h"
#include "platform/Profile.h"
#include "ui/Dialog.h"

#include "support/ListClicks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

// A left mouse button press and release at `at` on `port`, as the user's click.
void LeftClick(QWidget* port, const QPointF& at)
{
    // The press has the left button both as the cause and as held. The release lists no held
    // button, because the button is up once it is released.
    QMouseEvent press(QEvent::MouseButtonPress, at, port->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, port->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Sent straight to the viewport, where the header or the list takes its mouse input, so no
    // window system or real pointer is needed.
    QApplication::sendEvent(port, &press);
    QApplication::sendEvent(port, &release);
}

// The sort globals and g_nAddPayeesChoice are shared by the whole process, so every test starts
// from column 1 ascending for both list kinds.
class SortListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nAddPayeesChoice = 0;
        g_nSortColumn = g_nSortColumnOther = 1;
        g_bSortAscending = g_bSortAscendingOther = 1;
    }
    // One test sets the choice to 4, which stops all sorting, so it is cleared here to keep it
    // from reaching later tests.
    void TearDown() override { g_nAddPayeesChoice = 0; }

    // A list like the transaction lists: id, date, amount, memo.
    void Fill(CSortListCtrl& list)
    {
        list.SetCheckBoxes(true);
        list.InsertColumn(0, "Id", LVCFMT_LEFT, 40);
        list.InsertColumn(1, "Date", LVCFMT_LEFT, 80);
        list.InsertColumn(2, "Amount", LVCFMT_RIGHT, 80);
        list.InsertColumn(3, "Memo", LVCFMT_LEFT, 120);
        // Called after the four InsertColumn calls with the same count.
        list.InitColumns(4);
        // The rows are chosen so that each column needs its own compare. The ids sort as numbers
        // (2, 9, 10, 11 and not 10, 11, 2, 9). The dates are dd/mm/yyyy and sort by the calendar.
        // The amounts include a negative value. The memos mix upper and lower case.
        const char* rows[][4] = {
            {"10", "05/07/2021", "12.50", "Timber"},
            {"9", "30/06/2021", "3.75", "bricks"},
            {"11", "01/01/2021", "-5.00", "Refund"},
            {"2", "15/03/2021", "12.10", "Labour"},
        };
        for (int i = 0; i < 4; ++i) {
            const int row = list.AddItem({rows[i][0], rows[i][1], rows[i][2], rows[i][3]});
            // Tags the rows 100 to 103 in order (id 10→100, 9→101, 11→102, 2→103), so a row can be
            // followed after it moves.
            list.SetItemData(row, 100 + i);
        }
        list.SetCheck(0, true);   // id 10
        list.SetCheck(3, true);   // id 2
    }
    // Reads one column's texts in the order the rows are now shown.
    std::vector<CString> Column(const CSortListCtrl& list, int column)
    {
        std::vector<CString> v;
        for (int r = 0; r < list.GetItemCount(); ++r)
            v.push_back(list.GetItemText(r, column));
        return v;
    }
};

TEST_F(SortListCtrlTest, HeaderClicksSortToggleAndMoveTheArrow)
{
    CSortListCtrl list(1010);
    Fill(list);
    list.resize(400, 200);
    list.show();
    QApplication::processEvents();

    // Column 2 is not the current sort column (1), so the first click sorts ascending.
    list.OnColumnClick(2);   // amounts, ascending
    EXPECT_EQ(Column(list, 2), (std::vector<CString>{"-5.00", "3.75", "12.10", "12.50"}));
    EXPECT_EQ(list.GetHeaderCtrl().SortColumn(), 2);
    EXPECT_TRUE(list.GetHeaderCtrl().SortAscending());

    list.OnColumnClick(2);   // again: descending
    EXPECT_EQ(Column(list, 2), (std::vector<CString>{"12.50", "12.10", "3.75", "-5.00"}));
    EXPECT_FALSE(list.GetHeaderCtrl().SortAscending());

    // Changing to another column starts ascending again, whatever the direction was before.
    list.OnColumnClick(1);   // another column: ascending, the arrow moves
    EXPECT_EQ(Column(list, 1), (std::vector<CString>{"01/01/2021", "15/03/2021", "30/06/2021", "05/07/2021"}));
    EXPECT_EQ(list.GetHeaderCtrl().SortColumn(), 1);
    EXPECT_TRUE(list.GetHeaderCtrl().SortAscending());

    list.OnColumnClick(0);
    EXPECT_EQ(Column(list, 0), (std::vector<CString>{"2", "9", "10", "11"}));

    // a real click on a heading goes the same way
    const QRect section(list.header()->sectionViewportPosition(3), 0, list.header()->sectionSize(3),
                        list.header()->height());
    // The section's rect is in the header viewport's coordinates, so the click goes to that
    // viewport.
    QWidget* port = list.header()->viewport();
    const QPointF at(section.center());
    LeftClick(port, at);
    EXPECT_EQ(Column(list, 3), (std::vector<CString>{"bricks", "Labour", "Refund", "Timber"}));
    // List 1010 records its state in the "Other" globals, not in g_nSortColumn.
    EXPECT_EQ(list.GetSortColumn(), 3);
    EXPECT_EQ(g_nSortColumnOther, 3);
    EXPECT_EQ(g_bSortAscendingOther, 1);
}

TEST_F(SortListCtrlTest, ArrowIsDrawnAndTheCaptionStopsShortOfIt)
{
    CSortListCtrl list(1010);
    list.InsertColumn(0, "Id", LVCFMT_LEFT, 60);
    list.InsertColumn(1, "Amount", LVCFMT_RIGHT, 90);
    list.InitColumns(2);
    list.AddItem({"1", "12.50"});
    list.resize(300, 120);
    list.show();
    QApplication::processEvents();
    CSortHeaderCtrl& header = list.GetHeaderCtrl();
    const int right = header.sectionViewportPosition(1) + header.sectionSize(1);
    // The strip is 4d−2 pixels wide and ends at column 1's right edge. For example, a 24-pixel
    // header gives d=6 and a 22-pixel strip. The assert keeps the strip at least 6 pixels wide.
    const int d = header.height() / 4;
    ASSERT_GE(d, 2);
    // the strip at the right end of column 1 where its arrow goes
    auto strip = [&] { return header.grab().toImage().copy(right - 4 * d + 2, 0, 4 * d - 2, header.height()); };

    list.SortColumn(1, true);
    const QImage withCaption = strip();
    // With the caption cleared, an unchanged strip shows that no caption pixel was in the arrow's
    // area.
    list.model()->setHeaderData(1, Qt::Horizontal, QString());
    const QImage ascending = strip();
    EXPECT_EQ(withCaption, ascending);   // the right-aligned caption does not run under the arrow

    // Each comparison shows the strip changing as the arrow leaves, returns pointing down, or goes
    // again.
    list.SortColumn(0, true);   // the arrow moves to column 0
    EXPECT_NE(strip(), ascending);
    list.SortColumn(1, false);
    const QImage descending = strip();
    EXPECT_NE(descending, ascending);
    list.SortColumn(0, true);
    EXPECT_NE(strip(), descending);
}

TEST_F(SortListCtrlTest, RowsKeepCheckStateAndIdThroughSorting)
{
    CSortListCtrl list(1010);
    Fill(list);
    for (int column : {2, 1, 3, 0}) {
        for (int pass = 0; pass < 2; ++pass) {
            list.OnColumnClick(column);
            for (int r = 0; r < list.GetItemCount(); ++r) {
                const CString id = list.GetItemText(r, 0);
                const auto data = list.GetItemData(r);
                // Each row's data still matches its id after every sort in both directions, as
                // tagged in Fill.
                EXPECT_EQ(data, id == "10" ? 100 : id == "9" ? 101 : id == "11" ? 102 : 103);
                EXPECT_EQ(list.GetCheck(r), id == "10" || id == "2") << id.GetString();
            }
        }
    }
    // FindItemByData gives the row that now holds the data, and −1 when no row holds it.
    EXPECT_EQ(list.GetCheck(list.FindItemByData(103)), true);
    EXPECT_EQ(list.FindItemByData(999), -1);

    // the selection and the current row follow their rows too
    list.SelectRow(list.FindItemByData(101));
    // Adds row 102 to the selection made by SelectRow, so two rows are selected and 101 is
    // current.
    list.selectionModel()->select(list.model()->index(list.FindItemByData(102), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (int column : {3, 2, 1}) {
        list.OnColumnClick(column);
        std::vector<std::intptr_t> selected;
        for (int row : list.GetSelectedRows())
            selected.push_back(list.GetItemData(row));
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<std::intptr_t>{101, 102})) << column;
        // GetSelectedRow gives the row chosen by SelectRow, not the one added afterwards.
        EXPECT_EQ(list.GetItemData(list.GetSelectedRow()), 101) << column;
    }
}

TEST_F(SortListCtrlTest, SortStateIsKeptPerListKind)
{
    // The two ids write separate globals, so sorting one list leaves the other list's state alone.
    CSortListCtrl transactions(1045), other(1010);
    Fill(transactions);
    Fill(other);
    transactions.SortColumn(2, false);
    EXPECT_EQ(g_nSortColumn, 2);
    EXPECT_EQ(g_bSortAscending, 0);
    EXPECT_EQ(g_nSortColumnOther, 1);
    other.OnColumnClick(3);
    EXPECT_EQ(g_nSortColumnOther, 3);
    EXPECT_EQ(g_nSortColumn, 2);

    // adding a payee by hand: no list sorts, arrow and state stay
    g_nAddPayeesChoice = 4;
    // With the choice set to 4, neither a header click nor SortColumn reorders the rows, moves the
    // arrow, or writes the globals.
    const auto before = Column(other, 0);
    other.OnColumnClick(0);
    other.SortColumn(1, true);
    EXPECT_EQ(Column(other, 0), before);
    EXPECT_EQ(other.GetHeaderCtrl().SortColumn(), 3);
    EXPECT_EQ(g_nSortColumnOther, 3);
    EXPECT_EQ(g_nSortColumn, 2);
}

TEST_F(SortListCtrlTest, StoredWidthsApplyOnlyWhenTheirCountMatches)
{
    ScopedMemoryProfile profile;
    // Four widths match Fill's four columns. The three for 1045 do not, so that list keeps its
    // InsertColumn widths 40, 80, 80, 120.
    WriteProfileBinary("ListCtrls", "1010", EncodeColumnWidths({55, 66, 77, 88}));
    WriteProfileBinary("ListCtrls", "1045", EncodeColumnWidths({55, 66, 77}));
    CSortListCtrl matching(1010), wrongCount(1045);
    Fill(matching);
    Fill(wrongCount);
    EXPECT_EQ(matching.GetHeaderCtrl().StoreWidths(), (std::vector<int>{55, 66, 77, 88}));
    EXPECT_EQ(wrongCount.GetHeaderCtrl().StoreWidths(), (std::vector<int>{40, 80, 80, 120}));
}

TEST_F(SortListCtrlTest, CheckChangesReachTheScreenAndTableTextIsTabbed)
{
    CSortListCtrl list(1010);
    Fill(list);
    std::vector<std::pair<int, bool>> seen;
    list.OnCheckChanged([&](int row, bool checked) { seen.emplace_back(row, checked); });
    // A tick made as the user does reaches the callback with its row and new state.
    testsupport::TickAsUser(list, 1);   // as a click on the box does
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, true}}));
    list.SetCheck(2, true);   // the screen's own changes are not echoed
    EXPECT_EQ(seen.size(), 1u);

    list.DeleteAllItems();
    const CString memo = "A & B";
    list.AddItem("1", std::string("01/07/2020"), "5.00", memo);
    // The header line, an empty line, then one line per row, each ending in CRLF. Cells are joined
    // by tabs and the ampersand is kept as given.
    EXPECT_EQ(list.TableText(), "Id\tDate\tAmount\tMemo\r\n\r\n1\t01/07/2020\t5.00\tA & B\r\n");
}

// A mouse click on a row's box ticks it and reaches the screen, in a long
// list scrolled to its end as well.
TEST_F(SortListCtrlTest, MouseClickOnABoxTicksItsRow)
{
    CSortListCtrl list(1010);
    list.SetCheckBoxes(true);
    list.InsertColumn(0, "Id", LVCFMT_LEFT, 80);
    list.InsertColumn(1, "Name", LVCFMT_LEFT, 120);
    list.InitColumns(2);
    std::vector<std::vector<CString>> rows;
    // 500 rows put row 499 far below the first view, so clicking it needs a scroll.
    for (int i = 0; i < 500; ++i)
        rows.push_back({CString::Formatted("%d", i + 1), CString::Formatted("Payee %d", i + 1)});
    list.AddItems(rows);
    list.resize(300, 200);
    list.show();
    QApplication::processEvents();
    std::vector<std::pair<int, bool>> seen;
    list.OnCheckChanged([&](int row, bool checked) { seen.emplace_back(row, checked); });

    auto click = [&](int row) {
        const QModelIndex cell = list.model()->index(row, 0);
        // Scrolls and handles events first, so that visualRect gives the cell's place in the
        // viewport as it now is.
        list.scrollTo(cell);
        QApplication::processEvents();
        const QRect rect = list.visualRect(cell);
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.rect = rect;
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        // The style's own check-indicator rect for the cell, so the click lands on the box
        // whatever style is in use.
        const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
        const QPointF at(box.center());
        QWidget* port = list.viewport();
        LeftClick(port, at);
    };
    click(1);
    click(499);
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_TRUE(list.GetCheck(499));
    EXPECT_FALSE(list.GetCheck(0));
    // A second click on the same box clears it and reports false.
    click(1);
    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, true}, {499, true}, {1, false}}));
}

TEST_F(SortListCtrlTest, TakesThePlaceOfAScreensControl)
{
    ScopedModalScript script;
    script.Then(206, [&](CDialog& d) {
        const QRect place = d.GetDlgItem(1000)->geometry();
        // Attach swaps the screen's control 1000 for the list and keeps its place and id, so the
        // screen finds the list under that id.
        CSortListCtrl* list = CSortListCtrl::Attach(d, 1000);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(d.GetDlgItem(1000), list);
        EXPECT_EQ(list->geometry(), place);
        EXPECT_EQ(list->GetDlgCtrlID(), 1000);
        // An id with no control on the screen throws ControlIdError and returns nothing.
        EXPECT_THROW(CSortListCtrl::Attach(d, 4242), ControlIdError);   // no such control: a fault
        d.Click(2);
    });
    CDialog screen(206);
    screen.DoModal();
    EXPECT_TRUE(script.unexpected.empty());
}

}   // namespace

namespace {

// Many rows at once: the same rows, data, tick boxes and alignment as AddItem.
TEST_F(SortListCtrlTest, AddItemsMatchesAddItem)
{
    CSortListCtrl one(1010), many(1010);
    for (CSortListCtrl* list : {&one, &many}) {
        list->SetCheckBoxes(true);
        list->InsertColumn(0, "Id", LVCFMT_LEFT, 40);
        list->InsertColumn(1, "Amount", LVCFMT_RIGHT, 80);
        list->InitColumns(2);
    }
    const std::vector<std::vector<CString>> rows = {{"3", "1.50"}, {"1", "-2.00"}, {"2", "7.25"}};
    for (size_t r = 0; r < rows.size(); ++r)
        one.SetItemData(one.AddItem(rows[r]), std::intptr_t(r + 7));
    // Data is given per row, in the same order as the rows.
    many.AddItems(rows, {7, 8, 9});
    ASSERT_EQ(many.GetItemCount(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(many.GetItemText(r, 1), one.GetItemText(r, 1));
        EXPECT_EQ(many.GetItemData(r), one.GetItemData(r));
        // Rows added in bulk start unticked, and SetCheck on them succeeds.
        EXPECT_FALSE(many.GetCheck(r));
        EXPECT_TRUE(many.SetCheck(r, true));
        EXPECT_TRUE(many.GetCheck(r));
        EXPECT_EQ(many.model()->index(r, 1).data(Qt::TextAlignmentRole),
                  one.model()->index(r, 1).data(Qt::TextAlignmentRole));
    }
    // After sorting by id, the row "1" comes first and still carries its data 8, so the data moved
    // with the row.
    many.SortColumn(0, true);
    EXPECT_EQ(many.GetItemText(0, 0), "1");
    EXPECT_EQ(many.GetItemData(0), 8);
}

}   // namespace
