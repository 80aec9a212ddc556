#include "platform/Archive.h"
#include "platform/MappedFile.h"
#include "platform/ProgressWnd.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

TEST(Services, MessagesAreRecordedAndAnsweredAsScripted)
{
    ScopedRecordingServices svc;
    svc.messages.answers = {IDNO};
    EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AfxMessageBox("Close?", MB_YESNO), IDCANCEL);   // nothing scripted: the fallback
    EXPECT_EQ(AfxMessageBox("Done.\n\nAll saved."), IDOK);    // an OK box is always OK
    svc.messages.fallback = IDYES;
    EXPECT_EQ(MessageBoxWithCaption("Really?", "Quillon - Payee", MB_YESNO), IDYES);

    ASSERT_EQ(svc.messages.shown.size(), 4u);
    EXPECT_EQ(svc.messages.shown[0].text, "Save changes?");
    EXPECT_EQ(svc.messages.shown[0].caption, "");
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(svc.messages.shown[3].caption, "Quillon - Payee");
    const std::vector<CString> texts = svc.messages.Texts();
    EXPECT_EQ(texts[2], "Done.\n\nAll saved.");
}

TEST(Services, DialogsClipboardWebCursorAndConnection)
{
    ScopedRecordingServices svc;
    svc.files.answers = {"/tmp/a.quillon", ""};
    FileDialogRequest req;
    req.open = false;
    req.defaultExt = "quillon";
    req.fileName = "Untitled";
    req.filter = "Quillon Files (*.quillon)|*.quillon||";
    CString path;
    EXPECT_TRUE(GetServices().files->Run(req, path));
    EXPECT_EQ(path, "/tmp/a.quillon");
    path = "kept";
    EXPECT_FALSE(GetServices().files->Run(req, path));   // an empty answer is Cancel
    EXPECT_FALSE(GetServices().files->Run(req, path));   // and so is running out of answers
    EXPECT_EQ(path, "kept");
    ASSERT_EQ(svc.files.requests.size(), 3u);
    EXPECT_FALSE(svc.files.requests[0].open);
    EXPECT_EQ(svc.files.requests[0].filter, "Quillon Files (*.quillon)|*.quillon||");

    svc.folders.answers = {"/home/u/Quillon"};
    CString folder;
    EXPECT_TRUE(GetServices().folders->PickFolder("Choose", "/home/u", folder));
    EXPECT_EQ(folder, "/home/u/Quillon");
    EXPECT_FALSE(GetServices().folders->PickFolder("Again", "/home/u", folder));
    EXPECT_EQ(svc.folders.titles.size(), 2u);

    CString error;
    EXPECT_TRUE(GetServices().clipboard->SetText("a\tb\r\n", error));
    EXPECT_EQ(svc.clipboard.text, "a\tb\r\n");
    svc.clipboard.fail = true;
    EXPECT_FALSE(GetServices().clipboard->SetText("c", error));
    EXPECT_EQ(error, "The clipboard is temporarily unavailable");
    EXPECT_EQ(svc.clipboard.text, "a\tb\r\n");

    std::vector<bool> told;   // answered at once
    GetServices().web->OpenUrl("https://example.invalid/help", [&](bool opened) { told.push_back(opened); });
    EXPECT_EQ(told, std::vector<bool>{true});
    svc.web.fail = true;
    GetServices().web->OpenUrl("https://example.invalid/x", [&](bool opened) { told.push_back(opened); });
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_EQ(svc.web.opened.size(), 2u);

    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
            EXPECT_EQ(svc.cursor.depth, 2);
        }
        EXPECT_EQ(svc.cursor.depth, 1);
    }
    EXPECT_EQ(svc.cursor.depth, 0);
    EXPECT_EQ(svc.cursor.begun, 2);
    {
        CWaitCursor wait;
        AfxMessageBox("Lookup failed");
        wait.Restore();   // shows it again, but never leaves a second one behind
        EXPECT_EQ(svc.cursor.depth, 1);
    }
    EXPECT_EQ(svc.cursor.depth, 0);

    svc.connection.connected = false;
    EXPECT_FALSE(GetServices().connection->IsConnected());
    EXPECT_EQ(svc.connection.asked, 1);
}

TEST(Services, SilentServicesAnswerAfterTheDoublesAreGone)
{
    {
        ScopedRecordingServices svc;
    }
    EXPECT_EQ(AfxMessageBox("x", MB_YESNO), IDCANCEL);
    EXPECT_EQ(AfxMessageBox("x"), IDOK);
    CString path, error;
    EXPECT_FALSE(GetServices().files->Run(FileDialogRequest(), path));
    EXPECT_FALSE(GetServices().clipboard->SetText("x", error));
    EXPECT_EQ(error, "The clipboard is temporarily unavailable");
    EXPECT_FALSE(GetServices().connection->IsConnected());
    CProgressWnd wnd("Working");
    wnd.PumpMessages();
    EXPECT_FALSE(wnd.Cancelled());
}

TEST(ProgressWnd, RangeStepAndPosition)
{
    ScopedRecordingServices svc;
    CProgressWnd wnd("Loading");
    ASSERT_TRUE(wnd.IsOpen());
    EXPECT_EQ(svc.progress.log.opened, 1);
    EXPECT_EQ(svc.progress.log.titles.front(), "Loading");
    wnd.SetText("Reading cards");
    EXPECT_EQ(svc.progress.log.texts.back(), "Reading cards");

    wnd.SetRange(0, 3);
    EXPECT_EQ(svc.progress.log.upper, 3);
    wnd.SetStep(1);
    EXPECT_EQ(wnd.StepIt(), 0);   // returns the previous position
    wnd.StepIt();
    wnd.StepIt();
    EXPECT_EQ(wnd.GetPos(), 3);
    EXPECT_EQ(svc.progress.log.pos, 3);
    wnd.StepIt();   // past the end the bar starts over, as the control does
    EXPECT_EQ(wnd.GetPos(), 0);
    EXPECT_EQ(svc.progress.log.maxPos, 3);

    wnd.SetPos(99);
    EXPECT_EQ(wnd.GetPos(), 3);
    wnd.SetPos(-5);
    EXPECT_EQ(wnd.GetPos(), 0);
    wnd.SetRange(10, 5);   // an upper bound below the lower one collapses onto it
    EXPECT_EQ(wnd.GetLower(), 10);
    EXPECT_EQ(wnd.GetUpper(), 10);
    EXPECT_EQ(wnd.GetPos(), 10);
    wnd.SetRange(0, 100);
    wnd.OffsetPos(25);
    EXPECT_EQ(wnd.GetPos(), 35);
}

TEST(ProgressWnd, CancelIsSeenAfterThePump)
{
    ScopedRecordingServices svc;
    svc.progress.log.cancelAtPump = 3;
    CProgressWnd wnd("Writing");
    int steps = 0;
    while (!wnd.Cancelled() && steps < 100) {
        wnd.StepIt();
        ++steps;
        EXPECT_EQ(wnd.Cancelled(), false);   // nothing changes between pumps
        wnd.PumpMessages();
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(svc.progress.log.pumps, 3);
    EXPECT_TRUE(wnd.Cancelled());

    // A new window starts uncancelled.
    svc.progress.log.cancelAtPump = -1;
    wnd.Create("Again");
    EXPECT_FALSE(wnd.Cancelled());
    EXPECT_EQ(svc.progress.log.closed, 1);   // the first one was closed by Create
}

TEST(ProgressWnd, CloseEndsTheWindowOnce)
{
    ScopedRecordingServices svc;
    {
        CProgressWnd wnd("Advices");
        EXPECT_TRUE(svc.progress.IsOpen());
        wnd.Close();
        EXPECT_FALSE(wnd.IsOpen());
        EXPECT_FALSE(svc.progress.IsOpen());
        // After Close, Cancel no longer reaches the operation and nothing is drawn.
        svc.progress.log.cancelAtPump = 1;
        wnd.PumpMessages();
        EXPECT_FALSE(wnd.Cancelled());
        EXPECT_EQ(svc.progress.log.pumps, 0);
        wnd.SetText("late");
        EXPECT_TRUE(svc.progress.log.texts.empty());
        wnd.Close();
    }
    EXPECT_EQ(svc.progress.log.closed, 1);   // not again by the destructor
    {
        CProgressWnd wnd("Closed by leaving scope");
    }
    EXPECT_EQ(svc.progress.log.opened, 2);
    EXPECT_EQ(svc.progress.log.closed, 2);
}

namespace {

class TempFolder {
public:
    TempFolder()
    {
        char tmpl[] = "/tmp/quillon-platform-XXXXXX";
        const char* d = mkdtemp(tmpl);
        if (d)
            m_path = d;
    }
    ~TempFolder()
    {
        if (!m_path.empty()) {
            chmod(m_path.c_str(), 0700);
            for (const std::string& name : Names())
                unlink((m_path + "/" + name).c_str());
            rmdir(m_path.c_str());
        }
    }
    const std::string& Path() const { return m_path; }
    std::string File(const char* name) const { return m_path + "/" + name; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        if (DIR* dir = opendir(m_path.c_str())) {
            while (dirent* e = readdir(dir)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..")
                    out.push_back(n);
            }
            closedir(dir);
        }
        return out;
    }

private:
    std::string m_path;
};

// Every byte value, a NUL among them, and CR LF pairs.
std::string AwkwardBytes()
{
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += char(i);
    s += "\r\n\r\n";
    return s;
}

}   // namespace

TEST(AtomicFile, WritesAndReplacesWholeFiles)
{
    TempFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    const CString path(dir.File("report.quillon"));
    EXPECT_TRUE(WriteFileAtomically(path, AwkwardBytes()));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, AwkwardBytes());

    ASSERT_EQ(chmod(path, 0640), 0);
    EXPECT_TRUE(WriteFileAtomically(path, "second"));
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, "second");
    struct stat st {};
    ASSERT_EQ(stat(path, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);   // a replaced file keeps its permissions

    EXPECT_TRUE(WriteFileAtomically(path, ""));
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.quillon"});   // no temporary left
    EXPECT_FALSE(ReadWholeFile(dir.File("missing"), back));
}

TEST(AtomicFile, PiecesAreWrittenWholeAndGivingUpLeavesTheOldFile)
{
    TempFolder dir;
    const CString path(dir.File("report.quillon"));
    EXPECT_TRUE(WriteFileAtomicallyFrom(
        path, [](const AtomicSink& sink) { return sink("first ") && sink("") && sink(AwkwardBytes()); }));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, "first " + AwkwardBytes());

    // Giving up part way, or an exception on the way: the old file stays and no
    // temporary file is left.
    const SaveResult gaveUp = WriteFileAtomicallyFrom(path, [](const AtomicSink& sink) {
        sink("half of a new file");
        return false;
    });
    EXPECT_FALSE(gaveUp);
    EXPECT_EQ(gaveUp.error, SaveError::Other);
    EXPECT_THROW(WriteFileAtomicallyFrom(path,
                                         [](const AtomicSink& sink) -> bool {
                                             sink("half of a new file");
                                             throw std::runtime_error("on the way");
                                         }),
                 std::runtime_error);
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, "first " + AwkwardBytes());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.quillon"});
}

TEST(AtomicFile, FailedSaveLeavesTheOldFileByteForByte)
{
    TempFolder dir;
    const CString path(dir.File("TPAR.C01"));
    ASSERT_TRUE(WriteFileAtomically(path, AwkwardBytes()));

    CString seenTemp;
    SetAtomicWriteFailHook([&](const CString& temp) {
        seenTemp = temp;
        std::string partial;
        EXPECT_TRUE(ReadWholeFile(temp, partial));   // the new bytes were complete in the temporary
        EXPECT_EQ(partial, "new content that must not appear");
        return false;
    });
    const SaveResult r = WriteFileAtomically(path, "new content that must not appear");
    SetAtomicWriteFailHook(nullptr);

    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, SaveError::Other);
    EXPECT_EQ(seenTemp.Left(dir.Path().size() + 1), CString(dir.Path() + "/"));   // same folder as the target
    std::string back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, AwkwardBytes());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"TPAR.C01"});

    // With the hook gone, saving works again.
    EXPECT_TRUE(WriteFileAtomically(path, "ok"));
}

// The names in a folder that begin with `prefix`, sorted.
std::vector<std::string> NamesStartingWith(const TempFolder& dir, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& n : dir.Names())
        if (n.compare(0, prefix.size(), prefix) == 0)
            out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

// A save in a child process that stops in the moment before its rename: it says
// so on `ready` and then either dies there (SIGKILL, as a killed program does)
// or waits for a byte on `go` and finishes.  The child's exit code is 0 when its
// save succeeded.
pid_t StartChildSave(const std::string& path, int ready, int go)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    SetAtomicWriteFailHook([=](const CString&) {
        const char c = 'r';
        if (write(ready, &c, 1) != 1)
            _exit(3);
        if (go < 0)
            raise(SIGKILL);
        char g = 0;
        return read(go, &g, 1) == 1;
    });
    _exit(WriteFileAtomically(CString(path), std::string(100000, 'c')) ? 0 : 1);
}

// Kills and reaps a child that a failed test leaves waiting.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// One byte from `fd`, waiting 60 seconds at most.
bool ReadByte(int fd)
{
    struct pollfd p {
        fd, POLLIN, 0
    };
    char c = 0;
    return poll(&p, 1, 60000) == 1 && read(fd, &c, 1) == 1;
}

TEST(AtomicFile, LaterSavesRemoveLeftoversOfKilledSavesAndKeepSavesInProgress)
{
    TempFolder dir;
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);

    // a save of another program, running (its own sweep of the folder comes first)
    ChildGuard running{StartChildSave(dir.File("running.quillon"), ready[1], go[0])};
    ASSERT_GT(running.pid, 0);
    ASSERT_TRUE(ReadByte(ready[0]));
    // a save killed midway leaves its temporary file
    {
        ChildGuard killed{StartChildSave(dir.File("killed.quillon"), ready[1], -1)};
        ASSERT_GT(killed.pid, 0);
        ASSERT_TRUE(ReadByte(ready[0]));
        int status = 0;
        ASSERT_EQ(waitpid(killed.pid, &status, 0), killed.pid);
        killed.pid = -1;
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    const std::vector<std::string> before = NamesStartingWith(dir, ".quillon-sav");
    ASSERT_EQ(before.size(), 2u);

    // temporary files of the earlier form: one a week old, one of a moment ago;
    // and a file of the user's that only looks like one
    for (const char* name : {".quillon-save-a1B2c3", ".quillon-save-d4E5f6", ".quillon-saving-notes.txt"}) {
        FILE* f = std::fopen(dir.File(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("bytes", f);
        std::fclose(f);
    }
    const struct timespec weekAgo[2] = {{time(nullptr) - 7 * 86400, 0}, {time(nullptr) - 7 * 86400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.File(".quillon-save-a1B2c3").c_str(), weekAgo, 0), 0);

    // this run's first save to the folder clears what no save holds
    ASSERT_TRUE(WriteFileAtomically(CString(dir.File("later.quillon")), "later"));
    const std::vector<std::string> left = NamesStartingWith(dir, ".quillon-sav");
    const std::vector<std::string> expected = {".quillon-save-d4E5f6", ".quillon-saving-notes.txt"};
    ASSERT_EQ(left.size(), 3u);
    int runningTemps = 0;   // the running save's temporary file is the one of `before` still there
    for (const std::string& n : left)
        if (std::find(before.begin(), before.end(), n) != before.end())
            ++runningTemps;
    EXPECT_EQ(runningTemps, 1);
    for (const std::string& n : expected)
        EXPECT_NE(std::find(left.begin(), left.end(), n), left.end()) << n;
    EXPECT_EQ(RemoveSaveLeftovers(CString(dir.Path())), 0);   // a sweep now finds nothing more

    // the running save finishes as if nothing had happened
    ASSERT_EQ(write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(running.pid, &status, 0), running.pid);
    running.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string back;
    ASSERT_TRUE(ReadWholeFile(CString(dir.File("running.quillon")), back));
    EXPECT_EQ(back, std::string(100000, 'c'));
    EXPECT_EQ(NamesStartingWith(dir, ".quillon-sav"), expected);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
}

// The descriptors this process has open.
int OpenDescriptors()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        closedir(d);
    }
    return n;
}

// A failure before the rename leaves the old file as it was.  The close comes
// after the rename and the flush of the folder (the file stays locked until it
// has its name): the file is saved by then, and a close that fails loses
// nothing, so the save is done.
TEST(AtomicFile, FailedSavesCloseTheirFilesAndSayTheSystemsError)
{
    struct Case {
        const char* label;
        AtomicWriteStep step;
        int err;
        SaveError error;    // None: saved
        const char* left;   // the target's bytes after the save
    };
    const Case cases[] = {
        {"disk full while writing", AtomicWriteStep::Write, ENOSPC, SaveError::Other, "old"},
        {"quota while writing", AtomicWriteStep::Write, EDQUOT, SaveError::Other, "old"},
        {"flush to disk failed", AtomicWriteStep::Sync, EIO, SaveError::Other, "old"},
        {"disk full on flush", AtomicWriteStep::Sync, ENOSPC, SaveError::Other, "old"},
        {"close failed", AtomicWriteStep::Close, EIO, SaveError::None, "new"},
        {"access refused on close", AtomicWriteStep::Close, EACCES, SaveError::None, "new"},
    };
    TempFolder dir;
    const CString path(dir.File("TPAR.C01"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(WriteFileAtomically(path, "old"));
        SetAtomicWriteErrorHook([&](AtomicWriteStep step, const CString&) { return step == c.step ? c.err : 0; });
        const int open = OpenDescriptors();
        for (int i = 0; i < 50; ++i) {
            const SaveResult r = WriteFileAtomically(path, "new");
            EXPECT_EQ(bool(r), c.error == SaveError::None);
            EXPECT_EQ(r.sysError, c.error == SaveError::None ? 0 : c.err);
            EXPECT_EQ(r.error, c.error);
        }
        SetAtomicWriteErrorHook(nullptr);
        EXPECT_EQ(OpenDescriptors(), open);
        std::string back;
        ASSERT_TRUE(ReadWholeFile(path, back));
        EXPECT_EQ(back, c.left);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"TPAR.C01"});
    }
}

TEST(AtomicFile, FailedSaveOfANewFileCreatesNothing)
{
    TempFolder dir;
    SetAtomicWriteFailHook([](const CString&) { return false; });
    EXPECT_FALSE(WriteFileAtomically(CString(dir.File("new.txt")), "x"));
    SetAtomicWriteFailHook(nullptr);
    EXPECT_TRUE(dir.Names().empty());
}

TEST(AtomicFile, MissingFolderIsAnError)
{
    TempFolder dir;
    const SaveResult r = WriteFileAtomically(CString(dir.File("no-such-folder/file.txt")), "x");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, SaveError::Other);
    EXPECT_NE(r.sysError, 0);
    EXPECT_TRUE(dir.Names().empty());
}

// In a folder this user may not write, a new file is refused by the system
// (AccessDenied); a file there that can be written is saved into itself.
TEST(AtomicFile, ReadOnlyFolderTakesNoNewFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempFolder dir;
    const CString path(dir.File("kept.txt"));
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    ASSERT_EQ(chmod(dir.Path().c_str(), 0500), 0);
    const SaveResult r = WriteFileAtomically(path, "new");
    const SaveResult added = WriteFileAtomically(CString(dir.File("new.txt")), "new");
    chmod(dir.Path().c_str(), 0700);
    EXPECT_TRUE(r);
    EXPECT_EQ(added.error, SaveError::AccessDenied);
    std::string back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, "new");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"kept.txt"});
}

TEST(AtomicFile, ABackslashIsPartOfTheFileName)
{
    TempFolder dir;
    // names with a backslash in them or at their start, as this system allows
    for (const char* name : {"a\\b.quillon", "\\lead.quillon", "trail\\"}) {
        SCOPED_TRACE(name);
        const CString path(dir.File(name));
        const SaveResult r = WriteFileAtomically(path, "saved");
        EXPECT_TRUE(r) << r.sysError;
        std::string back;
        ASSERT_TRUE(ReadWholeFile(path, back));
        EXPECT_EQ(back, "saved");
    }
    std::vector<std::string> names = dir.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"\\lead.quillon", "a\\b.quillon", "trail\\"}));
}

TEST(AtomicFile, SavingOverASymbolicLinkSavesToItsTarget)
{
    TempFolder dir;
    ASSERT_EQ(mkdir(dir.File("real").c_str(), 0700), 0);
    const CString target(dir.File("real/report.quillon"));
    ASSERT_TRUE(WriteFileAtomically(target, "old"));
    ASSERT_EQ(chmod(target, 0640), 0);
    // an absolute link, a relative one, and a link to a link
    ASSERT_EQ(symlink(target, dir.File("absolute.quillon").c_str()), 0);
    ASSERT_EQ(symlink("real/report.quillon", dir.File("relative.quillon").c_str()), 0);
    ASSERT_EQ(symlink("relative.quillon", dir.File("chained.quillon").c_str()), 0);
    for (const char* link : {"absolute.quillon", "relative.quillon", "chained.quillon"}) {
        SCOPED_TRACE(link);
        const std::string content = std::string("through ") + link;
        EXPECT_TRUE(WriteFileAtomically(CString(dir.File(link)), content));
        struct stat st {};
        ASSERT_EQ(lstat(dir.File(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));   // the link stays a link
        std::string back;
        ASSERT_TRUE(ReadWholeFile(target, back));
        EXPECT_EQ(back, content);
        ASSERT_EQ(stat(target, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    std::vector<std::string> names = dir.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"absolute.quillon", "chained.quillon", "real", "relative.quillon"}));

    // a dangling link: its target is created
    ASSERT_EQ(symlink("real/new.quillon", dir.File("dangling.quillon").c_str()), 0);
    EXPECT_TRUE(WriteFileAtomically(CString(dir.File("dangling.quillon")), "new"));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(CString(dir.File("real/new.quillon")), back));
    EXPECT_EQ(back, "new");

    // a loop of links is refused and nothing is written
    ASSERT_EQ(symlink("loop2", dir.File("loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", dir.File("loop2").c_str()), 0);
    const SaveResult r = WriteFileAtomically(CString(dir.File("loop1")), "x");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.sysError, ELOOP);

    unlink(target);
    unlink(dir.File("real/new.quillon").c_str());
    rmdir(dir.File("real").c_str());
}

// ---------------------------------------------------------------- archive pieces and mapped files

namespace {

// Values of every kind, several megabytes of them, into `ar`.
void StoreManyValues(CArchive& ar)
{
    for (int i = 0; i < 60000; ++i) {
        ar.WriteInt(i);
        ar.WriteDouble(i * 0.5);
        ar.WriteInt64(int64_t(i) << 33);
        ar.WriteString(CString::Formatted("value number %d", i));
        if (i % 1000 == 0)
            ar.WriteString(CString('x', 70000 + i));   // the long length forms
    }
}

}   // namespace

TEST(Archive, ASinkGetsTheSameBytesInPieces)
{
    std::string whole;
    {
        CArchive ar(whole);
        StoreManyValues(ar);
    }
    ASSERT_GT(whole.size(), size_t(3) << 20);

    std::string joined, buffer;
    int pieces = 0;
    {
        CArchive ar(buffer, [&](std::string_view piece) {
            ++pieces;
            joined.append(piece);
            return true;
        });
        StoreManyValues(ar);
        ar.Flush();
        EXPECT_TRUE(ar.SinkOk());
    }
    EXPECT_EQ(joined, whole);
    EXPECT_GT(pieces, 2);
    EXPECT_LE(buffer.size(), size_t(2) << 20);   // never held whole

    // A sink that fails is not called again.
    int calls = 0;
    CArchive failing(buffer, [&](std::string_view) {
        ++calls;
        return false;
    });
    StoreManyValues(failing);
    failing.Flush();
    EXPECT_FALSE(failing.SinkOk());
    EXPECT_EQ(calls, 1);
}

TEST(MappedFile, PagesGivenBackReadTheSameBytes)
{
    TempFolder dir;
    const CString path(dir.File("big.bin"));
    std::string bytes;
    for (int i = 0; i < (3 << 20) + 123; ++i)
        bytes += char(i * 7 + i / 4096);
    ASSERT_TRUE(WriteFileAtomically(path, bytes));

    CMappedFile file;
    ASSERT_EQ(file.Open(path), CMappedFile::Status::Ok);
    file.AdviseSequential();
    ASSERT_EQ(file.Bytes(), bytes);
    file.ReleaseBefore(size_t(1) << 20);
    file.ReleaseBefore(100);                   // behind what was given back: nothing
    file.ReleaseBefore(bytes.size() + 5000);   // past the end: up to the end
    EXPECT_EQ(file.Bytes(), bytes);            // read again from the file
    // Any stretch, in any order, whatever went back before.
    const std::pair<size_t, size_t> stretches[] = {{4096, 3 * 4096},
                                                   {5000, 9000},
                                                   {0, bytes.size()},
                                                   {2 << 20, 1 << 20},
                                                   {(3 << 20) + 1, size_t(-1)},
                                                   {100, 100},
                                                   {0, bytes.size() + 5000}};
    for (const auto& [from, to] : stretches) {
        file.Release(from, to);
        EXPECT_EQ(file.Bytes(), bytes) << from << " to " << to;
    }
    file.Close();
    EXPECT_TRUE(file.Bytes().empty());
}
