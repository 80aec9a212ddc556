// What became of a save (platform/save/AtomicFile.h), as one value every way of
// saving gives back; platform/save/SaveText.h words it for the user.
#pragma once

#include "platform/CString.h"

#include <sys/types.h>

enum class SaveError {
    None,
    AccessDenied,   // the system refused access (permissions, read-only folder)
    ReadOnly,       // the target file is read-only (its mode has no write permission): nothing written
    NotWritable,    // this user may not write the target file (its mode or owner): nothing written
    ReadOnlyDisk,   // the file (or the folder of a new one) is on a disk mounted read-only: nothing written
    WriteOnly,      // a file to save in place that this user may write but not read, as its copy needs: nothing
                    // written
    NotConfirmed,   // the file was written and renamed into place, but its folder could not be flushed:
                    // it may not be on disk yet
    NotPutBack,     // a save in place failed midway and the old bytes could not be put back: the file may be
                    // incomplete, and `copy` holds it as it was
    AppendOnly,     // the file may only be appended to: nothing written
    InUse,          // another program held the file's lock all the while (or the user stopped waiting): nothing
                    // written
    NoLock,         // a file to save in place on a disk that takes no lock: nothing written
    NoMark,         // a file to save in place on a disk that keeps no mark of a save in progress, whose folder
                    // takes no copy: nothing written
    OthersLink,     // a symbolic link on the path (the file's or a folder's) that neither this user, the superuser nor
                    // the owner of its folder made, which a save never follows (`link`, `linkOwner`): nothing written
    CopyNotMade,    // the copy of the old bytes a save in place keeps until the new ones are written could not be
                    // made (`copy`: where it was tried): nothing written
    Other,          // anything else (disk full, missing folder, failed rename, ...)
};

struct SaveResult {
    SaveError error = SaveError::None;
    int sysError = 0;       // errno of the failing call
    CString copy;           // NotPutBack: the copy of the file as it was
    CString earlierCopy;    // a save that made whole a file an earlier save had left unfinished: that save's copy,
                            // which may now be deleted
    bool existed = false;   // there was a file to replace (it is as it was where the save failed before a byte of it
                            // was overwritten)
    unsigned long long needed = 0;      // a full disk: the room the save needed, where known
    unsigned long long available = 0;   // and the room there was
    CString link;                       // OthersLink: the link not followed
    uid_t linkOwner = 0;                // and who made it
    explicit operator bool() const { return error == SaveError::None; }

    // The outcome `error`, with the errno `err` of the call that met it.
    static SaveResult Of(SaveError error, int err);
    // A save the system failed with `err`: a read-only disk, access refused,
    // or anything else.
    static SaveResult Failed(int err);
};
