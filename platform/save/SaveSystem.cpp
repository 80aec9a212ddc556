/*
 * Runs the system calls the save code makes through SaveSystem::Calls(), one replaceable table of
 * function objects filled by default with the real calls, so that a test can swap the table
 * (SetAtomicFileCalls) or inject failures by path and step through the two hooks. The helpers here
 * wrap those calls: writes and reads that go on until every byte has moved, fsync and ftruncate
 * retried on EINTR, and a folder flush that flushes the whole file system where the folder is held
 * only through O_PATH. MakeTempAt makes a temporary file under a fresh name in a folder, and
 * SaveResult's two makers turn an errno into a SaveError.
 */
#include "platform/save/SaveSystem.h"

#include "platform/save/LockCalls.h"
#include "platform/save/SaveResult.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

// mkostemp in a folder, with the mode of the new file's own choosing: the
// system gives it what a plain create with `mode` gives in its folder (less
// the umask, or as the folder's default access list says).  The letters come
// from the system's random source, so that no name seen foretells another.
int MakeTempAt(int folderFd, char* nameTemplate, int flags, mode_t mode)
{
    // 62 letters, one picked by each random byte modulo 62: a byte of 200 gives 200 % 62 = 14, the
    // letter 'o'.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t length = std::strlen(nameTemplate);
    // Only the last six characters are replaced, so a template shorter than six or not ending in
    // "XXXXXX" is refused with EINVAL before anything is made.
    if (length < 6 || std::strcmp(nameTemplate + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    // Up to 1000 names are tried: only a name already taken (EEXIST) draws new letters, while a
    // made file or any other error ends the loop at once.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned char random[6];
        // getrandom may give fewer bytes than asked or be interrupted; an EINTR adds nothing (max
        // of -1 and 0) and the loop asks again until all six bytes are in.
        for (size_t got = 0; got < sizeof random;) {
            const ssize_t n = getrandom(random + got, sizeof random - got, 0);
            if (n < 0 && errno != EINTR)
                return -1;
            got += size_t(std::max<ssize_t>(n, 0));
        }
        for (size_t i = 0; i < 6; ++i)
            nameTemplate[length - 6 + i] = letters[random[i] % 62];
        // O_CREAT with O_EXCL fails on a name already there instead of opening that file, and
        // O_NOFOLLOW refuses a link at the name; `mode` goes to the system, so the umask or the
        // folder's default access list applies.
        const int fd = ::openat(folderFd, nameTemplate, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | flags, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    // Every one of the 1000 names was taken.
    errno = EEXIST;
    return -1;
}

}   // namespace

AtomicFileCalls SystemAtomicFileCalls()
{
    AtomicFileCalls calls;
    calls.mkostempat = [](int folderFd, char* nameTemplate, int flags, mode_t mode) {
        return MakeTempAt(folderFd, nameTemplate, flags, mode);
    };
    calls.open = [](const char* path, int flags) { return ::open(path, flags); };
    calls.openat = [](int folderFd, const char* name, int flags) { return ::openat(folderFd, name, flags); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); };
    calls.fstatat = [](int dirFd, const char* name, struct stat* st, int flags) {
        return ::fstatat(dirFd, name, st, flags);
    };
    calls.readlinkat = [](int dirFd, const char* name, char* target, size_t size) {
        return ::readlinkat(dirFd, name, target, size);
    };
    calls.fcntl = [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); };
    calls.fstatfs = [](int fd, struct statfs* fs) { return ::fstatfs(fd, fs); };
    calls.fstatvfs = [](int fd, struct statvfs* fs) { return ::fstatvfs(fd, fs); };
    calls.flock = [](int fd, int operation) { return ::flock(fd, operation); };
    // Locks by fcntl come from the lock calls' own table, so the two tables share one
    // implementation.
    calls.fcntlLock = SystemLockCalls().fcntlLock;
    calls.write = [](int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); };
    calls.pwrite = [](int fd, const void* bytes, size_t count, off_t at) { return ::pwrite(fd, bytes, count, at); };
    calls.pread = [](int fd, void* bytes, size_t count, off_t at) { return ::pread(fd, bytes, count, at); };
    calls.ftruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.syncfs = [](int fd) { return ::syncfs(fd); };
    calls.renameat = [](int fromFd, const char* from, int toFd, const char* to) {
        return ::renameat(fromFd, from, toFd, to);
    };
    calls.renameat2 = [](int fromFd, const char* from, int toFd, const char* to, unsigned flags) {
        return ::renameat2(fromFd, from, toFd, to, flags);
    };
    calls.unlinkat = [](int folderFd, const char* name, int flags) { return ::unlinkat(folderFd, name, flags); };
    calls.faccessat = [](int dirFd, const char* path, int mode, int flags) {
        return ::faccessat(dirFd, path, mode, flags);
    };
    calls.flistxattr = [](int fd, char* names, size_t size) { return ::flistxattr(fd, names, size); };
    calls.fgetxattr = [](int fd, const char* name, void* value, size_t size) {
        return ::fgetxattr(fd, name, value, size);
    };
    calls.fsetxattr = [](int fd, const char* name, const void* value, size_t size, int flags) {
        return ::fsetxattr(fd, name, value, size, flags);
    };
    calls.fremovexattr = [](int fd, const char* name) { return ::fremovexattr(fd, name); };
    // FICLONERANGE makes the range of `fromFd` starting at `fromAt` part of `toFd` at `toAt`
    // without the bytes passing through this process; the kernel's structure takes unsigned
    // offsets and length.
    calls.ficlonerange = [](int toFd, int fromFd, off_t fromAt, off_t length, off_t toAt) {
        file_clone_range range{};
        range.src_fd = fromFd;
        range.src_offset = std::uint64_t(fromAt);
        range.src_length = std::uint64_t(length);
        range.dest_offset = std::uint64_t(toAt);
        return ::ioctl(toFd, FICLONERANGE, &range);
    };
    calls.fallocate = [](int fd, int mode, off_t offset, off_t length) {
        return ::fallocate(fd, mode, offset, length);
    };
    calls.fchown = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); };
    calls.fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
    // The file's inode flags, where SavePlan looks for append-only and immutable.
    calls.getflags = [](int fd, unsigned* flags) { return ::ioctl(fd, FS_IOC_GETFLAGS, flags); };
    calls.setflags = [](int fd, unsigned flags) { return ::ioctl(fd, FS_IOC_SETFLAGS, &flags); };
    return calls;
}

namespace {

// Function-local statics, so that each hook exists, empty, at its first use, whatever the order of
// static initialisation.
std::function<bool(const CString&)>& FailHook()
{
    static std::function<bool(const CString&)> hook;
    return hook;
}

std::function<int(AtomicWriteStep, const CString&)>& ErrorHook()
{
    static std::function<int(AtomicWriteStep, const CString&)> hook;
    return hook;
}

}   // namespace

// Built once, at the first call; SetAtomicFileCalls assigns through this reference, so every later
// call sees the table put in its place.
AtomicFileCalls& SaveSystem::Calls()
{
    static AtomicFileCalls calls = SystemAtomicFileCalls();
    return calls;
}

int SaveSystem::InjectedError(AtomicWriteStep step, const CString& path)
{
    // With no hook set, 0: no error injected.
    return ErrorHook() ? ErrorHook()(step, path) : 0;
}

bool SaveSystem::PassesFailHook(const CString& path)
{
    // With no hook set, every path passes.
    return !FailHook() || FailHook()(path);
}

namespace {

// The whole of `count` bytes through `write` (as write(2) of the bytes from
// the `done`-th on), the test's Write step asked before each (where
// `askHook`), EINTR retried: 0, or the errno (EIO for a write that wrote
// nothing).
int WriteWhole(const CString& path, size_t count, bool askHook, const std::function<ssize_t(size_t done)>& write)
{
    // The hook is asked before each chunk, so a test can make a write fail after part of the bytes
    // went out: with `count` 10 and a first write that takes 4, the next call is asked for 6 bytes
    // from `done` 4.
    for (size_t done = 0; done < count;) {
        if (askHook)
            if (const int injected = SaveSystem::InjectedError(AtomicWriteStep::Write, path))
                return injected;
        const ssize_t n = write(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Without this a write returning 0 would repeat for ever, since `done` would not move.
        if (n == 0)
            return EIO;   // a write that takes nothing would take nothing again
        done += size_t(n);
    }
    return 0;
}

}   // namespace

int SaveSystem::WriteAll(int fd, const CString& path, const char* bytes, size_t count, bool askHook)
{
    // write(2) moves the file offset, so each further call continues where the last one stopped.
    return WriteWhole(path, count, askHook, [&](size_t done) { return Calls().write(fd, bytes + done, count - done); });
}

int SaveSystem::WriteAllAt(int fd, const CString& path, const char* bytes, size_t count, off_t at, bool askHook)
{
    // pwrite(2) writes at `at` + `done` and leaves the file offset where it was.
    return WriteWhole(path, count, askHook,
                      [&](size_t done) { return Calls().pwrite(fd, bytes + done, count - done, at + off_t(done)); });
}

int SaveSystem::ReadAllAt(int fd, char* bytes, size_t count, off_t at)
{
    for (size_t done = 0; done < count;) {
        // A read that meets the end of the file returns 0 before `count` bytes are in, which
        // becomes EIO.
        const ssize_t n = Calls().pread(fd, bytes + done, count - done, at + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;   // shorter than it was
        done += size_t(n);
    }
    return 0;
}

int SaveSystem::Sync(int fd)
{
    // Retried only on EINTR; any other errno is returned.
    while (Calls().fsync(fd) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

int SaveSystem::Cut(int fd, off_t length)
{
    // Retried only on EINTR; any other errno is returned.
    while (Calls().ftruncate(fd, length) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

int SaveSystem::SyncFolder(int folderFd, int anyFd)
{
    // fsync needs a descriptor opened for reading or writing, so for a folder held only through
    // O_PATH the whole file system of `anyFd`, a descriptor on that same disk, is flushed instead.
    const int flags = Calls().fcntl(folderFd, F_GETFL, 0);
    if (flags >= 0 && (flags & O_PATH) != 0)
        return Calls().syncfs(anyFd) == 0 ? 0 : errno;
    const int err = Sync(folderFd);
    // EINVAL from fsync means the folder's file system does not support flushing it, which counts
    // as success.
    return err == EINVAL ? 0 : err;
}

SaveResult SaveResult::Of(SaveError error, int err)
{
    SaveResult r;
    r.error = error;
    r.sysError = err;
    return r;
}

SaveResult SaveResult::Failed(int err)
{
    // EROFS gives ReadOnlyDisk, EACCES or EPERM gives AccessDenied, and anything else, ENOSPC for
    // one, gives Other; `err` stays in `sysError` either way.
    return Of(err == EROFS                      ? SaveError::ReadOnlyDisk
              : (err == EACCES || err == EPERM) ? SaveError::AccessDenied
                                                : SaveError::Other,
              err);
}

void SetAtomicFileCalls(AtomicFileCalls calls)
{
    // Replaces the table that every later call through Calls() uses.
    SaveSystem::Calls() = std::move(calls);
}

void SetAtomicWriteFailHook(std::function<bool(const CString&)> hook)
{
    FailHook() = std::move(hook);
}

void SetAtomicWriteErrorHook(std::function<int(AtomicWriteStep, const CString&)> hook)
{
    ErrorHook() = std::move(hook);
}
