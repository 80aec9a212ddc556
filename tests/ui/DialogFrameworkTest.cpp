// Screens from their layout tables: parsing, dialog units, colours, texts,
// file-dialog filters and the modal loop's scripting.
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"
#include "support/ProjectVersion.h"
#include "support/ScreenTest.h"
#include "ui/Dialog.h"
#include "ui/DialogTemplate.h"
#include "ui/Look.h"
#include "ui/QtServices.h"
#include "ui/SmallControls.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// GetDialogDef throws std::out_of_range for an id that has no layout, rather than returning an
// empty one.
TEST(DialogTemplateTest, CompiledInLayoutsCarryTheirControls)
{
    // which screens own which layouts: tests/app/ScreenTableTest.cpp
    EXPECT_THROW(GetDialogDef(12345), std::out_of_range);
    const DialogDef& view = GetDialogDef(101);
    EXPECT_EQ(view.cx, 406);
    EXPECT_EQ(view.cy, 371);   // the totals have a row of their own
    ASSERT_NE(view.Find(1119), nullptr);
    EXPECT_TRUE(view.Find(1119)->Has("DISABLED"));
    EXPECT_EQ(view.Find(1127)->text, "   1. Year");
    EXPECT_EQ(GetDialogDef(173).caption, "Quillon - Startup Options");
}

TEST(LookTest, ColorRefByteOrder)
{
    // A COLORREF holds 0x00BBGGRR, so 0x003433A5 reads red A5=165, green 33=51 and blue 34=52.
    // RGBRef packs those three back into the same value.
    EXPECT_EQ(ColorFromColorRef(0x003433A5), QColor(165, 51, 52));
    EXPECT_EQ(ColorFromColorRef(0x00FF0000), QColor(0, 0, 255));
    EXPECT_EQ(ColorFromColorRef(0x0000FFFF), QColor(255, 255, 0));
    EXPECT_EQ(RGBRef(165, 51, 52), 0x003433A5u);
}

// Contrast of two colours as the accessibility guidelines work it out (1 to 21).
double Contrast(const QColor& a, const QColor& b)
{
    // Each channel is linearised from sRGB and then weighted by its share of luminance. White
    // gives 1 and black 0, so their contrast is (1+0.05)/(0+0.05)=21.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger luminance over the smaller keeps the ratio at 1 or more, whatever the
    // order of the arguments.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Disabled controls still say something the user must read (the main view's
// "Button is disabled until ..." note, the locked year of a report), so their
// text is a readable grey, yet set apart from enabled text.
TEST(LookTest, DisabledTextStaysReadable)
{
    const QPalette palette = QApplication::palette();
    const struct {
        QPalette::ColorRole text, ground;
    } pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::Text, QPalette::Base},
    };
    // SCOPED_TRACE puts the text role's number into any failure, so the failing pair can be told
    // apart.
    for (const auto& p : pairs) {
        SCOPED_TRACE(int(p.text));
        const QColor text = palette.color(QPalette::Disabled, p.text);
        // A contrast of 4.5 to 1 is the least this test accepts for disabled text against its own
        // background.
        EXPECT_GE(Contrast(text, palette.color(QPalette::Disabled, p.ground)), 4.5);
        EXPECT_NE(text, palette.color(QPalette::Active, p.text));
    }
}

TEST(LookTest, WindowsFacesUseInstalledFontsAndUnitsFollowTheFont)
{
    EXPECT_EQ(FamilyFor("MS Shell Dlg"), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(FamilyFor("Arial"), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(FamilyFor("Tahoma"), QStringLiteral("Liberation Sans"));
    const DialogUnits small = DialogUnits::ForFont(ProgramFont("MS Shell Dlg", 8));
    const DialogUnits large = DialogUnits::ForFont(ProgramFont("MS Shell Dlg", 16));
    EXPECT_GT(small.baseX, 3);
    EXPECT_GT(small.baseY, 8);
    EXPECT_GT(large.baseX, small.baseX);
    EXPECT_GT(large.baseY, small.baseY);
    // These checks hold only if one horizontal dialog unit is a quarter of baseX and one vertical
    // unit an eighth of baseY.
    EXPECT_EQ(small.X(4), small.baseX);
    EXPECT_EQ(small.Y(8), small.baseY);
}

TEST(QtServicesTest, MfcFiltersAndDefaultExtensions)
{
    // An MFC filter is a run of label|pattern pairs, ended by an extra |. Semicolons between
    // patterns become blanks and *.* becomes *. A label with no parentheses gets its pattern
    // added, so "Text" becomes "Text (*.txt)". An empty string gives no filters.
    EXPECT_EQ(FiltersFromMfc("Quillonfiles (*.quillon)|*.quillon|"), QStringList{"Quillonfiles (*.quillon)"});
    EXPECT_EQ(FiltersFromMfc("Report (*.C01;*.C02)|*.C01;*.C02|All Files (*.*)|*.*||"),
              (QStringList{"Report (*.C01 *.C02)", "All Files (*)"}));
    EXPECT_EQ(FiltersFromMfc("Text|*.txt||"), QStringList{"Text (*.txt)"});
    EXPECT_TRUE(FiltersFromMfc("").isEmpty());
    EXPECT_EQ(DefaultSuffix("*.C01"), QStringLiteral("C01"));
    EXPECT_EQ(DefaultSuffix(".quillon"), QStringLiteral("quillon"));
    EXPECT_EQ(DefaultSuffix("txt"), QStringLiteral("txt"));
    // A leading "*." or "." is stripped; a wildcard extension leaves no default suffix at all.
    EXPECT_EQ(DefaultSuffix("*.*"), QStringLiteral(""));
}

TEST(QtServicesTest, ConnectedOnlyThroughAnInterfaceBeyondTheLoopback)
{
    using S = NetworkInterfaceState;
    const S loopback{true, true, true, 2};
    const S lanUp{true, true, false, 1};
    const S cableOut{true, false, false, 1};
    const S down{false, false, false, 1};
    const S noAddress{true, true, false, 0};
    EXPECT_FALSE(AnyInterfaceConnects({}));
    EXPECT_FALSE(AnyInterfaceConnects({loopback}));
    EXPECT_FALSE(AnyInterfaceConnects({loopback, cableOut, down, noAddress}));
    // Only lanUp makes the answer true. It differs from cableOut in its second field and from
    // noAddress in its last. The loopback never counts, even with every flag set.
    EXPECT_TRUE(AnyInterfaceConnects({loopback, cableOut, lanUp}));
    // the installed service answers from this machine's interfaces (either way)
    Services previous = GetServices();
    InstallQtServices();
    (void)GetServices().connection->IsConnected();
    InstallServices(previous);
}

// Runs on layout 206 and counts OK and Cancel. OnOK ends the screen only once the combo reads
// 2013, so an OK with another year leaves it running.
class ProbeDialog : public CDialog {
public:
    ProbeDialog() : CDialog(206) {}
    int oks = 0;
    int cancels = 0;

protected:
    bool OnInitDialog() override
    {
        SetComboItems(1000, {"2012", "2013"});
        // The doubled ampersands show as single ones in the label, as the check of "R&D & more"
        // below confirms.
        OnClicked(1002, [this] { SetDlgItemText(1266, "R&&D && more"); });
        return true;
    }
    void OnOK() override
    {
        ++oks;
        if (GetDlgItemText(1000) == "2013")
            EndDialog(IDOK);
    }
    void OnCancel() override
    {
        ++cancels;
        // The base class ends the screen with IDCANCEL, which DoModal then returns.
        CDialog::OnCancel();
    }
};

TEST(DialogTest, BuiltFromItsLayoutInDialogUnits)
{
    ProbeDialog dlg;
    // The script runs the step for screen 206 once that screen opens in DoModal's modal loop.
    ScopedModalScript script;
    script.Then(206, [](CDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Quillon - Choose a Year"));
        const DialogUnits& u = d.Units();
        // The layout's sizes are in dialog units and become pixels through the screen font's
        // units, so these checks hold at any font size.
        EXPECT_EQ(d.width(), u.X(361));
        EXPECT_EQ(d.height(), u.Y(179));
        QWidget* ok = d.GetDlgItem(IDOK);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->geometry(), u.Rect(250, 158, 50, 14));
        EXPECT_TRUE(qobject_cast<QPushButton*>(ok)->isDefault());
        EXPECT_NE(d.Item<QComboBox>(1000), nullptr);
        EXPECT_EQ(d.Item<QLabel>(1266)->text(), QStringLiteral("Select a Year ended 30 June for this Report"));
        d.Click(1002);
        EXPECT_EQ(d.Item<QLabel>(1266)->text(), QStringLiteral("R&D & more"));
        d.EnableItem(1002, false);
        d.SetDlgItemText(1266, "x");
        // A disabled button takes no click, so its handler does not run and the label keeps "x".
        d.Click(1002);   // disabled: no click
        EXPECT_EQ(d.GetDlgItemText(1266), "x");
        // The combo still reads 2012, so this first OK only counts (oks becomes 1) and the screen
        // stays open. The OK after 2013 is selected ends it, making oks 2.
        d.Click(IDOK);
        EXPECT_TRUE(d.IsRunning());
        EXPECT_TRUE(d.SelectComboText(1000, "2013"));
        // SelectComboText returns false for a text that is not among the combo's items.
        EXPECT_FALSE(d.SelectComboText(1000, "2099"));
        d.SelectComboText(1000, "2013");
        d.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.oks, 2);
    EXPECT_EQ(dlg.cancels, 0);
    EXPECT_TRUE(script.Done());
}

TEST(DialogTest, EscapeCancelsAndUnexpectedScreensAreCancelled)
{
    {
        // Escape on the screen or on one of its controls, and the close box
        const std::function<void(CDialog&)> closes[] = {
            [](CDialog& d) { testsupport::PressEscape(d); },
            [](CDialog& d) { testsupport::PressEscape(*d.GetDlgItem(1000)); },
            [](CDialog& d) { testsupport::PressEscape(*d.GetDlgItem(IDOK)); },
            [](CDialog& d) { testsupport::PressCloseBox(d); },
        };
        // Each of the four ways of closing must give exactly one cancel and no OK.
        for (const auto& close : closes) {
            ProbeDialog dlg;
            ScopedModalScript script;
            script.Then(206, [&close](CDialog& d) {
                close(d);
                EXPECT_FALSE(d.IsRunning());
            });
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
            EXPECT_EQ(dlg.cancels, 1);
            EXPECT_EQ(dlg.oks, 0);
        }
    }
    ProbeDialog dlg;
    ScopedModalScript script;
    // The script waits for screen 101 but 206 opens. The unexpected screen is cancelled through
    // OnCancel and its id is recorded in unexpected.
    script.Then(101, [](CDialog&) { FAIL() << "not this screen"; });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(script.unexpected, std::vector<int>{206});
    EXPECT_EQ(dlg.cancels, 1);
}

TEST(SmallControlsTest, ComboErrorColourAndFolderPicker)
{
    // EditBackground keeps the given colour only while the field is in error; otherwise it gives
    // white, 0x00FFFFFF. Read as COLORREF, 0x0000FFFF is yellow, QColor(255, 255, 0).
    EXPECT_EQ(CMyCombo::EditBackground(true, 0x0000FFFF), 0x0000FFFFu);
    EXPECT_EQ(CMyCombo::EditBackground(false, 0x0000FFFF), 0x00FFFFFFu);
    CMyCombo combo;
    combo.m_crBackground = 0x0000FFFF;
    // OnCtlColor reads the global g_bFieldInError, so it is set to 0 afterwards to keep later code
    // out of the error state.
    g_bFieldInError = 1;
    combo.OnCtlColor();
    EXPECT_EQ(combo.lineEdit()->palette().color(QPalette::Base), QColor(255, 255, 0));
    g_bFieldInError = 0;
    combo.OnCtlColor();
    EXPECT_EQ(combo.lineEdit()->palette().color(QPalette::Base), QColor(255, 255, 255));

    ScopedRecordingServices svc;
    g_strFolderPurpose = "1";
    g_strPathPdfAdvices = "/tmp/advices/";
    g_bFolderDialogCancelled = 0;
    svc.folders.answers = {"/tmp/chosen"};
    {
        // The folder dialog runs inside the constructor, so the scope only creates it and ends it.
        // The chosen folder comes back with a slash added.
        CFolderDialog dlg(nullptr);
    }
    EXPECT_EQ(g_strChosenFolder, "/tmp/chosen/");
    EXPECT_EQ(g_bFolderDialogCancelled, 0);
    ASSERT_EQ(svc.folders.titles.size(), 1u);
    EXPECT_EQ(svc.folders.titles[0].Left(30), "Select folder for PDF Advices.");
    // An empty answer counts as Cancel: the flag is set and g_strChosenFolder keeps its earlier
    // value.
    svc.folders.answers = {""};
    {
        CFolderDialog dlg(nullptr);
    }
    EXPECT_EQ(g_bFolderDialogCancelled, 1);
    EXPECT_EQ(g_strChosenFolder, "/tmp/chosen/");
    // The global is reset so that the next use of the folder dialog does not start out cancelled.
    g_bFolderDialogCancelled = 0;

    CVersionInfo version;
    EXPECT_EQ(std::string(version.GetProductVersion()), testsupport::ProjectVersion());   // the build's version
    EXPECT_STREQ(version.GetProductName(), "Quillon");
}

}   // namespace

// Work outside a click (a screen opening) shows the text that fits its
// exception and says it failed; a wrong control id still fails loudly.
TEST(DialogTest, RunShowingExceptionsShowsTheFittingText)
{
    ScopedRecordingServices svc;
    // The first text is shown for the std::exception thrown below and the second for the thrown
    // int.
    const ExceptionTexts texts{"framework - Ref #1009.", "unknown - Ref #1010."};
    EXPECT_TRUE(RunShowingExceptions([] {}, texts));
    EXPECT_FALSE(RunShowingExceptions([] { throw std::runtime_error("disk"); }, texts));
    EXPECT_FALSE(RunShowingExceptions([] { throw 42; }, texts));
    // A ControlIdError passes through without a message being shown, so the messages hold only the
    // two texts, in the order they were thrown.
    EXPECT_THROW(RunShowingExceptions([] { throw ControlIdError(206, 4242); }, texts), ControlIdError);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"framework - Ref #1009.", "unknown - Ref #1010."}));
}
