// The one way every part of a save reaches the system: the calls of
// AtomicFileCalls as a test has set them, the test's hooks for the steps of a
// save, and the few loops every part needs (a whole write, a flush, a
// folder's flush).  The save's own units include this, and the tests that
// record its calls or make them fail; a caller saving a file needs only
// platform/save/AtomicFile.h.
#pragma once

#include "platform/CString.h"

#include <functional>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/types.h>

// Test seam: when set, asked before each of these steps of a save; a nonzero
// errno makes the step fail with it as the system's call would (a failed Close
// still closes the file).  Write: before each piece of the bytes; Sync: before
// the flush of the bytes; Close: once the file is saved.  A save by rename asks
// with its temporary file's path, a save in place with the file's.
enum class AtomicWriteStep { Write, Sync, Close };
void SetAtomicWriteErrorHook(std::function<int(AtomicWriteStep step, const CString& tempPath)> hook);

// Test seam: when set, called once the bytes are written and flushed (by
// rename: before the rename, with the temporary path; in place: with the
// file's path, before the save is made final); returning false makes the save
// fail as a write error would.
void SetAtomicWriteFailHook(std::function<bool(const CString& tempPath)> hook);

// Test seam: every system call a save makes (SaveSystem below),
// each behaving as the call of its name (result and errno).  A test wraps them
// to record the calls and pass them on, or to make one fail.
struct AtomicFileCalls {
    // mkostemp in the folder `dirFd`, with the new file's mode: `nameTemplate`
    // (a name ending in XXXXXX) is made relative to it
    std::function<int(int dirFd, char* nameTemplate, int flags, mode_t mode)> mkostempat;
    std::function<int(const char* path, int flags)> open;
    std::function<int(int dirFd, const char* name, int flags)> openat;
    std::function<int(int fd)> close;
    std::function<int(int fd, struct stat* st)> fstat;
    std::function<int(int dirFd, const char* name, struct stat* st, int flags)> fstatat;
    std::function<ssize_t(int dirFd, const char* name, char* target, size_t size)> readlinkat;
    std::function<int(int fd, int command, int argument)> fcntl;
    std::function<int(int fd, struct statfs* fs)> fstatfs;
    std::function<int(int fd, struct statvfs* fs)> fstatvfs;
    std::function<int(int fd, int operation)> flock;
    // a wait for the file's lock (LockCalls.h): its turnstile's byte-range lock
    std::function<int(int fd, int command, struct flock* range)> fcntlLock;
    std::function<ssize_t(int fd, const void* bytes, size_t count)> write;
    std::function<ssize_t(int fd, const void* bytes, size_t count, off_t at)> pwrite;
    std::function<ssize_t(int fd, void* bytes, size_t count, off_t at)> pread;
    std::function<int(int fd, off_t length)> ftruncate;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> syncfs;
    std::function<int(int fromDirFd, const char* from, int toDirFd, const char* to)> renameat;
    std::function<int(int fromDirFd, const char* from, int toDirFd, const char* to, unsigned flags)> renameat2;
    std::function<int(int dirFd, const char* name, int flags)> unlinkat;
    std::function<int(int dirFd, const char* path, int mode, int flags)> faccessat;
    std::function<ssize_t(int fd, char* names, size_t size)> flistxattr;
    std::function<ssize_t(int fd, const char* name, void* value, size_t size)> fgetxattr;
    std::function<int(int fd, const char* name, const void* value, size_t size, int flags)> fsetxattr;
    std::function<int(int fd, const char* name)> fremovexattr;
    // ioctl(toFd, FICLONERANGE, {fromFd, fromAt, length, toAt})
    std::function<int(int toFd, int fromFd, off_t fromAt, off_t length, off_t toAt)> ficlonerange;
    std::function<int(int fd, int mode, off_t offset, off_t length)> fallocate;
    std::function<int(int fd, uid_t owner, gid_t group)> fchown;
    std::function<int(int fd, mode_t mode)> fchmod;
    std::function<int(int fd, unsigned* flags)> getflags;   // ioctl(fd, FS_IOC_GETFLAGS, flags)
    std::function<int(int fd, unsigned flags)> setflags;    // ioctl(fd, FS_IOC_SETFLAGS, &flags)
};
// The system's own calls.
AtomicFileCalls SystemAtomicFileCalls();
// The calls saves use from now on (SystemAtomicFileCalls() puts the system's back).
void SetAtomicFileCalls(AtomicFileCalls calls);

class SaveSystem {
public:
    // The calls in force (the system's own unless a test set others).
    static AtomicFileCalls& Calls();
    // The errno a test wants the step `step` of the save of `path` to fail
    // with, or 0.
    static int InjectedError(AtomicWriteStep step, const CString& path);
    // False when a test wants the save of `path` to fail as a write would, at
    // the point where its bytes are written and flushed.
    static bool PassesFailHook(const CString& path);
    // write(2) through Calls(), with the test's Write step asked first (where
    // `askHook`): the whole of `count` bytes, EINTR retried; 0, or the errno
    // (EIO for a write that wrote nothing).
    static int WriteAll(int fd, const CString& path, const char* bytes, size_t count, bool askHook);
    // The same at the offset `at` (pwrite).
    static int WriteAllAt(int fd, const CString& path, const char* bytes, size_t count, off_t at, bool askHook);
    // Reads `count` bytes at `at` (pread), EINTR retried: 0, or the errno (EIO
    // where the file ends first).
    static int ReadAllAt(int fd, char* bytes, size_t count, off_t at);
    // fsync through Calls(), EINTR retried: 0 or the errno.
    static int Sync(int fd);
    // ftruncate through Calls(), EINTR retried: 0 or the errno.
    static int Cut(int fd, off_t length);
    // Flushes the folder `folderFd`, which holds a new name or lost one: 0 or
    // the errno.  A folder opened only to be reached (O_PATH: one that may be
    // written but not read) is flushed with its whole file system through
    // `anyFd`, a file on it; a file system that cannot flush folders (EINVAL)
    // has nothing more to do.
    static int SyncFolder(int folderFd, int anyFd);
};
