// Saving a user's file so that it is either wholly written or not changed at
// all: by rename (ReplaceByRename) where a new file can stand in for the old
// one, else in place (ReplaceInPlace), as the plan made from the file itself
// decides (SavePlan).  README, "Saving", says how and why.
#pragma once

#include "platform/CString.h"
#include "platform/save/AtomicProducer.h"
#include "platform/save/FileIdentity.h"
#include "platform/save/SaveResult.h"
#include "platform/save/SaveText.h"

#include <string>

// What a save is told of the file it writes: the file its user opened (or
// last saved), which a save finds replaced or changed only to ask first
// (SaveError::Changed); nothing known for a file not read before (a new file,
// Save As, an export).
struct SaveTarget {
    CString path;
    FileIdentity opened;
    bool mustBeNew = false;   // there was no file at the name when it was read: one there now is another's
};

SaveResult WriteFileAtomically(const CString& path, const std::string& bytes);
SaveResult WriteFileAtomically(const SaveTarget& target, const std::string& bytes);

// The same for bytes made piece by piece (AtomicProducer), so that a large
// file never has to be held whole; a producer that gives up leaves the file as
// it was.
SaveResult WriteFileAtomicallyFrom(const CString& path, const AtomicProducer& produce);
SaveResult WriteFileAtomicallyFrom(const SaveTarget& target, const AtomicProducer& produce);

// True when `path` (through links) names an existing regular file whose mode
// has no write permission for anyone: the file the user marked read-only.
bool IsReadOnlyFile(const CString& path);

// The folder of the file `path` names: "." for a bare name, "/" for a file at
// the root.
CString FolderOf(const CString& path);

// What a save over the existing file `path` (through links) would be refused
// as before anything is written (OthersLink for a new file too); None when
// the file does not exist or the save would go ahead.  `refusal`, where
// given, gets the whole of it (OthersLink: the link and its maker).
SaveError SaveRefusalOf(const CString& path, SaveResult* refusal = nullptr);

// The file a save to `path` writes: symbolic links followed as a save follows
// them (SavePlan); `path` itself where the save would not reach a file.
CString SaveTargetOf(const CString& path);

// True when `path` (through links) names an existing file on a disk mounted
// read-only.
bool IsOnReadOnlyDisk(const CString& path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const CString& path, std::string& bytes);

// Removes the leftovers of killed saves by rename in `folder` (their
// temporary files, TempFile) now, whether or not a save of this run has done
// so already; the number removed.
int RemoveSaveLeftovers(const CString& folder);
