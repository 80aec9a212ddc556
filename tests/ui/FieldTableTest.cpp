// Field tables over the report's slot lists: load, store and "E" marks.
#include "ui/FieldTable.h"

#include "model/ReportState.h"
#include "model/ResetReport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <string>

namespace {

// A screen of 21 edits (ids 2000 + i) with their marks (3000 + i).
class EditScreen : public QWidget, public CControlHost {
public:
    explicit EditScreen(const DialogDef& def) { BuildControls(this, def); }
};

DialogDef EditLayout()
{
    std::string text = "DIALOG 9001 \"Edit\" 300 400 \"MS Shell Dlg\" 8\n";
    for (int i = 0; i < 21; ++i) {
        text += "EDITTEXT " + std::to_string(2000 + i) + " \"\" 10 " + std::to_string(10 + 15 * i) + " 100 12\n";
        text += "LTEXT " + std::to_string(3000 + i) + " \"\" 120 " + std::to_string(10 + 15 * i) + " 10 12\n";
    }
    return ParseDialogDef(text);
}

template <size_t N>
std::array<int, N> Ids(int base)
{
    std::array<int, N> ids{};
    for (size_t i = 0; i < N; ++i)
        ids[i] = base + int(i);
    return ids;
}

TEST(FieldTable, LoadsStoresAndMarksTheSenderFields)
{
    ResetReport();
    const DialogDef def = EditLayout();
    EditScreen screen(def);
    const CFieldTable fields = CFieldTable::FromSlots(SenderFields(), Ids<19>(2000), Ids<19>(3000));
    ASSERT_EQ(fields.Rows().size(), 19u);

    g_strSenderName = "Sender Pty Ltd";
    g_strSenderGatewayId = "GW1";
    fields.Load(screen);
    EXPECT_EQ(screen.GetDlgItemText(2000), "Sender Pty Ltd");
    EXPECT_EQ(screen.GetDlgItemText(2018), "GW1");
    EXPECT_EQ(screen.GetDlgItemText(2001), "");

    screen.SetDlgItemText(2001, "51824753556");
    screen.SetDlgItemText(2017, "a@b.au");
    fields.Store(screen);
    EXPECT_EQ(g_strSenderAbn, "51824753556");
    EXPECT_EQ(g_strSenderEmail, "a@b.au");
    EXPECT_EQ(g_strSenderName, "Sender Pty Ltd");

    std::vector<bool> failed(19, false);
    failed[size_t(fields.RowOf(&g_strSenderAbn))] = true;
    fields.ShowMarks(screen, failed);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(screen.GetDlgItemText(3000 + i), i == 1 ? "E" : "") << i;
    fields.ShowMarks(screen, {});
    EXPECT_EQ(screen.GetDlgItemText(3001), "");
    ResetReport();
}

TEST(FieldTable, ThePayerBlockLeavesItsReservedSlotOff)
{
    ResetReport();
    const DialogDef def = EditLayout();
    EditScreen screen(def);
    std::array<int, 21> controls = Ids<21>(2000);
    controls[19] = 0;   // the reserved slot is on no screen
    const CFieldTable fields = CFieldTable::FromSlots(PayerBlock(), controls);
    ASSERT_EQ(fields.Rows().size(), 20u);
    EXPECT_EQ(fields.RowOf(&g_strPayerReserved), -1);
    EXPECT_EQ(fields.Rows().back().value, &g_strPayerRef);
    EXPECT_EQ(fields.Rows().back().markId, 0);

    screen.SetDlgItemText(2000, "Payer Name");
    screen.SetDlgItemText(2020, "REF-1");
    fields.Store(screen);
    EXPECT_EQ(g_strPayerName, "Payer Name");
    EXPECT_EQ(g_strPayerRef, "REF-1");
    EXPECT_TRUE(g_strPayerReserved.IsEmpty());

    // a table row naming a control the layout lacks fails loudly
    const CFieldTable wrong({{4242, &g_strPayerName, 0}});
    EXPECT_THROW(wrong.Load(screen), ControlIdError);
    ResetReport();
}

} // namespace
