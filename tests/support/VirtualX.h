// Running a case of a window test program once more on X11, under a virtual X
// server (Xvfb) of its own, for what the offscreen platform does not have: the
// X selection, or a window manager's frames (openbox, as scripts/serve-vnc
// serves the program with).  Every wait has a hang guard only.  On that
// display, the frames of the windows as the X server has them (xwininfo).
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

enum class WindowManager { None, Openbox };

// Runs the case `testName` (Suite.Case) of this program on a fresh Xvfb, with
// the window manager `wm` running there before the case starts; the case must
// pass there.  Skips when Xvfb or the window manager is missing.
inline void RunOnVirtualX(const QString& testName, WindowManager wm = WindowManager::None)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "no Xvfb (scripts/deps installs it)";
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (wm == WindowManager::Openbox && openbox.isEmpty())
        GTEST_SKIP() << "no openbox (scripts/deps installs it)";
    QProcess server;
    // the server writes its display number once it takes connections
    server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    ASSERT_TRUE(server.waitForStarted(30000));
    QByteArray display;
    while (!display.contains('\n') && server.waitForReadyRead(30000))
        display += server.readAllStandardOutput();
    ASSERT_TRUE(display.contains('\n')) << server.readAllStandardError().toStdString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display.trimmed()));

    // openbox with its own settings (none of the user's), which runs its
    // start-up command, and so says it is ready, once it manages the screen
    QTemporaryDir wmHome;
    QProcess manager;
    if (wm == WindowManager::Openbox) {
        ASSERT_TRUE(wmHome.isValid());
        QProcessEnvironment wmEnv = env;
        wmEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), wmHome.filePath(QStringLiteral("config")));
        wmEnv.insert(QStringLiteral("XDG_CACHE_HOME"), wmHome.filePath(QStringLiteral("cache")));
        manager.setProcessEnvironment(wmEnv);
        manager.start(openbox, {"--sm-disable", "--startup", "echo window-manager-ready"});
        ASSERT_TRUE(manager.waitForStarted(30000));
        QByteArray said;
        while (!said.contains("window-manager-ready") && manager.waitForReadyRead(30000))
            said += manager.readAllStandardOutput();
        ASSERT_TRUE(said.contains("window-manager-ready")) << manager.readAllStandardError().toStdString();
    }

    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    const bool finished = run.waitForFinished(300000);   // a hang guard only
    const std::string output = run.readAll().toStdString();
    if (!finished) {
        run.kill();
        run.waitForFinished(30000);
    }
    if (wm == WindowManager::Openbox) {
        manager.terminate();
        manager.waitForFinished(30000);
    }
    server.terminate();
    server.waitForFinished(30000);
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(run.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

// What xwininfo says of a window of this display.
inline QString XWinInfo(const QStringList& arguments)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), arguments);
    if (!info.waitForFinished(30000))   // a hang guard only
        return {};
    return QString::fromLocal8Bit(info.readAllStandardOutput());
}

inline unsigned long WindowIdAfter(const QString& text, const QString& label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(R"(\s+(0x[0-9a-fA-F]+))"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toULong(nullptr, 16) : 0;
}

inline int NumberAfter(const QString& text, const QString& label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(R"(\s+(-?\d+))"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

inline QString Hex(unsigned long id)
{
    return QStringLiteral("0x") + QString::number(id, 16);
}

// The frame of the window `id` as the X server has it: the window's ancestor
// that is a child of the root window (the frame the window manager put it in).
inline QRect XFrame(WId id)
{
    unsigned long top = id;
    for (int depth = 0; depth < 16; ++depth) {
        const QString tree = XWinInfo({QStringLiteral("-id"), Hex(top), QStringLiteral("-tree")});
        const unsigned long root = WindowIdAfter(tree, QStringLiteral("Root window id:"));
        const unsigned long parent = WindowIdAfter(tree, QStringLiteral("Parent window id:"));
        if (root == 0 || parent == 0)
            return {};
        if (parent == root)
            break;
        top = parent;
    }
    const QString info = XWinInfo({QStringLiteral("-id"), Hex(top)});
    return QRect(NumberAfter(info, QStringLiteral("Absolute upper-left X:")),
                 NumberAfter(info, QStringLiteral("Absolute upper-left Y:")),
                 NumberAfter(info, QStringLiteral("Width:")), NumberAfter(info, QStringLiteral("Height:")));
}

// Waits until the window manager has done all the program asked of it up to
// now: `window` is on view (the program has seen it exposed, so it has
// placed it), and then a small window of the test's own, asked for after
// that, is on view too (the window manager takes requests in turn).
inline void WaitForTheWindowManager(QWidget& window)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    QWidget marker(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    marker.setAttribute(Qt::WA_ShowWithoutActivating);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    marker.setGeometry(QRect(area.bottomRight() - QPoint(1, 1), QSize(2, 2)));
    marker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&marker, 30000));
}

}   // namespace testsupport
