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
#include "support/ShellCommand.h"
#include "support/ShownCursor.h"
#include "support/StartedProcessGuard.h"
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

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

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
// program (here a stand-in script that writes down each start, its arguments
// and its process id, and then does as the test says), which runs while the
// windows take input; an opener that fails or cannot be started brings up the
// page's own failure message when it ends.
class BrowserOpenerTest : public HelpScreensTest {
protected:
    BrowserOpenerTest() : m_previous(GetServices())
    {
        Services s = GetServices();
        s.web = &QtWebService();
        s.cursor = &QtCursorService();
        InstallServices(s);
        // longer than any stand-in runs: a page counts as opened by its opener's end
        SetBrowserOpenerWaitForTests(60000);
        // an empty payer list, for the payer list screen
        g_strPathPayerList = CString(payers.path().c_str());
        g_mapPayers.clear();
        g_strC01Loaded.Empty();
    }
    ~BrowserOpenerTest() override
    {
        started.EndAll();   // held stand-ins left by a failed case, and their own
        WaitForOpener();
        g_strPathPayerList.Empty();
        SetBrowserOpenerWaitForTests(kBrowserOpenerWaitMs);
        InstallServices(m_previous);
    }
    // A stand-in that writes down its start and then runs `then` (shell).
    void UseOpener(const std::string& then)
    {
        for (const std::string& file : {Starts(), PidsFile(), Release()})
            std::filesystem::remove(file);
        const std::string opener = dir.File("opener");
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << Starts() << "'\necho $$ >> '" << PidsFile()
                              << "'\n"
                              << then;
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        WriteProfileString(kWebSection, "Browser Opener", opener.c_str());
    }
    // One that ends at once with `status`.
    void UseOpener(int status) { UseOpener("exit " + std::to_string(status) + "\n"); }

    // The arguments of every start, one line each.
    std::string Starts() const { return dir.File("starts"); }
    std::string StartsText() const { return ReadText(Starts()); }
    int StartCount() const
    {
        const std::string text = StartsText();
        return int(std::count(text.begin(), text.end(), '\n'));
    }
    std::vector<pid_t> Pids() const
    {
        std::istringstream in(ReadText(PidsFile()));
        std::vector<pid_t> pids;
        for (pid_t pid; in >> pid;)
            pids.push_back(pid);
        return pids;
    }
    // The pages started, one for each start, sorted.
    std::vector<std::string> StartedPages() const
    {
        std::istringstream in(StartsText());
        std::vector<std::string> pages;
        for (std::string line; std::getline(in, line);)
            pages.push_back(line);
        std::sort(pages.begin(), pages.end());
        return pages;
    }
    // The file a held stand-in waits for.
    std::string Release() const { return dir.File("release"); }

    // Handles window events until `done` holds (a hang guard of 60 s).
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }
    // Until the opener started last has ended, or counts as opened, and that was told.
    static void WaitForOpener()
    {
        EXPECT_TRUE(WaitFor([] { return !BrowserOpenerAwaited(); }));
    }

    atotest::TempDir dir;
    atotest::TempDir payers;
    testsupport::StartedProcessGuard started;

    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string PidsFile() const { return dir.File("pids"); }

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

void PressF1OnPayerList()
{
    InstallF1Help(QApplication::instance());
    Payer_List list;
    RunScreen(list, [](Payer_List& d) {
        d.show();
        QTest::keyClick(d.GetDlgItem(Payer_List::kList), Qt::Key_F1);
    });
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
    {"Payer list: F1", PressF1OnPayerList, "https://www.borsley.com.au/quillon/quillon5help/index.html",
     "An error occurred while trying to access the Quillon Help page.\n\r\n\rPlease send an email to "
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
            WaitForOpener();
            EXPECT_EQ(StartsText(), std::string(page.address) + "\n");
            EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{page.failure});
        }
        SCOPED_TRACE(std::string(page.label) + ", no opener program");
        WriteProfileString(kWebSection, "Browser Opener", dir.File("no-such-opener").c_str());
        svc.messages.shown.clear();
        page.open();
        WaitForOpener();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{page.failure});
    }
}

TEST_F(BrowserOpenerTest, OpenerThatSucceedsShowsNoMessage)
{
    for (const WebPageCase& page : kWebPages) {
        SCOPED_TRACE(page.label);
        UseOpener(0);
        page.open();
        WaitForOpener();
        EXPECT_EQ(StartsText(), std::string(page.address) + "\n");
    }
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{});
}

// While openers run, the windows take input: on the payer list, Help pressed
// again starts nothing more while its page's opener runs, F1 (another page,
// the index) starts an opener of its own, Export is handled at once, and the
// busy cursor shows until the last opener has ended.  Each opener's outcome
// comes when it ends: the page's failure message for one that ends with status
// 3 or is ended by a signal, nothing for one that ends with status 0 (after
// which Help starts an opener again).
TEST_F(BrowserOpenerTest, WindowsTakeInputWhileTheOpenerRuns)
{
    InstallF1Help(QApplication::instance());
    const CString noPayers = "There are no Payers to export.";
    const CString failure = HelpPageFailureText();
    const std::string helpPage = HelpPageAddress(HelpPagePath(HelpPage::PayerList)).ToStdString();
    const std::string indexPage = HelpPageAddress(kHelpIndexPath).ToStdString();
    // one start for each page, in whichever order the openers wrote them down
    const std::vector<std::string> bothPages = [&] {
        std::vector<std::string> pages{helpPage, indexPage};
        std::sort(pages.begin(), pages.end());
        return pages;
    }();
    enum class End { Released, Killed, Itself };
    struct Case {
        const char* label;
        std::string then;   // what the stand-in does after writing down its start
        End end;
        std::vector<CString> messages;   // after Export, once the openers have ended
    } cases[] = {
        {"status 3 once released",
         "while [ ! -e '" + Release() + "' ]; do sleep 0.1; done\nexit 3\n",
         End::Released,
         {noPayers, failure, failure}},
        {"hangs until ended", "exec sleep 600\n", End::Killed, {noPayers, failure, failure}},
        {"status 0 after a second", "sleep 1\nexit 0\n", End::Itself, {noPayers}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UseOpener(c.then);
        svc.messages.shown.clear();
        Payer_List list;
        RunScreen(list, [&](Payer_List& d) {
            PressButton(d, Payer_List::kHelp);
            PressButton(d, Payer_List::kHelp);                              // again, during the run
            QTest::keyClick(d.GetDlgItem(Payer_List::kList), Qt::Key_F1);   // another page, during the run
            ASSERT_TRUE(WaitFor([&] { return StartCount() == 2 && Pids().size() == 2; }));
            if (c.end != End::Itself) {
                EXPECT_TRUE(BrowserOpenerAwaited()) << "the openers still run, and are still awaited";
                EXPECT_EQ(ShownCursor(), "busy") << "while the openers run";
            }
            PressButton(d, Payer_List::kExport);   // handled at once
            EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{noPayers});
            switch (c.end) {
            case End::Released:
                std::ofstream(Release()).put('\n');
                break;
            case End::Killed: {
                // the busy cursor stays while one of them still runs
                const std::vector<pid_t> pids = Pids();
                ::kill(pids[0], SIGTERM);
                ASSERT_TRUE(WaitFor([&] { return svc.messages.shown.size() == 2; }));
                EXPECT_TRUE(BrowserOpenerAwaited());
                EXPECT_EQ(ShownCursor(), "busy") << "while the other opener runs";
                ::kill(pids[1], SIGTERM);
                break;
            }
            case End::Itself:
                break;
            }
            WaitForOpener();
            EXPECT_EQ(svc.messages.Texts(), c.messages);
            EXPECT_EQ(StartedPages(), bothPages) << "exactly one start for each page";
            EXPECT_EQ(ShownCursor(), "none") << "once the openers have ended";
            if (c.end == End::Itself) {   // the run is over: Help starts an opener again
                PressButton(d, Payer_List::kHelp);
                WaitForOpener();
                EXPECT_EQ(StartCount(), 3);
                EXPECT_EQ(svc.messages.Texts(), c.messages);
                EXPECT_EQ(ShownCursor(), "none");
            }
            d.Click(Payer_List::kClose);
        });
    }
}

// A case that fails while its stand-in openers are held still ends them: its
// teardown kills and reaps every process the case started.  The test runs such
// a case (it fails on purpose, with one opener waiting for a file that never
// comes and one asleep) in a run of this program of its own, and then looks
// for its openers.
constexpr const char* kHeldOpenersVariable = "QUILLON_TEST_HELD_OPENERS";

TEST_F(BrowserOpenerTest, HeldOpenersEndWithACaseThatFails)
{
    if (const char* said = std::getenv(kHeldOpenersVariable)) {   // the case that fails
        UseOpener("case \"$1\" in\n*/waits) while [ ! -e '" + Release()
                  + "' ]; do sleep 0.1; done ;;\n*) exec sleep 600 ;;\nesac\n");
        QtWebService().OpenUrl("https://example.test/waits", [](bool) {});
        QtWebService().OpenUrl("https://example.test/sleeps", [](bool) {});
        ASSERT_TRUE(WaitFor([&] { return Pids().size() == 2; }));
        std::ofstream out(said);
        for (pid_t pid : Pids())
            out << pid << "\n";
        out.close();
        ADD_FAILURE() << "fails on purpose while its openers are held";
        return;
    }
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string said = dir.File("held-pids");
    // its output to a file: an opener left running keeps what it was given open
    const std::string output = dir.File("output");
    const testsupport::Ran ran = testsupport::RunShell(
        std::string(kHeldOpenersVariable) + "=" + testsupport::Quote(said) + " " + testsupport::Quote(self)
        + " --gtest_filter=BrowserOpenerTest.HeldOpenersEndWithACaseThatFails > " + testsupport::Quote(output)
        + " 2>&1");
    EXPECT_NE(ran.code, 0) << "the case did not fail:\n" << ReadText(output);
    std::vector<pid_t> held;
    {
        std::ifstream in(said);
        for (pid_t pid; in >> pid;)
            held.push_back(pid);
    }
    ASSERT_EQ(held.size(), 2u) << ReadText(output);
    for (pid_t pid : held) {
        // still running: not gone, and no zombie left for its new parent
        const testsupport::StartedProcessGuard::Stat stat = testsupport::StartedProcessGuard::ReadStat(pid);
        const bool running = stat.state != 0 && stat.state != 'Z';
        EXPECT_FALSE(running) << "a held opener still runs after its failed case: state " << stat.state;
        if (running)
            ::kill(pid, SIGKILL);
    }
}

}   // namespace
