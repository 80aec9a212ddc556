// A save by rename: the new bytes go to a temporary file beside the target
// (TempFile), are flushed, and, with the target's lock held (so that no save
// in place by another is still writing it), renamed over it; the folder is
// flushed after.
#pragma once

#include "platform/save/AtomicProducer.h"
#include "platform/save/FileIdentity.h"
#include "platform/save/SavePlan.h"
#include "platform/save/SaveResult.h"

class ReplaceByRename {
public:
    enum class Next {
        Done,        // `result` says how the save ended
        InPlace,     // a new file cannot stand in for the old one after all (an owner, group or access list it
                     // cannot take, a folder that takes no new file): nothing written, the save goes in place
        PlanAgain,   // the name came to name another file while the save waited for its lock: nothing written
    };
    struct Outcome {
        Next next = Next::Done;
        SaveResult result;
    };
    // Saves through `plan` (New or ByRename).  `opened` is the file the user
    // opened, where known: found changed once the lock is held, the save asks
    // first (SaveError::Changed); so is a file that came to the name of a new
    // one where `mustBeNew`.
    static Outcome Run(SavePlan& plan, const AtomicProducer& produce, const FileIdentity& opened, bool mustBeNew);
};
