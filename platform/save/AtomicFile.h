// Saving a user's file so that it is either wholly written or not changed at
// all: by rename (ReplaceByRename) where a new file can stand in for the old
// one, else in place (ReplaceInPlace), as the plan made from the file itself
// decides (SavePlan).  README, "Saving", says how and why.
#pragma once

#include "platform/CString.h"
#include "platform/save/FileIdentity.h"
#include "platform/save/LockCalls.h"
#include "platform/save/SaveResult.h"
#include "platform/save/SaveText.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/types.h>

// What a save is told of the file it writes: the file its user opened (or
// last saved), which a save finds replaced or changed only to ask first
// (SaveError::Changed); nothing known for a file not read before (a new file,
// Save As, an export).
struct SaveTarget {
    CString path;
    FileIdentity opened;
    bool mustBeNew = false;   // there was no file at the name when it was read: one there now is another's
};

SaveResult WriteFileAtomically(const CString& path, const std::string& bytes);
SaveResult WriteFileAtomically(const SaveTarget& target, const std::string& bytes);

// The same for bytes made piece by piece, so that a large file never has to be
// held whole: `produce` hands each piece to the sink it is given, which writes
// it and returns false once a write has failed.  `produce` returns false to
// give up (a failed sink, or its own reason); the file then stays as it was.
using AtomicSink = std::function<bool(std::string_view piece)>;
using AtomicProducer = std::function<bool(const AtomicSink&)>;
SaveResult WriteFileAtomicallyFrom(const CString& path, const AtomicProducer& produce);
SaveResult WriteFileAtomicallyFrom(const SaveTarget& target, const AtomicProducer& produce);

// True when `path` (through links) names an existing regular file whose mode
// has no write permission for anyone: the file the user marked read-only.
bool IsReadOnlyFile(const CString& path);

// The folder of the file `path` names: "." for a bare name, "/" for a file at
// the root.
CString FolderOf(const CString& path);

// What a save over the existing file `path` (through links) would be refused
// as before anything is written (OthersLink for a new file too); None when
// the file does not exist or the save would go ahead.  `refusal`, where
// given, gets the whole of it (OthersLink: the link and its maker).
SaveError SaveRefusalOf(const CString& path, SaveResult* refusal = nullptr);

// The file a save to `path` writes: symbolic links followed as a save follows
// them (SavePlan); `path` itself where the save would not reach a file.
CString SaveTargetOf(const CString& path);

// True when `path` (through links) names an existing file on a disk mounted
// read-only.
bool IsOnReadOnlyDisk(const CString& path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const CString& path, std::string& bytes);

// Removes the leftovers of killed saves by rename in `folder` (their
// temporary files, TempFile) now, whether or not a save of this run has done
// so already; the number removed.
int RemoveSaveLeftovers(const CString& folder);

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

// Test seam: every system call a save makes (platform/save/SaveSystem.h),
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
