// The MYOB load screen: its controls, Browse, the year, Load with its three
// endings, Cancel against Escape, Help, and the program held still while a load
// runs.
#include "ImportScreensSupport.h"

#include "screens/CCDF.h"

#include "app/HelpKey.h"
#include "import/MyobFile.h"
#include "import/MyobTestSupport.h"
#include "support/ScreenTest.h"
#include "ui/QtServices.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

using namespace importscreenstest;
using namespace myobtest;
using namespace shelltest;
using testsupport::PressCloseBox;
using testsupport::PressEscape;

namespace {

// Load gives this message when no file is chosen. That covers a file never browsed for, a file
// that failed to open and a file that was rejected.
const char kChooseFile[] = "Please press Browse to select a MYOB Company File to Load.";
// Load gives this only after a file is chosen, because the file is checked before the year.
const char kNoYear[] = "You must specify the Year Ended.";
// This is the only message of a load cancelled from inside one of its progress windows. No
// completion or error text follows it.
const char kCancelled[] = "Load process Cancelled! \n\nYou will need to start a New Report.";
// Every completed load of the sample company file ends with this one message, and these tests
// compare it whole. Its count of unlinked transactions therefore has to match what SampleCompany
// builds.
const char kCompletedWithUnlinked[] =
    "Load process completed! \n\nYou can now update Payer and add Payees to the Report.\n\nNote: 2 transactions "
    "were posted into MYOB without being linked to a Card. \n\nNone of these transactions will be included in the "
    "TPAR.\n\nSee Help for more information";
// Browse shows this for a file built with an unsupported version. It is compared byte for byte,
// including its escaped byte and its CR-LF pairs, so any edit must match the screen's text
// exactly.
const char kBadVersion[] =
    "Sorry \x96 Quillon has not been tested on this Version company file and so it cannot continue with this "
    "file.\r\n\r\nPlease send an email to support@borsley.com.au advising of this message.\r\n\r\nIf possible "
    "email a zipped copy of the Clearwater file that came \r\nwith your version, or create a new empty file and "
    "send it to Borsley.\r\n\r\nBorsley will then be able to test and include support for this version.";
// The first file of the retry test: its transaction holds the date 0xFFFFFFFF.
const char kBadCtran[] = "The MYOB company file could not be loaded.\n\nThe Transaction (ctran) table is damaged: "
                         "transaction 0 holds a date out of range.\n\nNothing from this file has been loaded into "
                         "the report.";
// Both the Help button and F1 ask the web service to open this page, and it is compared as a whole
// string.
const char kHelpIndex[] = "https://www.borsley.com.au/quillon/quillon5help/index.html";
// This is shown once when the web service reports that it failed to open the help page.
const char kHelpFailure[] = "An error occurred while trying to access the Quillon Help page.\n\r\n\rPlease send an "
                            "email to support@borsley.com.au with this message.";
// A screen still open after this long is closed by the test: a guard against a
// hang only, far above the second a load of the test's files takes.
constexpr int kStuckScreenMs = 60000;

// Fixture for the load screen. Each Run builds a new CCDF and hands it to RunScreen, so nothing of
// one screen outlives its Run. Only the globals, the document and the recorded services in svc
// carry from one Run to the next, which is why later Runs in a test see what earlier ones left.
class CCDFTest : public ImportScreenTest {
protected:
    void SetUp() override
    {
        // The base setup runs first so the data source set below is the value every test starts
        // from.
        ImportScreenTest::SetUp();
        g_nDataSource = 3;   // the screen opens for a report started from MYOB
    }

    // Runs the screen with `step` acting on it; returns DoModal's value.
    int Run(const std::function<void(CCDF&)>& step)
    {
        // A local dialog per call means each Run shows a freshly built screen with no controls
        // left over from an earlier Run.
        CCDF dlg;
        return testsupport::RunScreen(dlg, step);
    }
};

// Checks titles, captions, fonts and colours against the screen's layout, then closes with Cancel.
// Nothing has been loaded yet, so Cancel has nothing to empty.
TEST_F(CCDFTest, ControlsAreThoseOfTheLayout)
{
    Run([](CCDF& d) {
        EXPECT_EQ(FromQt(d.windowTitle()), "Quillon - MYOB Company File");
        EXPECT_EQ(d.GetDlgItemText(CCDF::kTitle), "Load Data from MYOB Company File");
        // The heading must be drawn larger than 12 points. Only the lower bound is fixed, not an
        // exact size.
        EXPECT_GT(d.Item<QWidget>(CCDF::kTitle)->font().pointSize(), 12);
        auto* group = d.Item<QGroupBox>(CCDF::kFileGroup);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(FromQt(group->title()), "MYOB Company File for TPAR ");
        // The group's caption colour is pure blue, set through its palette's WindowText role.
        EXPECT_EQ(group->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        auto* path = d.Item<QLineEdit>(CCDF::kPath);
        ASSERT_NE(path, nullptr);
        // The path can only change through Browse, never by typing.
        EXPECT_TRUE(path->isReadOnly());
        EXPECT_EQ(d.GetDlgItemText(CCDF::kBrowse), "Browse");
        EXPECT_EQ(d.GetDlgItemText(CCDF::kLoad), "Load Data from file");
        EXPECT_EQ(d.GetDlgItemText(CCDF::kHelp), "Help");
        EXPECT_EQ(d.GetDlgItemText(CCDF::kCancel), "Cancel");
        // the default OK button is there but never reachable
        EXPECT_TRUE(d.HasItem(CCDF::kOk));
        EXPECT_FALSE(d.IsItemShown(CCDF::kOk));
        EXPECT_FALSE(d.IsItemEnabled(CCDF::kOk));
        EXPECT_NE(d.Item<QComboBox>(CCDF::kYear), nullptr);
        // Cancel ends the screen so that Run returns.
        d.Click(CCDF::kCancel);
    });
}

// Two runs: with no year in the report the combo is open and blank, and once the report holds a
// year the combo is locked to it.
TEST_F(CCDFTest, YearListRunsFrom2012ToTheLastEndedYearAndIsLockedOnceTheReportHasOne)
{
    Run([](CCDF& d) {
        // ExpectedYears gives the full list the combo must hold, in the same order.
        EXPECT_EQ(d.GetComboItems(CCDF::kYear), ExpectedYears());
        EXPECT_TRUE(d.IsItemEnabled(CCDF::kYear));
        EXPECT_EQ(d.GetDlgItemText(CCDF::kYear), "");
    });
    // Both the number and the text of the year are set, since the screen is checked for showing
    // the text one.
    g_nYearEnded = 2016;
    g_strYearEnded = "2016";
    Run([](CCDF& d) {
        EXPECT_FALSE(d.IsItemEnabled(CCDF::kYear));
        EXPECT_EQ(d.GetDlgItemText(CCDF::kYear), "2016");
    });
}

TEST_F(CCDFTest, BrowseShowsTheChosenFileAndTakesTheYear)
{
    TempCompanyFile good(SampleCompany().Build());
    TempCompanyFile other(SampleCompany().Build(), "other.myo");
    // The answers are used one per Browse in order: the good file, an empty path standing for a
    // cancelled dialog, then the other file.
    svc.files.answers = {good.Path().c_str(), CString(), other.Path().c_str()};
    Run([&](CCDF& d) {
        // The year is picked before Browse because Browse itself stores the year from the combo.
        d.SelectComboText(CCDF::kYear, "2013");
        d.Click(CCDF::kBrowse);
        EXPECT_EQ(d.GetDlgItemText(CCDF::kPath), good.Path().c_str());
        EXPECT_EQ(g_strSourceFile, good.Path().c_str());
        // Only the file's name, without its folder, is kept here.
        EXPECT_EQ(g_strSourceFileName, "company.myo");
        EXPECT_EQ(g_nYearEnded, 2013);
        // The previous year is one less than the chosen one: 2013 gives "2012".
        EXPECT_EQ(g_strYearPrevious, "2012");
        EXPECT_TRUE(GetActiveDocument()->IsModified());

        // a cancelled dialog keeps the file chosen before, and the field shows it
        d.Click(CCDF::kBrowse);
        EXPECT_EQ(d.GetDlgItemText(CCDF::kPath), good.Path().c_str());
        EXPECT_EQ(g_strSourceFile, good.Path().c_str());

        d.Click(CCDF::kBrowse);
        EXPECT_EQ(d.GetDlgItemText(CCDF::kPath), other.Path().c_str());
        d.Click(CCDF::kCancel);
    });
    // All three Browse clicks made a request, the cancelled dialog included.
    ASSERT_EQ(svc.files.requests.size(), 3u);
    EXPECT_TRUE(svc.files.requests[0].open);
    EXPECT_EQ(svc.files.requests[0].filter, "MYOB Files: (*.myo *.dat *.prm)|*.myo; *.dat; *.prm||");
    // Neither a good file nor a cancelled dialog puts up a message.
    EXPECT_TRUE(svc.messages.shown.empty());
}

TEST_F(CCDFTest, AFileThatCannotBeOpenedDoesNotStayChosen)
{
    TempCompanyFile good(SampleCompany().Build());
    // The second answer names a file that is never created, so opening it fails.
    svc.files.answers = {good.Path().c_str(), File("gone.myo").c_str()};
    Run([&](CCDF& d) {
        d.SelectComboText(CCDF::kYear, "2013");
        d.Click(CCDF::kBrowse);
        d.Click(CCDF::kBrowse);   // the second file is not there
        // After the failed open, neither the field nor the global keeps the good file chosen
        // before.
        EXPECT_EQ(d.GetDlgItemText(CCDF::kPath), "");
        EXPECT_TRUE(g_strSourceFile.IsEmpty());
        // With no file left chosen, Load stops at the file check and the screen stays open.
        d.Click(CCDF::kLoad);
        EXPECT_TRUE(d.IsRunning());
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"ERROR: Cannot open file", kChooseFile}));
    EXPECT_TRUE(g_mapPayees.empty());
    // No stage began, so no progress window was opened.
    EXPECT_EQ(svc.progress.log.opened, 0);
}

TEST_F(CCDFTest, ARejectedFileEmptiesTheChoiceAndTheReport)
{
    MyobFileBuilder b = SampleCompany();
    // Setting the builder's version to 9 makes Browse reject the file with the version message.
    b.version = 9;
    TempCompanyFile bad(b.Build());
    svc.files.answers = {bad.Path().c_str()};
    // A saved path is set first so that the report's reset to "Untitled" can be seen afterwards.
    GetActiveDocument()->SetPathName(File("before.quillon").c_str(), false);
    Run([&](CCDF& d) {
        d.SelectComboText(CCDF::kYear, "2013");
        d.Click(CCDF::kBrowse);
        EXPECT_EQ(d.GetDlgItemText(CCDF::kPath), "");
        EXPECT_EQ(d.GetDlgItemText(CCDF::kYear), "2013");   // the combo keeps its text
        d.Click(CCDF::kLoad);
        EXPECT_TRUE(d.IsRunning());
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kBadVersion, kChooseFile}));
    // The rejection flag reads 0 again once the screen is done with the rejected file.
    EXPECT_EQ(g_bMyobFileRejected, 0);
    EXPECT_TRUE(g_strSourceFile.IsEmpty());
    // The report's year is cleared even though the combo still shows 2013.
    EXPECT_EQ(g_nYearEnded, 0);
    EXPECT_EQ(g_nDataSource, 3);
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "Untitled");
    EXPECT_EQ(GetActiveDocument()->GetPathName(), g_strPathSavedFiles + "/untitled");
    // Resetting the report refreshes the main view exactly once.
    EXPECT_EQ(mainView.refreshes, 1);
}

TEST_F(CCDFTest, LoadAsksForAFileFirstAndThenForAYear)
{
    TempCompanyFile good(SampleCompany().Build());
    svc.files.answers = {good.Path().c_str()};
    Run([&](CCDF& d) {
        // Load is clicked three times in this order: no file, then a file with no year, then the
        // screen is cancelled.
        d.Click(CCDF::kLoad);   // no file: the year is not looked at
        EXPECT_TRUE(d.IsRunning());
        d.Click(CCDF::kBrowse);
        d.Click(CCDF::kLoad);
        EXPECT_TRUE(d.IsRunning());
        d.Click(CCDF::kCancel);
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kChooseFile, kNoYear}));
    // Neither refused Load started a stage.
    EXPECT_EQ(svc.progress.log.opened, 0);
}

TEST_F(CCDFTest, ACompletedLoadFillsTheReportAndClosesTheScreen)
{
    TempCompanyFile good(SampleCompany().Build());
    svc.files.answers = {good.Path().c_str()};
    const int result = Run([&](CCDF& d) {
        d.SelectComboText(CCDF::kYear, "2013");
        d.Click(CCDF::kBrowse);
        d.Click(CCDF::kLoad);
        EXPECT_FALSE(d.IsRunning());
    });
    // A completed load closes the screen with IDOK on its own.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kCompletedWithUnlinked});
    // Six windows means one progress window for each of the load's six stages.
    EXPECT_EQ(svc.progress.log.opened, 6);
    EXPECT_EQ(g_strMyobLoaded, "yes");
    EXPECT_EQ(g_nYearEnded, 2013);
    EXPECT_EQ(g_strYearEnded, "2013");
    // These bounds are the ones the screen sets for year 2013. The retry test expects the same
    // pair after a failed load.
    EXPECT_EQ(g_nYearLowBound, 41090);
    EXPECT_EQ(g_nYearHighBound, 41456);
    EXPECT_EQ(g_mapPayees.size(), 3u);
    EXPECT_EQ(g_mapPayees.at(11).m_strInclude, "chosen");
    EXPECT_EQ(g_nDataSource, 3);
    EXPECT_TRUE(GetActiveDocument()->IsModified());
}

// Loads a file that fails in its last stage, loads it again, then loads the good file in the same
// screen. This checks that a failure rolls the report back and leaves the screen ready to retry.
TEST_F(CCDFTest, AFailedLoadKeepsTheReportAndARetryHappensInTheSameScreen)
{
    // The first file fails in its last stage, after its cards were read.
    MyobFileBuilder badBuilder;
    // Card 77 exists only in the bad file, so finding it later would show that a failed load
    // leaked into the report.
    CardSpec c;
    c.id = 77;
    c.name = "Only In The Bad File";
    badBuilder.cards().records = {CardRecord(c)};
    // A single all-zero transaction record. The value the overview comment describes is then
    // written into it.
    badBuilder.ctran().records = {std::string(226, '\0')};
    Put32(badBuilder.ctran().records[0], 102, 0xFFFFFFFFu);
    TempCompanyFile bad(badBuilder.Build());
    TempCompanyFile good(SampleCompany().Build());
    svc.files.answers = {bad.Path().c_str(), good.Path().c_str()};

    std::string before;
    int opened = 0;
    const int result = Run([&](CCDF& d) {
        d.SelectComboText(CCDF::kYear, "2013");
        d.Click(CCDF::kBrowse);
        // The failing load leaves the screen open and its error shown.
        d.Click(CCDF::kLoad);
        EXPECT_TRUE(d.IsRunning());
        // nothing half-loaded: only the year chosen on the screen stays
        EXPECT_TRUE(g_mapPayees.empty());
        EXPECT_TRUE(g_mapAlpha.empty());
        EXPECT_TRUE(g_mapAddr.empty());
        EXPECT_TRUE(g_mapMyobTrans.empty());
        EXPECT_TRUE(g_strMyobLoaded.IsEmpty());
        // The year and its lower bound came from the screen before any stage ran, so they outlive
        // the rollback.
        EXPECT_EQ(g_nYearEnded, 2013);
        EXPECT_EQ(g_nYearLowBound, 41090);
        // trying the same file again starts from the same report
        before = ReportFingerprint();
        d.Click(CCDF::kLoad);
        EXPECT_EQ(ReportFingerprint(), before);
        // every control is back as it was
        for (int id : {CCDF::kYear, CCDF::kBrowse, CCDF::kLoad, CCDF::kHelp, CCDF::kCancel})
            EXPECT_TRUE(d.IsItemEnabled(id)) << id;
        EXPECT_EQ(d.GetDlgItemText(CCDF::kPath), bad.Path().c_str());
        // Two failed loads of the bad file opened 12 windows, six each, so a failure in the last
        // stage still opened every window.
        opened = svc.progress.log.opened;

        // Browse takes the second answer, the good file, and Load then completes and closes the
        // screen.
        d.Click(CCDF::kBrowse);
        d.Click(CCDF::kLoad);
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(opened, 12);
    // Adds 18 = 12 from the two failed loads plus 6 from the good one.
    EXPECT_EQ(svc.progress.log.opened, 18);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kBadCtran, kBadCtran, kCompletedWithUnlinked}));
    EXPECT_EQ(g_mapPayees.count(77), 0u);   // nothing of the first file merged in
    EXPECT_EQ(g_mapPayees.size(), 3u);
}

TEST_F(CCDFTest, CancelInAProgressWindowResetsTheReportAndClosesTheScreen)
{
    TempCompanyFile good(SampleCompany().Build());
    svc.files.answers = {good.Path().c_str()};
    // The progress service reports Cancel inside the second window it opens.
    svc.progress.log.cancelInWindow = 2;   // in the second stage
    const int result = Run([&](CCDF& d) {
        d.SelectComboText(CCDF::kYear, "2013");
        d.Click(CCDF::kBrowse);
        d.Click(CCDF::kLoad);
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kCancelled}));
    // Only two windows opened, so no stage after the cancelled one ran.
    EXPECT_EQ(svc.progress.log.opened, 2);
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_TRUE(g_mapAlpha.empty());
    EXPECT_EQ(g_nYearEnded, 0);
    EXPECT_TRUE(g_strSourceFile.IsEmpty());
    // Unlike the Cancel button, a cancel during the load keeps the report's data source.
    EXPECT_EQ(g_nDataSource, 3);
}

// Escape and the close box end the screen with IDCANCEL but leave the report alone. Only the
// Cancel button empties the report, its source, the document's path and the recent files list.
TEST_F(CCDFTest, CancelEmptiesTheReportAndItsSourceWhileEscapeOnlyCloses)
{
    // A report holding a payee, a year and a saved path, so that each reset can be seen.
    AddPayee(1);
    g_nYearEnded = 2020;
    g_strYearEnded = "2020";
    GetActiveDocument()->SetPathName(File("old.quillon").c_str(), false);

    // Escape and the close box run one after the other against the same report, and both must
    // leave it as it was.
    for (const bool closeBox : {false, true}) {
        const int escaped = Run([closeBox](CCDF& d) {
            if (closeBox)
                PressCloseBox(d);
            else
                PressEscape(d);
            EXPECT_FALSE(d.IsRunning());
        });
        EXPECT_EQ(escaped, IDCANCEL);
    }
    EXPECT_EQ(g_mapPayees.size(), 1u);
    EXPECT_EQ(g_nDataSource, 3);
    EXPECT_EQ(g_nYearEnded, 2020);
    // No refresh shows that neither close path reset the report.
    EXPECT_EQ(mainView.refreshes, 0);

    const int cancelled = Run([](CCDF& d) { d.Click(CCDF::kCancel); });
    EXPECT_EQ(cancelled, IDCANCEL);
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(g_nYearEnded, 0);
    // The Cancel button alone clears the data source, which the other close paths leave at 3.
    EXPECT_EQ(g_nDataSource, 0);
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "Untitled");
    EXPECT_EQ(GetActiveDocument()->GetPathName(), g_strPathSavedFiles + "/untitled");
    // Cancel also empties the recent files list.
    EXPECT_EQ(TheApp().RecentFiles().GetSize(), 0);
    EXPECT_EQ(mainView.refreshes, 1);
    EXPECT_TRUE(svc.messages.shown.empty());
}

// Help opens the index page and leaves the screen open. F1 on a control opens the same page. When
// the web service fails, one message is shown.
TEST_F(CCDFTest, HelpOpensTheHelpIndexAndKeepsTheScreen)
{
    Run([](CCDF& d) {
        d.Click(CCDF::kHelp);
        EXPECT_TRUE(d.IsRunning());
    });
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{kHelpIndex}));
    EXPECT_TRUE(svc.messages.shown.empty());

    // F1 on any of its controls opens the same page
    Run([](CCDF& d) { EXPECT_TRUE(HandleF1(d.GetDlgItem(CCDF::kPath))); });
    EXPECT_EQ(svc.web.opened.size(), 2u);
    EXPECT_EQ(svc.web.opened.back(), kHelpIndex);

    // Failure is switched on only now, so the two earlier opens succeed.
    svc.web.fail = true;
    Run([](CCDF& d) { d.Click(CCDF::kHelp); });
    ASSERT_EQ(svc.messages.shown.size(), 1u);
    EXPECT_EQ(svc.messages.shown[0].text, kHelpFailure);
}

// While the stages run the screen stays modal with its controls off: its own
// Cancel, Escape and a second Load do nothing, and nothing else of the program
// can be reached.
TEST_F(CCDFTest, WhileTheLoadRunsNothingElseTakesCommands)
{
    TempCompanyFile good(SampleCompany().Build());
    svc.files.answers = {good.Path().c_str()};
    // A second top-level window that the modal screen must hold still.
    QWidget mainWindow;   // stands for the main window
    mainWindow.show();

    CCDF dlg;
    int stagesSeen = 0;
    bool modalDuringLoad = true;
    bool controlsOffDuringLoad = true;
    // The callback runs once for each stage the load reaches. At every stage it checks that the
    // screen is still the active modal widget and that all five controls are disabled.
    WatchingProgress watcher(svc.progress, [&] {
        ++stagesSeen;
        modalDuringLoad = modalDuringLoad && dlg.isVisible() && QApplication::activeModalWidget() == &dlg;
        for (int id : {CCDF::kYear, CCDF::kBrowse, CCDF::kLoad, CCDF::kHelp, CCDF::kCancel})
            controlsOffDuringLoad = controlsOffDuringLoad && !dlg.IsItemEnabled(id);
        // At the third stage it sends Escape and close both directly and as queued calls.
        // processEvents then delivers the queued ones while the load still holds control. The load
        // must still finish with IDOK and all six stages.
        if (stagesSeen == 3) {
            // Escape and the close box, at once and as events the load's pumping delivers
            PressEscape(dlg);
            dlg.close();
            QMetaObject::invokeMethod(
                &dlg, [&] { PressEscape(dlg); }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                &dlg, [&] { dlg.close(); }, Qt::QueuedConnection);
            QCoreApplication::processEvents();
        }
    });
    // The watcher stands in for the recorded progress service for this screen only.
    GetServices().progress = &watcher;

    // A zero-delay timer runs the clicks after DoModal has started its event loop, so the load
    // runs inside the modal screen.
    QTimer::singleShot(0, &dlg, [&] {
        dlg.SelectComboText(CCDF::kYear, "2013");
        dlg.Click(CCDF::kBrowse);
        dlg.Click(CCDF::kLoad);
    });
    // only a safety net: a screen that somehow stayed open is closed rather
    // than left waiting (the load takes well under a second)
    QTimer::singleShot(kStuckScreenMs, &dlg, [&] { dlg.EndDialog(-5); });
    // DoModal is called directly instead of through Run, because the watcher's callback needs this
    // very dialog.
    const int result = dlg.DoModal();

    EXPECT_EQ(result, IDOK);
    // All six stages ran, so none of the Escape or close attempts stopped the load.
    EXPECT_EQ(stagesSeen, 6);
    EXPECT_TRUE(modalDuringLoad);
    EXPECT_TRUE(controlsOffDuringLoad);
    EXPECT_EQ(g_strMyobLoaded, "yes");
    EXPECT_EQ(g_mapPayees.size(), 3u);
}

// The progress windows of a load must stay within reach (their Cancel button)
// while the load screen, modal, holds the main window still: either they belong
// to the screen or they are application-modal themselves.
TEST_F(CCDFTest, TheProgressWindowsOfALoadAreWithinReach)
{
    TempCompanyFile good(SampleCompany().Build());
    svc.files.answers = {good.Path().c_str()};
    // The recorded services are saved, the Qt services installed to get their progress service,
    // and the recorded set put back. Only the progress pointer is taken from the Qt set.
    const Services recorded = GetServices();
    InstallQtServices();
    IProgressService* qtProgress = GetServices().progress;
    GetServices() = recorded;

    CCDF dlg;
    int windows = 0;
    int reachable = 0;
    // The watcher wraps the Qt progress service. Its callback counts the visible top-level windows
    // other than the screen that hold a progress bar, and how many of them are either
    // application-modal or transient children of the screen.
    WatchingProgress watcher(*qtProgress, {}, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The screen itself, hidden windows and windows without a progress bar are not
            // progress windows and are skipped.
            if (w == &dlg || !w->isVisible() || !w->findChild<QProgressBar*>())
                continue;
            ++windows;
            const bool modal = w->windowModality() == Qt::ApplicationModal;
            // A window with no native handle cannot be a transient child of the screen.
            const bool child = w->windowHandle() && w->windowHandle()->transientParent() == dlg.windowHandle();
            reachable += (modal || child) ? 1 : 0;
        }
    });
    GetServices().progress = &watcher;

    QTimer::singleShot(0, &dlg, [&] {
        dlg.SelectComboText(CCDF::kYear, "2013");
        dlg.Click(CCDF::kBrowse);
        dlg.Click(CCDF::kLoad);
    });
    QTimer::singleShot(kStuckScreenMs, &dlg, [&] { dlg.EndDialog(-5); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Six counted windows with six reachable means each stage's window was up, and within reach,
    // when the check ran.
    EXPECT_EQ(windows, 6);
    EXPECT_EQ(reachable, 6);
}

}   // namespace
