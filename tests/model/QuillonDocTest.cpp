// The document: opening by path (the three ways), saving atomically, title,
// modified flag, the main-view and recent-file hooks, and the save prompts.
#include "SavedFileBytes.h"

#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/MappedFile.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/ReadLock.h"
#include "platform/save/SaveMark.h"
#include "platform/save/SaveSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

#include "AccessLists.h"
#include "FileBeingSaved.h"
#include "FolderSyncFails.h"
#include "KilledSave.h"
#include "OpenedAfterKilledSave.h"
#include "SaveAccess.h"
#include "ShortenedFile.h"
#include "TestDisk.h"

using testbytes::CleanReportState;
using testbytes::ReadFileBytes;
using testbytes::TempFolder;
using testbytes::WriteFileBytes;

namespace {

struct CountingView : IMainViewHost {
    void RefreshMainView() override { ++refreshes; }
    int refreshes = 0;
};

struct RecordingRecent : IRecentFileHost {
    void AddToRecentFileList(const CString& path) override { added.push_back(path); }
    std::vector<CString> added;
};

class QuillonDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CleanReportState();
        g_strPathSavedFiles = CString(folder.path);
        doc = GetActiveDocument();
        doc->SetModifiedFlag(false);
        doc->SetPathName("", false);
        SetMainViewHost(&view);
        SetRecentFileHost(&recent);
    }
    void TearDown() override
    {
        SetMainViewHost(nullptr);
        SetRecentFileHost(nullptr);
        SetAtomicWriteFailHook(nullptr);
        CleanReportState();
        g_strPathSavedFiles.Empty();
        doc->SetPathName("", false);
        doc->SetModifiedFlag(false);
    }

    // A saved report with one payee, written by the document itself.
    CString SaveSample(const char* name, int year)
    {
        g_nYearEnded = year;
        g_strPayerName = "Payer";
        g_mapPayees[4].m_nPayeeId = 4;
        const CString path = folder.File(name);
        EXPECT_TRUE(doc->BaseSaveDocument(path));
        return path;
    }

    TempFolder folder;
    ScopedRecordingServices svc;
    CountingView view;
    RecordingRecent recent;
    CQuillonDoc* doc = nullptr;
};

TEST_F(QuillonDocTest, ActiveDocumentIsOneAndNeverNull)
{
    ASSERT_NE(nullptr, GetActiveDocument());
    EXPECT_EQ(GetActiveDocument(), GetActiveDocument());
    doc->SetModifiedFlag();
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    doc->SetModifiedFlag(false);
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

TEST_F(QuillonDocTest, RefreshReachesTheInstalledViewOnly)
{
    RefreshMainViewIfAny();
    EXPECT_EQ(1, view.refreshes);
    SetMainViewHost(nullptr);
    RefreshMainViewIfAny();   // no view: nothing happens
    EXPECT_EQ(1, view.refreshes);
}

TEST_F(QuillonDocTest, PathNameSetsTitleAndRecentList)
{
    doc->SetPathName("/a/b/Report.quillon");
    EXPECT_EQ("Report.quillon", doc->GetTitle());
    EXPECT_EQ(std::vector<CString>{"/a/b/Report.quillon"}, recent.added);
    // a backslash is an ordinary character of a name on this system
    doc->SetPathName("/a/C:\\Work\\x.quillon", false);
    EXPECT_EQ("C:\\Work\\x.quillon", doc->GetTitle());
    EXPECT_EQ(1u, recent.added.size());
    EXPECT_EQ("plain", FileTitleOfPath("plain"));
}

TEST_F(QuillonDocTest, OwnOpenResetsReadsAndSetsTheFileTitle)
{
    const CString path = SaveSample("Mine.quillon", 2019);
    CleanReportState();
    g_strSenderName = "from the report before";
    doc->SetModifiedFlag();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(2019, g_nYearEnded);
    EXPECT_EQ("", g_strSenderName);   // reset first
    EXPECT_EQ("Mine.quillon", g_strFileTitle);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(1, view.refreshes);
    EXPECT_TRUE(svc.messages.shown.empty());
}

TEST_F(QuillonDocTest, FrameworkOpenAlsoSetsThePathWithTheRecentList)
{
    const CString path = SaveSample("Recent.quillon", 2018);
    CleanReportState();
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    EXPECT_EQ(path, doc->GetPathName());
    EXPECT_EQ("Recent.quillon", doc->GetTitle());
    EXPECT_EQ(std::vector<CString>{path}, recent.added);
}

TEST_F(QuillonDocTest, BaseOpenReadsWithoutResetTitleOrRefresh)
{
    const CString path = SaveSample("Base.quillon", 2021);
    CleanReportState();
    g_mapPayees[77].m_nPayeeId = 77;   // the start-up open does not reset
    doc->SetPathName("/old/path.quillon", false);
    ASSERT_TRUE(doc->BaseOpenDocument(path));
    EXPECT_EQ(2021, g_nYearEnded);
    EXPECT_EQ(2u, g_mapPayees.size());
    EXPECT_EQ("/old/path.quillon", doc->GetPathName());
    EXPECT_EQ(0, view.refreshes);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(QuillonDocTest, AnEmptyFileIsAFailedOpen)
{
    // Every working file begins with its version mark: a file of no bytes is
    // one cut off before its first, by each of the open paths.
    const CString path = folder.File("empty.quillon");
    WriteFileBytes(path, "");
    for (int way = 0; way < 3; ++way) {
        CleanReportState();
        g_nYearEnded = 2019;
        g_strFileTitle = "Before.quillon";
        doc->SetPathName("/reports/Before.quillon", false);
        doc->SetModifiedFlag();
        view.refreshes = 0;
        svc.messages.shown.clear();
        const bool ok = way == 0   ? doc->OnOpenDocument(path)
                        : way == 1 ? doc->BaseOpenDocument(path)
                                   : doc->OpenDocumentFile(path);
        EXPECT_FALSE(ok) << way;
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Unexpected file format."}) << way;
        EXPECT_EQ(0, g_nYearEnded) << way;
        EXPECT_NE("empty.quillon", g_strFileTitle) << way;
        EXPECT_EQ("untitled", doc->GetTitle()) << way;
        EXPECT_FALSE(doc->IsModified()) << way;
        EXPECT_EQ(0, view.refreshes) << way;
    }
    EXPECT_TRUE(recent.added.empty());
}

TEST_F(QuillonDocTest, AFileShortenedOrChangedWhileItIsReadIsAFailedOpen)
{
    // A report large enough to span several pages of memory.
    g_nYearEnded = 2019;
    for (int id = 1; id <= 200; ++id) {
        g_mapPayees[id].m_nPayeeId = id;
        g_mapPayees[id].m_strEntityName = "A payee with a long enough name to fill the file";
    }
    const CString path = folder.File("Damaged.quillon");
    const std::string bytes = doc->SaveToBytes();
    ASSERT_GT(bytes.size(), 4u * 4096);
    // The same report, its first payee under another name as long.
    g_mapPayees[1].m_strEntityName = "Another payee whose name is just as long as that";
    const std::string rewritten = doc->SaveToBytes();
    ASSERT_EQ(rewritten.size(), bytes.size());
    ASSERT_NE(rewritten, bytes);
    for (const shortened::ReadDamage& damage : shortened::kReadDamages) {
        SCOPED_TRACE(damage.what);
        WriteFileBytes(path, bytes);
        CleanReportState();
        doc->SetPathName("/reports/Before.quillon", false);
        svc.messages.shown.clear();
        const auto change = shortened::DamageOnOpen(damage, rewritten);
        EXPECT_FALSE(doc->OpenDocumentFile(path));
        EXPECT_EQ(change->cuts, 1);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{beingsaved::ChangedText(path)});
        EXPECT_TRUE(g_mapPayees.empty());
        EXPECT_EQ(0, g_nYearEnded);
        EXPECT_EQ("untitled", doc->GetTitle());
        EXPECT_TRUE(recent.added.empty());
    }
}

TEST_F(QuillonDocTest, AFileAnotherProgramKeepsWritingIsAFailedOpen)
{
    // Written every fifth of a second on a file system of whole-second stamps:
    // the open ends, refusing the file as changed while it was read.
    const CString path = SaveSample("Written.quillon", 2019);
    CleanReportState();
    doc->SetPathName("/reports/Before.quillon", false);
    svc.messages.shown.clear();
    {
        shortened::ScopedKeptWriting writer(path.GetString());
        EXPECT_FALSE(doc->OpenDocumentFile(path));
        EXPECT_FALSE(writer.GaveUp()) << "the open waited until the writer stopped";
    }
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{beingsaved::ChangedText(path)});
    EXPECT_EQ(0, g_nYearEnded);
    EXPECT_EQ("untitled", doc->GetTitle());
    EXPECT_TRUE(recent.added.empty());
}

TEST_F(QuillonDocTest, AnOpenWaitsForAnotherProgramsSaveInPlaceAndReadsTheNewFileWhole)
{
    // A colleague's program saves the file in place (it has a second name)
    // and holds its lock as the open starts: the open waits, with its window,
    // and reads the file once the save is done.
    const CString path = SaveSample("Shared.quillon", 2019);
    ASSERT_EQ(::link(path.GetString(), folder.File("Second name.quillon").GetString()), 0);
    CleanReportState();
    g_nYearEnded = 2021;
    for (int id = 1; id <= 200; ++id) {
        g_mapPayees[id].m_nPayeeId = id;
        g_mapPayees[id].m_strEntityName = "A payee of the colleague's report";
    }
    const std::string saved = doc->SaveToBytes();
    CleanReportState();
    beingsaved::SaveInPlaceElsewhere other(path.GetString(), saved);
    svc.progress.log.onPump = [&](int pump) {
        if (pump == 2) {
            EXPECT_TRUE(other.Finish());
        }
    };
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_EQ(2021, g_nYearEnded);
    EXPECT_EQ(200u, g_mapPayees.size());
    EXPECT_EQ(svc.progress.log.texts, std::vector<CString>{beingsaved::WaitText(path)});
    EXPECT_FALSE(svc.progress.IsOpen());
    EXPECT_EQ(ReadFileBytes(path), saved);
}

TEST_F(QuillonDocTest, AnOpenOfAFileStillBeingSavedWhenTheWaitEndsReadsNothing)
{
    struct LockCase {
        const char* what;
        int lock;        // the lock another program holds (0: none)
        int lockError;   // errno of every flock of the open's lock (0: none)
        bool marked;     // the file carries the mark of a colleague's save in place
        bool opened;
        const char* saver;   // whom the message names
    };
    const LockCase cases[] = {
        {"a save in place that outlasts the wait", LOCK_EX, 0, false, false, "another program"},
        {"a colleague's save in place that outlasts the wait", LOCK_EX, 0, true, false, "Alice Smith"},
        {"a file read by another", LOCK_SH, 0, false, true, ""},
        {"a file system without locks", 0, ENOLCK, false, true, ""},
    };
    const CString path = SaveSample("Busy.quillon", 2019);
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.marked) {
            // (as the colleague's save has it while it copies the old bytes)
            SaveMark mark = SaveMark::Begin(std::int64_t(ReadFileBytes(path).size()), 100, 1 << 20);
            mark.uid = saveaccess::kOwner;
            mark.login = "alice";
            mark.name = "Alice Smith";
            const int fd = ::open(path.GetString(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(mark.Write(fd), 0);
            ::close(fd);
        }
        CleanReportState();
        doc->SetPathName("/reports/Before.quillon", false);
        svc.messages.shown.clear();
        int mapped = 0;
        CMappedFile::SetOpenHookForTests([&](const CString&) { ++mapped; });
        ReadLock::SetFlockForTests([&](int fd, int operation) {
            if (c.lockError == 0)
                return ::flock(fd, operation);
            errno = c.lockError;
            return -1;
        });
        bool opened = false;
        {
            std::optional<beingsaved::HeldLock> other;
            if (c.lock != 0)
                other.emplace(path.GetString(), c.lock);
            opened = doc->OpenDocumentFile(path);
        }
        ReadLock::SetFlockForTests({});
        CMappedFile::SetOpenHookForTests({});
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(mapped, c.opened ? 1 : 0);
        EXPECT_EQ(g_nYearEnded, c.opened ? 2019 : 0);
        EXPECT_EQ(svc.messages.Texts(),
                  c.opened ? std::vector<CString>{} : std::vector<CString>{beingsaved::InUseText(path, c.saver)});
        EXPECT_EQ(doc->GetTitle(), c.opened ? "Busy.quillon" : "untitled");
        ::removexattr(path.GetString(), SaveMark::kName);
    }
}

TEST_F(QuillonDocTest, ASaveInPlaceCannotStartWhileAnOpenReadsTheFile)
{
    // The save (of a file with a second name, so in place) starts as soon as
    // the open has the file mapped; it is kept out by the open's lock until the
    // open has read the file as it was, whole.
    const CString path = SaveSample("Linked.quillon", 2019);
    ASSERT_EQ(::link(path.GetString(), folder.File("Other name.quillon").GetString()), 0);
    CleanReportState();
    g_nYearEnded = 2022;
    const std::string saved = doc->SaveToBytes();
    CleanReportState();

    std::mutex mutex;
    std::condition_variable changed;
    int keptOut = 0;
    bool done = false;
    AtomicFileCalls calls = SystemAtomicFileCalls();
    calls.flock = [&](int fd, int operation) {
        const int r = ::flock(fd, operation);
        const int err = errno;
        if (r != 0 && (operation & LOCK_EX) && (err == EWOULDBLOCK || err == EAGAIN)) {
            const std::lock_guard<std::mutex> lock(mutex);
            ++keptOut;
            changed.notify_all();
        }
        errno = err;
        return r;
    };
    SetAtomicFileCalls(calls);
    std::thread saver;
    SaveResult result;
    CMappedFile::SetOpenHookForTests([&](const CString&) {
        saver = std::thread([&] {
            result = WriteFileAtomically(path, saved);
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
            changed.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return keptOut > 0 || done; });
    });
    const bool opened = doc->OpenDocumentFile(path);
    CMappedFile::SetOpenHookForTests({});
    if (saver.joinable())
        saver.join();
    SetAtomicFileCalls(SystemAtomicFileCalls());
    EXPECT_TRUE(opened);
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_EQ(2019, g_nYearEnded);
    EXPECT_EQ(1u, g_mapPayees.size());
    EXPECT_GE(keptOut, 1);
    EXPECT_TRUE(result);
    EXPECT_EQ(ReadFileBytes(path), saved);
}

TEST_F(QuillonDocTest, FailedOpenLeavesAnEmptyUntitledReport)
{
    // A damaged file over a report in progress, by each of the open paths.
    const CString good = SaveSample("Good.quillon", 2019);
    std::string bytes = ReadFileBytes(good);
    const CString damaged = folder.File("Damaged.quillon");
    WriteFileBytes(damaged, bytes.substr(0, bytes.size() - 10));

    for (int way = 0; way < 3; ++way) {
        CleanReportState();
        g_nYearEnded = 2017;
        g_strSenderName = "half";
        g_mapPayees[1].m_nPayeeId = 1;
        doc->SetPathName("/reports/Previous.quillon", false);
        doc->SetModifiedFlag();
        view.refreshes = 0;
        svc.messages.shown.clear();
        const bool ok = way == 0   ? doc->OnOpenDocument(damaged)
                        : way == 1 ? doc->BaseOpenDocument(damaged)
                                   : doc->OpenDocumentFile(damaged);
        EXPECT_FALSE(ok) << way;
        EXPECT_EQ(1u, svc.messages.shown.size()) << way;
        EXPECT_EQ(0, g_nYearEnded) << way;
        EXPECT_EQ("", g_strSenderName) << way;
        EXPECT_TRUE(g_mapPayees.empty()) << way;
        EXPECT_EQ("untitled", doc->GetTitle()) << way;
        EXPECT_EQ(g_strPathSavedFiles + "/untitled", doc->GetPathName()) << way;
        EXPECT_FALSE(doc->IsModified()) << way;
        EXPECT_EQ(0, view.refreshes) << way;
    }
    EXPECT_TRUE(recent.added.empty());

    // A missing file the same way.
    g_nYearEnded = 2017;
    svc.messages.shown.clear();
    EXPECT_FALSE(doc->OnOpenDocument(folder.File("missing.quillon")));
    EXPECT_EQ(1u, svc.messages.shown.size());
    EXPECT_EQ(0, g_nYearEnded);
}

TEST_F(QuillonDocTest, SaveWritesClearsTheFlagAndSetsTheFileTitle)
{
    g_nYearEnded = 2019;
    doc->SetModifiedFlag();
    const CString path = folder.File("Saved.quillon");
    const std::string expected = doc->SaveToBytes();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ("Saved.quillon", g_strFileTitle);
    EXPECT_EQ(1, view.refreshes);
    EXPECT_EQ(expected, ReadFileBytes(path));
    // no temporary file left behind
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.path), {}));
}

TEST_F(QuillonDocTest, FailedSaveLeavesTheOldFileByteForByte)
{
    const CString path = SaveSample("Keep.quillon", 2019);
    const std::string before = ReadFileBytes(path);
    g_strFileTitle = "Keep.quillon";

    g_nYearEnded = 2020;
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    SetAtomicWriteFailHook([](const CString&) { return false; });
    EXPECT_FALSE(doc->OnSaveDocument(path));
    SetAtomicWriteFailHook(nullptr);

    EXPECT_EQ(before, ReadFileBytes(path));
    EXPECT_EQ(1u, svc.messages.shown.size());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ("Keep.quillon", g_strFileTitle);
    EXPECT_EQ(1, view.refreshes);   // a failed save still refreshes
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.path), {}));
}

// Every save of the document that fails says why, naming the file as every
// other save message does, and what became of the file: Save As into a folder
// that does not exist (or where a file stands for a folder of the path), onto
// a folder, and Ctrl+S where the disk reports an error.
TEST_F(QuillonDocTest, EveryFailedSaveSaysWhyNamingTheFile)
{
    const CString existing = SaveSample("Kept.quillon", 2019);
    WriteFileBytes(folder.File("A file"), "not a folder");
    ASSERT_EQ(mkdir(folder.File("A folder"), 0755), 0);
    const struct {
        const char* what;
        CString chosen;   // in Save As (empty: Ctrl+S of the working file)
        bool diskError;
        CString said;
    } cases[] = {
        {"Save As into a folder that does not exist", folder.File("Missing/Report.quillon"), false,
         "The file " + folder.File("Missing/Report.quillon") + " could not be saved: its folder "
             + folder.File("Missing") + " does not exist. Nothing was saved."},
        {"Save As where a file stands for a folder", folder.File("A file/Report.quillon"), false,
         "The file " + folder.File("A file/Report.quillon") + " could not be saved: its folder " + folder.File("A file")
             + " does not exist (a file stands where a folder of its path should be). Nothing was saved."},
        {"Save As onto a folder", folder.File("A folder"), false,
         "The file " + folder.File("A folder") + " could not be saved: it is a folder. Nothing was saved."},
        {"Ctrl+S where the disk reports an error", CString(), true,
         "The file " + existing
             + " could not be saved: the disk reported an error while it was being written. The file is as it was."},
    };
    const std::string before = ReadFileBytes(existing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc->SetPathName(existing, false);
        g_mapPayees[5].m_nPayeeId = 5;
        doc->SetModifiedFlag();
        svc.messages.shown.clear();
        if (c.diskError)
            SetAtomicWriteFailHook([](const CString&) { return false; });
        svc.files.answers = {c.chosen};
        EXPECT_FALSE(c.chosen.IsEmpty() ? doc->DoFileSave() : doc->DoSave(CString()));
        SetAtomicWriteFailHook(nullptr);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.said});
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetPathName(), existing);
        EXPECT_EQ(ReadFileBytes(existing), before);
    }
    EXPECT_EQ(access(folder.File("Missing"), F_OK), -1);
}

// A file another program cuts while it is being opened, after the open has
// looked at it and before its bytes are taken, is a file that changed while
// it was read, as a cut while its bytes are read is: not one that cannot be
// opened.
TEST_F(QuillonDocTest, AFileCutWhileItIsBeingOpenedIsAChangedFile)
{
    g_nYearEnded = 2019;
    for (int id = 1; id <= 200; ++id) {
        g_mapPayees[id].m_nPayeeId = id;
        g_mapPayees[id].m_strEntityName = "A payee with a long enough name to fill the file";
    }
    const CString path = folder.File("Cut.quillon");
    const std::string bytes = doc->SaveToBytes();
    ASSERT_GT(bytes.size(), 4u * 4096);
    struct SystemCallsAfter {
        ~SystemCallsAfter() { SetAtomicFileCalls(SystemAtomicFileCalls()); }
    } restore;
    for (const size_t left : {bytes.size() / 2, size_t(0)}) {
        SCOPED_TRACE(left);
        WriteFileBytes(path, bytes);
        CleanReportState();
        svc.messages.shown.clear();
        // (the open looks at the file's size, then for the mark of a save
        // that did not finish: the file is cut in between)
        int cuts = 0;
        AtomicFileCalls cutting = SystemAtomicFileCalls();
        cutting.fgetxattr = [&](int fd, const char* name, void* value, size_t size) {
            if (cuts++ == 0) {
                EXPECT_EQ(truncate(path, off_t(left)), 0);
            }
            return ::fgetxattr(fd, name, value, size);
        };
        SetAtomicFileCalls(cutting);
        EXPECT_FALSE(doc->OpenDocumentFile(path));
        SetAtomicFileCalls(SystemAtomicFileCalls());
        EXPECT_EQ(cuts, 1);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{beingsaved::ChangedText(path)});
        EXPECT_TRUE(doc->OpenFailedForNow());
        EXPECT_TRUE(g_mapPayees.empty());
        EXPECT_EQ("untitled", doc->GetTitle());
    }
}

// A save of the working file that could not give the new file everything the
// old one had says what it left out: a flag the system refuses (no-dump,
// EPERM) and an attribute the disk fails to set (EIO).  The report is saved
// whole all the same.
TEST_F(QuillonDocTest, ASaveThatCannotKeepEverythingOfTheOldFileSaysWhat)
{
    const CString path = SaveSample("Kept.quillon", 2019);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    unsigned flags = 0;
    bool flagged = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags |= FS_NODUMP_FL;
    flagged = flagged && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    if (!flagged || setxattr(path, "user.xdg.comment", "for the ATO", 11, 0) != 0)
        GTEST_SKIP() << "this disk keeps no flags or no attributes of the user's";
    struct SystemCallsAfter {
        ~SystemCallsAfter() { SetAtomicFileCalls(SystemAtomicFileCalls()); }
    } restore;
    AtomicFileCalls failing = SystemAtomicFileCalls();
    failing.setflags = [](int file, unsigned wanted) {
        if (wanted & FS_NODUMP_FL) {
            errno = EPERM;
            return -1;
        }
        return ioctl(file, FS_IOC_SETFLAGS, &wanted);
    };
    failing.fsetxattr = [](int file, const char* name, const void* value, size_t size, int how) {
        if (std::strcmp(name, "user.xdg.comment") == 0) {
            errno = EIO;
            return -1;
        }
        return ::fsetxattr(file, name, value, size, how);
    };
    SetAtomicFileCalls(failing);
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    const std::string expected = doc->SaveToBytes();
    svc.messages.shown.clear();
    EXPECT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"The file " + path
                                   + " was saved, but the new file could not keep everything the old one had: the "
                                     "flag no-dump (d) and the attribute user.xdg.comment ("
                                   + std::strerror(EIO) + ")."});
}

TEST_F(QuillonDocTest, DoFileSaveAsksForANameWhenThePathIsNoFile)
{
    doc->MakeUntitled();
    doc->SetModifiedFlag();
    const CString chosen = folder.File("Chosen.quillon");
    svc.files.answers.push_back(chosen);
    ASSERT_TRUE(doc->DoFileSave());
    ASSERT_EQ(1u, svc.files.requests.size());
    const FileDialogRequest& req = svc.files.requests[0];
    EXPECT_FALSE(req.open);
    EXPECT_EQ("untitled", req.fileName);
    EXPECT_EQ("Quillon Files (*.quillon)|*.quillon||", req.filter);
    EXPECT_EQ(g_strPathSavedFiles, req.initialFolder);
    EXPECT_EQ(chosen, doc->GetPathName());
    EXPECT_EQ("Chosen.quillon", doc->GetTitle());
    EXPECT_EQ(std::vector<CString>{chosen}, recent.added);
    EXPECT_FALSE(doc->IsModified());

    // Now the path names a file: saved there without a dialog.
    doc->SetModifiedFlag();
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(1u, svc.files.requests.size());

    // Cancel in the dialog: not saved, still modified.
    doc->MakeUntitled();
    doc->SetModifiedFlag();
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_TRUE(doc->IsModified());
}

// A Save As whose file was written and renamed into place, but whose folder
// could not be flushed, says so; the document takes the new file's name all
// the same (path, title, recent list) and stays modified, so that the next
// save (Ctrl+S) goes to the new file, confirms it, and leaves the old one alone.
TEST_F(QuillonDocTest, ASaveAsWrittenButNotConfirmedTakesTheNewName)
{
    const CString old = SaveSample("Old.quillon", 2019);
    const std::string oldBytes = ReadFileBytes(old);
    doc->SetPathName(old, false);
    g_strFileTitle = "Old.quillon";
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    const CString chosen = folder.File("New.quillon");
    const std::string expected = doc->SaveToBytes();
    svc.files.answers = {chosen};
    bool saved = true;
    {
        foldersync::FolderSyncFails failing;
        saved = doc->DoSave(CString());
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"The file " + chosen
                                   + " was written, but the system could not confirm that it reached the disk ("
                                   + std::strerror(EIO) + ")."});
    EXPECT_EQ(ReadFileBytes(chosen), expected);
    EXPECT_EQ(doc->GetPathName(), chosen);
    EXPECT_EQ(doc->GetTitle(), "New.quillon");
    EXPECT_EQ(g_strFileTitle, "New.quillon");
    EXPECT_EQ(recent.added, std::vector<CString>{chosen});
    EXPECT_TRUE(doc->IsModified());

    svc.messages.shown.clear();
    g_mapPayees[6].m_nPayeeId = 6;
    const std::string later = doc->SaveToBytes();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(svc.files.requests.size(), 1u);   // no second dialog
    EXPECT_TRUE(svc.messages.Texts().empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ReadFileBytes(chosen), later);
    EXPECT_EQ(ReadFileBytes(old), oldBytes);
}

// The framework's save (Ctrl+S, and Yes to the unsaved-changes question) of a
// working file the user made read-only (mode 0444, also for the superuser)
// says so and shows the Save As dialog at the file itself instead of saving;
// the dialog refuses the read-only file and asks again; the file stays as it
// was.  A save straight to the read-only file is refused with a message that
// names it.
TEST_F(QuillonDocTest, AReadOnlyWorkingFileIsNeverSavedOver)
{
    const CString path = SaveSample("ReadOnly.quillon", 2019);
    const std::string before = ReadFileBytes(path);
    ASSERT_EQ(chmod(path, 0444), 0);
    doc->SetPathName(path, false);
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    const CString notice = "The file " + path + " is read-only. Save it under a different file name.";

    // Save As, at the file's folder and name: cancelled, nothing saved and still modified
    EXPECT_FALSE(doc->DoFileSave());
    ASSERT_EQ(1u, svc.files.requests.size());
    EXPECT_EQ("Quillon Files (*.quillon)|*.quillon||", svc.files.requests[0].filter);
    EXPECT_EQ(CString(folder.path), svc.files.requests[0].initialFolder);
    EXPECT_EQ("ReadOnly.quillon", svc.files.requests[0].fileName);
    EXPECT_TRUE(svc.files.requests[0].refuseReadOnly);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(before, ReadFileBytes(path));
    EXPECT_EQ(std::vector<CString>{notice}, svc.messages.Texts());

    // Save As choosing the read-only file itself: refused by the dialog, then cancelled
    svc.messages.shown.clear();
    svc.files.answers.push_back(path);
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(
        (std::vector<CString>{notice, "The file " + path + " is read-only.\nTry again with a different file name."}),
        svc.messages.Texts());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(before, ReadFileBytes(path));

    // Save As choosing another name: saved there
    const CString other = folder.File("Copy.quillon");
    svc.files.answers.push_back(other);
    const std::string expected = doc->SaveToBytes();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(3u, svc.files.requests.size());
    EXPECT_EQ(expected, ReadFileBytes(other));
    EXPECT_EQ(other, doc->GetPathName());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(before, ReadFileBytes(path));

    // The document's own save to the path: refused the same way
    svc.messages.shown.clear();
    EXPECT_FALSE(doc->OnSaveDocument(path));
    EXPECT_EQ(
        std::vector<CString>{CString("The file " + folder.path + "/ReadOnly.quillon is read-only. Nothing was saved.")},
        svc.messages.Texts());
    EXPECT_EQ(before, ReadFileBytes(path));
}

// A working file the save would refuse for itself (one this user may not
// write, or one on a read-only disk) is not saved over: Ctrl+S says why and
// opens Save As at the file itself (its folder and its name).  The document's
// own save to the path says why in each case.  The report stays unsaved.
TEST_F(QuillonDocTest, AWorkingFileThatCannotBeWrittenIsNamed)
{
    const CString path = SaveSample("Shared.quillon", 2019);
    const std::string before = ReadFileBytes(path);
    doc->SetPathName(path, false);
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    struct Case {
        std::string refused;
        int err;
        CString ctrlS;   // what Ctrl+S says (before Save As, where it opens)
        bool saveAs;
        CString direct;   // what the save to the path says
    };
    const Case cases[] = {
        {path.ToStdString(), EACCES,
         "The file " + path
             + " cannot be saved: you do not have permission to change it. Save it under a "
               "different file name.",
         true, NotWritableFileMessage(path)},
        {path.ToStdString(), EROFS,
         "The file " + path + " cannot be saved: the disk is read-only. Save it on another disk.", true,
         ReadOnlyDiskMessage(path)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused + " " + std::to_string(c.err));
        const saveaccess::RefusedAccess refuse(c.refused, c.err);
        svc.messages.shown.clear();
        svc.files.requests.clear();
        EXPECT_FALSE(doc->DoFileSave());   // Save As cancelled, where it opens
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.ctrlS});
        ASSERT_EQ(svc.files.requests.size(), c.saveAs ? 1u : 0u);
        if (c.saveAs) {
            EXPECT_EQ(svc.files.requests[0].initialFolder, CString(folder.path));
            EXPECT_EQ(svc.files.requests[0].fileName, "Shared.quillon");
        }
        svc.messages.shown.clear();
        EXPECT_FALSE(doc->OnSaveDocument(path));
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.direct});
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(before, ReadFileBytes(path));
        EXPECT_EQ(std::vector<std::string>{"Shared.quillon"}, saveaccess::NamesIn(folder.path));
    }
}

// Ctrl+S on a colleague's working file this user may not write (another
// user's 0644 file in a shared folder), or on a link a colleague put in the
// file's place (to another file of the user's): the reason, then Save As at
// the file itself, where another name saves the report; the colleague's file,
// or the user's other file, is kept.
TEST_F(QuillonDocTest, SavingAColleaguesWorkingFileGoesToSaveAs)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    struct Case {
        const char* label;
        mode_t folderMode;
        mode_t fileMode;
        bool colleaguesLink;   // the file's name is a colleague's link to a file of the member's
        const char* reason;    // (FILE: the file's path)
    };
    const std::string linkReason = "FILE is a link that user " + std::to_string(kColleague)
                                   + " made, and a save never follows a link another user made";
    const Case cases[] = {
        {"a file this user may not write", 0775, 0644, false, "you do not have permission to change it"},
        {"a colleague's link", 0775, 0600, true, linkReason.c_str()},
    };
    SharedFolder shared;
    const std::string before = ReadFileBytes(SaveSample("Shared.quillon", 2019));
    const std::string home = shared.Folder("member-home", 0700, kMember, kMember);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string office = shared.Folder("office" + std::to_string(++n), c.folderMode, kOwner, kSharedGroup);
        const std::string path = office + "/Shared.quillon";
        const std::string copy = office + "/Mine.quillon";
        if (c.colleaguesLink) {
            const std::string own = home + "/Other.quillon";
            SharedFolder::Put(own, before, c.fileMode, kMember, kMember);
            ASSERT_EQ(symlink(own.c_str(), path.c_str()), 0);
            ASSERT_EQ(lchown(path.c_str(), kColleague, kColleague), 0);
        } else {
            SharedFolder::Put(path, before, c.fileMode, kOwner, kOwner);
        }
        std::string reason = c.reason;
        if (const size_t file = reason.find("FILE"); file != std::string::npos)
            reason.replace(file, 4, path);
        doc->SetPathName(CString(path), false);
        g_mapPayees[5].m_nPayeeId = 5;
        doc->SetModifiedFlag();
        const std::string outcome = RunAs(Member(), [&] {
            svc.messages.shown.clear();
            svc.files.requests.clear();
            svc.files.answers = {CString(copy)};
            const bool saved = doc->DoFileSave();
            std::string out = saved ? "saved" : "not saved";
            for (const FileDialogRequest& r : svc.files.requests)
                out += "; Save As at " + r.initialFolder.ToStdString() + "/" + r.fileName.ToStdString();
            for (const CString& text : svc.messages.Texts())
                out += "; " + text.ToStdString();
            return out + "; now " + doc->GetPathName().ToStdString() + (doc->IsModified() ? ", modified" : "");
        });
        EXPECT_EQ(outcome, "saved; Save As at " + path + "; The file " + path + " cannot be saved: " + reason
                               + ". Save it under a different file name.; now " + copy);
        EXPECT_EQ(before, ReadFileBytes(CString(path)));
        EXPECT_EQ(NamesIn(office), (std::vector<std::string>{"Mine.quillon", "Shared.quillon"}));
    }
}

// Ctrl+S on a colleague's working file that this user may write, where a new
// file could not stand in for it: in a folder with the sticky bit (only its
// owner may replace it there), in a folder where this user may not make
// files (a 2775 folder of a group they are not in, the file's access list
// granting them write), and in an office folder of their group.  The report
// is saved into the file itself, with no word: the file is still the
// colleague's, with its mode and list, and no other file is left.
TEST_F(QuillonDocTest, AColleaguesWorkingFileThisUserMayWriteIsSavedAndStaysTheirs)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    struct Case {
        const char* label;
        mode_t folderMode;
        mode_t fileMode;
        bool namedInList;   // the file's access list names the member with rw-
    };
    const Case cases[] = {
        {"a sticky folder", 01777, 0666, false},
        {"a folder of another group, the list granting write", 02775, 0640, true},
        {"an office folder of the member's group", 0775, 0660, false},
    };
    SharedFolder shared;
    const std::string before = ReadFileBytes(SaveSample("Shared.quillon", 2019));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const gid_t folderGroup = c.namedInList ? kOwner : kSharedGroup;
        const std::string office = shared.Folder("office" + std::to_string(++n), c.folderMode, kOwner, folderGroup);
        const std::string path = office + "/Shared.quillon";
        SharedFolder::Put(path, before, c.fileMode, kOwner, folderGroup);
        if (c.namedInList) {
            const std::string list = "u::rw-,u:" + std::to_string(kMember) + ":rw-,g::r--,m::rw-,o::---";
            ASSERT_TRUE(accesslists::SetAccessList(path, ACL_TYPE_ACCESS, list.c_str()));
        }
        struct stat was {};
        ASSERT_EQ(stat(path.c_str(), &was), 0);
        doc->SetPathName(CString(path), false);
        g_mapPayees[5].m_nPayeeId = 5;
        doc->SetModifiedFlag();
        std::string expected;
        const std::string outcome = RunAs(Member(), [&] {
            svc.messages.shown.clear();
            svc.files.requests.clear();
            expected = doc->SaveToBytes();
            const bool saved = doc->DoFileSave();
            std::string out = saved ? "saved" : "not saved";
            out += "; " + std::to_string(svc.files.requests.size()) + " dialogs";
            for (const CString& text : svc.messages.Texts())
                out += "; " + text.ToStdString();
            return out + (doc->IsModified() ? ", modified" : "") + "|" + expected;
        });
        const size_t bar = outcome.find('|');
        EXPECT_EQ(outcome.substr(0, bar), "saved; 0 dialogs");
        EXPECT_EQ(ReadFileBytes(CString(path)), outcome.substr(bar + 1));
        EXPECT_NE(ReadFileBytes(CString(path)), before);
        struct stat now {};
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_uid, kOwner);
        EXPECT_EQ(now.st_gid, folderGroup);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(NamesIn(office), std::vector<std::string>{"Shared.quillon"});
    }
}

// A working file whose last save was killed midway: its open says so, who
// saved and when, and that the file keeps its old version inside it, before
// it reads anything.  Yes reads the file as it is; No reads the file as it
// was (the old bytes in its tail) under the file's own name and path, not yet
// saved, and a save then makes the file whole, so that the next open asks
// nothing; Cancel reads nothing (no report, no other message).
TEST_F(QuillonDocTest, OpeningAFileWhoseLastSaveDidNotFinishSaysSoFirst)
{
    using namespace openedafterkilledsave;
    const SydneyTime sydney;
    const struct {
        int answer;
        uid_t uid;
        std::string user;
        const char* who;
        bool opened;
        size_t payees;   // 2: the new version, whole here (the kill came after its last byte); 1: the old one
        bool modified;
    } cases[] = {
        {IDYES, 4711, "bea", "bea", true, 2, false},
        {IDNO, 4713, "", "user 4713", true, 1, true},
        {IDCANCEL, 4711, "bea", "bea", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        CleanReportState();
        const CString name = CString::Formatted("Report %d.quillon", c.answer);
        const CString path = SaveSample(name, 2019);
        ASSERT_EQ(link(path, folder.File("Second name of " + name)), 0);   // a save in place
        g_mapPayees[7].m_nPayeeId = 7;
        ASSERT_TRUE(killedsave::KillSaveMidway(path.ToStdString(), doc->SaveToBytes(), killedsave::KillAt::Flush));
        ASSERT_TRUE(Restamp(path.ToStdString(), c.uid, c.user));
        CleanReportState();
        doc->SetPathName("", false);
        svc.messages.shown.clear();

        svc.messages.answers = {c.answer};
        EXPECT_EQ(doc->OpenDocumentFile(path), c.opened);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{AskedOfKilledSave(path, c.who)});
        EXPECT_EQ(svc.messages.shown.at(0).type, unsigned(MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3));
        EXPECT_EQ(g_mapPayees.size(), c.payees);
        EXPECT_EQ(doc->IsModified(), c.modified);
        if (!c.opened)
            continue;
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(doc->GetTitle(), name);

        ASSERT_TRUE(doc->DoFileSave());
        CleanReportState();
        svc.messages.shown.clear();
        EXPECT_TRUE(doc->OpenDocumentFile(path));
        EXPECT_TRUE(svc.messages.Texts().empty());
        EXPECT_EQ(g_mapPayees.size(), c.payees);
    }
}

// A close of the saved file that fails after the bytes were flushed, renamed
// into place and the folder flushed loses nothing: the working file is saved,
// without a word, and the report is no longer modified.
TEST_F(QuillonDocTest, AFailedCloseAfterTheSaveIsASave)
{
    const CString path = SaveSample("Closed.quillon", 2019);
    doc->SetPathName(path, false);
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    const std::string expected = doc->SaveToBytes();
    SetAtomicWriteErrorHook(
        [](AtomicWriteStep step, const CString&) { return step == AtomicWriteStep::Close ? EIO : 0; });
    const bool saved = doc->DoFileSave();
    SetAtomicWriteErrorHook(nullptr);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(svc.messages.Texts().empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(expected, ReadFileBytes(path));
}

TEST_F(QuillonDocTest, SaveModifiedAsksOnlyWhenModified)
{
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(svc.messages.shown.empty());

    doc->SetPathName(folder.File("Ask.quillon"), false);
    doc->SetModifiedFlag();
    svc.messages.answers = {IDCANCEL, IDNO, IDYES};
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(doc->IsModified());
    svc.files.answers.push_back(folder.File("Ask.quillon"));
    EXPECT_TRUE(doc->SaveModified());   // Yes: saved
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ("Save changes to Ask.quillon?", svc.messages.shown.at(0).text);
}

TEST_F(QuillonDocTest, NewDocumentEmptiesPathAndFlagButNotTheReport)
{
    g_nYearEnded = 2019;
    doc->SetPathName("/x/y.quillon", false);
    doc->SetModifiedFlag();
    EXPECT_TRUE(doc->OnNewDocument());
    EXPECT_EQ("", doc->GetPathName());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(2019, g_nYearEnded);
}

}   // namespace

// A save of the working file onto a full disk says that the disk is full (or
// that there is not enough room on it, where some is left), how much room the
// save needs, and that the file is as it was: whether the new bytes found no
// room (saved by rename, or in place) or the old bytes a save in place keeps
// in the file's tail did.  The file keeps no mark, and once there is room
// the next save goes ahead without a question.
TEST_F(QuillonDocTest, ASaveOntoAFullDiskSaysSoAndThatTheFileIsAsItWas)
{
    if (!saveaccess::IsSuperuser())
        GTEST_SKIP() << "only the superuser can make a disk";
    struct Case {
        const char* label;
        bool inPlace;
        size_t oldSize;        // junk of this size stands for the file, where not 0
        std::uint64_t leave;   // room left once the file is there
        const char* said;      // how the message goes on after "could not be saved: "
    };
    const Case cases[] = {
        {"by rename, no room for the new bytes", false, 0, 16 << 10,
         "there is not enough room on the disk. The save needs "},
        {"in place, no room for the new bytes", true, 0, 16 << 10,
         "there is not enough room on the disk. The save needs "},
        {"in place, no room for the old bytes in the tail", true, 400000, 100 << 10,
         "there is not enough room on the disk. The save needs "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestDisk disk(TestDisk::Kind::Tmpfs, 4 << 20);
        if (!disk.Ready())
            GTEST_SKIP() << disk.Why();
        const CString path = disk.File("Full.quillon").c_str();
        g_nYearEnded = 2019;
        g_mapPayees[4].m_nPayeeId = 4;
        ASSERT_TRUE(doc->BaseSaveDocument(path));
        if (c.oldSize != 0) {
            saveaccess::SharedFolder::Put(path.ToStdString(), std::string(c.oldSize, 'x'), 0644, getuid(), getgid());
            doc->MakeUntitled();   // (the document did not read that file)
        }
        if (c.inPlace) {
            ASSERT_EQ(link(path, disk.File("Second name.quillon").c_str()), 0);
        }
        const std::string before = ReadFileBytes(path);
        for (int id = 10; id < 3000; ++id) {   // a report larger than the room left
            g_mapPayees[id].m_nPayeeId = id;
            g_mapPayees[id].m_strEntityName = "A payee with a long enough name to fill the disk";
        }
        ASSERT_TRUE(disk.Fill(c.leave));
        svc.messages.shown.clear();
        EXPECT_FALSE(doc->OnSaveDocument(path));
        EXPECT_EQ(before, ReadFileBytes(path));
        EXPECT_EQ(getxattr(path, SaveMark::kName, nullptr, 0), -1);
        ASSERT_EQ(svc.messages.shown.size(), 1u);
        const CString said = svc.messages.shown[0].text;
        EXPECT_EQ(said.Find("The file " + path + " could not be saved: " + c.said), 0) << said.ToStdString();
        EXPECT_EQ(said.Right(23), " The file is as it was.") << said.ToStdString();
        EXPECT_NE(said.Find(" are free."), -1) << said.ToStdString();
        const std::vector<std::string> names = saveaccess::NamesIn(disk.Path());
        const std::vector<std::string> expected = {"Full.quillon", "Second name.quillon"};
        EXPECT_EQ(names, std::vector<std::string>(expected.begin(), expected.begin() + (c.inPlace ? 2 : 1)));
        // room made: the file holds what the document read (the failed save
        // changed only its time), and the next save asks nothing
        ASSERT_EQ(truncate((disk.Path() + "/../fill").c_str(), 0), 0);
        svc.messages.shown.clear();
        EXPECT_TRUE(doc->OnSaveDocument(path));
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{});
        EXPECT_NE(before, ReadFileBytes(path));
        CleanReportState();
    }
}

// A colleague's working file in a folder closed to this user, where this
// user's own data folder cannot be written either: the save goes into the
// file itself, and keeps the old bytes nowhere but in the file.
TEST_F(QuillonDocTest, AColleaguesFileInAClosedFolderSavesKeepingNothingElsewhere)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SharedFolder shared;
    const std::string before = ReadFileBytes(SaveSample("Shared.quillon", 2019));
    const std::string theirs = shared.Folder("theirs", 0755, kOwner, kOwner);
    const std::string home = shared.Folder("home", 0555, kMember, kMember);   // a home that cannot be written
    const std::string path = theirs + "/Shared.quillon";
    SharedFolder::Put(path, before, 0666, kOwner, kOwner);
    doc->SetPathName(CString(path), false);
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    const std::string outcome = RunAs(Member(), [&] {
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        svc.messages.shown.clear();
        std::string out = doc->OnSaveDocument(CString(path)) ? "saved" : "not saved";
        for (const CString& text : svc.messages.Texts())
            out += "; " + text.ToStdString();
        return out;
    });
    EXPECT_EQ(outcome, "saved");
    EXPECT_NE(ReadFileBytes(CString(path)), before);
    EXPECT_EQ(NamesIn(theirs), std::vector<std::string>{"Shared.quillon"});
    EXPECT_EQ(NamesIn(home), std::vector<std::string>{});
}

namespace {

// The time a colleague's file is stamped with, and the end every question
// about a file found changed has.
constexpr const char* kChangedQuestionEnd =
    "\n\nYes: save over it (what is there now is lost).\nNo: save under another name.\nCancel: do not save.";

void StampAsSaved(const std::string& path)
{
    const timespec times[2] = {{openedafterkilledsave::kStarted, 0}, {openedafterkilledsave::kStarted, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

}   // namespace

// A working file replaced by a colleague's after the user opened it: in a
// shared office folder the colleague renames the user's file away and puts a
// file of their own (mode 0666) in its place.  Ctrl+S asks first, saying so,
// whose the file now is, and that saved over it stays theirs for them to
// read; Cancel leaves the colleague's file byte for
// byte, No goes to Save As (the report saved under the name chosen there),
// Yes saves over it (into it: the file stays the colleague's).
TEST_F(QuillonDocTest, CtrlSOverAFileAColleaguePutInItsPlaceAsksFirst)
{
    using namespace saveaccess;
    using namespace openedafterkilledsave;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    const SydneyTime sydney;
    const User colleague{kOwner, kOwner, {kSharedGroup}};
    const struct {
        int answer;
        const char* outcome;   // (PATH: the file's path; MINE: the name chosen in Save As)
        bool savedOver;
    } cases[] = {
        {IDCANCEL, "not saved; now PATH, modified", false},
        {IDNO, "saved; Save As at PATH; now MINE", false},
        {IDYES, "saved; now PATH", true},
    };
    SharedFolder shared;
    const std::string before = ReadFileBytes(SaveSample("Shared.quillon", 2019));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string office = shared.Folder("office" + std::to_string(++n), 02775, kOwner, kSharedGroup);
        const std::string path = office + "/Shared.quillon";
        const std::string mine = office + "/Mine.quillon";
        SharedFolder::Put(path, before, 0664, kMember, kSharedGroup);
        const std::string theirs = "the colleague's own file";
        std::string expected;
        const std::string outcome = RunAsInTurns(
            Member(),
            [&](const std::function<void()>& meanwhile) {
                svc.messages.shown.clear();
                svc.files.requests.clear();
                if (!doc->OpenDocumentFile(CString(path)))
                    return std::string("not opened");
                meanwhile();   // the colleague puts their file in its place
                g_mapPayees[5].m_nPayeeId = 5;
                doc->SetModifiedFlag();
                expected = doc->SaveToBytes();
                svc.messages.answers = {c.answer};
                svc.files.answers = {CString(mine)};
                std::string out = doc->DoFileSave() ? "saved" : "not saved";
                for (const FileDialogRequest& r : svc.files.requests)
                    out += "; Save As at " + r.initialFolder.ToStdString() + "/" + r.fileName.ToStdString();
                out += "; now " + doc->GetPathName().ToStdString() + (doc->IsModified() ? ", modified" : "");
                for (const CString& text : svc.messages.Texts())
                    out += "|" + text.ToStdString();
                return out + "|" + expected;
            },
            {[&] {
                EXPECT_EQ(RunAs(colleague,
                                [&] {
                                    if (rename(path.c_str(), (office + "/Shared (old).quillon").c_str()) != 0)
                                        return std::string("not renamed");
                                    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                                    if (fd < 0 || write(fd, theirs.data(), theirs.size()) != ssize_t(theirs.size())
                                        || fchmod(fd, 0666) != 0)
                                        return std::string("not put");
                                    close(fd);
                                    return std::string("put");
                                }),
                          "put");
                StampAsSaved(path);
            }});
        std::string expectedOutcome = c.outcome;
        const std::vector<std::pair<std::string, std::string>> words = {{"PATH", path}, {"MINE", mine}};
        for (const auto& [word, value] : words)
            for (size_t at; (at = expectedOutcome.find(word)) != std::string::npos;)
                expectedOutcome.replace(at, word.size(), value);
        const std::string asked = "The file " + path
                                  + " is no longer the file you opened: another file was put in its place since "
                                    "(another program, or another user, saved it or put it there), last changed on "
                                    "14/12/2026 at 3:07 pm. It is now user "
                                  + std::to_string(kOwner)
                                  + "'s file: saved over, it stays theirs, and they will be able to read what you "
                                    "save."
                                  + kChangedQuestionEnd;
        const size_t bar = outcome.find('|');
        EXPECT_EQ(outcome.substr(0, bar), expectedOutcome);
        const size_t lastBar = outcome.rfind('|');
        EXPECT_EQ(outcome.substr(bar + 1, lastBar - bar - 1), asked);
        const std::string report = outcome.substr(lastBar + 1);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kOwner);   // the colleague's file, whatever the answer
        if (c.savedOver) {
            EXPECT_EQ(ReadFileBytes(CString(path)), report);
        } else {
            EXPECT_EQ(ReadFileBytes(CString(path)), theirs);
            EXPECT_EQ(st.st_mtim.tv_sec, kStarted);
        }
        EXPECT_EQ(ReadFileBytes(CString(office + "/Shared (old).quillon")), before);
        if (c.answer == IDNO)
            EXPECT_EQ(ReadFileBytes(CString(mine)), report);
        else
            EXPECT_NE(access(mine.c_str(), F_OK), 0);
    }
}

// Two users saving one working file in turn: both open it; the first adds a
// payee and saves (the file's owner, by rename; or a colleague, into the
// file itself), then the second adds another and saves.  The second is asked
// first, told what became of the file; Cancel keeps the first's file byte for
// byte, and only Yes, the user's own choice, saves over it.
TEST_F(QuillonDocTest, TheSecondOfTwoUsersSavingOneReportIsAskedFirst)
{
    using namespace saveaccess;
    using namespace openedafterkilledsave;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    const SydneyTime sydney;
    const User owner{kOwner, kOwner, {kSharedGroup}};
    const User colleague{kColleague, kColleague, {kSharedGroup}};   // here a member of the office's group
    struct Case {
        const char* label;
        const User* first;
        int answer;
    };
    const Case cases[] = {
        {"the owner saves first (by rename); Cancel", &owner, IDCANCEL},
        {"the owner saves first (by rename); Yes", &owner, IDYES},
        {"a colleague saves first (into the file); Cancel", &colleague, IDCANCEL},
        {"a colleague saves first (into the file); Yes", &colleague, IDYES},
    };
    SharedFolder shared;
    const std::string before = ReadFileBytes(SaveSample("Shared.quillon", 2019));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string office = shared.Folder("office" + std::to_string(++n), 02775, kOwner, kSharedGroup);
        const std::string path = office + "/Shared.quillon";
        SharedFolder::Put(path, before, 0664, kOwner, kSharedGroup);
        struct stat opened {};
        ASSERT_EQ(stat(path.c_str(), &opened), 0);
        std::string firsts;   // the file as the first saved it
        const std::string outcome =
            RunAsInTurns(Member(),
                         [&](const std::function<void()>& meanwhile) {
                             svc.messages.shown.clear();
                             if (!doc->OpenDocumentFile(CString(path)))
                                 return std::string("not opened");
                             meanwhile();   // the first opens, adds a payee and saves
                             g_mapPayees[7].m_nPayeeId = 7;
                             doc->SetModifiedFlag();
                             const std::string report = doc->SaveToBytes();
                             svc.messages.answers = {c.answer};
                             std::string out = doc->DoFileSave() ? "saved" : "not saved";
                             out += std::string(doc->IsModified() ? ", modified" : "");
                             for (const CString& text : svc.messages.Texts())
                                 out += "|" + text.ToStdString();
                             return out + "|" + report;
                         },
                         {[&] {
                             EXPECT_EQ(RunAs(*c.first,
                                             [&] {
                                                 svc.messages.shown.clear();
                                                 if (!doc->OpenDocumentFile(CString(path)))
                                                     return std::string("not opened");
                                                 g_mapPayees[6].m_nPayeeId = 6;
                                                 doc->SetModifiedFlag();
                                                 std::string out = doc->DoFileSave() ? "saved" : "not saved";
                                                 for (const CString& text : svc.messages.Texts())
                                                     out += "; " + text.ToStdString();
                                                 return out;
                                             }),
                                       "saved");
                             StampAsSaved(path);
                             firsts = ReadFileBytes(CString(path));
                         }});
        struct stat now {};
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        const bool byRename = c.first == &owner;
        EXPECT_EQ(now.st_ino != opened.st_ino, byRename);
        const std::string asked =
            "The file " + path
            + (byRename
                   ? std::string(" is no longer the file you opened: another file was put in its place since "
                                 "(another program, or another user, saved it or put it there), last changed on "
                                 "14/12/2026 at 3:07 pm.")
                   : " was changed on 14/12/2026 at 3:07 pm, since you opened it (it was "
                         + SizeText(before.size()).ToStdString() + ", and is now "
                         + SizeText(firsts.size()).ToStdString() + "): another program, or another user, saved it.")
            + kChangedQuestionEnd;
        const size_t bar = outcome.find('|');
        const size_t lastBar = outcome.rfind('|');
        EXPECT_EQ(outcome.substr(0, bar), c.answer == IDYES ? "saved" : "not saved, modified");
        EXPECT_EQ(outcome.substr(bar + 1, lastBar - bar - 1), asked);
        EXPECT_NE(firsts, before);
        EXPECT_EQ(ReadFileBytes(CString(path)), c.answer == IDYES ? outcome.substr(lastBar + 1) : firsts);
        EXPECT_EQ(now.st_uid, kOwner);
        EXPECT_EQ(NamesIn(office), std::vector<std::string>{"Shared.quillon"});
    }
}

// Save As onto the working file that is open, after another program changed
// it: whichever way the path chosen spells it (as opened, through "./", or
// through a link to its folder), the save asks first, and Cancel keeps the
// other's file.
// Ctrl+S of a report whose file was moved away or deleted since it was
// opened says so, and saves it there again only where the user says so; No
// goes to Save As, Cancel saves nothing.
TEST_F(QuillonDocTest, CtrlSOfAFileGoneSinceItWasOpenedSaysSoFirst)
{
    const struct {
        int answer;
        bool savedThere;
        bool savedAs;
    } cases[] = {{IDYES, true, false}, {IDNO, false, true}, {IDCANCEL, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const CString path = SaveSample("Gone.quillon", 2019);
        const CString elsewhere = folder.File("Saved elsewhere.quillon");
        ASSERT_TRUE(doc->OpenDocumentFile(path));
        ASSERT_EQ(rename(path, folder.File("Moved away.quillon")), 0);
        g_mapPayees[5].m_nPayeeId = 5;
        doc->SetModifiedFlag();
        svc.messages.shown.clear();
        svc.files.requests.clear();
        svc.messages.answers = {c.answer};
        svc.files.answers = {elsewhere};
        EXPECT_EQ(doc->DoFileSave(), c.savedThere || c.savedAs);
        ASSERT_FALSE(svc.messages.Texts().empty());
        EXPECT_EQ(svc.messages.Texts()[0], "The file " + path
                                               + " is no longer there: since you opened it, it was moved or deleted."
                                                 "\n\nYes: save it there again.\nNo: save under another name.\n"
                                                 "Cancel: do not save.");
        EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3));
        EXPECT_EQ(access(path, F_OK) == 0, c.savedThere);
        EXPECT_EQ(access(elsewhere, F_OK) == 0, c.savedAs);
        EXPECT_EQ(svc.files.requests.size(), c.savedAs ? 1u : 0u);
        unlink(path);
        unlink(elsewhere);
        unlink(folder.File("Moved away.quillon"));
        doc->MakeUntitled();
    }
}

TEST_F(QuillonDocTest, SaveAsOntoTheOpenFileAsksFirstHoweverItsPathIsSpelled)
{
    const CString path = SaveSample("Open.quillon", 2019);
    const CString link = CString(folder.path) + "/link to the folder";
    ASSERT_EQ(symlink(folder.path.c_str(), link), 0);
    for (const CString& chosen : {path, CString(folder.path) + "/./Open.quillon", link + "/Open.quillon"}) {
        SCOPED_TRACE(chosen.ToStdString());
        ASSERT_TRUE(doc->OpenDocumentFile(path));
        WriteFileBytes(path, "another program's file");
        g_mapPayees[5].m_nPayeeId = 5;
        doc->SetModifiedFlag();
        svc.messages.shown.clear();
        svc.messages.answers = {IDCANCEL};
        svc.files.answers = {chosen};
        EXPECT_FALSE(doc->DoSave(CString()));
        ASSERT_EQ(svc.messages.Texts().size(), 1u);
        EXPECT_EQ(svc.messages.Texts()[0].Find("The file " + chosen + " was changed on "), 0)
            << svc.messages.Texts()[0].ToStdString();
        EXPECT_EQ(ReadFileBytes(path), "another program's file");
        doc->MakeUntitled();
        unlink(path);
        SaveSample("Open.quillon", 2019);
    }
}
