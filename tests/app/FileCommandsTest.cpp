// File, New / Open / Save / recent files, the start-up and its choices, and the
// Generate screen through the real report-file writers.
#include "ShellTestSupport.h"

#include "app/Generate.h"
#include "app/MainFrame.h"
#include "app/QuillonView.h"
#include "app/StartupScreens.h"
#include "app/UpdateCheck.h"
#include "model/operations/SenderOps.h"
#include "platform/Archive.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveMark.h"
#include "screens/PayeesInc.h"
#include "support/ProjectVersion.h"
#include "support/ScreenTest.h"
#include "support/ScriptNames.h"

#include "FolderSyncFails.h"
#include "ReadOnlyMount.h"
#include "SaveAccess.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace shelltest;

namespace {

const CString kQuestionNew =
    "Changes have not been saved. Do you want save \nthis Quillon File before opening a new file?";
const CString kQuestionOpen =
    "Changes have not been saved. Do you want save \nthis Quillon File before opening another file?";

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void BuildSmallReport()
{
    g_nYearEnded = 2020;
    g_strYearEnded = "2020";
    g_strYearPrevious = "2019";
    g_nDataSource = 1;
    g_strPayerName = "Payer & Sons";
    g_strPayerAbn = "53004085616";
    g_strStepPayer = "2";
    g_strSenderName = "Sender Pty Ltd";
    g_strStepSender = "2";
    AddPayee(1).AddTransaction(Transaction(1, 1, 110.40, 10.04, 0));
    AddPayee(2, "0").AddTransaction(Transaction(2, 2, 99, 9, 0));
    g_nLastPayeeId = 2;
    g_nLastTransId = 2;
}

// The Startup Options screen's step: the source button `button`, then `close`.
ScopedModalScript::Step StartupChoice(int button, int close = IDOK)
{
    return [button, close](CDialog& d) {
        d.Click(button);
        d.Click(close);
    };
}

class FileCommandsTest : public ShellTest {
protected:
    // A saved report of year 2015 with one payee, at the head of the recent list.
    CString SaveOtherFile()
    {
        ResetReport();
        g_nYearEnded = 2015;
        g_strYearEnded = "2015";
        g_nDataSource = 3;
        AddPayee(7);
        const CString path = File("other.quillon").c_str();
        EXPECT_TRUE(GetActiveDocument()->BaseSaveDocument(path));
        TheApp().RecentFiles().AddToRecentFileList(path);
        ResetReport();
        g_nDataSource = 0;
        return path;
    }
    // The main window's action for `keys` ("Ctrl+S"); null when none has them.
    QAction* ShortcutAction(const char* keys)
    {
        QAction* found = nullptr;
        for (QAction* a : frame.actions())
            if (a->shortcut() == QKeySequence(QString::fromLatin1(keys)))
                found = a;
        return found;
    }
    CMainFrame frame;
};

TEST_F(FileCommandsTest, UnsavedChangesQuestionForNewOpenAndRecent)
{
    enum Command { New, Open, Recent };
    enum Answer { Cancel, No, Yes, YesSaveCancelled };
    for (Command cmd : {New, Open, Recent}) {
        for (Answer answer : {Cancel, No, Yes, YesSaveCancelled}) {
            SCOPED_TRACE(testing::Message() << "command " << cmd << " answer " << answer);
            const CString other = SaveOtherFile();
            std::filesystem::remove(File("saved.quillon"));
            BuildSmallReport();
            GetActiveDocument()->MakeUntitled();
            GetActiveDocument()->SetModifiedFlag(true);
            svc.messages.shown.clear();
            svc.messages.answers = {answer == Cancel ? IDCANCEL : answer == No ? IDNO : IDYES};
            svc.files.answers.clear();
            if (answer == Yes)
                svc.files.answers.push_back(File("saved.quillon").c_str());
            if (answer == YesSaveCancelled)
                svc.files.answers.push_back("");
            if (cmd == Open)
                svc.files.answers.push_back(other);

            ScopedModalScript script;
            script.Then(172, [](CDialog& d) {
                d.Click(1137);
                d.Click(IDOK);
            });
            if (cmd == New)
                CQuillonApp::OnNewFile();
            else if (cmd == Open)
                CQuillonApp::OnOpenSavedFile();
            else
                CQuillonApp::OnRecentFile(ID_FILE_MRU_FILE1);

            ASSERT_FALSE(svc.messages.Texts().empty());
            EXPECT_EQ(svc.messages.Texts()[0], cmd == Open ? kQuestionOpen : kQuestionNew);
            const bool stopped = answer == Cancel || answer == YesSaveCancelled;
            EXPECT_EQ(Exists(File("saved.quillon")), answer == Yes);
            if (stopped) {
                // the report and its unsaved changes stay as they were
                EXPECT_EQ(g_mapPayees.size(), 2u);
                EXPECT_EQ(g_nYearEnded, 2020);
                EXPECT_EQ(g_nDataSource, 1);
                EXPECT_TRUE(GetActiveDocument()->IsModified());
                EXPECT_TRUE(script.opened.empty());
                continue;
            }
            EXPECT_FALSE(GetActiveDocument()->IsModified());
            if (cmd == New) {
                EXPECT_EQ(script.opened, std::vector<int>{172});
                EXPECT_TRUE(g_mapPayees.empty());
                EXPECT_EQ(g_nDataSource, 1);
                EXPECT_EQ(GetActiveDocument()->GetTitle(), "untitled");
                EXPECT_EQ(g_strFileTitle, "Untitled");
            } else {
                EXPECT_EQ(g_nYearEnded, 2015);
                EXPECT_EQ(g_mapPayees.size(), 1u);
                EXPECT_EQ(g_nDataSource, 3);
                EXPECT_EQ(g_strFileTitle, "other.quillon");
                EXPECT_EQ(GetActiveDocument()->GetPathName(), other);
            }
        }
    }
}

TEST_F(FileCommandsTest, SaveNewCancelledOpenShowsTheSameReport)
{
    CQuillonView* view = frame.View();
    BuildSmallReport();
    GetActiveDocument()->SetModifiedFlag(true);
    view->RefreshMainView();
    const MainViewState before = view->LastState();

    const CString path = File("round.quillon").c_str();
    svc.files.answers = {path};
    CQuillonApp::OnSaveFile();
    ASSERT_EQ(svc.files.requests.size(), 1u);
    EXPECT_FALSE(svc.files.requests[0].open);
    EXPECT_EQ(svc.files.requests[0].fileName, "untitled");
    EXPECT_EQ(svc.files.requests[0].defaultExt, "quillon");
    EXPECT_EQ(svc.files.requests[0].initialFolder, g_strPathSavedFiles);
    EXPECT_TRUE(svc.files.requests[0].overwritePrompt);
    EXPECT_TRUE(Exists(path.ToStdString()));
    EXPECT_FALSE(GetActiveDocument()->IsModified());

    {
        ScopedModalScript script;
        script.Then(172, [](CDialog& d) { d.Click(IDCANCEL); });
        CQuillonApp::OnNewFile();
        EXPECT_EQ(script.opened, std::vector<int>{172});
    }
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(g_nDataSource, 0);
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "untitled");
    EXPECT_EQ(view->GetDlgItemText(1121), "0 of 0");

    svc.files.answers = {path};
    CQuillonApp::OnOpenSavedFile();
    const MainViewState& after = view->LastState();
    EXPECT_EQ(after.countText, before.countText);
    EXPECT_EQ(after.grossText, before.grossText);
    EXPECT_EQ(after.gstText, before.gstText);
    EXPECT_EQ(after.payerLine, before.payerLine);
    EXPECT_EQ(after.senderLine, before.senderLine);
    EXPECT_EQ(after.payerAbn, before.payerAbn);
    EXPECT_EQ(after.yearText, before.yearText);
    EXPECT_EQ(after.sourceText, before.sourceText);
    EXPECT_EQ(view->GetDlgItemText(1146), "Payer & Sons");
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "round.quillon");
    EXPECT_EQ(g_strFileTitle, "round.quillon");
    EXPECT_EQ(TheApp().RecentFiles().GetEntry(0), path);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("round.quillon[*] - Quillon"));
    EXPECT_FALSE(frame.isWindowModified());

    // Save on an opened report offers the file's own name
    svc.files.answers = {""};
    CQuillonApp::OnSaveFile();
    EXPECT_EQ(svc.files.requests.back().fileName, "round.quillon");
}

TEST_F(FileCommandsTest, OpenCancelledKeepsTheReportAndARefusedOneLeavesItUntitledAndEmpty)
{
    const CString other = SaveOtherFile();
    BuildSmallReport();
    GetActiveDocument()->SetPathName(other, false);
    g_strFileTitle = "other.quillon";

    // Cancel in the open dialog: the open report stays as it was, file and all
    svc.files.answers = {""};
    CQuillonApp::OnOpenSavedFile();
    EXPECT_EQ(g_mapPayees.size(), 2u);
    EXPECT_EQ(g_nYearEnded, 2020);
    EXPECT_EQ(GetActiveDocument()->GetPathName(), other);
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "other.quillon");
    EXPECT_EQ(g_strFileTitle, "other.quillon");
    EXPECT_EQ(g_nDataSource, 1);
    EXPECT_EQ(g_bDataFromFile, 0);

    // unsaved changes, No to the question, then Cancel: still there, still unsaved
    GetActiveDocument()->SetModifiedFlag(true);
    svc.messages.answers = {IDNO};
    svc.files.answers = {""};
    CQuillonApp::OnOpenSavedFile();
    EXPECT_EQ(g_mapPayees.size(), 2u);
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    GetActiveDocument()->SetModifiedFlag(false);

    // a file that is not a working file
    const std::string bad = File("bad.quillon");
    std::ofstream(bad, std::ios::binary) << "\x04XXXX and nothing a working file holds";
    BuildSmallReport();
    svc.files.answers = {bad.c_str()};
    svc.messages.shown.clear();
    CQuillonApp::OnOpenSavedFile();
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "untitled");
    EXPECT_EQ(g_nDataSource, 0);
    EXPECT_EQ(g_bDataFromFile, 0);
    EXPECT_FALSE(svc.messages.Texts().empty());

    // Ctrl+S now asks for a name instead of writing over the earlier file
    const auto sizeBefore = std::filesystem::file_size(other.ToStdString());
    svc.files.answers = {""};
    CQuillonApp::OnFileSave();
    EXPECT_EQ(std::filesystem::file_size(other.ToStdString()), sizeBefore);
    EXPECT_FALSE(svc.files.requests.back().open);
}

// A working file loaded from MYOB with TPAR.C01 copies, cut short after them.
CString SaveDamagedMyobFile(const std::string& path)
{
    ResetReport();
    g_nYearEnded = 2020;
    g_strYearEnded = "2020";
    g_nDataSource = 3;
    g_bDataFromFile = 1;
    g_strC01Loaded = "Yes";
    g_strC01Year = "2019";
    for (int i = 1; i < 18; ++i)
        g_astrSenderC01[i] = CString::Formatted("sender copy %d", i);
    for (CString& s : g_astrPayerC01)
        s = "payer copy";
    AddPayee(1).AddTransaction(Transaction(1, 1, 100, 10, 0));
    std::string bytes = GetActiveDocument()->SaveToBytes();
    bytes.resize(bytes.size() - 12);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ResetReport();
    g_nDataSource = 0;
    g_bDataFromFile = 0;
    g_strC01Loaded.Empty();
    return CString(path);
}

void ExpectNoSourceAndNoCopies()
{
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(g_nDataSource, 0);
    EXPECT_EQ(g_bDataFromFile, 0);
    EXPECT_EQ(g_strC01Loaded, "");
    EXPECT_EQ(g_strC01Year, "");
    for (const CString& s : g_astrSenderC01)
        EXPECT_EQ(s, "");
    for (const CString& s : g_astrPayerC01)
        EXPECT_EQ(s, "");
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "untitled");
    if (CQuillonView* view = GetMainView()) {
        view->RefreshMainView();
        EXPECT_EQ(view->GetDlgItemText(1140), "");
    }
}

TEST_F(FileCommandsTest, ARefusedOpenClearsTheDataSourceAndTheCopiesOnEveryPath)
{
    const CString damaged = SaveDamagedMyobFile(File("damaged.quillon"));
    {
        // the damage lies after the source and the copies
        g_nDataSource = 0;
        std::ifstream in(damaged.ToStdString(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(GetActiveDocument()->LoadFromBytes(bytes));
    }
    enum Path { FileOpen, Recent, CommandLine, Startup };
    for (Path path : {FileOpen, Recent, CommandLine, Startup}) {
        SCOPED_TRACE(testing::Message() << "path " << path);
        BuildSmallReport();
        g_bDataFromFile = 1;
        svc.messages.shown.clear();
        svc.files.answers.clear();
        switch (path) {
        case FileOpen:
            svc.files.answers = {damaged};
            CQuillonApp::OnOpenSavedFile();
            break;
        case Recent:
            TheApp().RecentFiles().AddToRecentFileList(damaged);
            CQuillonApp::OnRecentFile(ID_FILE_MRU_FILE1);
            break;
        case CommandLine:
            ASSERT_FALSE(GetActiveDocument()->OpenDocumentFile(damaged));
            break;
        case Startup: {
            svc.files.answers = {damaged};
            ScopedModalScript script;
            script.Then(CStartingFile::IDD, StartupChoice(CStartingFile::kOpenSaved));
            RunStartupOptions();
            break;
        }
        }
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Unexpected file format."});
        ExpectNoSourceAndNoCopies();
    }
}

TEST_F(FileCommandsTest, TheDataSourceChangesOnlyWhenALoadCompletes)
{
    const std::string notReport = File("TPAR.C01");
    std::ofstream(notReport, std::ios::binary) << "this is not a report file\n";
    struct Case {
        const char* name;
        int startupButton;   // Startup Options
        int newFileButton;   // New File
        std::function<void(ScopedModalScript&)> loader;
        std::vector<CString> files;
    };
    const std::vector<Case> cases = {
        {"MYOB, Escape",
         1143,
         1139,
         [](ScopedModalScript& s) { s.Then(144, [](CDialog& d) { testsupport::PressEscape(d); }); },
         {}},
        {"MYOB, Cancel", 1143, 1139, [](ScopedModalScript& s) { s.Then(144, [](CDialog& d) { d.Click(1094); }); }, {}},
        {"TPAR.C01, dialog cancelled", 1145, 1214, [](ScopedModalScript&) {}, {""}},
        {"TPAR.C01, invalid file", 1145, 1214, [](ScopedModalScript&) {}, {CString(notReport)}},
        {"tab import cancelled",
         1142,
         1138,
         [](ScopedModalScript& s) {
             s.Then(180, [](CDialog& d) { d.Click(IDCANCEL); });
             s.Then(CPayeesInc::IDD, [](CDialog& d) { d.Click(CPayeesInc::kClose); });
         },
         {}},
    };
    for (const Case& c : cases) {
        for (bool atStartup : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (atStartup ? " at start-up" : " from File, New"));
            BuildSmallReport();
            GetActiveDocument()->SetModifiedFlag(false);
            svc.files.answers.assign(c.files.begin(), c.files.end());
            svc.messages.fallback = IDNO;   // keep the file's year
            ScopedModalScript script;
            const int button = atStartup ? c.startupButton : c.newFileButton;
            script.Then(atStartup ? 173 : 172, [button](CDialog& d) {
                d.Click(button);
                d.Click(IDOK);
            });
            c.loader(script);
            if (atStartup)
                RunStartupOptions();
            else
                CQuillonApp::OnNewFile();
            EXPECT_TRUE(script.unexpected.empty());
            EXPECT_EQ(g_nDataSource, 0);
            EXPECT_EQ(g_bDataFromFile, 0);
            EXPECT_TRUE(g_mapPayees.empty());
            EXPECT_EQ(frame.View()->GetDlgItemText(1140), "");
        }
    }
}

TEST_F(FileCommandsTest, EveryStartupChoiceStartsFromAnEmptyUntitledReport)
{
    struct Case {
        const char* name;
        int button;
        std::function<void(ScopedModalScript&)> loader;
        std::vector<CString> files;
        int source;
    };
    const std::vector<Case> cases = {
        {"typed in", 1141, [](ScopedModalScript&) {}, {}, 1},
        {"tab import",
         1142,
         [](ScopedModalScript& s) {
             s.Then(180, [](CDialog& d) { d.Click(IDCANCEL); });
             s.Then(CPayeesInc::IDD, [](CDialog& d) { d.Click(CPayeesInc::kClose); });
         },
         {},
         0},
        {"MYOB",
         1143,
         [](ScopedModalScript& s) { s.Then(144, [](CDialog& d) { testsupport::PressEscape(d); }); },
         {},
         0},
        {"TPAR.C01", 1145, [](ScopedModalScript&) {}, {""}, 0},
    };
    const CString cmdline = File("cmdline.quillon").c_str();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // a file named on the command line is open
        BuildSmallReport();
        ASSERT_TRUE(GetActiveDocument()->BaseSaveDocument(cmdline));
        GetActiveDocument()->SetPathName(cmdline, false);
        g_strFileTitle = "cmdline.quillon";
        const auto sizeBefore = std::filesystem::file_size(cmdline.ToStdString());
        svc.files.answers.assign(c.files.begin(), c.files.end());
        {
            ScopedModalScript script;
            script.Then(CStartingFile::IDD, StartupChoice(c.button));
            c.loader(script);
            RunStartupOptions();
            EXPECT_TRUE(script.unexpected.empty());
        }
        EXPECT_TRUE(g_mapPayees.empty());
        EXPECT_EQ(g_nYearEnded, 0);
        EXPECT_EQ(g_strPayerName, "");
        EXPECT_EQ(g_nDataSource, c.source);
        EXPECT_EQ(GetActiveDocument()->GetTitle().CompareNoCase("untitled"), 0);
        EXPECT_EQ(GetActiveDocument()->GetPathName(), g_strPathSavedFiles + "/untitled");

        // Ctrl+S asks for a name instead of writing over the command line's file
        g_strPayerName = "Typed in";
        GetActiveDocument()->SetModifiedFlag(true);
        svc.files.answers = {""};
        const size_t requests = svc.files.requests.size();
        CQuillonApp::OnFileSave();
        EXPECT_EQ(svc.files.requests.size(), requests + 1);
        EXPECT_EQ(std::filesystem::file_size(cmdline.ToStdString()), sizeBefore);
        GetActiveDocument()->SetModifiedFlag(false);
    }

    // Cancel on Startup Options keeps the command line's file as it is
    BuildSmallReport();
    g_nDataSource = 3;
    GetActiveDocument()->SetPathName(cmdline, false);
    g_strFileTitle = "cmdline.quillon";
    ScopedModalScript script;
    script.Then(CStartingFile::IDD, StartupChoice(CStartingFile::kManual, IDCANCEL));
    RunStartupOptions();
    EXPECT_EQ(g_mapPayees.size(), 2u);
    EXPECT_EQ(g_nDataSource, 3);
    EXPECT_EQ(GetActiveDocument()->GetPathName(), cmdline);
    EXPECT_EQ(g_strFileTitle, "cmdline.quillon");
}

// A file given on the command line that could not be opened for now only
// (the user chose to open nothing after a save of it that did not finish, or
// another program was saving it) leaves the program running with an empty,
// untitled report, as a file of another version does.
TEST_F(FileCommandsTest, ACommandLineFileNotOpenedForNowLeavesTheProgramRunning)
{
    const CString path = SaveOtherFile();
    atotest::TempDir documents;
    StartupOptions options;
    options.documentsFolder = documents.path().c_str();
    options.commandLineFile = path;
    options.versionCheck = false;
    options.showWindow = false;
    options.runStartupOptions = false;
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "the user opens nothing" : "another program is saving it");
        svc.messages.shown.clear();
        svc.progress.log.cancelAtPump = 1;
        const int held = open(path, O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        if (marked) {
            const std::string mark = SaveMark::Begin(0, 0, 0).Bytes();
            ASSERT_EQ(fsetxattr(held, SaveMark::kName, mark.data(), mark.size(), 0), 0);
            svc.messages.answers = {IDCANCEL};
        } else {
            ASSERT_EQ(flock(held, LOCK_EX), 0);
        }
        const bool running = TheApp().InitInstance(options);
        close(held);
        EXPECT_TRUE(running);
        ASSERT_EQ(svc.messages.Texts().size(), 1u);
        EXPECT_TRUE(g_mapPayees.empty());
        EXPECT_EQ(GetActiveDocument()->GetTitle(), "untitled");
        if (running)
            TheApp().ExitInstance();
    }
}

TEST_F(FileCommandsTest, ACommandLineFileOfAnotherVersionLeavesTheProgramRunning)
{
    std::string bytes;
    {
        CArchive ar(bytes);
        ar.WriteString("NOT A QUILLON MARK");
        ar.WriteInt(5);
    }
    const std::string path = File("older.quillon");
    std::ofstream(path, std::ios::binary) << bytes;
    atotest::TempDir documents;
    StartupOptions options;
    options.documentsFolder = documents.path().c_str();
    options.commandLineFile = path.c_str();
    options.versionCheck = false;
    options.showWindow = false;
    options.runStartupOptions = false;
    g_nDataSource = 3;
    ASSERT_TRUE(TheApp().InitInstance(options));
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Wrong Format, cannot open this file."});
    EXPECT_EQ(g_bWrongFormat, 0);
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(g_nDataSource, 0);
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "untitled");
    EXPECT_NE(GetActiveDocument()->GetPathName(), CString(path));
    EXPECT_EQ(TheApp().MainFrame()->windowTitle(), QStringLiteral("untitled[*] - Quillon"));
    TheApp().ExitInstance();
}

// A recent file that could not be opened for now only stays on the list:
// another program was saving it (the wait's window cancelled), or the user
// chose to open nothing after a save of it that did not finish.
TEST_F(FileCommandsTest, ARecentFileNotOpenedForNowStaysOnTheList)
{
    const CString path = SaveOtherFile();
    const SaveMark mark = SaveMark::Begin(0, 0, 0);
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "the user opens nothing" : "another program is saving it");
        svc.messages.shown.clear();
        svc.progress.log.cancelAtPump = 1;
        const int held = open(path, O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        if (marked) {
            ASSERT_EQ(fsetxattr(held, SaveMark::kName, mark.Bytes().data(), mark.Bytes().size(), 0), 0);
            svc.messages.answers = {IDCANCEL};
        } else {
            ASSERT_EQ(flock(held, LOCK_EX), 0);
        }
        CQuillonApp::OnRecentFile(ID_FILE_MRU_FILE1);
        close(held);
        ASSERT_EQ(svc.messages.Texts().size(), 1u);
        EXPECT_NE(svc.messages.Texts()[0].Find(marked ? "did not finish" : "is being saved by another program"), -1)
            << svc.messages.Texts()[0].ToStdString();
        ASSERT_EQ(TheApp().RecentFiles().GetSize(), 1);
        EXPECT_EQ(TheApp().RecentFiles().GetEntry(0), path);
        EXPECT_TRUE(g_mapPayees.empty());
    }
}

TEST_F(FileCommandsTest, RecentEntriesDeletedWrongFormatAndOutOfRange)
{
    const CString other = SaveOtherFile();
    const CString gone = File("gone.quillon").c_str();
    std::ofstream(gone.ToStdString()) << "x";
    TheApp().RecentFiles().AddToRecentFileList(gone);
    std::filesystem::remove(gone.ToStdString());

    // index outside the list: nothing happens
    BuildSmallReport();
    CQuillonApp::OnRecentFile(ID_FILE_MRU_FILE1 + 3);
    CQuillonApp::OnRecentFile(ID_FILE_MRU_FILE1 - 1);
    EXPECT_EQ(g_mapPayees.size(), 2u);
    EXPECT_EQ(TheApp().RecentFiles().GetSize(), 2);

    // a deleted file: reported, the entry goes, the report is empty and untitled
    CQuillonApp::OnRecentFile(ID_FILE_MRU_FILE1);
    EXPECT_FALSE(svc.messages.Texts().empty());
    ASSERT_EQ(TheApp().RecentFiles().GetSize(), 1);
    EXPECT_EQ(TheApp().RecentFiles().GetEntry(0), other);
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "untitled");

    // a file with another version mark
    std::string bytes;
    {
        CArchive ar(bytes);
        ar.WriteString("NOT A QUILLON MARK");
        ar.WriteInt(5);
    }
    std::ofstream(other.ToStdString(), std::ios::binary | std::ios::trunc) << bytes;
    BuildSmallReport();
    svc.messages.shown.clear();
    CQuillonApp::OnRecentFile(ID_FILE_MRU_FILE1);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Wrong Format, cannot open this file."});
    EXPECT_EQ(g_bWrongFormat, 0);
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "untitled");
    EXPECT_EQ(TheApp().RecentFiles().GetSize(), 1);
}

TEST_F(FileCommandsTest, NewFileScreenChoicesAndOk)
{
    g_nDataSource = 0;
    ScopedModalScript script;
    script.Then(172, [&](CDialog& d) {
        d.Click(IDOK);
        EXPECT_TRUE(d.IsRunning());
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Please choose an option before proceeding."});
        auto& screen = static_cast<cNewFileType&>(d);
        d.Click(1139);
        EXPECT_EQ(screen.Choice(), 3);
        d.Click(1214);
        EXPECT_EQ(screen.Choice(), 5);
        d.Click(1138);
        EXPECT_EQ(screen.Choice(), 2);
        // the report's source is left alone until a load completes
        EXPECT_EQ(g_nDataSource, 0);
        d.Click(IDOK);
    });
    // the tab-delimited import, cancelled, then the included payees
    script.Then(180, [](CDialog& d) { d.Click(IDCANCEL); });
    script.Then(CPayeesInc::IDD, [](CDialog& d) { d.Click(CPayeesInc::kClose); });
    CQuillonApp::OnNewFile();
    EXPECT_EQ(script.opened, (std::vector<int>{172, 180, 158}));
    EXPECT_EQ(g_nDataSource, 0);
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "Untitled");
    EXPECT_EQ(frame.View()->GetDlgItemText(1140), "");
    EXPECT_TRUE(frame.View()->IsItemEnabled(1127));
}

TEST_F(FileCommandsTest, MyobLoadCancelledFromTheNewFileScreen)
{
    g_nDataSource = 3;   // survives from the previous report
    ScopedModalScript script;
    script.Then(172, [](CDialog& d) { d.Click(IDOK); });
    script.Then(144, [](CDialog& d) { d.Click(1094); });
    CQuillonApp::OnNewFile();
    EXPECT_EQ(script.opened, (std::vector<int>{172, 144}));
    EXPECT_TRUE(script.unexpected.empty());
    EXPECT_EQ(g_nDataSource, 0);
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "Untitled");
    EXPECT_EQ(GetActiveDocument()->GetPathName(), g_strPathSavedFiles + "/untitled");
}

TEST_F(FileCommandsTest, StartupOpenOfASavedFileStartsFromAnEmptyReport)
{
    const CString other = SaveOtherFile();
    // a file named on the command line is in memory
    BuildSmallReport();
    GetActiveDocument()->SetPathName(File("cmdline.quillon").c_str(), false);
    {
        svc.files.answers = {other};
        ScopedModalScript script;
        script.Then(CStartingFile::IDD, StartupChoice(CStartingFile::kOpenSaved));
        RunStartupOptions();
    }
    EXPECT_EQ(g_mapPayees.size(), 1u);   // only the chosen file's payee
    EXPECT_EQ(g_nYearEnded, 2015);
    EXPECT_EQ(g_strFileTitle, "other.quillon");
    EXPECT_EQ(GetActiveDocument()->GetPathName(), other);

    // cancelled: empty, untitled, the Year button enabled by the refresh
    BuildSmallReport();
    GetActiveDocument()->SetPathName(other, false);
    svc.files.answers = {""};
    ScopedModalScript script;
    script.Then(CStartingFile::IDD, StartupChoice(CStartingFile::kOpenSaved));
    RunStartupOptions();
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "untitled");
    EXPECT_TRUE(frame.View()->IsItemEnabled(1127));
    EXPECT_EQ(frame.View()->GetDlgItemText(1140), "");
}

TEST_F(FileCommandsTest, FirstStartCreatesTheFolderAndShowsStartupOptions)
{
    atotest::TempDir documents;
    ScopedModalScript script;
    script.Then(173, [](CDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Quillon - Startup Options"));
        // over the main window, which is shown first
        ASSERT_NE(TheApp().MainFrame(), nullptr);
        EXPECT_TRUE(TheApp().MainFrame()->isVisible());
        d.Click(IDCANCEL);
    });
    StartupOptions options;
    options.documentsFolder = documents.path().c_str();
    options.versionCheck = false;
    options.showWindow = true;
    ASSERT_TRUE(TheApp().InitInstance(options));
    EXPECT_EQ(script.opened, std::vector<int>{173});
    EXPECT_TRUE(std::filesystem::is_directory(documents.File("Quillon")));
    EXPECT_EQ(g_strDefaultFolder, CString(documents.File("Quillon").c_str()));
    EXPECT_EQ(g_strPathSavedFiles, g_strDefaultFolder);
    EXPECT_EQ(g_strPrefConfirmExit, "2");
    EXPECT_EQ(g_nDataSource, 0);
    EXPECT_EQ(g_strFileTitle, "Untitled");
    ASSERT_NE(TheApp().MainFrame(), nullptr);
    EXPECT_EQ(GetMainView(), TheApp().MainFrame()->View());
    EXPECT_EQ(g_strRunVersion, "");   // "Check Updates" is "2": the start-up check's business
    TheApp().ExitInstance();
}

// The running version is the build's (the project version in CMakeLists.txt):
// the start-up check compares the version page with it.
TEST_F(FileCommandsTest, StartupVersionCheckComparesWithTheBuildVersion)
{
    const CString version = testsupport::ProjectVersion().c_str();
    std::vector<long> parts;
    ASSERT_TRUE(ParseVersionText(version, parts)) << version.ToStdString();
    parts.resize(4, 0);
    const CString newer = CString::Formatted("%ld.%ld.%ld.%ld", parts[0], parts[1], parts[2], parts[3] + 1);
    svc.connection.connected = true;
    for (const CString& page : {version, newer}) {
        svc.messages.shown.clear();
        svc.http.requests.clear();
        svc.http.replies.push_back(RecordingHttpService::Answer(page.ToStdString()));
        atotest::TempDir documents;
        StartupOptions options;
        options.documentsFolder = documents.path().c_str();
        options.versionCheck = true;
        options.showWindow = false;
        options.runStartupOptions = false;
        ASSERT_TRUE(TheApp().InitInstance(options));
        EXPECT_EQ(svc.http.requests.size(), 1u);
        EXPECT_EQ(g_strProductVersion, version);
        EXPECT_EQ(g_strVersionLabel, "Version: " + version);
        if (page == version) {
            EXPECT_TRUE(svc.messages.Texts().empty());
        } else {
            ASSERT_EQ(svc.messages.Texts().size(), 1u);
            EXPECT_EQ(svc.messages.Texts()[0].Left(("Version " + newer + " is now available").GetLength()),
                      "Version " + newer + " is now available");
        }
        TheApp().ExitInstance();
    }
}

TEST_F(FileCommandsTest, GenerateWritesTheReportFileAndItsSummary)
{
    atotest::BuildReport(2020);
    atotest::PayerListInMemory payers(dir.path());
    const std::string c01 = File("TPAR.C01");
    const std::string summary = File("TPARSummary.txt");
    svc.files.answers = {c01.c_str(), summary.c_str()};
    svc.messages.fallback = IDOK;
    ScopedModalScript script;
    script.Then(179, [](CDialog& d) {
        d.Click(1002);
        d.Click(1003);
        d.Click(IDCANCEL);
    });
    CGenerate dlg;
    dlg.DoModal();
    ASSERT_TRUE(Exists(c01)) << (svc.messages.Texts().empty() ? "" : svc.messages.Texts().back().ToStdString());
    std::ifstream in(c01, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.substr(0, 3), "996");
    EXPECT_EQ(bytes.size() % 996, 0u);
    EXPECT_EQ(g_bC01Written, 1);
    EXPECT_TRUE(Exists(summary));
    ASSERT_GE(svc.files.requests.size(), 2u);
    EXPECT_EQ(svc.files.requests[0].fileName, "TPAR");
}

TEST_F(FileCommandsTest, GenerateRefusesAReportWithoutAYear)
{
    atotest::BuildReport(2020);
    atotest::PayerListInMemory payers(dir.path());
    g_nYearEnded = 0;
    g_strYearEnded = "";
    svc.files.answers = {File("TPAR.C01").c_str()};
    ScopedModalScript script;
    script.Then(179, [](CDialog& d) { d.Click(1002); });
    CGenerate dlg;
    dlg.DoModal();
    EXPECT_FALSE(Exists(File("TPAR.C01")));
    EXPECT_TRUE(svc.files.requests.empty());
    EXPECT_FALSE(svc.messages.Texts().empty());
}

}   // namespace

namespace {

TEST_F(FileCommandsTest, StartupC01ChoiceStartsFromAnEmptyReport)
{
    BuildSmallReport();
    GetActiveDocument()->SetPathName(File("cmdline.quillon").c_str(), false);
    svc.files.answers = {""};   // the report file's open dialog cancelled
    ScopedModalScript script;
    script.Then(CStartingFile::IDD, StartupChoice(CStartingFile::kC01File));
    RunStartupOptions();
    EXPECT_EQ(g_nDataSource, 0);   // nothing was loaded
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(g_nYearEnded, 0);
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "untitled");
    EXPECT_EQ(svc.files.requests.size(), 1u);
}

TEST_F(FileCommandsTest, CtrlSSavesAnOpenedFileInPlaceWhileTheMenuItemAsks)
{
    const CString path = File("inplace.quillon").c_str();
    BuildSmallReport();
    svc.files.answers = {path};
    CQuillonApp::OnSaveFile();
    ASSERT_EQ(svc.files.requests.size(), 1u);

    // the window's own Ctrl+S: the framework's save, in place and without a dialog
    QAction* ctrlS = ShortcutAction("Ctrl+S");
    ASSERT_NE(ctrlS, nullptr);
    g_strPayerName = "Changed Payer";
    GetActiveDocument()->SetModifiedFlag(true);
    ctrlS->trigger();
    EXPECT_EQ(svc.files.requests.size(), 1u);
    EXPECT_FALSE(GetActiveDocument()->IsModified());
    ResetReport();
    ASSERT_TRUE(GetActiveDocument()->BaseOpenDocument(path));
    EXPECT_EQ(g_strPayerName, "Changed Payer");

    // the menu's Save always asks for the name
    svc.files.answers = {""};
    frame.Action(ID_SAVE_FILE)->trigger();
    EXPECT_EQ(svc.files.requests.size(), 2u);
}

// The menu's Save As whose file was written and renamed into place, but whose
// folder could not be flushed, says so; the report then is the new file's
// (its name in the title, still modified): Ctrl+S saves it there and
// confirms it, and the file it came from stays as it was.
TEST_F(FileCommandsTest, ASaveAsWrittenButNotConfirmedMakesCtrlSSaveTheNewFile)
{
    const CString old = File("old.quillon").c_str();
    const CString chosen = File("new.quillon").c_str();
    BuildSmallReport();
    svc.files.answers = {old};
    CQuillonApp::OnSaveFile();
    ASSERT_EQ(GetActiveDocument()->GetPathName(), old);
    const std::string oldBytes = ReadBytes(old.ToStdString());

    g_strPayerName = "Changed Payer";
    GetActiveDocument()->SetModifiedFlag(true);
    svc.files.answers = {chosen};
    {
        foldersync::FolderSyncFails failing;
        frame.Action(ID_SAVE_FILE_AS)->trigger();
    }
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"The file " + chosen
                                   + " was written, but the system could not confirm that it reached the disk ("
                                   + std::strerror(EIO) + ")."});
    EXPECT_EQ(GetActiveDocument()->GetPathName(), chosen);
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "new.quillon");
    EXPECT_EQ(g_strFileTitle, "new.quillon");
    EXPECT_TRUE(GetActiveDocument()->IsModified());

    svc.messages.shown.clear();
    g_strSenderName = "Changed Sender";
    ShortcutAction("Ctrl+S")->trigger();
    EXPECT_TRUE(svc.messages.Texts().empty());
    EXPECT_EQ(svc.files.requests.size(), 2u);   // no dialog for Ctrl+S
    EXPECT_FALSE(GetActiveDocument()->IsModified());
    EXPECT_EQ(ReadBytes(old.ToStdString()), oldBytes);
    ResetReport();
    ASSERT_TRUE(GetActiveDocument()->BaseOpenDocument(chosen));
    EXPECT_EQ(g_strPayerName, "Changed Payer");
    EXPECT_EQ(g_strSenderName, "Changed Sender");
}

// Every file and folder under `folder`, by its path there.
std::vector<std::string> EverythingUnder(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        found.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(found.begin(), found.end());
    return found;
}

// A working file the user made read-only (mode 0444, also for the superuser),
// in a folder other than the saved-files folder: Ctrl+S says so and opens Save
// As at the file itself (its folder and its name), where Enter is refused as
// the dialog refuses any read-only file; nothing is written anywhere.  The
// menu's Save choosing it is refused with a message that names it.  The file stays.
TEST_F(FileCommandsTest, AReadOnlyWorkingFileIsNeverSavedOver)
{
    const std::string office = File("office");
    ASSERT_TRUE(std::filesystem::create_directory(office));
    const CString path = (office + "/report1.quillon").c_str();
    BuildSmallReport();
    svc.files.answers = {path};
    CQuillonApp::OnSaveFile();
    ASSERT_EQ(svc.files.requests.size(), 1u);
    ASSERT_EQ(GetActiveDocument()->GetPathName(), path);
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, before));
    ASSERT_EQ(chmod(path, 0444), 0);
    const std::vector<std::string> filesBefore = EverythingUnder(dir.path());

    // Ctrl+S in the main window, Enter on the name the Save As dialog offers, then Cancel
    g_strPayerName = "Changed Payer";
    GetActiveDocument()->SetModifiedFlag(true);
    svc.files.answers = {RecordingFiles::kEnter, ""};
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(svc.files.requests.size(), 2u);
    const FileDialogRequest& saveAs = svc.files.requests[1];
    EXPECT_FALSE(saveAs.open);
    EXPECT_EQ(saveAs.initialFolder, CString(office));
    EXPECT_EQ(saveAs.fileName, "report1.quillon");
    EXPECT_EQ(saveAs.filter, "Quillon Files (*.quillon)|*.quillon||");
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{"The file " + path + " is read-only. Save it under a different file name.",
                                    "The file " + path + " is read-only.\nTry again with a different file name."}));
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    EXPECT_EQ(GetActiveDocument()->GetPathName(), path);
    EXPECT_EQ(EverythingUnder(dir.path()), filesBefore);   // the saved-files folder holds the office folder

    svc.messages.shown.clear();
    svc.files.answers = {path};
    frame.Action(ID_SAVE_FILE)->trigger();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"The file " + path + " is read-only. Nothing was saved."});
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    EXPECT_EQ(EverythingUnder(dir.path()), filesBefore);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, before);
}

// Ctrl+S in the main window on a working file that cannot be saved in place -
// one on a read-only disk (its folder mounted read-only), or a colleague's
// that this user may not write (the access check refuses it) - says why (for
// the disk: that the file must go on another disk) and opens Save As at the
// file itself; the dialog refuses Enter on the offered name, and on the disk
// a new name there too, each saying why, and asks again; nothing is written.
// Closing the window then asks to save, and Yes leads the same way to Save
// As, where a new name on the read-only disk is refused again and a name in
// another folder saves the report, and the window closes.
TEST_F(FileCommandsTest, AWorkingFileThatCannotBeSavedInPlaceGoesToSaveAs)
{
    enum class Why { ReadOnlyDisk, NotWritable };
    int n = 0;
    for (const Why why : {Why::NotWritable, Why::ReadOnlyDisk}) {   // the mount last: it may skip
        SCOPED_TRACE(why == Why::ReadOnlyDisk ? "a read-only disk" : "a file this user may not write");
        const std::string office = File(("office" + std::to_string(++n)).c_str());
        ASSERT_TRUE(std::filesystem::create_directory(office));
        const CString path = (office + "/report1.quillon").c_str();
        const CString elsewhere = File(("elsewhere" + std::to_string(n) + ".quillon").c_str()).c_str();
        BuildSmallReport();
        svc.files.requests.clear();
        svc.files.answers = {path};
        CQuillonApp::OnSaveFile();
        ASSERT_EQ(GetActiveDocument()->GetPathName(), path);
        std::string before;
        ASSERT_TRUE(ReadWholeFile(path, before));

        std::optional<ReadOnlyMount> readOnly;
        std::optional<saveaccess::RefusedAccess> refused;
        CString reason, enterRefused, sameDiskName, sameDiskRefused;
        if (why == Why::ReadOnlyDisk) {
            readOnly.emplace(office);
            if (!readOnly->Mounted())
                GTEST_SKIP() << readOnly->WhyNot();
            reason = "The file " + path + " cannot be saved: the disk is read-only. Save it on another disk.";
            enterRefused = "The file " + path + " cannot be saved: the disk is read-only.\nTry again on another disk.";
            sameDiskName = (office + "/report2.quillon").c_str();
            sameDiskRefused = (office + "\nThis folder is on a read-only disk.\nTry again on another disk.").c_str();
        } else {
            refused.emplace(path.ToStdString());
            reason =
                "The file " + path
                + " cannot be saved: you do not have permission to change it. Save it under a different file name.";
            enterRefused =
                "The file " + path
                + " cannot be saved: you do not have permission to change it.\nTry again with a different file name.";
        }
        const std::vector<std::string> filesBefore = EverythingUnder(office);

        // Ctrl+S, Enter on the name the Save As dialog offers, on the disk a new name there, then Cancel
        g_strPayerName = "Changed Payer";
        GetActiveDocument()->SetModifiedFlag(true);
        svc.messages.shown.clear();
        svc.files.requests.clear();
        svc.files.answers = {RecordingFiles::kEnter};
        std::vector<CString> told = {reason, enterRefused};
        if (!sameDiskName.IsEmpty()) {
            svc.files.answers.push_back(sameDiskName);
            told.push_back(sameDiskRefused);
        }
        svc.files.answers.push_back("");
        frame.show();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(svc.files.requests.size(), 1u);
        EXPECT_FALSE(svc.files.requests[0].open);
        EXPECT_EQ(svc.files.requests[0].initialFolder, CString(office));
        EXPECT_EQ(svc.files.requests[0].fileName, "report1.quillon");
        EXPECT_EQ(svc.messages.Texts(), told);
        EXPECT_TRUE(svc.files.answers.empty());
        EXPECT_TRUE(GetActiveDocument()->IsModified());
        EXPECT_EQ(GetActiveDocument()->GetPathName(), path);
        EXPECT_EQ(EverythingUnder(office), filesBefore);

        // closing: Yes to closing the program and to saving the changes, then (on the disk
        // a new name there, refused) another folder in Save As
        svc.messages.shown.clear();
        svc.messages.answers = {IDYES, IDYES};
        svc.files.requests.clear();
        svc.files.answers.clear();
        if (!sameDiskName.IsEmpty())
            svc.files.answers.push_back(sameDiskName);
        svc.files.answers.push_back(elsewhere);
        EXPECT_TRUE(frame.close());
        ASSERT_EQ(svc.files.requests.size(), 1u);
        EXPECT_EQ(svc.files.requests[0].initialFolder, CString(office));
        ASSERT_EQ(svc.messages.Texts().size(), sameDiskName.IsEmpty() ? 3u : 4u);
        EXPECT_EQ(svc.messages.Texts()[2], reason);
        if (!sameDiskName.IsEmpty()) {
            EXPECT_EQ(svc.messages.Texts()[3], sameDiskRefused);
        }
        EXPECT_FALSE(GetActiveDocument()->IsModified());
        EXPECT_EQ(GetActiveDocument()->GetPathName(), elsewhere);
        EXPECT_TRUE(Exists(elsewhere.ToStdString()));
        EXPECT_EQ(EverythingUnder(office), filesBefore);
        std::string after;
        ASSERT_TRUE(ReadWholeFile(path, after));
        EXPECT_EQ(after, before);
    }
}

TEST_F(FileCommandsTest, CtrlNAndCtrlORunNewAndOpen)
{
    QAction* newFile = frame.Action(ID_NEW_FILE);
    QAction* open = frame.Action(ID_OPEN_SAVED_FILE);
    ASSERT_NE(newFile, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(newFile->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    {
        ScopedModalScript script;
        newFile->trigger();
        EXPECT_EQ(script.opened, std::vector<int>{172});
    }
    open->trigger();
    ASSERT_EQ(svc.files.requests.size(), 1u);
    EXPECT_TRUE(svc.files.requests[0].open);
    EXPECT_EQ(svc.files.requests[0].filter, "Quillonfiles (*.quillon)|*.quillon|");
}

}   // namespace

namespace {

TEST_F(FileCommandsTest, TheCommandLineFileNameIsTakenAsItsBytes)
{
    // a name that is not UTF-8 (Latin-1 "é" and a stray 0xFF)
    const std::string name = File("caf\xE9 \xFF.quillon");
    BuildSmallReport();
    ASSERT_TRUE(GetActiveDocument()->BaseSaveDocument(CString(name)));
    ResetReport();

    const char* argv[] = {"quillon", "--no-update-check", name.c_str(), "second.quillon"};
    StartupOptions options;
    ReadCommandLine(4, argv, options);
    EXPECT_FALSE(options.versionCheck);
    EXPECT_EQ(options.commandLineFile.ToStdString(), name);

    atotest::TempDir documents;
    options.documentsFolder = documents.path().c_str();
    options.showWindow = false;
    options.runStartupOptions = false;
    ASSERT_TRUE(TheApp().InitInstance(options));
    EXPECT_EQ(g_mapPayees.size(), 2u);
    EXPECT_EQ(GetActiveDocument()->GetPathName().ToStdString(), name);
    TheApp().ExitInstance();

    StartupOptions none;
    const char* bare[] = {"quillon"};
    ReadCommandLine(1, bare, none);
    EXPECT_TRUE(none.versionCheck);
    EXPECT_TRUE(none.commandLineFile.IsEmpty());
}

// The title marks a report with changes not yet saved (Qt's window-modified
// mark) from the change on, and the mark goes once the report is saved; a
// save that did not happen leaves it.
TEST_F(FileCommandsTest, TheTitleMarksChangesNotYetSaved)
{
    BuildSmallReport();
    GetActiveDocument()->SetModifiedFlag(false);
    frame.View()->RefreshMainView();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("untitled[*] - Quillon"));
    EXPECT_FALSE(frame.isWindowModified());

    // a change: marked at once, before the main view is refreshed
    SenderSlots sender = ReportSenderSlots();
    sender[kSenderName] = "Another Sender";
    UpdateSenderForReport(sender);
    EXPECT_TRUE(frame.isWindowModified());

    // Save As cancelled: nothing saved, still marked
    svc.files.answers = {""};
    frame.Action(ID_SAVE_FILE_AS)->trigger();
    EXPECT_TRUE(frame.isWindowModified());

    // saved under a name: the name, unmarked
    const CString path = File("marked.quillon").c_str();
    svc.files.answers = {path};
    frame.Action(ID_SAVE_FILE)->trigger();
    ASSERT_TRUE(Exists(path.ToStdString()));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("marked.quillon[*] - Quillon"));
    EXPECT_FALSE(frame.isWindowModified());

    // another change, then Ctrl+S saves it in place
    sender[kSenderName] = "A Third Sender";
    UpdateSenderForReport(sender);
    EXPECT_TRUE(frame.isWindowModified());
    QAction* ctrlS = ShortcutAction("Ctrl+S");
    ASSERT_NE(ctrlS, nullptr);
    ctrlS->trigger();
    EXPECT_TRUE(svc.messages.Texts().empty());
    EXPECT_FALSE(frame.isWindowModified());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("marked.quillon[*] - Quillon"));
}

TEST_F(FileCommandsTest, ABackslashIsAnOrdinaryCharacterOfAFileName)
{
    EXPECT_EQ(FileTitleOfPath("/home/u/a\\b.quillon"), "a\\b.quillon");
    EXPECT_EQ(FileTitleOfPath("\\x.quillon"), "\\x.quillon");
    BuildSmallReport();
    const CString path = File("Smith\\Jones 2020.quillon").c_str();
    svc.files.answers = {path};
    CQuillonApp::OnSaveFile();
    EXPECT_TRUE(svc.messages.Texts().empty());
    EXPECT_TRUE(Exists(path.ToStdString()));
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "Smith\\Jones 2020.quillon");
    EXPECT_EQ(g_strFileTitle, "Smith\\Jones 2020.quillon");
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Smith\\Jones 2020.quillon[*] - Quillon"));
}

// A file named in any script, opened through File, Open: the main window's
// title and the recent-file list show its name as it is called, and so does
// the question about unsaved changes when the window is closed (the recorded
// text rendered to UTF-8, as the message box shows it).  A name that
// Windows-1252 holds is the text FromUtf8 gives, byte for byte.
TEST_F(FileCommandsTest, AFileNamedInAnyScriptShowsAsItIsCalled)
{
    std::vector<testsupport::ScriptName> names(std::begin(testsupport::kScriptNames),
                                               std::end(testsupport::kScriptNames));
    names.push_back({"Windows-1252", "Café.quillon"});
    for (const auto& [script, name] : names) {
        SCOPED_TRACE(script);
        const std::string path = File(name);
        BuildSmallReport();
        ASSERT_TRUE(GetActiveDocument()->BaseSaveDocument(CString(path)));
        ResetReport();

        atotest::TempDir documents;
        StartupOptions options;
        options.documentsFolder = documents.path().c_str();
        options.versionCheck = false;
        options.showWindow = false;
        options.runStartupOptions = false;
        ASSERT_TRUE(TheApp().InitInstance(options));
        CMainFrame* main = TheApp().MainFrame();
        QAction* open = main->Action(ID_OPEN_SAVED_FILE);
        ASSERT_NE(open, nullptr);
        svc.files.answers = {CString(path)};
        open->trigger();
        EXPECT_EQ(g_mapPayees.size(), 2u);
        const QString shown = QString::fromUtf8(name);
        EXPECT_EQ(main->windowTitle(), shown + QStringLiteral("[*] - Quillon"));
        QStringList recent;   // the File menu's entries
        for (QAction* a : main->menuBar()->actions().at(0)->menu()->actions())
            if (a->text().startsWith(QStringLiteral("&1 ")))
                recent << a->text();
        ASSERT_EQ(recent.size(), 1);
        EXPECT_TRUE(recent[0].endsWith(QLatin1Char('/') + shown)) << recent[0].toStdString();

        GetActiveDocument()->SetModifiedFlag(true);
        svc.messages.shown.clear();
        svc.messages.answers = {IDYES, IDCANCEL};   // close the program: yes; save the changes: cancel
        EXPECT_FALSE(main->close());
        ASSERT_EQ(svc.messages.shown.size(), 2u);
        EXPECT_EQ(svc.messages.shown[1].text.ToUtf8(), "Save changes to " + std::string(name) + "?");
        if (std::string(script) == "Windows-1252") {
            EXPECT_EQ(svc.messages.shown[1].text, CString("Save changes to Caf\xE9.quillon?"));
        }
        GetActiveDocument()->SetModifiedFlag(false);
        TheApp().ExitInstance();
    }
}

// A menu command that throws shows the framework text for a library exception
// and the other text for anything else, as the screens' buttons do.
TEST_F(FileCommandsTest, AMenuCommandThatThrowsShowsTheExceptionTexts)
{
    QAction* preferences = frame.Action(ID_PREFERENCES);
    ASSERT_NE(preferences, nullptr);
    for (bool library : {true, false}) {
        svc.messages.shown.clear();
        ScopedModalScript script;
        script.Then(182, [library](CDialog&) {
            if (library)
                throw std::runtime_error("disk");
            throw 42;
        });
        preferences->trigger();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{library ? "An unknown error has occurred - Ref #1018."
                                                                     : "An unknown error has occurred  - Ref #1019."});
    }
}

}   // namespace
