// A save's path resolved one name at a time, each through a descriptor
// (openat with O_PATH | O_NOFOLLOW), from "/" or the current folder: ".."
// and "." too.  A link met on the way is looked at through its own
// descriptor (its owner, its target), so that nothing renamed or swapped in
// meanwhile can send the save elsewhere.
//
// A link is followed only where this user (the effective uid), the superuser
// or the owner of the folder it lies in made it: the system's own rule for
// sticky folders (protected_symlinks), here for every folder of the path and
// for its last name.  Anyone who may add or rename names in a folder on the
// path could otherwise put a link there just before a save, and have the save
// written over another file of the saver's, or into a file of theirs.
#pragma once

#include "platform/CString.h"
#include "platform/fs/UniqueFd.h"

#include <string>
#include <sys/types.h>

class PathWalk {
public:
    // Walks `path` to its last name: the folder that holds it, and the name
    // there (which need not exist).  A link in the last name's place is
    // followed where `followLast` is true, else left as the last name; links
    // of folders on the way are always followed.  A relative link target
    // counts from the link's folder; more than 40 links give ELOOP.  A path
    // whose last name is empty, "." or ".." gives EISDIR.
    static PathWalk Of(const CString& path, bool followLast = true);

    explicit operator bool() const { return error == 0; }
    // The last name's path, links followed.
    CString Path() const;

    int error = 0;         // errno of where the walk stopped (EPERM: at a link it does not follow)
    CString link;          // that link's path
    uid_t linkOwner = 0;   // and who made it
    UniqueFd folder;       // the last name's folder (O_PATH)
    CString folderPath;    // its path, links followed ("." for the current folder)
    std::string name;      // the last name
};
