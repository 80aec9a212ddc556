// The Qt message boxes and file dialogs behind the services: the answer of each
// button, the caption, and the file dialog's name, folder and extension.
#include "ui/QtServices.h"

#include "model/files/QuillonDoc.h"
#include "model/program/HelpPages.h"
#include "model/report/ReportState.h"
#include "platform/Profile.h"
#include "platform/save/AtomicFile.h"
#include "support/QtServicesInstalled.h"
#include "support/ScriptNames.h"
#include "ui/Look.h"
#include "ui/SmallControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::QtServicesInstalled;

// Acts on the first visible window of type T once the event loop runs.
template <class T> void WhenShown(std::function<void(T*)> act)
{
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
                act(t);
                return;
            }
        ADD_FAILURE() << "no window shown";
    });
}

QAbstractButton* ButtonNamed(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST(QtDialogsTest, MessageBoxAnswers)
{
    QtServicesInstalled qt;
    struct Case {
        unsigned type;
        QString press;   // empty: Escape
        int answer;
    };
    const Case cases[] = {
        {MB_YESNOCANCEL, QStringLiteral("&Yes"), IDYES},
        {MB_YESNOCANCEL, QStringLiteral("&No"), IDNO},
        {MB_YESNOCANCEL, QStringLiteral("Cancel"), IDCANCEL},
        {MB_YESNOCANCEL, QString(), IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, QStringLiteral("&No"), IDNO},
        {MB_OKCANCEL, QStringLiteral("OK"), IDOK},
        {MB_OK, QString(), IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press.toStdString() + " " + std::to_string(c.type));
        QString text, title;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            title = box->windowTitle();
            if (c.press.isEmpty()) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &escape);
            } else if (QAbstractButton* b = ButtonNamed(box, c.press)) {
                b->click();
            } else {
                ADD_FAILURE() << "no button";
                box->done(0);
            }
        });
        EXPECT_EQ(AfxMessageBox("Changes have not been saved.\nSave?", c.type), c.answer);
        EXPECT_EQ(text, QStringLiteral("Changes have not been saved.\nSave?"));
        EXPECT_EQ(title, QStringLiteral("Quillon"));
    }
}

// Enter presses the box's default button: the first, or the one the type names.
TEST(QtDialogsTest, MessageBoxDefaultButtons)
{
    QtServicesInstalled qt;
    const struct {
        unsigned type;
        int answer;
    } cases[] = {
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        WhenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        EXPECT_EQ(AfxMessageBox("Open it?", c.type), c.answer);
    }
}

// The help pages' failure texts part their sentences with "\n\r\n\r": the box
// shows one empty line between them and draws no carriage return.
TEST(QtDialogsTest, MessageBoxLineBreaks)
{
    QtServicesInstalled qt;
    const struct {
        const char* text;
        QString shown;
    } cases[] = {
        {"An error occurred.\n\r\n\rPlease send an email.",
         QStringLiteral("An error occurred.\n\nPlease send an email.")},
        {"One\r\nTwo\rThree", QStringLiteral("One\nTwo\nThree")},
        {"A & B && C", QStringLiteral("A & B && C")},
    };
    for (const auto& c : cases) {
        QString text;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            QTest::keyClick(box, Qt::Key_Escape);   // the box's one button, OK
        });
        AfxMessageBox(c.text);
        EXPECT_EQ(text, c.shown);
    }
}

TEST(QtDialogsTest, SaveDialogOffersNameFolderAndExtension)
{
    QtServicesInstalled qt;
    QTemporaryDir dir;
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "quillon";
    request.fileName = "untitled";
    request.filter = "Quillonfiles (*.quillon)|*.quillon|";
    request.initialFolder = CString::FromUtf8(dir.path().toStdString());
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->directory().absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("Quillonfiles (*.quillon)")});
        EXPECT_EQ(d->defaultSuffix(), QStringLiteral("quillon"));
        EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
        QMetaObject::invokeMethod(d, "accept");
    });
    CString path;
    ASSERT_TRUE(GetServices().files->Run(request, path));
    EXPECT_EQ(QString::fromStdString(path.ToUtf8()), QDir(dir.path()).filePath(QStringLiteral("untitled.quillon")));

    WhenShown<QFileDialog>([](QFileDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(GetServices().files->Run(request, path));
}

// A save dialog that refuses read-only files: choosing one (mode 0444, also
// for the superuser) shows why over the dialog, which stays open for another
// choice; the file chosen then is the one returned.
TEST(QtDialogsTest, ASaveDialogRefusesAReadOnlyFileAndStaysOpen)
{
    QtServicesInstalled qt;
    QTemporaryDir dir;
    const QString readOnly = QDir(dir.path()).filePath(QStringLiteral("Lodged.C01"));
    const QString other = QDir(dir.path()).filePath(QStringLiteral("TPAR.C01"));
    {
        QFile f(readOnly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("lodged");
    }
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "*.C01";
    request.filter = "TPAR Files (*.C01)|*.C01|All Files (*.*)|*.*||";
    request.initialFolder = PathFromQt(dir.path());
    request.refuseReadOnly = true;
    QString told;
    bool stayedOpen = false;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        d->selectFile(readOnly);
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            told = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QMetaObject::invokeMethod(d, "accept");
        stayedOpen = d->isVisible();
        d->selectFile(other);
        QMetaObject::invokeMethod(d, "accept");
    });
    CString path;
    ASSERT_TRUE(GetServices().files->Run(request, path));
    EXPECT_EQ(told, QStringLiteral("The file ") + readOnly
                        + QStringLiteral(" is read-only.\nTry again with a different file name."));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(PathToQt(path), other);
    QFile kept(readOnly);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("lodged"));
}

// A read-only file named in any script, chosen in a save dialog that refuses
// them: the message box names it as it is called.  QUILLON_SCREENSHOTS=<folder>
// keeps a picture of each box (message-box-<script>.png).
TEST(QtDialogsTest, AMessageBoxNamesAFileAsItIsCalled)
{
    QtServicesInstalled qt;
    for (const auto& [script, name] : testsupport::kScriptNames) {
        SCOPED_TRACE(script);
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(QString::fromUtf8(name));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("lodged");
        }
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        FileDialogRequest request;
        request.open = false;
        request.filter = "Quillonfiles (*.quillon)|*.quillon|";
        request.initialFolder = PathFromQt(dir.path());
        request.refuseReadOnly = true;
        QString told;
        WhenShown<QFileDialog>([&](QFileDialog* d) {
            d->selectFile(file);
            WhenShown<QMessageBox>([&](QMessageBox* box) {
                told = box->text();
                if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"); folder && *folder)
                    box->grab().save(QString::fromUtf8(folder) + QStringLiteral("/message-box-")
                                     + QString::fromLatin1(script) + QStringLiteral(".png"));
                QTest::keyClick(box, Qt::Key_Return);
            });
            QMetaObject::invokeMethod(d, "accept");
            QMetaObject::invokeMethod(d, "reject");
        });
        CString path;
        EXPECT_FALSE(GetServices().files->Run(request, path));
        EXPECT_EQ(told.toStdString(), (QStringLiteral("The file ") + file
                                       + QStringLiteral(" is read-only.\nTry again with a different file name."))
                                          .toStdString());
    }
}

TEST(QtDialogsTest, AChosenFileWithAnyNameIsTheFileOpened)
{
    QtServicesInstalled qt;
    QTemporaryDir dir;
    // "é" is in the program's 8-bit text, "Ł" is not: both must reach the file
    const QString name = QString::fromUtf8("Caf\xc3\xa9 \xc5\x81\xc3\xb3"
                                           "d\xc5\xba.quillon");
    const QString full = QDir(dir.path()).filePath(name);
    {
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("report bytes");
    }
    FileDialogRequest request;
    request.open = true;
    request.filter = "Quillonfiles (*.quillon)|*.quillon|";
    request.initialFolder = PathFromQt(dir.path());
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->directory().absolutePath(), QDir(dir.path()).absolutePath());
        d->selectFile(full);
        QMetaObject::invokeMethod(d, "accept");
    });
    CString path;
    ASSERT_TRUE(GetServices().files->Run(request, path));
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "report bytes");
    EXPECT_EQ(PathToQt(path), full);
    EXPECT_EQ(PathToQt(FileTitleOfPath(path)), name);   // shown as the file is called
}

// The advice folder picker: the window title is the first line of its text and
// the whole note shows above the folders, every line of it; the chosen folder
// comes back ending with "/".
TEST(QtDialogsTest, FolderPickerShowsItsNoteWhole)
{
    QtServicesInstalled qt;
    QTemporaryDir dir;
    const CString savedPurpose = g_strFolderPurpose;
    const CString savedStart = g_strPathPdfAdvices;
    g_strFolderPurpose = "1";
    g_strPathPdfAdvices = PathFromQt(dir.path()) + "/";
    g_bFolderDialogCancelled = 0;
    QString title;
    QString note;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        if (auto* label = d->findChild<QLabel*>(QStringLiteral("folderNote")); label && label->isVisible()) {
            note = label->text();
            // the note is drawn whole: its lines fit the room it has
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_TRUE(d->rect().contains(label->geometry()));
        }
        if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"); folder && *folder)
            d->grab().save(QString::fromUtf8(folder) + QStringLiteral("/advice-folder.png"));
        QMetaObject::invokeMethod(d, "accept");
    });
    {
        CFolderDialog pick;
    }
    EXPECT_EQ(title, QStringLiteral("Select folder for PDF Advices."));
    EXPECT_EQ(note, QStringLiteral("Select folder for PDF Advices. \n\nNOTE - if filename exists, _01 _02 _03 _04 "
                                   "_05 or _06 will be appended to file name!"));
    EXPECT_EQ(g_bFolderDialogCancelled, 0);
    EXPECT_EQ(PathToQt(g_strChosenFolder), QDir(dir.path()).absolutePath() + QStringLiteral("/"));
    g_strFolderPurpose = savedPurpose;
    g_strPathPdfAdvices = savedStart;
}

// An opener still running after the wait is waiting for the browser it
// started (xdg-open without GNOME or KDE runs the browser itself): the page
// counts as opened, the busy cursor goes, the opener is left to run, and the
// next request starts an opener of its own.  Here the openers wait until the test opens their pipe
// for writing, which it can only do while one still runs.
TEST(QtWebTest, OpenerStillRunningAfterTheWaitCountsAsOpened)
{
    ScopedMemoryProfile profile;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("release")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QString starts = dir.filePath(QStringLiteral("starts"));
    const QString opener = dir.filePath(QStringLiteral("opener"));
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(starts) + "'\nread line < '" + fifo + "'\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    WriteProfileString(kWebSection, "Browser Opener", FromQt(opener));
    SetBrowserOpenerWaitForTests(100);
    std::vector<bool> told;
    QtWebService().OpenUrl("https://example.test/1", [&](bool opened) { told.push_back(opened); });
    ASSERT_NE(QApplication::overrideCursor(), nullptr) << "no busy cursor while the opener is awaited";
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, 60000));
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_FALSE(BrowserOpenerAwaited());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor stays after the wait";
    QtWebService().OpenUrl("https://example.test/2", [&](bool opened) { told.push_back(opened); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 2; }, 60000));
    EXPECT_EQ(told, (std::vector<bool>{true, true}));
    SetBrowserOpenerWaitForTests(kBrowserOpenerWaitMs);
    QFile startsFile(starts);
    ASSERT_TRUE(startsFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(startsFile.readAll(), QByteArray("https://example.test/1\nhttps://example.test/2\n"));

    // the openers still run: they take the pipe (within a 60 s hang guard) and then end
    int writer = -1;
    for (QDeadlineTimer guard(60000); writer < 0 && !guard.hasExpired(); QTest::qWait(20))
        writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0) << "the opener was stopped";
    ::close(writer);
}

// The program ends while an opener is awaited (its window closed meanwhile):
// it ends at once, and leaves the opener to run (it may be the user's browser).
// The opener writes down that it started and then waits until the test opens
// its pipe for writing, which the test can only do while it still runs.
TEST(QtWebTest, ProgramEndsWhileAnOpenerIsAwaited)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("release")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QString started = dir.filePath(QStringLiteral("started"));
    const QString opener = dir.filePath(QStringLiteral("opener"));
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n: > '" + QFile::encodeName(started) + "'\nread line < '" + fifo + "'\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcess program;
    program.setProgram(QStringLiteral(QUILLON_OPENER_EXIT_PROBE));
    program.setArguments({opener, started});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // the still running opener's process object is left behind on purpose
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    ASSERT_TRUE(QFile::exists(started)) << "the opener did not start";

    const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    EXPECT_GE(writer, 0) << "the opener was stopped";
    if (writer >= 0)
        ::close(writer);   // the opener ends
}

}   // namespace
