// The progress window: Cancel and Escape both reach the operation; the window
// comes back where it was left, also under a window manager (openbox on an Xvfb
// of the test's own, where the frames are read as the X server has them).
#include "ui/QtServices.h"

#include "platform/Profile.h"
#include "platform/save/LockWait.h"
#include "screens/ScreenShot.h"
#include "support/VirtualX.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

QDialog* OpenProgressDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->findChild<QProgressBar*>())
            return d;
    return nullptr;
}

TEST(QtProgressTest, CancelButtonAndEscapeSetTheCancel)
{
    const Services previous = GetServices();
    InstallQtServices();
    for (bool byEscape : {false, true}) {
        auto view = GetServices().progress->Create("Progress ...");
        view->SetRange(0, 10);
        view->SetPos(3);
        view->SetText("Adding Payees to ATO file ...");
        QDialog* dialog = OpenProgressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Progress ..."));
        EXPECT_EQ(dialog->findChild<QProgressBar*>()->value(), 3);
        EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("Adding Payees to ATO file ..."));
        EXPECT_FALSE(view->Pump());
        if (byEscape) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog, &escape);
        } else {
            dialog->findChild<QPushButton*>()->click();
        }
        EXPECT_TRUE(view->Pump());
        view->Close();
        EXPECT_EQ(OpenProgressDialog(), nullptr);
    }
    InstallServices(previous);
}

// Every line of a stage's text can be read: no carriage return drawn as a blank
// before a line, and a text that wraps makes the window tall enough for it.
TEST(QtProgressTest, TheWholeTextShows)
{
    const Services previous = GetServices();
    InstallQtServices();
    auto view = GetServices().progress->Create("Loading");
    view->SetText("Stage 3 of 6 ......\n\n\rLoading data from .myo file...\n\n");
    QDialog* dialog = OpenProgressDialog();
    ASSERT_NE(dialog, nullptr);
    auto* label = dialog->findChild<QLabel*>();
    EXPECT_EQ(label->text(), QStringLiteral("Stage 3 of 6 ......\n\nLoading data from .myo file...\n\n"));

    view->Close();

    // a window opened on one line of text, then given a text that wraps
    view = GetServices().progress->Create("Loading");
    view->SetText("Adding Payees to ATO file ...");
    QCoreApplication::processEvents();
    view->SetText("Reading the company file Smith and Jones Plumbing and Electrical Contracting Pty Ltd 2023 "
                  "final version, copied from the accountant's office on the last day of the financial year ...");
    QCoreApplication::processEvents();
    dialog = OpenProgressDialog();
    ASSERT_NE(dialog, nullptr);
    label = dialog->findChild<QLabel*>();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_TRUE(dialog->rect().contains(label->geometry()));
    for (QWidget* w : {static_cast<QWidget*>(dialog->findChild<QProgressBar*>()),
                       static_cast<QWidget*>(dialog->findChild<QPushButton*>())}) {
        EXPECT_TRUE(dialog->rect().contains(w->geometry()));
        EXPECT_FALSE(w->geometry().intersects(label->geometry()));
    }
    view->Close();
    InstallServices(previous);
}

// The window's frame lies wholly on the screen's available area whatever
// position was saved, and the position it is left at is saved and found again.
TEST(QtProgressTest, OpensWhollyOnTheScreenAndKeepsItsPlace)
{
    const Services previous = GetServices();
    InstallQtServices();
    ScopedMemoryProfile profile;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        int x, y;
    } saved[] = {
        {"above and left", -1, -20},
        {"far off", 100000, 100000},
        {"far left", -5000, 40},
        {"below", 30, area.bottom() - 5},
    };
    for (const auto& c : saved) {
        SCOPED_TRACE(c.what);
        GetProfile().WriteInt("Settings", "X", c.x);
        GetProfile().WriteInt("Settings", "Y", c.y);
        auto view = GetServices().progress->Create("Progress ...");
        view->SetText("Adding Payees to ATO file ...");
        QDialog* dialog = OpenProgressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(area.contains(dialog->frameGeometry()))
            << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y();
        view->Close();
        // what is saved is a place on the screen
        const QPoint kept(GetProfile().GetInt("Settings", "X", -1), GetProfile().GetInt("Settings", "Y", -1));
        EXPECT_TRUE(area.contains(kept));
    }

    // a place on the screen is kept as it is, from one window to the next
    GetProfile().WriteInt("Settings", "X", area.left() + 50);
    GetProfile().WriteInt("Settings", "Y", area.top() + 60);
    for (int i = 0; i < 3; ++i) {
        auto view = GetServices().progress->Create("Progress ...");
        QDialog* dialog = OpenProgressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->frameGeometry().topLeft(), QPoint(area.left() + 50, area.top() + 60));
        view->Close();
        EXPECT_EQ(GetProfile().GetInt("Settings", "X", -1), area.left() + 50);
        EXPECT_EQ(GetProfile().GetInt("Settings", "Y", -1), area.top() + 60);
    }
    InstallServices(previous);
}

std::string Text(const QPoint& p)
{
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

// Under a window manager the window's frame (title bar and border) comes back
// where the user left it, however often the window is shown: its top left
// corner is the place saved, and that place is saved again, also when the
// window is closed before it was on view.
TEST(QtProgressTest, ComesBackWhereItWasLeftUnderAWindowManager)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
            GTEST_SKIP() << "no xwininfo (scripts/deps installs x11-utils)";
        testsupport::RunOnVirtualX(QStringLiteral("QtProgressTest.ComesBackWhereItWasLeftUnderAWindowManager"),
                                   testsupport::WindowManager::Openbox);
        return;
    }
    const Services previous = GetServices();
    InstallQtServices();
    ScopedMemoryProfile profile;
    const QPoint saved = QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(200, 300);
    GetProfile().WriteInt("Settings", "X", saved.x());
    GetProfile().WriteInt("Settings", "Y", saved.y());
    // the program's main window, framed, for the window to belong to
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Quillon"));
    main.setGeometry(QRect(saved + QPoint(300, 200), QSize(400, 300)));
    const struct {
        bool owner;    // shown over the main window
        bool onView;   // closed once it is on view, else at once
    } showings[] = {{false, true}, {false, true}, {false, false}, {true, true}, {true, false}, {true, true}};
    for (size_t showing = 0; showing < std::size(showings); ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing + 1));
        if (showings[showing].owner && !main.isVisible()) {
            main.show();
            QApplication::setActiveWindow(&main);
            testsupport::WaitForTheWindowManager(main);
        }
        auto view = GetServices().progress->Create("Waiting for a file");
        view->SetText("Another program is using the file. Waiting for it to finish...");
        QDialog* dialog = OpenProgressDialog();
        ASSERT_NE(dialog, nullptr);
        if (showings[showing].onView) {
            testsupport::WaitForTheWindowManager(*dialog);
            const QRect frame = testsupport::XFrame(dialog->winId());
            ASSERT_FALSE(frame.isEmpty());
            EXPECT_GT(frame.height(), dialog->height()) << "the window has no title bar";
            EXPECT_EQ(Text(frame.topLeft()), Text(saved));
        }
        view->Close();
        EXPECT_EQ(Text(QPoint(GetProfile().GetInt("Settings", "X", -1), GetProfile().GetInt("Settings", "Y", -1))),
                  Text(saved));
    }
    InstallServices(previous);
}

// A MYOB load opens a window per stage and each takes its stage text: every
// window has one height, before and after its text, and keeps it while the
// texts change.
TEST(QtProgressTest, KeepsOneHeightThroughALoad)
{
    const Services previous = GetServices();
    InstallQtServices();
    ScopedMemoryProfile profile;
    std::set<int> heights;
    for (int stage = 1; stage <= 6; ++stage) {
        auto view = GetServices().progress->Create("Progress ...");
        QDialog* dialog = OpenProgressDialog();
        ASSERT_NE(dialog, nullptr);
        heights.insert(dialog->height());
        view->SetRange(0, 100);
        view->SetText(CString::Formatted("Stage %d of 6 ......\n\n\rLoading data from .myo file...\n\n", stage));
        QCoreApplication::processEvents();
        heights.insert(dialog->height());
        view->SetText("Adding Payees to ATO file ...");
        QCoreApplication::processEvents();
        heights.insert(dialog->height());
        view->SetText(CString::Formatted("Stage %d of 6 ......\n\n\rLoading data from .myo file...\n\n", stage));
        view->SetPos(50);
        EXPECT_FALSE(view->Pump());
        heights.insert(dialog->height());
        auto* label = dialog->findChild<QLabel*>();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        view->Close();
    }
    EXPECT_EQ(heights.size(), 1u) << *heights.begin() << " " << *heights.rbegin();
    InstallServices(previous);
}

// The window of a wait for another program's lock on a file says which file it
// waits for and offers Cancel, with nothing else: no bar, which no wait of
// unknown length could fill, stands below its text.  The other progress
// windows keep their bar.
TEST(QtProgressTest, TheWaitForAFileShowsItsTextAndCancelAlone)
{
    const Services previous = GetServices();
    InstallQtServices();
    ScopedMemoryProfile profile;
    char folder[] = "/tmp/quillon-wait-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/report.quillon";
    const int held = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);   // another program saving the file
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);

    // the user looks at the window once it has its text, and presses Cancel
    std::string seen = "no window";
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QDialog* dialog = OpenProgressDialog();
        auto* label = dialog ? dialog->findChild<QLabel*>() : nullptr;
        if (!label || label->text().isEmpty())
            return;
        look.stop();
        screenstest::Snap(*dialog, "waiting-for-a-file.png");
        auto* cancel = dialog->findChild<QPushButton*>();
        seen = dialog->windowTitle().toStdString() + ": " + label->text().toStdString();
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (w != label && w != cancel && w->isVisible())
                seen += " | also " + std::string(w->metaObject()->className());
        // and no room kept where the bar was
        if (dialog->height() > dialog->layout()->totalHeightForWidth(dialog->width()))
            seen += " | and room below the text";
        cancel->click();
    });
    look.start(10);
    const LockTaken taken = TakeFileLock(fd, LOCK_SH, CString(path), SystemLockCalls());
    EXPECT_EQ(taken, LockTaken::InUse);
    EXPECT_EQ(seen, "Waiting for a file: Another program is using the file " + path + ". Waiting for it to finish...");
    EXPECT_EQ(OpenProgressDialog(), nullptr);

    // a long operation's window keeps its bar
    auto view = GetServices().progress->Create("Progress ...");
    view->SetText("Adding Payees to ATO file ...");
    QDialog* dialog = OpenProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<QProgressBar*>()->isVisible());
    screenstest::Snap(*dialog, "progress.png");
    view->Close();

    close(fd);
    close(held);
    unlink(path.c_str());
    rmdir(folder);
    InstallServices(previous);
}

}   // namespace
