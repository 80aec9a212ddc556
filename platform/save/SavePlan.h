// How one save of a file goes, decided once from the file itself
// (platform/save/AtomicFile.h): the path is walked one name at a time through
// descriptors (PathWalk: a symbolic link the user named followed on purpose to
// its final target, one another user made refused), the walk's descriptor of
// the target's folder is kept, and the target is opened in it without
// following links.  Every decision (a refusal, a new
// file, a save by rename or in place) comes from that descriptor, and the
// save's bytes and names go through it and the folder's descriptor.
#pragma once

#include "platform/CString.h"
#include "platform/fs/UniqueFd.h"
#include "platform/save/SaveResult.h"

#include <optional>
#include <string>
#include <sys/stat.h>

class SavePlan {
public:
    enum class Way {
        New,        // no file of that name yet: made by rename
        ByRename,   // a new file renamed over the old one
        InPlace,    // the bytes go into the file itself
        Refused,    // refused before anything is written (`result` says why)
        Failed,     // the system failed (`result` says how)
    };

    // The plan for a save to `linkOrPath`.  Where `followLinks` is false (a
    // save planned again for the target an earlier plan resolved), a link
    // found in the target's place is refused, never followed.
    static SavePlan For(const CString& linkOrPath, bool followLinks = true);
    SavePlan() = default;
    SavePlan(SavePlan&&) = default;
    SavePlan& operator=(SavePlan&&) = default;

    // Where a save by rename finds that a new file cannot stand in for the
    // old one after all: the plan for writing in place instead (or the refusal
    // of that).
    void ChangeToInPlace();
    // Whether the target's name in its folder still names the file decided on.
    bool StillNamed() const;
    // The file at the name, where it is not the one the user opened
    // (`opened`, where known) or was changed since, or where there is one at
    // all and there was none (`mustBeNew`): SaveError::Changed, with what is
    // there now.  Nothing where the save may go ahead.
    std::optional<SaveResult> ChangedSince(const FileIdentity& opened, bool mustBeNew = false) const;
    // The entry `name` of `folder` as a path (a temporary file's or a copy's,
    // for what a test or a message names).
    static CString InFolder(const CString& folder, const std::string& name);

    Way way = Way::Failed;
    SaveResult result;               // Refused or Failed: why
    CString path;                    // the target, links followed
    CString folder;                  // its folder
    std::string name;                // its name in the folder
    UniqueFd folderFd;               // the folder (read, or only reachable: O_PATH)
    bool folderTakesFiles = false;   // this user may make files in the folder
    UniqueFd fd;                     // the target (read and write where it could be opened so)
    bool readWrite = false;
    int openError = 0;                          // why it could not be opened for reading and writing
    InPlaceWhy whyInPlace = InPlaceWhy::None;   // InPlace: why a new file cannot stand in for the old one
    struct stat st {};                          // the target as opened

private:
    void Refuse(SaveError error, int err);
    void RefuseNotAFile(const struct stat& named);
    void Fail(int err);
    void DecideExisting();
    SaveError InPlaceRefusal(int& err);
};
