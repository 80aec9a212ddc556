// Under a window manager the user sees a screen by its frame (title bar and
// border): Startup Options opens at start-up with its frame centred on the main
// window's frame, each screen of a chain opened one from another on the frame of
// the screen it was opened from, a screen by the screen's corner keeps its
// whole frame on the screen's available area, and a screen moved once it is
// open stays where it was put.  Each case runs itself again on X11 under an
// Xvfb of its own with openbox (as scripts/serve-vnc serves the program), opens
// its screens ten times, and reads the frames as the X server has them
// (xwininfo).  Set QUILLON_SCREENSHOTS=<folder> for pictures of the screen
// (Startup Options over the main window, the last screen of a chain).
#include "ShellTestSupport.h"

#include "app/MainFrame.h"
#include "app/QuillonView.h"
#include "app/StartingFile.h"
#include "model/report/ReportState.h"
#include "screens/Add_Payer.h"
#include "screens/CPayer3.h"
#include "screens/Payer_List.h"
#include "support/VirtualX.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::RunOnVirtualX;
using testsupport::WaitForTheWindowManager;
using testsupport::WindowManager;
using testsupport::XFrame;

constexpr int kOpenings = 10;

// Runs the case `testName` again under Xvfb with openbox, where it reads the
// frames with xwininfo.
void RunUnderOpenbox(const char* testName)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "no xwininfo (scripts/deps installs x11-utils)";
    RunOnVirtualX(QStringLiteral("DialogFramesTest.") + QString::fromLatin1(testName), WindowManager::Openbox);
}

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QRect Area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A picture of the whole X screen, frames and all, when QUILLON_SCREENSHOTS
// names a folder.
void Picture(const char* name)
{
    const char* folder = std::getenv("QUILLON_SCREENSHOTS");
    if (!folder || !*folder)
        return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(folder) + QLatin1Char('/')
                                                         + QString::fromLatin1(name));
}

// One screen opened: its frame and its owner's, as the X server has them.
struct Placed {
    int dialog = 0;
    QRect frame;
    QRect owner;
};

void Measure(CDialog& screen, QWidget& owner, std::vector<Placed>& placed)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, 30000));
    WaitForTheWindowManager(screen);
    placed.push_back({screen.ResourceId(), XFrame(screen.winId()), XFrame(owner.winId())});
}

std::string Text(const QPoint& p)
{
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

double CentreX(const QRect& r)
{
    return r.x() + r.width() / 2.0;
}

double CentreY(const QRect& r)
{
    return r.y() + r.height() / 2.0;
}

// Every frame lies on the screen's available area with its centre within 2
// pixels of its owner's (halves round either way); prints the largest offsets.
void ExpectCentredOnTheirOwners(const std::vector<Placed>& placed, const char* what)
{
    double dxMax = 0;
    double dyMax = 0;
    for (const Placed& p : placed) {
        SCOPED_TRACE("dialog " + std::to_string(p.dialog));
        ASSERT_FALSE(p.frame.isEmpty());
        ASSERT_FALSE(p.owner.isEmpty());
        const double dx = CentreX(p.frame) - CentreX(p.owner);
        const double dy = CentreY(p.frame) - CentreY(p.owner);
        dxMax = std::max(dxMax, std::abs(dx));
        dyMax = std::max(dyMax, std::abs(dy));
        EXPECT_LE(std::abs(dx), 2.0) << "frame centre " << CentreX(p.frame) << " owner's " << CentreX(p.owner);
        EXPECT_LE(std::abs(dy), 2.0) << "frame centre " << CentreY(p.frame) << " owner's " << CentreY(p.owner);
        EXPECT_TRUE(Area().contains(p.frame));
    }
    std::printf("%s: %zu openings, largest offsets of the frame centre |dx| %.1f, |dy| %.1f\n", what, placed.size(),
                dxMax, dyMax);
}

// Runs `action` on each screen of the program once it is shown, from the
// screen's own event loop, as the user meets it.
class OnEachScreen : public QObject {
public:
    explicit OnEachScreen(std::function<void(CDialog&)> action) : m_action(std::move(action))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~OnEachScreen() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous())
            if (auto* screen = dynamic_cast<CDialog*>(watched))
                QTimer::singleShot(0, screen, [this, screen] { m_action(*screen); });
        return false;
    }

private:
    std::function<void(CDialog&)> m_action;
};

class DialogFramesTest : public shelltest::ShellTest {
protected:
    StartupOptions Options(bool startupOptions) const
    {
        StartupOptions options;
        options.documentsFolder = dir.path().c_str();
        options.versionCheck = false;
        options.showWindow = true;
        options.runStartupOptions = startupOptions;
        return options;
    }
};

TEST_F(DialogFramesTest, StartupOptionsOpensCentredOnTheMainWindowByTheirFrames)
{
    if (!OnX11()) {
        RunUnderOpenbox("StartupOptionsOpensCentredOnTheMainWindowByTheirFrames");
        return;
    }
    std::vector<Placed> placed;
    for (int start = 0; start < kOpenings; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        OnEachScreen watch([&placed, start](CDialog& screen) {
            if (screen.ResourceId() == CStartingFile::IDD && TheApp().MainFrame())
                Measure(screen, *TheApp().MainFrame(), placed);
            if (start == 0)
                Picture("frames-startup-options.png");
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        ASSERT_TRUE(TheApp().InitInstance(Options(true)));
        TheApp().ExitInstance();
    }
    ASSERT_EQ(placed.size(), static_cast<size_t>(kOpenings));
    for (const Placed& p : placed)
        EXPECT_EQ(p.dialog, CStartingFile::IDD);
    ExpectCentredOnTheirOwners(placed, "Startup Options at start-up");
}

// The payer step's screen from the main window, the payer list from it (its
// Select button), and the list's Add screen from the list.
TEST_F(DialogFramesTest, EachScreenOfAChainOpensCentredOnTheScreenItWasOpenedFrom)
{
    if (!OnX11()) {
        RunUnderOpenbox("EachScreenOfAChainOpensCentredOnTheScreenItWasOpenedFrom");
        return;
    }
    g_strPathPayerList = dir.path().c_str();
    ASSERT_TRUE(TheApp().InitInstance(Options(false)));
    CMainFrame* main = TheApp().MainFrame();
    ASSERT_NE(main, nullptr);
    WaitForTheWindowManager(*main);

    const std::map<int, int> opensNext = {{CPayer3::IDD, CPayer3::kSelect}, {Payer_List::IDD, Payer_List::kAdd}};
    std::vector<Placed> placed;
    std::vector<QWidget*> openers{main};
    bool pictured = false;
    OnEachScreen watch([&](CDialog& screen) {
        Measure(screen, *openers.back(), placed);
        const auto next = opensNext.find(screen.ResourceId());
        if (next != opensNext.end()) {
            openers.push_back(&screen);
            screen.Click(next->second);
            openers.pop_back();
        } else if (!pictured) {
            Picture("frames-chained-screen.png");
            pictured = true;
        }
        QTest::keyClick(&screen, Qt::Key_Escape);
    });
    for (int chain = 0; chain < kOpenings; ++chain)
        main->View()->Click(CQuillonView::kPayer);
    TheApp().ExitInstance();

    const int chainOrder[] = {CPayer3::IDD, Payer_List::IDD, Add_Payer::IDD};
    ASSERT_EQ(placed.size(), static_cast<size_t>(3 * kOpenings));
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(placed[i].dialog, chainOrder[i % 3]);
    ExpectCentredOnTheirOwners(placed, "A chain of three screens");
}

// A screen opened from a small window in the screen's corner: centred, it would
// reach past the screen's edges, so its frame lies against them.
TEST_F(DialogFramesTest, AScreenByTheScreensCornerKeepsItsWholeFrameOnTheScreen)
{
    if (!OnX11()) {
        RunUnderOpenbox("AScreenByTheScreensCornerKeepsItsWholeFrameOnTheScreen");
        return;
    }
    const QRect area = Area();
    QMainWindow owner;
    owner.setWindowTitle(QStringLiteral("owner"));
    owner.setGeometry(area.right() - 200, area.bottom() - 130, 180, 100);
    owner.show();
    WaitForTheWindowManager(owner);
    std::vector<Placed> placed;
    OnEachScreen watch([&placed, &owner](CDialog& screen) {
        Measure(screen, owner, placed);
        QTest::keyClick(&screen, Qt::Key_Escape);
    });
    for (int opening = 0; opening < kOpenings; ++opening) {
        CDialog screen(206);
        screen.DoModal();
    }
    ASSERT_EQ(placed.size(), static_cast<size_t>(kOpenings));
    for (const Placed& p : placed) {
        ASSERT_FALSE(p.frame.isEmpty());
        ASSERT_GT(p.frame.width() / 2, area.right() - CentreX(p.owner)) << "the case means nothing here";
        EXPECT_TRUE(area.contains(p.frame))
            << p.frame.x() << "," << p.frame.y() << " " << p.frame.width() << "x" << p.frame.height();
        EXPECT_EQ(p.frame.right(), area.right());
        EXPECT_EQ(p.frame.bottom(), area.bottom());
    }
}

// A screen moved after it opened (as the user drags it by its title bar) stays
// where it was put: a screen opened from it and closed again, which uncovers
// it, leaves it there.
TEST_F(DialogFramesTest, AScreenMovedAfterItOpenedStaysWhereItWasPut)
{
    if (!OnX11()) {
        RunUnderOpenbox("AScreenMovedAfterItOpenedStaysWhereItWasPut");
        return;
    }
    const QRect area = Area();
    QMainWindow owner;
    owner.setWindowTitle(QStringLiteral("owner"));
    owner.setGeometry(QRect(area.center() - QPoint(300, 200), QSize(600, 400)));
    owner.show();
    WaitForTheWindowManager(owner);
    std::vector<Placed> placed;
    QWidget* opener = &owner;
    QRect moved;
    QRect afterwards;
    OnEachScreen watch([&](CDialog& screen) {
        Measure(screen, *opener, placed);
        if (opener == &owner && placed.size() == 1 && !placed[0].frame.isEmpty()) {
            opener = &screen;
            screen.windowHandle()->setFramePosition(placed[0].frame.topLeft() - QPoint(150, 100));
            WaitForTheWindowManager(screen);
            moved = XFrame(screen.winId());
            CDialog over(206);
            over.DoModal();
            WaitForTheWindowManager(screen);
            afterwards = XFrame(screen.winId());
        }
        QTest::keyClick(&screen, Qt::Key_Escape);
    });
    CDialog screen(206);
    screen.DoModal();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(Text(moved.topLeft()), Text(placed[0].frame.topLeft() - QPoint(150, 100)));
    EXPECT_EQ(Text(afterwards.topLeft()), Text(moved.topLeft()));
}

}   // namespace
