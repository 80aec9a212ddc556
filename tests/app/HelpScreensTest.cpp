// The About box, the information screens and F1.
#include "app/AboutDlg.h"
#include "app/HelpKey.h"
#include "app/MainFrame.h"
#include "app/MyobNote.h"
#include "app/NilReports.h"
#include "app/Summary.h"
#include "model/program/HelpPages.h"
#include "screens/Add_Payer.h"
#include "screens/Edit_Payer.h"
#include "screens/Payer_List.h"
#include "support/ProjectVersion.h"
#include "support/ScreenTest.h"
#include "ui/Look.h"
#include "ui/QtServices.h"

#include "atofile/ReportFixture.h"
#include "model/report/ReportState.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

using testsupport::RunScreen;

class HelpScreensTest : public ::testing::Test {
protected:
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
    for (int id : {219, 216}) {   // nil reports, summary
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

// The payer list and its add and edit screens: F1 pressed in one of their
// controls opens the help index page, once, and a browser that cannot be
// started brings up the help page's failure message.
TEST_F(HelpScreensTest, F1OnThePayerListScreensOpensTheIndex)
{
    InstallF1Help(QApplication::instance());
    atotest::TempDir dir;
    g_strPathPayerList = CString(dir.path().c_str());   // no payer list file yet
    g_strC01Loaded.Empty();
    struct Case {
        const char* screen;
        std::function<std::unique_ptr<CDialog>()> make;
        int control;   // where the focus is when F1 is pressed
    } cases[] = {
        {"Payer_List", [] { return std::make_unique<Payer_List>(); }, Payer_List::kList},
        {"Add_Payer", [] { return std::make_unique<Add_Payer>(); }, CPayerForm::kName},
        {"Edit_Payer", [] { return std::make_unique<Edit_Payer>(); }, CPayerForm::kBranch},
    };
    for (const Case& c : cases) {
        for (bool fail : {false, true}) {
            SCOPED_TRACE(std::string(c.screen) + (fail ? ", no browser" : ""));
            svc.web.opened.clear();
            svc.messages.shown.clear();
            svc.web.fail = fail;
            std::unique_ptr<CDialog> screen = c.make();
            testsupport::RunDialog(*screen, [&](CDialog& d) {
                d.show();
                QWidget* control = d.GetDlgItem(c.control);
                control->setFocus();
                QTest::keyClick(control, Qt::Key_F1);
                EXPECT_TRUE(d.IsRunning());
            });
            EXPECT_EQ(svc.web.opened, std::vector<CString>{HelpPageAddress(kHelpIndexPath)});
            EXPECT_EQ(svc.messages.Texts(),
                      fail ? std::vector<CString>{HelpPageFailureText()} : std::vector<CString>{});
        }
    }
    g_strPathPayerList.Empty();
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
    svc.connection.connected = false;
    CAboutDLG1 about;
    EXPECT_EQ(RunScreen(about,
                        [](CAboutDLG1& d) {
                            // the build's version, from the project version in CMakeLists.txt
                            EXPECT_EQ(d.GetDlgItemText(CAboutDLG1::kVersion),
                                      CString("Version: ") + testsupport::ProjectVersion().c_str());
                            d.Click(CAboutDLG1::kCheckForUpdate);   // offline: only the connection message
                            d.Click(CAboutDLG1::kDownloadUpdate);
                            d.Click(CAboutDLG1::kVisitWebsite);
                            d.Click(IDOK);
                        }),
              IDOK);
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"Unable to check for updates\nas there is no Internet connection available."});
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{DownloadPageAddress(), MakerWebsiteAddress()}));
}

TEST_F(HelpScreensTest, MyobNoteAndNilReports)
{
    CMyobNote note;
    EXPECT_EQ(RunScreen(note,
                        [](CMyobNote& d) {
                            EXPECT_EQ(d.GetDlgItemText(1186), "Purchases Module:");
                            EXPECT_EQ(d.GetDlgItem(1185)->font().pointSize(), ProgramFont("Arial", 12).pointSize());
                            d.Click(IDCANCEL);
                        }),
              IDCANCEL);

    CNilReports nil;
    EXPECT_EQ(RunScreen(nil,
                        [](CNilReports& d) {
                            d.Click(CNilReports::kAtoWebsite);
                            d.Click(IDOK);
                        }),
              IDOK);
    EXPECT_EQ(svc.web.opened, std::vector<CString>{AtoNilReportAddress()});

    Summary summary;
    RunScreen(summary, [](Summary& d) { EXPECT_NE(d.GetDlgItem(Summary::kPicture), nullptr); });
}

// The web pages as the program opens them: the address goes to the opener
// program (here a stand-in that writes down its arguments and ends with the
// status it is given), and an opener that fails or cannot be started brings
// up the page's own failure message.
class BrowserOpenerTest : public HelpScreensTest {
protected:
    BrowserOpenerTest() : m_previous(GetServices())
    {
        Services s = GetServices();
        s.web = &QtWebService();
        InstallServices(s);
        SetBrowserOpenerWaitForTests(60000);   // a hang guard only: the stand-ins end at once
    }
    ~BrowserOpenerTest() override
    {
        SetBrowserOpenerWaitForTests(kBrowserOpenerWaitMs);
        InstallServices(m_previous);
    }
    // An opener that writes down its arguments and ends with `status`.
    void UseOpener(int status)
    {
        std::filesystem::remove(Received());
        const std::string opener = dir.File("opener");
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << Received() << "'\nexit " << status << "\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        WriteProfileString(kWebSection, "Browser Opener", opener.c_str());
    }
    std::string Received() const { return dir.File("received"); }
    std::string ReceivedText() const
    {
        std::ifstream in(Received(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    atotest::TempDir dir;

private:
    Services m_previous;
};

void PressButton(CDialog& d, int id)
{
    d.show();
    auto* button = qobject_cast<QAbstractButton*>(d.GetDlgItem(id));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Help > Help Topics, as the user picks it from the main window's menu.
void PickHelpTopics()
{
    CMainFrame frame;
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_H, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "Alt+H opened no menu";
    ASSERT_EQ(menu->title(), QStringLiteral("&Help"));
    QTest::keyClick(menu, Qt::Key_H);   // "&Help Topics"
}

void PressVisitWebsite()
{
    CAboutDLG1 about;
    RunScreen(about, [](CAboutDLG1& d) { PressButton(d, CAboutDLG1::kVisitWebsite); });
}

void PressAtoWebsite()
{
    CNilReports nil;
    RunScreen(nil, [](CNilReports& d) { PressButton(d, CNilReports::kAtoWebsite); });
}

struct WebPageCase {
    const char* label;
    void (*open)();
    const char* address;
    const char* failure;
};

const WebPageCase kWebPages[] = {
    {"Help Topics", PickHelpTopics, "https://www.borsley.com.au/quillon/quillon5help/index.html",
     "An error occurred while trying to access the Quillon Help page.\n\r\n\rPlease send an email to "
     "support@borsley.com.au with this message."},
    {"About: Visit our website", PressVisitWebsite, "https://www.borsley.com.au/quillon/quillon1.php",
     "An error occurred while trying to access the Borsley website.\n\r\n\rPlease send an email to "
     "support@borsley.com.au with this message."},
    {"Nil reports: ATO Website", PressAtoWebsite, "https://www.ato.gov.au/TPARnilreport/",
     "An error occurred while trying to access the ATO Web Site.\n\r\n\rPlease send an email to "
     "support@borsley.com.au with this message."},
};

TEST_F(BrowserOpenerTest, OpenerThatFailsShowsThePagesMessage)
{
    for (const WebPageCase& page : kWebPages) {
        for (int status : {3, 4}) {   // xdg-open: no tool it needs; no browser it could start
            SCOPED_TRACE(std::string(page.label) + ", status " + std::to_string(status));
            UseOpener(status);
            svc.messages.shown.clear();
            page.open();
            EXPECT_EQ(ReceivedText(), std::string(page.address) + "\n");
            EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{page.failure});
        }
        SCOPED_TRACE(std::string(page.label) + ", no opener program");
        WriteProfileString(kWebSection, "Browser Opener", dir.File("no-such-opener").c_str());
        svc.messages.shown.clear();
        page.open();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{page.failure});
    }
}

TEST_F(BrowserOpenerTest, OpenerThatSucceedsShowsNoMessage)
{
    for (const WebPageCase& page : kWebPages) {
        SCOPED_TRACE(page.label);
        UseOpener(0);
        page.open();
        EXPECT_EQ(ReceivedText(), std::string(page.address) + "\n");
    }
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{});
}

}   // namespace
