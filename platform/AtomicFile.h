// Saving a file so that it is either wholly written or not changed at all: the
// bytes go to a new temporary file in the target's folder, are flushed to disk,
// and only then renamed over the target.  On any failure the temporary file is
// removed and the old file stays byte for byte as it was.  A path that is a
// symbolic link saves to the link's target; the link stays.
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

// Test seam: when set, called before the rename with the temporary path; returning
// false makes the save fail as a write error would.
void SetAtomicWriteFailHook(std::function<bool(const CString& tempPath)> hook);
