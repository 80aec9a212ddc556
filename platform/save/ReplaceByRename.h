// A save by rename (platform/save/AtomicFile.h): the new bytes go to a temporary
// file beside the target, locked while the save runs, flushed, and renamed
// over the target, whose folder is flushed after; the leftovers of killed
// saves in the folder are swept by the first save of a run there.
#pragma once

#include "platform/fs/UniqueFd.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SavePlan.h"

#include <optional>

class ReplaceByRename {
public:
    // Saves through `plan` (New or ByRename).  Nothing where a new file cannot
    // stand in for the old one after all (an owner, group or access list it
    // cannot take, a folder that takes no new file): the save writes in place
    // instead, and nothing has been written.
    static std::optional<SaveResult> Run(SavePlan& plan, const std::function<bool(const AtomicSink&)>& produce);

    // The temporary file of a save in the folder `folderFd`, locked through the descriptor that created it before
    // anything else is done with it, as the copy of a save in place is made too.  Its name relative to the folder goes
    // to `name`; false on failure (errno set).
    static bool MakeTemp(int folderFd, mode_t mode, UniqueFd& fd, std::string& name);
    // The first save of this run to `folder` clears its leftovers.
    static void SweepOnce(const CString& folder);
};
