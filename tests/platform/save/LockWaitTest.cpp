// Taking a file's lock where another program may hold one: a lock that keeps
// this one out is waited for a short while, with a progress window that names
// the file and whose Cancel ends the wait; a file system without locks is told
// apart from a lock held by another.
#include "platform/save/LockWait.h"

#include "platform/RecordingServices.h"
#include "platform/save/LockTurnstile.h"
#include "platform/save/SaveMark.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "SaveAccess.h"

namespace {

struct LockCase {
    const char* what;
    int operation;       // LOCK_SH or LOCK_EX
    int otherHolds;      // the lock another program holds on the file (0: none)
    int releaseAtPump;   // the other lets go at this pump of the window (0: never)
    int cancelAtPump;    // Cancel pressed from this pump on (-1: never)
    int firstError;      // errno of the first flock (0: none)
    LockTaken taken;
    bool window;   // a progress window was opened
};

const LockCase kLockCases[] = {
    {"a free file", LOCK_SH, 0, 0, -1, 0, LockTaken::Yes, false},
    {"a file another reads", LOCK_SH, LOCK_SH, 0, -1, 0, LockTaken::Yes, false},
    {"a file another saves, until the third pump", LOCK_SH, LOCK_EX, 3, -1, 0, LockTaken::Yes, true},
    {"a file another reads, for a save, until the second pump", LOCK_EX, LOCK_SH, 2, -1, 0, LockTaken::Yes, true},
    {"a file another saves, cancelled at the second pump", LOCK_SH, LOCK_EX, 0, 2, 0, LockTaken::InUse, true},
    {"a file another saves for longer than the wait", LOCK_SH, LOCK_EX, 0, -1, 0, LockTaken::InUse, true},
    {"a file another reads, for a save, cancelled at the second pump", LOCK_EX, LOCK_SH, 0, 2, 0, LockTaken::InUse,
     true},
    {"a file system without locks", LOCK_SH, 0, 0, -1, ENOLCK, LockTaken::NoLocks, false},
    {"a file system without locks, for a save", LOCK_EX, 0, 0, -1, ENOLCK, LockTaken::NoLocks, false},
    {"a lock interrupted by a signal", LOCK_EX, 0, 0, -1, EINTR, LockTaken::Yes, false},
};

}   // namespace

TEST(LockWait, ALockHeldByAnotherIsWaitedForAShortWhileWithAWindowThatNamesTheFile)
{
    saveaccess::SharedFolder dir;
    const std::string path = dir.File("report.quillon");
    ASSERT_EQ(::close(::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644)), 0);
    for (const LockCase& c : kLockCases) {
        SCOPED_TRACE(c.what);
        ScopedRecordingServices svc;
        svc.progress.log.cancelAtPump = c.cancelAtPump;
        const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_GE(fd, 0);
        if (c.otherHolds != 0) {
            ASSERT_EQ(::flock(other, c.otherHolds | LOCK_NB), 0);
        }
        svc.progress.log.onPump = [&](int pump) {
            if (pump == c.releaseAtPump) {
                EXPECT_EQ(::flock(other, LOCK_UN), 0);
            }
        };
        std::vector<int> calls;
        int error = c.firstError;
        LockCalls lockCalls = SystemLockCalls();
        lockCalls.flock = [&](int lockFd, int operation) {
            EXPECT_EQ(lockFd, fd);
            calls.push_back(operation);
            if (error == 0)
                return ::flock(lockFd, operation);
            errno = error;
            error = 0;
            return -1;
        };
        const LockTaken taken = TakeFileLock(fd, c.operation, CString(path), lockCalls);
        // a save lets its turnstile go whichever way its wait ends
        struct flock turnstile {};
        turnstile.l_type = F_WRLCK;
        turnstile.l_whence = SEEK_SET;
        turnstile.l_start = LockTurnstile::kStart;
        turnstile.l_len = LockTurnstile::kLength;
        ASSERT_EQ(::fcntl(other, F_OFD_GETLK, &turnstile), 0);
        EXPECT_EQ(turnstile.l_type, F_UNLCK);
        EXPECT_EQ(taken, c.taken);
        ASSERT_FALSE(calls.empty());
        for (const int operation : calls)
            EXPECT_EQ(operation, c.operation | LOCK_NB);
        if (c.window) {
            EXPECT_EQ(svc.progress.log.opened, 1);
            EXPECT_EQ(svc.progress.log.barsHidden, 1);   // no bar: how long the other takes is not known
            EXPECT_EQ(svc.progress.log.texts, std::vector<CString>{LockWaitText(CString(path))});
            EXPECT_EQ(LockWaitText(CString(path)),
                      "Another program is using the file " + CString(path) + ". Waiting for it to finish...");
            EXPECT_GE(svc.progress.log.pumps, c.cancelAtPump > 0 ? c.cancelAtPump : std::max(c.releaseAtPump, 2));
        } else {
            EXPECT_EQ(svc.progress.log.opened, 0);
        }
        EXPECT_FALSE(svc.progress.IsOpen());
        // Held where taken: a third descriptor is kept out (a shared lock only
        // from an exclusive one).
        const int third = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ::flock(other, LOCK_UN);
        EXPECT_EQ(::flock(third, LOCK_EX | LOCK_NB) != 0, taken == LockTaken::Yes);
        ::close(third);
        ::close(fd);
        ::close(other);
    }
}

// Where a save holds the file (its exclusive lock) and the file's mark names
// who saves, the wait's window names them, and so does what the wait hands
// back when it ends: a colleague, not "another program".  A mark left behind
// while only readers hold the file, no mark, or a mark of this user's own
// names nobody.
TEST(LockWait, TheWindowNamesTheColleagueTheFilesMarkNamesAsTheSaver)
{
    saveaccess::SharedFolder dir;
    const std::string path = dir.File("report.quillon");
    const CString shown(path);
    const CString unnamed = "Another program is using the file " + shown + ". Waiting for it to finish...";
    const CString named = "Alice Smith is saving the file " + shown + ". Waiting for that save to finish...";
    const struct {
        const char* what;
        int operation;   // the wait's
        int otherHolds;
        bool marked;
        uid_t saver;   // whom the mark names
        CString text;
        CString handedBack;
    } cases[] = {
        {"a read, a colleague's save holding the file", LOCK_SH, LOCK_EX, true, saveaccess::kOwner, named,
         "Alice Smith"},
        {"a save, a colleague's save holding the file", LOCK_EX, LOCK_EX, true, saveaccess::kOwner, named,
         "Alice Smith"},
        {"a save, readers holding a file whose mark was left behind", LOCK_EX, LOCK_SH, true, saveaccess::kOwner,
         unnamed, ""},
        {"a read, a save holding a file without a mark", LOCK_SH, LOCK_EX, false, 0, unnamed, ""},
        {"a read, a save holding a file whose mark names this user", LOCK_SH, LOCK_EX, true, geteuid(), unnamed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        saveaccess::SharedFolder::Put(path, "the report", 0644, getuid(), getgid());
        const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_GE(fd, 0);
        if (c.marked) {
            SaveMark mark = SaveMark::Begin(10, 20, 4096);
            mark.uid = c.saver;
            mark.login = "alice";
            mark.name = "Alice Smith";
            ASSERT_EQ(mark.Write(fd), 0);
        }
        ASSERT_EQ(::flock(other, c.otherHolds | LOCK_NB), 0);
        ScopedRecordingServices svc;
        svc.progress.log.cancelAtPump = 2;
        CString handedBack = "(nothing)";
        EXPECT_EQ(TakeFileLock(fd, c.operation, shown, SystemLockCalls(), &handedBack), LockTaken::InUse);
        EXPECT_EQ(svc.progress.log.texts, std::vector<CString>{c.text});
        EXPECT_EQ(handedBack, c.handedBack);
        ::close(fd);
        ::close(other);
        ::unlink(path.c_str());
    }
}
