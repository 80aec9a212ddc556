// Saving a file so that it is either wholly written or not changed at all.
//
// A save is decided once, from the file itself (SavePlan): the path is
// resolved (a symbolic link the user named is followed, on purpose, to its
// final target), the target's folder is opened, the target is opened in it
// without following links, and every decision (a refusal, how the file is
// saved, its owner and access) comes from that descriptor.  The bytes go
// through it, and names are made, renamed and removed relative to the
// folder's descriptor: nothing done in the folder meanwhile can send the save
// to another file.
//
// A save goes one of two ways:
//   - by rename (ReplaceByRename): the bytes go to a new temporary file in the
//     target's folder, are flushed to disk, and only then renamed over the
//     target; the folder is flushed after the rename, so that a save reported
//     done survives a power cut.  On any failure before the rename the
//     temporary file is removed and the old file stays byte for byte as it
//     was.  The new file takes the old one's place with its mode, its group,
//     its owner (which only the superuser may give), its access list and its
//     other extended attributes (ExtendedAttributes).
//   - in place (ReplaceInPlace), where a new file cannot be made to stand in
//     for the old one; the file then keeps its inode, and with it its owner,
//     group, mode, access list, attributes and other names:
//       - the file has a second name (a hard link);
//       - it is another user's, or of a group this user is not in (a
//         colleague's file their list or their mode lets this user write: a
//         new file would be this user's, and control of it theirs);
//       - this user may not make files in its folder, or, in a folder with
//         the sticky bit, replace another's file there;
//       - its access list cannot be given to a new file (it names users that
//         this system cannot name, as inside a user namespace that maps only
//         this user, or a list this program cannot read).
//     The file is locked (flock) for the whole save, so that no other save in
//     place and no read (which holds a shared lock) meets it half-written; a
//     lock held by another is waited for a short while with the window alive
//     (LockWait), then the save is refused as InUse; where the file system
//     takes no lock at all, no save in place is made (NoLock).  A flushed copy
//     of the old bytes is made first (SaveCopy: beside the file, or in this
//     user's data folder), room for the new bytes is made sure of, the file is
//     marked as being saved (SaveMark, naming the copy, who and when), the
//     bytes are written, the file is cut to their length and flushed, and only
//     then does the mark go, and the copy after it.  A write that fails midway
//     puts the old bytes back from the copy (NotPutBack where even that fails:
//     the mark and the copy stay).  A save killed midway leaves the mark,
//     which every open of the file finds, through any of its names.
//
// Before anything is written, an existing target is refused (and stays as it
// was) when
//   - its mode has no write permission for anyone: the user's read-only file,
//     refused whoever runs the program (ReadOnly);
//   - it lies on a disk mounted read-only (ReadOnlyDisk);
//   - this user may not write it (its mode or owner do not let them; the
//     superuser may write any file that is not read-only) (NotWritable);
//   - it may only be appended to (AppendOnly);
//   - it would be saved in place, and this user may write it but not read it
//     (WriteOnly): its copy could not be made; or its disk keeps no mark and
//     its folder no copy (NoMark); or its disk takes no lock (NoLock).
// The system's access check (faccessat with the effective ids) decides whether
// the user may write the file; where a sandbox refuses that check itself
// (EPERM, ENOSYS), the file's own open decides.  A new file in a folder this
// user may not write fails as the system refuses it (AccessDenied); a new file
// on a read-only disk is ReadOnlyDisk.  A new file gets the mode and access
// list a plain create with mode 0666 gets in its folder (the folder's default
// list where it has one, else the umask).
//
// A save by rename is done once the bytes are flushed, renamed into place and
// the folder flushed.  A folder that cannot be flushed after the rename
// leaves the new file written but not known to be on disk (NotConfirmed).  A
// close of the file that fails after that loses nothing, and the save counts
// as done.
//
// A save that is killed midway cannot remove its temporary file.  Temporary
// files are therefore named ".quillon-saving-XXXXXX" (six letters drawn from
// the system's random source) and locked (flock) through the descriptor that
// created them, from just after their creation until the rename is done; that
// descriptor, through which the bytes are written, stays open until then,
// since on network folders (NFS) the lock is a byte-range lock that goes with
// the first close of any descriptor of the file.  A file of that name whose
// lock can be taken belongs to no running save.  A save that finds its file
// gone once it holds the lock (a sweep took it in that moment) makes another.
// Where the file system cannot lock, the save goes on without a lock under the
// name ".quillon-save-XXXXXX" (the form of earlier versions, which never
// locked), which is removed only once it is a day old.  The first save of a
// run to a folder removes the leftovers there; files of saves in progress, in
// this or any other program, stay.
//
// What the user is told of each outcome is worded in one place (SaveText).
#pragma once

#include "platform/CString.h"
#include "platform/save/LockCalls.h"
#include "platform/save/SaveResult.h"
#include "platform/save/SaveText.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

SaveResult WriteFileAtomically(const CString& path, const std::string& bytes);

// The same for bytes made piece by piece, so that a large file never has to be
// held whole: `produce` hands each piece to the sink it is given, which writes
// it to the temporary file and returns false once a write has failed.
// `produce` returns false to give up (a failed sink, or its own reason); the
// file then stays as it was.
using AtomicSink = std::function<bool(std::string_view piece)>;
SaveResult WriteFileAtomicallyFrom(const CString& path, const std::function<bool(const AtomicSink&)>& produce);

// True when `path` (through links) names an existing regular file whose mode
// has no write permission for anyone: the file the user marked read-only.
bool IsReadOnlyFile(const CString& path);

// The folder of the file `path` names: "." for a bare name, "/" for a file at
// the root.
CString FolderOf(const CString& path);

// What a save over the existing file `path` (through links) would be refused
// as before anything is written (ReadOnly, ReadOnlyDisk, NotWritable,
// AppendOnly, WriteOnly, NoLock, NoMark); None when the file does not exist or
// the save would go ahead.
SaveError SaveRefusalOf(const CString& path);

// The file a save to `path` writes: a symbolic link followed to its target.
CString SaveTargetOf(const CString& path);

// True when `path` (through links) names an existing file on a disk mounted
// read-only.
bool IsOnReadOnlyDisk(const CString& path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const CString& path, std::string& bytes);

// Removes the leftovers of killed saves in `folder` (see above) now, whether or
// not a save of this run has done so already; the number removed.
int RemoveSaveLeftovers(const CString& folder);

// Test seam: when set, asked before each of these steps of a save; a nonzero
// errno makes the step fail with it as the system's call would (a failed Close
// still closes the file).  Close comes after the rename and the flush of the
// folder: the file is saved by then, and a failure there does not fail the save.
// A save by rename asks with its temporary file's path; a save in place with
// the file's, before each piece it writes into the file.
enum class AtomicWriteStep { Write, Sync, Close };
void SetAtomicWriteErrorHook(std::function<int(AtomicWriteStep step, const CString& tempPath)> hook);

// Test seam: when set, called before the rename with the temporary path (a save
// in place: once the file is written and flushed, with its own path, before the
// copy of its old bytes goes); returning false makes the save fail as a write
// error would.
void SetAtomicWriteFailHook(std::function<bool(const CString& tempPath)> hook);

// Test seam: the system calls of saves and of the leftover sweep, each behaving
// as the call of its name (result and errno).  A test wraps them to record the
// calls and pass them on, or to make one fail.
struct AtomicFileCalls {
    // mkostemp in the folder `dirFd`, with the new file's mode: `nameTemplate`
    // (a name ending in XXXXXX) is made relative to it
    std::function<int(int dirFd, char* nameTemplate, int flags, mode_t mode)> mkostempat;
    std::function<int(const char* path, int flags)> open;
    std::function<int(int dirFd, const char* name, int flags)> openat;
    std::function<int(int fd, int operation)> flock;
    // a save in place's wait for the file's lock (LockCalls.h): its turnstile's byte-range lock and the disk's kind
    std::function<int(int fd, int command, struct flock* range)> fcntlLock;
    std::function<int(int fd, struct statfs* disk)> fstatfs;
    std::function<ssize_t(int fd, const void* bytes, size_t count)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(int fromDirFd, const char* from, int toDirFd, const char* to)> renameat;
    std::function<int(int dirFd, const char* path, int mode, int flags)> faccessat;
    std::function<int(int fd, const char* name, const void* value, size_t size, int flags)> fsetxattr;
    std::function<int(int toFd, int fromFd)> ficlone;   // ioctl(toFd, FICLONE, fromFd)
    std::function<int(int fd, int mode, off_t offset, off_t length)> fallocate;
};
// The system's own calls.
AtomicFileCalls SystemAtomicFileCalls();
// The calls saves use from now on (SystemAtomicFileCalls() puts the system's back).
void SetAtomicFileCalls(AtomicFileCalls calls);
