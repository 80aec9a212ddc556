// Saving a file so that it is either wholly written or not changed at all: the
// bytes go to a new temporary file in the target's folder, are flushed to disk,
// and only then renamed over the target; the folder is flushed after the rename,
// so that a save reported done survives a power cut.  On any failure before the
// rename the temporary file is removed and the old file stays byte for byte as it
// was.  A path that is a symbolic link saves to the link's target; the link stays.
// A target whose mode has no write permission (read-only) is refused before
// anything is written, whoever runs the program.
//
// A save that is killed midway cannot remove its temporary file.  Temporary
// files are therefore named ".quillon-saving-XXXXXX" and locked (flock) through
// the descriptor that created them, from just after their creation until the
// save ends: a file of that name whose lock can be taken belongs to no running
// save.  A save that finds its file gone once it holds the lock (a sweep took it
// in that moment) makes another.  Where the file system cannot lock, the save
// goes on without a lock under the name ".quillon-save-XXXXXX" (the form of
// earlier versions, which never locked), which is removed only once it is a day
// old.  The first save of a run to a folder removes the leftovers there; files
// of saves in progress, in this or any other program, stay.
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
    Other,          // anything else (disk full, missing folder, failed rename, ...)
};

struct SaveResult {
    SaveError error = SaveError::None;
    int sysError = 0;   // errno of the failing call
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

// The message for a save refused with SaveError::ReadOnly: it names the file.
CString ReadOnlyFileMessage(const CString& path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const CString& path, std::string& bytes);

// Removes the leftovers of killed saves in `folder` (see above) now, whether or
// not a save of this run has done so already; the number removed.
int RemoveSaveLeftovers(const CString& folder);

// Test seam: when set, asked before each of these steps of a save; a nonzero
// errno makes the step fail with it as the system's call would (a failed Close
// still closes the file).
enum class AtomicWriteStep { Write, Sync, Close };
void SetAtomicWriteErrorHook(std::function<int(AtomicWriteStep step, const CString& tempPath)> hook);

// Test seam: when set, called before the rename with the temporary path; returning
// false makes the save fail as a write error would.
void SetAtomicWriteFailHook(std::function<bool(const CString& tempPath)> hook);

// Test seam: the system calls of saves and of the leftover sweep, each behaving
// as the call of its name (result and errno).  A test wraps them to record the
// calls and pass them on, or to make one fail.
struct AtomicFileCalls {
    std::function<int(char* pathTemplate, int flags)> mkostemp;
    std::function<int(const char* path, int flags)> open;
    std::function<int(int fd, int operation)> flock;
    std::function<ssize_t(int fd, const void* bytes, size_t count)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
};
// The system's own calls.
AtomicFileCalls SystemAtomicFileCalls();
// The calls saves use from now on (SystemAtomicFileCalls() puts the system's back).
void SetAtomicFileCalls(AtomicFileCalls calls);
