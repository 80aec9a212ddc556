// A save killed midway, as a power cut or a kill -9 would leave it: a child
// process saves `bytes` to `path` and ends at once, with no cleanup, at the
// point asked for: the second piece written into a file saved in place, the
// flush after every byte is written, or just after the how-manieth system call
// the save makes (every call goes through the save's seam, AtomicFileCalls).
// The caller makes sure the save is one in place (a second name of the file
// does that for any user).
#pragma once

#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace killedsave {

enum class KillAt { SecondPiece, Flush };

// The system's calls, each followed by `after()` once it has returned.
inline AtomicFileCalls CallsFollowedBy(const std::function<void()>& after)
{
    const AtomicFileCalls sys = SystemAtomicFileCalls();
    AtomicFileCalls c = sys;
    const auto then = [after](auto result) {
        after();
        return result;
    };
    c.mkostempat = [=](int d, char* t, int f, mode_t m) { return then(sys.mkostempat(d, t, f, m)); };
    c.open = [=](const char* p, int f) { return then(sys.open(p, f)); };
    c.openat = [=](int d, const char* n, int f) { return then(sys.openat(d, n, f)); };
    c.close = [=](int fd) { return then(sys.close(fd)); };
    c.fstat = [=](int fd, struct stat* st) { return then(sys.fstat(fd, st)); };
    c.fstatat = [=](int d, const char* n, struct stat* st, int f) { return then(sys.fstatat(d, n, st, f)); };
    c.readlinkat = [=](int d, const char* n, char* t, size_t s) { return then(sys.readlinkat(d, n, t, s)); };
    c.fcntl = [=](int fd, int command, int argument) { return then(sys.fcntl(fd, command, argument)); };
    c.fstatfs = [=](int fd, struct statfs* fs) { return then(sys.fstatfs(fd, fs)); };
    c.fstatvfs = [=](int fd, struct statvfs* fs) { return then(sys.fstatvfs(fd, fs)); };
    c.flock = [=](int fd, int op) { return then(sys.flock(fd, op)); };
    c.fcntlLock = [=](int fd, int command, struct flock* range) { return then(sys.fcntlLock(fd, command, range)); };
    c.write = [=](int fd, const void* b, size_t n) { return then(sys.write(fd, b, n)); };
    c.pwrite = [=](int fd, const void* b, size_t n, off_t at) { return then(sys.pwrite(fd, b, n, at)); };
    c.pread = [=](int fd, void* b, size_t n, off_t at) { return then(sys.pread(fd, b, n, at)); };
    c.ftruncate = [=](int fd, off_t n) { return then(sys.ftruncate(fd, n)); };
    c.fsync = [=](int fd) { return then(sys.fsync(fd)); };
    c.syncfs = [=](int fd) { return then(sys.syncfs(fd)); };
    c.renameat = [=](int a, const char* f, int b, const char* t) { return then(sys.renameat(a, f, b, t)); };
    c.renameat2 = [=](int a, const char* f, int b, const char* t, unsigned fl) {
        return then(sys.renameat2(a, f, b, t, fl));
    };
    c.unlinkat = [=](int d, const char* n, int f) { return then(sys.unlinkat(d, n, f)); };
    c.faccessat = [=](int d, const char* p, int m, int f) { return then(sys.faccessat(d, p, m, f)); };
    c.fgetxattr = [=](int fd, const char* n, void* v, size_t s) { return then(sys.fgetxattr(fd, n, v, s)); };
    c.fsetxattr = [=](int fd, const char* n, const void* v, size_t s, int f) {
        return then(sys.fsetxattr(fd, n, v, s, f));
    };
    c.fremovexattr = [=](int fd, const char* n) { return then(sys.fremovexattr(fd, n)); };
    c.ficlonerange = [=](int to, int from, off_t a, off_t n, off_t b) {
        return then(sys.ficlonerange(to, from, a, n, b));
    };
    c.fallocate = [=](int fd, int m, off_t a, off_t n) { return then(sys.fallocate(fd, m, a, n)); };
    c.fchown = [=](int fd, uid_t u, gid_t g) { return then(sys.fchown(fd, u, g)); };
    c.fchmod = [=](int fd, mode_t m) { return then(sys.fchmod(fd, m)); };
    c.getflags = [=](int fd, unsigned* f) { return then(sys.getflags(fd, f)); };
    c.setflags = [=](int fd, unsigned f) { return then(sys.setflags(fd, f)); };
    return c;
}

// What a child's save came to: killed where asked, or run to its end first.
enum class Killed { Yes, RanToItsEnd, Otherwise };

// Saves `bytes` to `path` in a child that ends, with no cleanup, just after
// the save's `call`-th system call has returned.
inline Killed KillAfterCall(const std::string& path, const std::string& bytes, int call)
{
    const pid_t pid = fork();
    if (pid < 0)
        return Killed::Otherwise;
    if (pid == 0) {
        alarm(60);   // hang guard
        int made = 0;
        SetAtomicFileCalls(CallsFollowedBy([&made, call] {
            if (++made == call)
                _exit(42);
        }));
        WriteFileAtomically(CString(path), bytes);
        _exit(0);   // the save ran to its end before that call
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return Killed::Otherwise;
    return WEXITSTATUS(status) == 42 ? Killed::Yes : WEXITSTATUS(status) == 0 ? Killed::RanToItsEnd : Killed::Otherwise;
}

// True when the child ended at that step (and so left the save unfinished).
inline bool KillSaveMidway(const std::string& path, const std::string& bytes, KillAt at)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        alarm(60);   // hang guard
        int pieces = 0;
        SetAtomicWriteErrorHook([at, &pieces](AtomicWriteStep step, const CString&) {
            if ((at == KillAt::SecondPiece && step == AtomicWriteStep::Write && ++pieces == 2)
                || (at == KillAt::Flush && step == AtomicWriteStep::Sync))
                _exit(42);
            return 0;
        });
        WriteFileAtomically(CString(path), bytes);
        _exit(0);   // the save ran to its end: not what was asked
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 42;
}

}   // namespace killedsave
