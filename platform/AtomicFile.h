// Saving a file so that it is either wholly written or not changed at all: the
// bytes go to a new temporary file in the target's folder, are flushed to disk,
// and only then renamed over the target.  On any failure the temporary file is
// removed and the old file stays byte for byte as it was.  A path that is a
// symbolic link saves to the link's target; the link stays.
//
// A save that is killed midway cannot remove its temporary file.  Temporary
// files are therefore named ".quillon-saving-XXXXXX" and stay locked (flock)
// by their save for as long as it runs: a file of that name whose lock can be
// taken belongs to no running save.  The first save of a run to a folder removes
// such leftovers there (and those of the earlier form ".quillon-save-XXXXXX",
// which carried no lock, once they are a day old); files of saves in progress,
// in this or any other program, stay.
#pragma once

#include "platform/CString.h"

#include <functional>
#include <string>
#include <string_view>

enum class SaveError {
    None,
    AccessDenied,   // the system refused access (permissions, read-only folder)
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
