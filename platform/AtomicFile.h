// Saving a file so that it is either wholly written or not changed at all: the
// bytes go to a new temporary file in the target's folder, are flushed to disk,
// and only then renamed over the target; the folder is flushed after the rename,
// so that a save reported done survives a power cut.  On any failure before the
// rename the temporary file is removed and the old file stays byte for byte as it
// was.  A path that is a symbolic link saves to the link's target; the link stays.
// (Where a rename cannot keep the file as it was, the save writes into the
// file itself and keeps it whole by a copy of its old bytes: see below.)
//
// The new file takes the place of the old one with its mode, its group, its
// owner (which only the superuser may give), its access list and its other
// extended attributes (ExtendedAttributes).  Where a new file cannot be made
// to stand in for the old one, the save writes into the file itself instead
// (in place), which then keeps its inode, and with it its owner, group, mode,
// access list, attributes and other names:
//   - the file has a second name (a hard link);
//   - it is another user's, or of a group this user is not in (a colleague's
//     file their list or their mode lets this user write: a new file would be
//     this user's, and control of it theirs);
//   - this user may not make files in its folder, or, in a folder with the
//     sticky bit, replace another's file there;
//   - its access list cannot be given to a new file (it names users that this
//     system cannot name, as inside a user namespace that maps only this
//     user, or a list this program cannot read).
// A save in place makes a flushed copy of the old bytes first (SaveCopy:
// beside the file, or in this user's data folder), reserves the new length
// (a full disk refuses before a byte is overwritten), writes the bytes, cuts
// the file to their length and flushes it, and then removes the copy; a write
// that fails midway puts the old bytes back from the copy (NotPutBack where
// even that fails: the copy stays).  A save killed midway leaves the copy,
// which the next open of the file finds (SaveCopy::Left).  The file is locked
// (flock) while it is written, so that two saves in place never interleave.
// The user's own file in a folder they may write is saved by rename.
//
// Before anything is written, an existing target is refused (and stays as it
// was) when
//   - its mode has no write permission for anyone: the user's read-only file,
//     refused whoever runs the program (ReadOnly);
//   - it lies on a disk mounted read-only (ReadOnlyDisk);
//   - this user may not write it (its mode or owner do not let them; the
//     superuser may write any file that is not read-only) (NotWritable);
//   - it would be saved in place, and this user may write it but not read it
//     (WriteOnly): its copy could not be made.
// The system's access check (faccessat with the effective ids) decides whether
// the user may write the file; where a sandbox refuses that check itself
// (EPERM, ENOSYS), an open of the file for writing that writes nothing decides
// instead.  A new file in a folder this user may not write fails as the system
// refuses it (AccessDenied); a new file on a read-only disk is ReadOnlyDisk.
// A new file gets the mode and access list a plain create with mode 0666
// gets in its folder (the folder's default list where it has one, else the
// umask).
//
// A save by rename is done once the bytes are flushed, renamed into place and
// the folder flushed.  A folder that cannot be flushed after the rename
// leaves the new file written but not known to be on disk (NotConfirmed).  A
// close of the file that fails after that loses nothing, and the save counts
// as done.
//
// A save that is killed midway cannot remove its temporary file.  Temporary
// files are therefore named ".quillon-saving-XXXXXX" and locked (flock) through
// the descriptor that created them, from just after their creation until the
// rename is done; that descriptor, through which the bytes are written, stays
// open until then, since on network folders (NFS) the lock is a byte-range lock
// that goes with the first close of any descriptor of the file.  A file of that
// name whose lock can be taken belongs to no running save.  A save that finds
// its file gone once it holds the lock (a sweep took it in that moment) makes
// another.  Where the file system cannot lock, the save goes on without a lock
// under the name ".quillon-save-XXXXXX" (the form of earlier versions, which
// never locked), which is removed only once it is a day old.  The first save of
// a run to a folder removes the leftovers there; files of saves in progress, in
// this or any other program, stay.
#pragma once

#include "platform/CString.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

enum class SaveError {
    None,
    AccessDenied,   // the system refused access (permissions, read-only folder)
    ReadOnly,       // the target file is read-only (its mode has no write permission): nothing written
    NotWritable,    // this user may not write the target file (its mode or owner): nothing written
    ReadOnlyDisk,   // the file (or the folder of a new one) is on a disk mounted read-only: nothing written
    WriteOnly,      // a file to save in place that this user may write but not read, as its copy needs: nothing
                    // written
    NotConfirmed,   // the file was written and renamed into place, but its folder could not be flushed:
                    // it may not be on disk yet
    NotPutBack,     // a save in place failed midway and the old bytes could not be put back: the file may be
                    // incomplete, and `copy` holds it as it was
    Other,          // anything else (disk full, missing folder, failed rename, ...)
};

struct SaveResult {
    SaveError error = SaveError::None;
    int sysError = 0;   // errno of the failing call
    CString copy;       // NotPutBack: the copy of the file as it was
    explicit operator bool() const { return error == SaveError::None; }
};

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

// The message for a save refused with SaveError::ReadOnly: it names the file.
CString ReadOnlyFileMessage(const CString& path);
// The message for a save refused with SaveError::NotWritable: it names the file.
CString NotWritableFileMessage(const CString& path);
// The message for a save refused with SaveError::ReadOnlyDisk: it names the file.
CString ReadOnlyDiskMessage(const CString& path);
// The message of whichever of these refusals `result` is (each names the file),
// or of a save whose file was written but not confirmed on disk
// (NotConfirmed), or left incomplete (NotPutBack); empty for any other
// outcome, which each caller words its own way.
CString SaveRefusalMessage(const CString& path, const SaveResult& result);
// Why a save of `error` refused the file `path`, in one sentence that names it
// (the refusal's message without "Nothing was saved."); empty for an outcome
// that is no such refusal.
CString SaveRefusalReason(const CString& path, SaveError error);

// What a save over the existing file `path` (through links) would be refused
// as before anything is written (ReadOnly, ReadOnlyDisk, NotWritable,
// WriteOnly); None
// when the file does not exist or the save would go ahead.
SaveError SaveRefusalOf(const CString& path);

// The file a save to `path` writes: a symbolic link followed to its target.
CString SaveTargetOf(const CString& path);

// True when `path` (through links) names an existing file on a disk mounted
// read-only.
bool IsOnReadOnlyDisk(const CString& path);

// Flushes `folder`, which holds a new name: 0, or the errno of the flush.  A
// folder that cannot be opened (one that may be written but not read) is
// flushed with its whole file system through `anyFd`, a file on it; a file
// system that cannot flush folders has nothing more to do.
int SyncFolder(const CString& folder, int anyFd);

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
    std::function<int(char* pathTemplate, int flags, mode_t mode)> mkostemp;   // mkostemp, with the new file's mode
    std::function<int(const char* path, int flags)> open;
    std::function<int(int fd, int operation)> flock;
    std::function<ssize_t(int fd, const void* bytes, size_t count)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(int dirFd, const char* path, int mode, int flags)> faccessat;
    std::function<int(int fd, const char* name, const void* value, size_t size, int flags)> fsetxattr;
};
// The system's own calls.
AtomicFileCalls SystemAtomicFileCalls();
// The calls saves use from now on (SystemAtomicFileCalls() puts the system's back).
void SetAtomicFileCalls(AtomicFileCalls calls);
