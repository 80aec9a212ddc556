// The temporary file of a save by rename: made beside the target, locked for
// as long as it lives, and removed on every way out unless it was kept under
// the target's name; the leftovers of killed saves are swept by the first
// save of a run to a folder.  README, "By rename".
#pragma once

#include "platform/CString.h"
#include "platform/fs/UniqueFd.h"

#include <string>
#include <sys/types.h>

class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Makes the file in the folder `folderFd` with `mode` (less the umask, or
    // as the folder's default access list says), locked: false (errno set)
    // where it cannot be made.
    bool Make(int folderFd, mode_t mode);
    // Renames the file to `name` in its folder, over whatever has that name
    // (unless `noReplace`: EEXIST then): false (errno set) where the rename
    // failed.  The file is kept then, and its descriptor stays open (and
    // locked) until the object goes.
    bool KeepAs(const std::string& name, bool noReplace = false);

    int Fd() const { return m_fd.Get(); }
    const std::string& Name() const { return m_name; }

    // The first save of this run to the folder `folderFd` (the folder
    // `folder`) clears its leftovers.
    static void SweepOnce(int folderFd, const CString& folder);
    // Removes the leftovers in the folder `folderFd` now: the number removed.
    static int RemoveLeftovers(int folderFd);

private:
    void Discard();

    UniqueFd m_fd;
    int m_folderFd = -1;
    std::string m_name;
    bool m_kept = false;
};
