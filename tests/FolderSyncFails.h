// While it lives, a save's flush of a folder (fsync of a folder's descriptor)
// fails with `err`, as on a disk that fails as the rename is flushed: a save by
// rename then leaves its file written and renamed into place, but not
// confirmed on disk (SaveError::NotConfirmed).  Every other flush is the
// system's.  The system's calls are back in place afterwards.
#pragma once

#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace foldersync {

class FolderSyncFails {
public:
    explicit FolderSyncFails(int err = EIO)
    {
        AtomicFileCalls calls = SystemAtomicFileCalls();
        calls.fsync = [err](int fd) {
            struct stat st {};
            if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                errno = err;
                return -1;
            }
            return ::fsync(fd);
        };
        SetAtomicFileCalls(calls);
    }
    ~FolderSyncFails() { SetAtomicFileCalls(SystemAtomicFileCalls()); }
    FolderSyncFails(const FolderSyncFails&) = delete;
    FolderSyncFails& operator=(const FolderSyncFails&) = delete;
};

}   // namespace foldersync
