// A save in place (platform/save/AtomicFile.h): the new bytes go into the file
// itself, which keeps its inode, and with it its owner, group, mode, access
// list, attributes and other names.  The file is locked for the whole save; a
// flushed copy of its old bytes is made first (SaveCopy), room for the new
// bytes is made sure of, the file is marked as being saved (SaveMark), the
// bytes are written, and only once the file is whole and flushed do the mark
// and the copy go.  A write that fails midway puts the old bytes back.
#pragma once

#include "platform/save/AtomicFile.h"
#include "platform/save/SavePlan.h"

#include <optional>

class ReplaceInPlace {
public:
    // Saves through `plan` (InPlace).  Nothing where the file's name came to
    // name another file before the lock was had (another save replaced it):
    // nothing has been written, and the save is planned again.
    static std::optional<SaveResult> Run(SavePlan& plan, const std::string& bytes);
};
