// Field tables over the report's slot lists: load, store and "E" marks; and
// over a screen's own copy of its texts: colour marks, paths, parts and changes.
#include "ui/FieldTable.h"

#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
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

template <size_t N> std::array<int, N> Ids(int base)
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
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(screen.GetDlgItemText(3000 + i), i == 1 ? "E" : "") << i;
        EXPECT_EQ(screen.IsItemShown(3000 + i), i == 1) << i;
    }
    fields.ShowMarks(screen, {});
    EXPECT_EQ(screen.GetDlgItemText(3001), "");
    EXPECT_FALSE(screen.IsItemShown(3001));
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

// A screen's own texts as the payee screen keeps them: colour marks by the
// screen's mark numbers (one mark colouring two fields), a control without a
// value that is there for its mark, and a copy compared with another.
struct Texts {
    CString name, phone, total;
};

CFieldTable TextFields(Texts& t)
{
    return CFieldTable({
        {.controlId = 2000, .value = &t.name, .colourMark = 0},
        {.controlId = 2001, .value = &t.phone, .colourMark = 3, .unmarked = 0x00E3E3E3},
        {.controlId = 2002, .value = &t.phone, .colourMark = 3, .unmarked = 0x00FFFFFF},
        {.controlId = 2003, .value = nullptr, .colourMark = 1},
        {.controlId = 2004, .value = &t.total},
    });
}

TEST(FieldTable, ColourMarksShowTheScreensMarksOnTheFieldsThemselves)
{
    const DialogDef def = EditLayout();
    EditScreen screen(def);
    Texts texts;
    const CFieldTable fields = TextFields(texts);
    auto style = [&](int id) { return screen.GetDlgItem(id)->styleSheet(); };

    const int none[4] = {0, 0, 0, 0};
    fields.ShowColourMarks(screen, none);
    EXPECT_EQ(style(2000), "");   // the control's own look
    EXPECT_EQ(style(2001), "background-color: #e3e3e3; color: black;");
    EXPECT_EQ(style(2002), "background-color: #ffffff; color: black;");
    EXPECT_EQ(style(2003), "");
    EXPECT_EQ(style(2004), "");   // no colour mark: never touched

    const int marks[4] = {1, 1, 0, 1};
    fields.ShowColourMarks(screen, marks);
    for (int id : {2000, 2001, 2002, 2003})
        EXPECT_EQ(style(id), "background-color: #ffff00; color: black;") << id;
    EXPECT_EQ(style(2004), "");

    // only a mark of 1 colours; marks past the end count as not marked
    const int others[2] = {2, 0};
    fields.ShowColourMarks(screen, others);
    EXPECT_EQ(style(2000), "");
    EXPECT_EQ(style(2001), "background-color: #e3e3e3; color: black;");
    EXPECT_EQ(FieldBackgroundStyle(0), "");
}

TEST(FieldTable, RowsWithoutAValueAndPartsAndChangesOfACopy)
{
    const DialogDef def = EditLayout();
    EditScreen screen(def);
    Texts shown{"Acme", "0299991234", "ignored"};
    const CFieldTable fields = TextFields(shown);
    screen.SetDlgItemText(2003, "301");   // filled by the screen itself
    fields.Load(screen);
    EXPECT_EQ(screen.GetDlgItemText(2000), "Acme");
    EXPECT_EQ(screen.GetDlgItemText(2002), "0299991234");
    EXPECT_EQ(screen.GetDlgItemText(2003), "301");
    screen.SetDlgItemText(2000, "Acme Plumbing");
    screen.SetDlgItemText(2003, "0");
    fields.Store(screen);
    EXPECT_EQ(shown.name, "Acme Plumbing");
    EXPECT_EQ(shown.total, "ignored");   // 2004 is empty on screen
    EXPECT_EQ(screen.GetDlgItemText(2003), "0");

    const int withoutIds[] = {2001, 2003};
    const CFieldTable part = fields.Without(withoutIds);
    ASSERT_EQ(part.Rows().size(), 3u);
    EXPECT_EQ(part.Rows()[0].controlId, 2000);
    EXPECT_EQ(part.Rows()[1].controlId, 2002);
    EXPECT_EQ(part.Rows()[1].unmarked, 0x00FFFFFFu);
    EXPECT_EQ(part.Rows()[2].controlId, 2004);

    Texts opening{"Acme", "0299991234", "ignored"};
    shown.total = "";
    EXPECT_EQ(fields.CountChanged(TextFields(opening)), 2);   // name and total; the value-less row never counts
    EXPECT_EQ(part.CountChanged(TextFields(opening).Without(withoutIds)), 2);
    opening = shown;
    EXPECT_EQ(fields.CountChanged(TextFields(opening)), 0);
}

TEST(FieldTable, PathRowsShowTheNameAsTheSystemSpellsIt)
{
    const DialogDef def = EditLayout();
    EditScreen screen(def);
    const char* const kUtf8Folder = "/home/b\xC3\xA9"
                                    "a/Quillon";   // "bea" with an e acute, in UTF-8
    CString folder(kUtf8Folder), text(kUtf8Folder);
    const CFieldTable fields({{.controlId = 2000, .value = &folder, .isPath = true}, {2001, &text}});
    fields.Load(screen);
    EXPECT_EQ(screen.Item<QLineEdit>(2000)->text(), QString("/home/b") + QChar(0xE9) + "a/Quillon");
    // the same bytes as the program's 8-bit text are two letters
    EXPECT_EQ(screen.Item<QLineEdit>(2001)->text(), QString("/home/b") + QChar(0xC3) + QChar(0xA9) + "a/Quillon");
    folder = text = CString();
    fields.Store(screen);
    EXPECT_EQ(folder, CString(kUtf8Folder));
    EXPECT_EQ(text, CString(kUtf8Folder));

    // a label shows a path as the system spells it too, "&" and any script
    CString labelled("/home/u/R&D/報告書");
    const CFieldTable label({{.controlId = 3000, .value = &labelled, .isPath = true}});
    label.Load(screen);
    EXPECT_EQ(screen.Item<QLabel>(3000)->text(), QString::fromUtf8("/home/u/R&D/報告書"));
    labelled = CString();
    label.Store(screen);
    EXPECT_EQ(labelled, CString("/home/u/R&D/報告書"));
}

}   // namespace
