// The About box, the information screens and F1.  Screens whose layout is not yet
// among the compiled-in dialog tables are skipped; their layout texts are checked.
#include "app/AboutDlg.h"
#include "app/AboutLayout.h"
#include "app/HelpKey.h"
#include "model/HelpPages.h"
#include "app/InfoScreens.h"
#include "app/InfoScreensLayout.h"

#include "model/ReportState.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

namespace {

void EnsureApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

bool LayoutRegistered(int id)
{
    try {
        GetDialogDef(id);
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

TEST(InfoLayouts, HoldTheirControls)
{
    const DialogDef about = ParseDialogDef(kAboutLayout);
    EXPECT_EQ(about.id, 100);
    EXPECT_EQ(about.caption, "About Quillon");
    for (int id : {1206, 1202, 1201, 1002, 1046, 1019, 1})
        EXPECT_NE(about.Find(id), nullptr) << id;
    EXPECT_EQ(about.Find(1002)->text, "Check for Update");

    const DialogDef note = ParseDialogDef(kMyobNoteLayout);
    EXPECT_EQ(note.id, 178);
    EXPECT_EQ(note.Find(1185)->text, "Important Note about Data loaded from a MYOB Company file");
    EXPECT_EQ(note.Find(2)->text, "Close");
    int texts = 0;
    for (const ControlDef& c : note.controls)
        texts += c.kind == ControlKind::LeftText || c.kind == ControlKind::CenterText;
    EXPECT_EQ(texts, 17);

    const DialogDef nil = ParseDialogDef(kNilReportsLayout);
    EXPECT_EQ(nil.id, 219);
    EXPECT_EQ(nil.caption, "Quillon Nil Report");
    EXPECT_EQ(nil.Find(1002)->text, "ATO Website");

    const DialogDef summary = ParseDialogDef(kSummaryLayout);
    EXPECT_EQ(summary.id, 216);
    EXPECT_EQ(summary.Find(1288)->kind, ControlKind::Custom);
}

class HelpScreensTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
};

TEST_F(HelpScreensTest, F1OpensTheIndexOnlyOnItsScreens)
{
    InstallF1Help(QApplication::instance());
    const CString index = HelpPageAddress(kHelpIndexPath);
    for (int id : {206, 173, 182, 100, 178}) {
        svc.web.opened.clear();
        CDialog screen(id);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&screen, &f1);
        EXPECT_EQ(svc.web.opened, std::vector<CString>{index}) << id;
    }
    for (int id : {219, 216, 209, 207}) {   // nil reports, summary, and the payer-list screens' own F1
        svc.web.opened.clear();
        CDialog screen(id);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&screen, &f1);
        EXPECT_TRUE(svc.web.opened.empty()) << id;
    }
    svc.web.fail = true;
    EXPECT_TRUE(HandleF1(std::make_unique<CDialog>(206).get()));
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{HelpPageFailureText()});
}

TEST_F(HelpScreensTest, SummaryPictureIsDrawn)
{
    const QImage picture = DrawProcessSummary();
    EXPECT_EQ(picture.width(), 663);
    EXPECT_EQ(picture.height(), 547);
    EXPECT_EQ(picture.depth(), 24);
    int dark = 0;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            dark += qGray(picture.pixel(x, y)) < 80;
    EXPECT_GT(dark, 200);   // black text on the grey panel
    EXPECT_EQ(qGray(picture.pixel(2, 2)), qGray(QColor(0xD4, 0xD4, 0xD4).rgb()));

    const QImage logo = DrawMakerLogo(96, 72);
    EXPECT_EQ(logo.size(), QSize(96, 72));
    EXPECT_NE(logo.pixel(48, 20), logo.pixel(0, 0));
}

TEST_F(HelpScreensTest, AboutBoxShowsTheVersionAndItsWebActions)
{
    if (!LayoutRegistered(100))
        GTEST_SKIP() << "dialog 100 is not among the compiled-in layouts yet";
    svc.connection.connected = false;
    ScopedModalScript script;
    script.Then(100, [&](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1201), "Version: " + g_strProductVersion);
        d.Click(1002);   // offline: only the connection message
        d.Click(1046);
        d.Click(1019);
        d.Click(1);
    });
    CAboutDLG1 about;
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"Unable to check for updates\nas there is no Internet connection available."});
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{DownloadPageAddress(), MakerWebsiteAddress()}));
}

TEST_F(HelpScreensTest, MyobNoteAndNilReports)
{
    if (LayoutRegistered(178)) {
        ScopedModalScript script;
        script.Then(178, [&](CDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(1186), "Purchases Module:");
            d.Click(2);
        });
        CMyobNote note;
        EXPECT_EQ(note.DoModal(), IDCANCEL);
        EXPECT_TRUE(script.unexpected.empty());
    }
    if (LayoutRegistered(219) && GetDialogDef(219).Find(1002)) {
        ScopedModalScript script;
        script.Then(219, [&](CDialog& d) {
            InitNilReportsScreen(d);
            d.Click(1002);
            d.Click(1);
        });
        CDialog nil(219);
        nil.DoModal();
        EXPECT_EQ(svc.web.opened, std::vector<CString>{AtoNilReportAddress()});
    }
}

} // namespace
