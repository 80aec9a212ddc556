// A save into the file itself, as every opener meets it: the file the save
// decided on is the one written, whatever is done in its folder meanwhile;
// the file carries the mark of a save that did not finish, so that whoever
// opens it, through whichever name, hears of it; a lock held by another is
// waited for briefly; every name the user can give saves; and a reservation
// of room leaves the file's length alone.
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveCopy.h"
#include "platform/save/SaveMark.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "KilledSave.h"
#include "SaveAccess.h"
#include "TestDisk.h"

using killedsave::KillAt;
using killedsave::KillSaveMidway;
using namespace saveaccess;

namespace {

std::string Read(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(CString(path), bytes)) << path;
    return bytes;
}

std::string OldBytes(size_t size = 200000)
{
    std::string s(size, 'o');
    for (size_t i = 0; i < s.size(); i += 89)
        s[i] = char('a' + i % 26);
    return s;
}

// The system's calls, and no hooks, once a test is done.
struct SystemCallsAfter {
    ~SystemCallsAfter()
    {
        SetAtomicFileCalls(SystemAtomicFileCalls());
        SetAtomicWriteFailHook(nullptr);
        SetAtomicWriteErrorHook(nullptr);
    }
};

// What an open of `path` asks before it reads (empty: nothing), and whether
// it goes on; the user answers No.
std::string AskedAtOpen(const std::string& path)
{
    ScopedRecordingServices svc;
    svc.messages.answers = {IDNO};
    const bool goesOn = SaveCopy::ConfirmOpen(CString(path)).kind != SaveCopy::OpenChoice::Nothing;
    std::string asked;
    for (const CString& text : svc.messages.Texts())
        asked += text.ToStdString();
    return asked.empty() ? (goesOn ? "" : "(refused without a word)") : asked;
}

}   // namespace

// A link put in the file's place while the save runs (by anyone who may
// rename files in the folder) is never followed: the save does not write the
// file the link points at.
TEST(SaveInPlace, ALinkPutInTheFilesPlaceDuringTheSaveIsNotFollowed)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string second = dir.File("second name");
    const std::string mine = dir.File("private");
    SharedFolder::Put(target, "the old report", 0644, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), second.c_str()), 0);   // saved in place
    SharedFolder::Put(mine, "my own private file", 0600, getuid(), getgid());
    const SaveResult r = WriteFileAtomicallyFrom(CString(target), [&](const AtomicSink& sink) {
        // the folder's owner swaps a link to the saver's own file in
        const std::string swap = dir.File("swap");
        EXPECT_EQ(symlink(mine.c_str(), swap.c_str()), 0);
        EXPECT_EQ(rename(swap.c_str(), target.c_str()), 0);
        return sink("the new report");
    });
    EXPECT_EQ(Named(r), "failed: Too many levels of symbolic links");
    EXPECT_EQ(Read(mine), "my own private file");
    EXPECT_EQ(Read(second), "the old report");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"private", "report.quillon", "second name"}));
}

// A save killed midway leaves its mark on the file, naming the copy: every
// opener is told, whoever they are and through whichever name, and an opener
// who may not read the copy is told whose it is.
TEST(SaveInPlace, AnUnfinishedSaveIsFoundByEveryOpener)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SharedFolder shared;
    const std::string memberData = shared.Folder("member-data", 0700, kMember, kMember);
    const std::string otherData = shared.Folder("member-other-data", 0700, kMember, kMember);
    const std::string old = OldBytes();
    const auto asMember = [&](const std::string& data, const std::function<std::string()>& body) {
        return RunAs(Member(), [&] {
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            return body();
        });
    };
    const auto killedBy = [&](const std::string& data, const std::string& path) {
        return asMember(data, [&] {
            return KillSaveMidway(path, std::string(100000, 'n'), KillAt::SecondPiece) ? "killed" : "ran";
        });
    };

    // a colleague's save where the folder is closed to them: the copy is in
    // their own data folder, and the file's owner, with a home of their own,
    // is told of it
    const std::string theirs = shared.Folder("theirs", 0755, kOwner, kOwner);
    const std::string report = theirs + "/report.quillon";
    SharedFolder::Put(report, old, 0666, kOwner, kOwner);
    ASSERT_EQ(killedBy(memberData, report), "killed");
    const std::vector<std::string> inData = NamesIn(memberData + "/quillon/unfinished-saves");
    ASSERT_EQ(inData.size(), 1u);
    const std::string copy = memberData + "/quillon/unfinished-saves/" + inData[0];
    const std::string toldOwner = RunAs({kOwner, kOwner, {}}, [&] { return AskedAtOpen(report); });
    EXPECT_EQ(toldOwner.find("The last save of " + report + " did not finish"), 0u) << toldOwner;
    EXPECT_NE(toldOwner.find("lies at " + copy + "."), std::string::npos) << toldOwner;
    EXPECT_NE(toldOwner.find("That copy is user 4713's, and you may not read it: ask them for it."), std::string::npos)
        << toldOwner;
    // the member, with another data folder (sudo, a sandbox), is told too
    const std::string toldMember = asMember(otherData, [&] { return AskedAtOpen(report); });
    EXPECT_NE(toldMember.find("lies at " + copy + "."), std::string::npos) << toldMember;

    // a save killed through one name of a linked file is found through the other
    const std::string office = shared.Folder("office", 0777, kOwner, kSharedGroup);
    const std::string elsewhere = shared.Folder("elsewhere", 0777, kOwner, kSharedGroup);
    const std::string named = office + "/report.quillon";
    SharedFolder::Put(named, old, 0666, kOwner, kSharedGroup);
    ASSERT_EQ(link(named.c_str(), (elsewhere + "/the same report.quillon").c_str()), 0);
    ASSERT_EQ(killedBy(memberData, named), "killed");
    const std::string throughOther = AskedAtOpen(elsewhere + "/the same report.quillon");
    EXPECT_EQ(throughOther.find("The last save of " + elsewhere + "/the same report.quillon did not finish"), 0u)
        << throughOther;
    EXPECT_NE(throughOther.find("lies at " + office + "/.report.quillon.before-save-"), std::string::npos)
        << throughOther;
}

// Only the copy a file's mark names is the file as it was: a file someone put
// beside it under a copy's name is none, and once a save has made the file
// whole the open asks nothing; the save that made it whole names the copy the
// unfinished one left, which may now go.
TEST(SaveInPlace, OnlyTheCopyTheMarkNamesIsBelieved)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string old = OldBytes();
    ASSERT_TRUE(WriteFileAtomically(CString(target), old));
    ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
    SharedFolder::Put(dir.File(".report.quillon.before-save-AbCdEf"), "someone else's bytes", 0644, kOutsider,
                      kOutsider);
    EXPECT_EQ(AskedAtOpen(target), "");

    ASSERT_TRUE(KillSaveMidway(target, std::string(150000, 'n'), KillAt::SecondPiece));
    SaveMark mark;
    {
        const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(SaveMark::On(fd, mark), SaveMark::Found::Marked);
        close(fd);
    }
    EXPECT_EQ(mark.uid, geteuid());
    EXPECT_NE(mark.started, 0);
    EXPECT_TRUE(Read(mark.copy.ToStdString()) == old);
    const std::string asked = AskedAtOpen(target);
    EXPECT_NE(asked.find("lies at " + mark.copy.ToStdString() + "."), std::string::npos) << asked;
    EXPECT_EQ(asked.find("AbCdEf"), std::string::npos) << asked;

    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "by rename");
        if (inPlace) {
            ASSERT_TRUE(KillSaveMidway(target, std::string(150000, 'p'), KillAt::SecondPiece));
        } else {
            // the user's own file, saved by rename, that a colleague's save in
            // place left unfinished
            ASSERT_EQ(unlink(dir.File("second name").c_str()), 0);
            ASSERT_EQ(setxattr(target.c_str(), SaveMark::kName, mark.Bytes().data(), mark.Bytes().size(), 0), 0);
        }
        SaveMark left;
        const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(SaveMark::On(fd, left), SaveMark::Found::Marked);
        close(fd);
        const SaveResult r = WriteFileAtomically(CString(target), "saved whole");
        EXPECT_TRUE(r);
        EXPECT_EQ(r.earlierCopy, left.copy);
        EXPECT_EQ(Read(target), "saved whole");
        EXPECT_EQ(AskedAtOpen(target), "");
        EXPECT_EQ(getxattr(target.c_str(), SaveMark::kName, nullptr, 0), -1);
    }
}

// A lock another program holds on the file is waited for a short while with
// the window alive, whose Cancel ends the wait: the save then says that
// another program is using the file, and nothing is written.  Where the disk
// takes no lock, the file is not saved in place at all (and the save is
// refused before anything is written, so that the user can save elsewhere).
TEST(SaveInPlace, ALockHeldByAnotherEndsInAPlainRefusal)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    SharedFolder::Put(target, "the old report", 0644, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
    {
        ScopedRecordingServices svc;
        svc.progress.log.cancelAtPump = 1;
        const int held = open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        const SaveResult r = WriteFileAtomically(CString(target), "the new report");
        close(held);
        EXPECT_EQ(Named(r), "in use");
        EXPECT_EQ(SaveRefusalMessage(CString(target), r),
                  CString("The file " + target + " cannot be saved: another program is using it. Nothing was saved."));
        EXPECT_EQ(svc.progress.log.opened, 1);
        EXPECT_EQ(Read(target), "the old report");
    }
    AtomicFileCalls noLocks = SystemAtomicFileCalls();
    noLocks.flock = [](int, int) {
        errno = ENOLCK;
        return -1;
    };
    SetAtomicFileCalls(noLocks);
    EXPECT_EQ(SaveRefusalOf(CString(target)), SaveError::NoLock);
    const SaveResult r = WriteFileAtomically(CString(target), "the new report");
    EXPECT_EQ(Named(r), "no lock");
    EXPECT_EQ(SaveRefusalMessage(CString(target), r),
              CString("The file " + target
                      + " cannot be saved: its disk cannot lock it, and it must be written into the file itself, "
                        "which is safe only where no other save can write it at the same time. Nothing was saved."));
    EXPECT_EQ(Read(target), "the old report");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"report.quillon", "second name"}));
}

// Where the disk keeps no mark of a save in progress, the copy must lie
// beside the file, where every opener looks: a folder that takes no copy
// refuses the save in place before anything is written.
TEST(SaveInPlace, ADiskThatKeepsNoMarkHasTheCopyBesideTheFile)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SystemCallsAfter restore;
    SharedFolder shared;
    const std::string theirs = shared.Folder("theirs", 0755, kOwner, kOwner);
    const std::string office = shared.Folder("office", 0777, kOwner, kOwner);
    AtomicFileCalls noMarks = SystemAtomicFileCalls();
    noMarks.fsetxattr = [](int fd, const char* name, const void* value, size_t size, int flags) {
        if (std::strcmp(name, SaveMark::kName) == 0) {
            errno = ENOTSUP;
            return -1;
        }
        return ::fsetxattr(fd, name, value, size, flags);
    };
    for (const std::string& folder : {theirs, office}) {
        SCOPED_TRACE(folder);
        const std::string report = folder + "/report.quillon";
        SharedFolder::Put(report, "the old report", 0666, kOwner, kOwner);
        const std::string outcome = RunAs(Member(), [&] {
            SetAtomicFileCalls(noMarks);
            return Named(WriteFileAtomically(CString(report), "the new report"));
        });
        EXPECT_EQ(outcome, folder == theirs ? "no mark" : "saved");
        EXPECT_EQ(Read(report), folder == theirs ? "the old report" : "the new report");
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"report.quillon"});
    }
}

// Every name the file system takes saves in place: the copy's name is cut to
// fit, stays recognisable, and is found.
TEST(SaveInPlace, ANameNearTheLimitSaves)
{
    SystemCallsAfter restore;
    std::string cjk;
    for (int i = 0; i < 80; ++i)
        cjk += "\xe5\xa0\xb1";   // 80 characters of three bytes
    for (const std::string& name : {std::string(255, 'r'), cjk + ".quillon", std::string(236, 'a') + ".quillon"}) {
        SCOPED_TRACE(name.size());
        SharedFolder dir;
        const std::string target = dir.File(name);
        SharedFolder::Put(target, OldBytes(), 0644, getuid(), getgid());
        ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
        ASSERT_TRUE(KillSaveMidway(target, std::string(150000, 'n'), KillAt::SecondPiece));
        const std::vector<CString> left = SaveCopy::Left(CString(target));
        ASSERT_EQ(left.size(), 1u);
        const std::string copyName = left[0].ToStdString().substr(dir.Path().size() + 1);
        EXPECT_LE(copyName.size(), 255u);
        EXPECT_EQ(copyName.rfind("." + name.substr(0, 100), 0), 0u) << copyName;
        EXPECT_NE(copyName.find(".before-save-"), std::string::npos) << copyName;
        EXPECT_TRUE(Read(left[0].ToStdString()) == OldBytes());
        EXPECT_EQ(Named(WriteFileAtomically(CString(target), "saved")), "saved");
        EXPECT_EQ(Read(target), "saved");
    }
}

// The room the new bytes need is reserved without changing the file's
// length: a save killed after the reservation leaves no zeros at the end.
TEST(SaveInPlace, AReservationLeavesTheLengthAlone)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string old = OldBytes(100000);
    SharedFolder::Put(target, old, 0644, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
    ASSERT_TRUE(KillSaveMidway(target, std::string(300000, 'n'), KillAt::SecondPiece));
    const std::string now = Read(target);
    EXPECT_EQ(now.size(), old.size());
    EXPECT_EQ(now.substr(0, 65536), std::string(65536, 'n'));
    EXPECT_TRUE(now.substr(65536) == old.substr(65536));
}

// A file that may only be appended to is refused as such, whichever way it
// would be saved, and stays as it was.
TEST(SaveInPlace, AnAppendOnlyFileIsRefusedAsSuch)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser may mark a file append-only";
    SystemCallsAfter restore;
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "saved in place" : "saved by rename");
        SharedFolder dir;
        const std::string target = dir.File("report.quillon");
        SharedFolder::Put(target, "the old report", 0644, getuid(), getgid());
        if (linked) {
            ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
        }
        const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int flags = 0;
        ASSERT_EQ(ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
        flags |= FS_APPEND_FL;
        if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
            close(fd);
            GTEST_SKIP() << "this disk keeps no append-only mark: " << std::strerror(errno);
        }
        const SaveResult r = WriteFileAtomically(CString(target), "the new report");
        EXPECT_EQ(SaveRefusalOf(CString(target)), SaveError::AppendOnly);
        flags &= ~FS_APPEND_FL;
        EXPECT_EQ(ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
        close(fd);
        EXPECT_EQ(Named(r), "append-only");
        EXPECT_EQ(SaveRefusalMessage(CString(target), r),
                  CString("The file " + target
                          + " cannot be saved: it is marked so that it may only be added to, never rewritten. "
                            "Nothing was saved."));
        EXPECT_EQ(Read(target), "the old report");
    }
}

// A write that takes nothing ends the save as failed, whichever way it goes,
// rather than asking again for ever.  (Every write here takes nothing, the
// putting back of a save in place's old bytes too.)
TEST(SaveInPlace, AWriteThatTakesNothingFailsTheSave)
{
    SystemCallsAfter restore;
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place" : "by rename");
        SharedFolder dir;
        const std::string target = dir.File("report.quillon");
        SharedFolder::Put(target, "the old report", 0644, getuid(), getgid());
        if (linked) {
            ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
        }
        AtomicFileCalls calls = SystemAtomicFileCalls();
        calls.write = [](int, const void*, size_t) -> ssize_t { return 0; };
        SetAtomicFileCalls(calls);
        std::future<SaveResult> save =
            std::async(std::launch::async, [&] { return WriteFileAtomically(CString(target), "the new report"); });
        ASSERT_EQ(save.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the save never ended";
        SetAtomicFileCalls(SystemAtomicFileCalls());
        // (in place, the old bytes cannot be written back either: the copy stays)
        EXPECT_EQ(Named(save.get()), linked ? "not put back: Input/output error" : "failed: Input/output error");
        EXPECT_EQ(Read(target), "the old report");
    }
}

// On a disk that writes every change to fresh blocks, a save in place makes
// sure before the first byte that the disk can take the new bytes and, while a
// write midway may fail, the old ones back; else it is refused as a full disk
// with the file untouched and the disk's room as it was.  A copy on the same
// disk shares the old blocks (no room for it, none to put it back); one in the
// saver's own data folder, on another disk, leaves the old bytes to need room
// there too.  (The file's blocks are shared with a backup, as after a
// snapshot or a copy by reflink.)
TEST(SaveInPlace, ACopyOnWriteDiskMakesRoomFirst)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can make a disk and save as other users";
    SystemCallsAfter restore;
    constexpr std::uint64_t kMiB = 1 << 20;
    const std::string old = OldBytes(60 * kMiB);
    const std::string fresh(60 * kMiB, 'n');
    struct Case {
        TestDisk::Kind kind;
        std::uint64_t size;
        const char* folder;   // "closed": the member's copy goes to their data folder on another disk
        std::uint64_t leave;
        const char* outcome;
    };
    const Case cases[] = {
        {TestDisk::Kind::Btrfs, 400 * kMiB, "closed", 40 * kMiB, "failed: No space left on device"},
        {TestDisk::Kind::Btrfs, 400 * kMiB, "closed", 100 * kMiB, "failed: No space left on device"},
        {TestDisk::Kind::Btrfs, 400 * kMiB, "closed", 140 * kMiB, "saved"},
        {TestDisk::Kind::Btrfs, 400 * kMiB, "open", 40 * kMiB, "failed: No space left on device"},
        {TestDisk::Kind::Btrfs, 400 * kMiB, "open", 80 * kMiB, "saved"},
        {TestDisk::Kind::Xfs, 400 * kMiB, "closed", 40 * kMiB, "failed: No space left on device"},
        {TestDisk::Kind::Xfs, 400 * kMiB, "open", 80 * kMiB, "saved"},
    };
    SharedFolder shared;
    const std::string data = shared.Folder("member-data", 0700, kMember, kMember);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TestDisk::Name(c.kind)) + ", " + c.folder + ", " + std::to_string(c.leave / kMiB));
        TestDisk disk(c.kind, c.size);
        if (!disk.Ready())
            GTEST_SKIP() << disk.Why();
        const std::string folder = disk.File("office");
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(chmod(folder.c_str(), std::string(c.folder) == "closed" ? 0755 : 0777), 0);
        ASSERT_EQ(chown(folder.c_str(), kOwner, kOwner), 0);
        const std::string report = folder + "/report.quillon";
        SharedFolder::Put(report, old, 0666, kOwner, kOwner);
        {
            // a backup that shares the file's blocks (cp --reflink), as a
            // snapshot would: overwriting the file needs fresh room
            const int from = open(report.c_str(), O_RDONLY | O_CLOEXEC);
            const int to = open(disk.File("backup.quillon").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ASSERT_GE(from, 0);
            ASSERT_GE(to, 0);
            ASSERT_EQ(ioctl(to, FICLONE, from), 0) << std::strerror(errno);
            close(from);
            close(to);
        }
        disk.Sync();
        ASSERT_TRUE(disk.Fill(c.leave));
        const std::uint64_t before = disk.Available();
        const std::string outcome = RunAs(Member(), [&] {
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            return Named(WriteFileAtomically(CString(report), fresh));
        });
        EXPECT_EQ(outcome, c.outcome);
        const bool saved = std::string(c.outcome) == "saved";
        EXPECT_TRUE(Read(report) == (saved ? fresh : old)) << "the file is neither version whole";
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"report.quillon"});
        if (!saved) {
            disk.Sync();
            EXPECT_GE(disk.Available() + kMiB, before) << "the refused save took room";
        }
    }
}

// A disk that keeps no mark of a save in progress (ramfs) has the copy beside
// the file: a save killed there is found by the copy's name, made by one who
// may write the file; a file under a copy's name made by one who may not is
// none.
TEST(SaveInPlace, OnADiskWithoutMarksTheCopyBesideTheFileIsFound)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can make a disk";
    SystemCallsAfter restore;
    TestDisk disk(TestDisk::Kind::Ramfs, 0);
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    const std::string target = disk.File("report.quillon");
    const std::string old = OldBytes();
    SharedFolder::Put(target, old, 0644, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), disk.File("second name").c_str()), 0);
    ASSERT_TRUE(KillSaveMidway(target, std::string(150000, 'n'), KillAt::SecondPiece));
    const std::vector<CString> left = SaveCopy::Left(CString(target));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(Read(left[0].ToStdString()) == old);
    const std::string asked = AskedAtOpen(target);
    EXPECT_NE(asked.find("lies at " + left[0].ToStdString() + "."), std::string::npos) << asked;

    const std::string other = disk.File("other.quillon");
    SharedFolder::Put(other, "a whole file", 0644, getuid(), getgid());
    SharedFolder::Put(disk.File(".other.quillon.before-save-AbCdEf"), "not the file", 0644, kOutsider, kOutsider);
    EXPECT_EQ(AskedAtOpen(other), "");
    EXPECT_EQ(Named(WriteFileAtomically(CString(target), "saved")), "saved");
    EXPECT_EQ(Read(target), "saved");
}

// Anyone who may write a file may write its mark too: a mark that names a
// file no save made (another of the opener's files, a link) never has that
// file read in the file's place; the open offers the file as it is, or
// nothing.
TEST(SaveInPlace, AMarkNamingNoCopyIsNotOfferedAsTheFileAsItWas)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    SharedFolder::Put(target, "the shared report", 0666, getuid(), getgid());
    const std::string mine = dir.File("my own private.quillon");
    SharedFolder::Put(mine, "my own private report", 0600, getuid(), getgid());
    const std::string linked = dir.File(".report.quillon.before-save-AbCdEf");
    ASSERT_EQ(symlink(mine.c_str(), linked.c_str()), 0);
    for (const std::string& named : {mine, linked}) {
        SCOPED_TRACE(named);
        const std::string planted = SaveMark::Now(CString(named)).Bytes();
        ASSERT_EQ(setxattr(target.c_str(), SaveMark::kName, planted.data(), planted.size(), 0), 0);
        ScopedRecordingServices svc;
        svc.messages.answers = {IDNO};
        const SaveCopy::OpenChoice choice = SaveCopy::ConfirmOpen(CString(target));
        EXPECT_EQ(choice.kind, SaveCopy::OpenChoice::Nothing);
        ASSERT_EQ(svc.messages.shown.size(), 1u);
        EXPECT_EQ(svc.messages.shown[0].type & 0xF, unsigned(MB_YESNO));
        EXPECT_NE(svc.messages.Texts()[0].Find("That is no copy a save makes, and it is not opened in the file's "
                                               "place."),
                  -1)
            << svc.messages.Texts()[0].ToStdString();
    }
}

// A link another user made is never followed by a save: anyone who may add
// names to a shared folder could put one in a file's place just before a
// colleague saves it, and have the save written over another file of the
// colleague's.  The save is refused, and says why, naming the link and its
// maker; a link the saver made themselves is followed as before, and so is
// one the folder's owner made (who may do as they please there anyway).
TEST(SaveInPlace, ALinkAnotherUserMadeIsNotFollowed)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SystemCallsAfter restore;
    SharedFolder shared;
    const std::string office = shared.Folder("office", 02775, kOwner, kSharedGroup);
    const std::string home = shared.Folder("member-home", 0700, kMember, kMember);
    const std::string mine = home + "/private.quillon";
    struct Case {
        const char* label;
        uid_t linkOwner;
        const char* outcome;
    };
    const Case cases[] = {
        {"a colleague's link", kColleague, "another's link"},
        {"the saver's own link", kMember, "saved"},
        {"the link of the folder's owner", kOwner, "saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SharedFolder::Put(mine, "the member's own report", 0600, kMember, kMember);
        const std::string link = office + "/report.quillon";
        unlink(link.c_str());
        ASSERT_EQ(symlink(mine.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, kSharedGroup), 0);
        const std::string outcome = RunAs(Member(), [&] {
            const SaveResult r = WriteFileAtomically(CString(link), "the shared report");
            return Named(r) + "|" + SaveRefusalMessage(CString(link), r).ToStdString() + "|"
                   + SaveChoiceRefusal(CString(link)).ToStdString();
        });
        const bool saved = std::string(c.outcome) == "saved";
        const std::string maker = "user " + std::to_string(c.linkOwner);
        EXPECT_EQ(outcome, std::string(c.outcome) + "|"
                               + (saved ? "|"
                                        : "The file " + link + " cannot be saved: " + link + " is a link that " + maker
                                              + " made, and a save never follows a link another user made. Nothing "
                                                "was saved.|"
                                              + link + "\nThis is a link that " + maker
                                              + " made, which a save never follows.\nTry again with a different file "
                                                "name."));
        EXPECT_EQ(Read(mine), saved ? "the shared report" : "the member's own report");
        struct stat st {};
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
}

// The maker of a link a save refuses is named as the user database names
// them: by the account's full name (the first field of its comment), else by
// its login, else by their number.  The accounts are taken from /etc/passwd.
TEST(SaveInPlace, ALinksMakerIsNamedAsTheUserDatabaseNamesThem)
{
    // one with a full name (one whose comment has more fields, where there is
    // one), one with no comment, and one with no account
    std::vector<std::pair<uid_t, std::string>> makers;   // and what they are called
    std::optional<std::pair<uid_t, std::string>> named, loginOnly;
    bool namedWithFields = false;
    std::ifstream passwd("/etc/passwd");
    for (std::string line; std::getline(passwd, line);) {
        std::vector<std::string> fields;
        for (size_t from = 0, colon = 0; colon != std::string::npos; from = colon + 1) {
            colon = line.find(':', from);
            fields.push_back(line.substr(from, colon == std::string::npos ? colon : colon - from));
        }
        if (fields.size() < 5)
            continue;
        const std::string full = fields[4].substr(0, fields[4].find(','));
        const uid_t uid = uid_t(std::stoul(fields[2]));
        const bool withFields = fields[4].find(',') != std::string::npos;
        if (!full.empty() && full != fields[0] && (!named || (withFields && !namedWithFields))) {
            named = {uid, full};
            namedWithFields = withFields;
        } else if (!loginOnly && fields[4].empty()) {
            loginOnly = {uid, fields[0]};
        }
    }
    for (const auto& account : {named, loginOnly})
        if (account)
            makers.push_back(*account);
    makers.emplace_back(kColleague, "user " + std::to_string(kColleague));
    for (const auto& [uid, name] : makers) {
        SCOPED_TRACE(uid);
        SaveResult r = SaveResult::Of(SaveError::OthersLink, EPERM);
        r.link = "/srv/shared/team";
        r.linkOwner = uid;
        EXPECT_EQ(SaveRefusalMessage("/srv/shared/team/report.quillon", r),
                  CString("The file /srv/shared/team/report.quillon cannot be saved: /srv/shared/team is a link that "
                          + name + " made, and a save never follows a link another user made. Nothing was saved."));
    }
}

// A colleague who may rename names in a shared folder (0777, a third user's)
// renames the user's own 0700 folder there away and puts a link to a folder
// of theirs in its place, holding a 0666 file of the report's name: the
// user's save (of the report, or of a new file there) is refused, naming the
// link and its maker, and Ctrl+S and the save dialogs say so and offer
// another name.  Nothing of the colleague's changes.
TEST(SaveInPlace, AFolderOnThePathSwappedForAnotherUsersLinkIsNotFollowed)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SystemCallsAfter restore;
    const User colleague{kColleague, kColleague, {}};
    for (const char* name : {"report.quillon", "new.quillon"}) {
        SCOPED_TRACE(name);
        SharedFolder shared;
        const std::string common = shared.Folder("common", 0777, kOwner, kOwner);
        const std::string home = common + "/member-home";
        const std::string theirs = shared.Folder("colleague", 0777, kColleague, kColleague);
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(chown(home.c_str(), kMember, kMember), 0);
        SharedFolder::Put(home + "/report.quillon", "the member's report", 0600, kMember, kMember);
        SharedFolder::Put(theirs + "/report.quillon", "the colleague's file", 0666, kColleague, kColleague);
        const std::string path = home + "/" + name;
        ASSERT_EQ(RunAs(colleague,
                        [&] {
                            if (rename(home.c_str(), (home + ".moved").c_str()) != 0)
                                return std::string("not renamed: ") + std::strerror(errno);
                            if (symlink(theirs.c_str(), home.c_str()) != 0)
                                return std::string("no link: ") + std::strerror(errno);
                            return std::string("swapped");
                        }),
                  "swapped");
        const std::string outcome = RunAs(Member(), [&] {
            const SaveResult r = WriteFileAtomically(CString(path), "the member's new report");
            SaveResult refusal;   // what Ctrl+S says before its Save As
            SaveRefusalOf(CString(path), &refusal);
            return Named(r) + "|" + SaveRefusalMessage(CString(path), r).ToStdString() + "|"
                   + RefusedSaveAsText(CString(path), refusal).ToStdString() + "|"
                   + SaveChoiceRefusal(CString(path)).ToStdString();
        });
        const std::string because = home + " is a link that user " + std::to_string(kColleague) + " made";
        EXPECT_EQ(outcome, "another's link|The file " + path + " cannot be saved: " + because
                               + ", and a save never follows a link another user made. Nothing was saved.|The file "
                               + path + " cannot be saved: " + because
                               + ", and a save never follows a link another user made. Save it under a different "
                                 "file name.|"
                               + path + "\n" + because
                               + ", which a save never follows.\nTry again with a different "
                                 "file name.");
        EXPECT_EQ(Read(theirs + "/report.quillon"), "the colleague's file");
        EXPECT_EQ(NamesIn(theirs), std::vector<std::string>{"report.quillon"});
        EXPECT_EQ(Read(home + ".moved/report.quillon"), "the member's report");
    }
}

// A colleague who may rename names in a shared folder swaps, as fast as they
// can, the user's own link there (to the user's report) and a link of their
// own (to another, private file of the user's) at one name, while the user
// saves 300 times through that name: each save either saves the report or is
// refused as another's link, and the private file never changes.  (The link
// is looked at and read through one descriptor, so the two cannot mix.)
TEST(SaveInPlace, ALinkSwappedDuringSavesIsNeverFollowedElsewhere)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SystemCallsAfter restore;
    SharedFolder shared;
    const std::string common = shared.Folder("common", 0777, kOwner, kOwner);
    const std::string home = shared.Folder("member-home", 0700, kMember, kMember);
    const std::string report = home + "/report.quillon";
    const std::string secret = home + "/private.quillon";
    SharedFolder::Put(report, "the report", 0600, kMember, kMember);
    SharedFolder::Put(secret, "the member's private file", 0600, kMember, kMember);
    const std::string link = common + "/report.quillon";
    const std::string swap = common + "/swap";
    // (the colleague's target is the shorter, so that it fits wherever the
    // user's link was measured)
    ASSERT_EQ(symlink(report.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), kMember, kMember), 0);
    ASSERT_EQ(symlink("../member-home/private.quillon", swap.c_str()), 0);
    ASSERT_EQ(lchown(swap.c_str(), kColleague, kColleague), 0);
    const BackgroundAs swapping({kColleague, kColleague, {}}, [&] {
        for (;;)
            renameat2(AT_FDCWD, swap.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    });
    ASSERT_TRUE(swapping.Started());
    const std::string wrong = RunAs(Member(), [&] {
        std::string out;
        for (int i = 0; i < 300 && out.empty(); ++i) {
            const std::string bytes = "the report, save " + std::to_string(i);
            const SaveResult r = WriteFileAtomically(CString(link), bytes);
            std::string now;
            ReadWholeFile(CString(report), now);
            if (Named(r) == "saved" ? now != bytes : Named(r) != "another's link" || r.link != CString(link))
                out = "save " + std::to_string(i) + ": " + Named(r) + ", the report holding \"" + now + "\"";
        }
        return out;
    });
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(Read(secret), "the member's private file");
}
