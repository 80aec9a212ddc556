// What became of a save (platform/save/AtomicFile.h), as one value every way
// of saving gives back; platform/save/SaveText.h words it for the user.
#pragma once

#include "platform/CString.h"
#include "platform/save/FileIdentity.h"

#include <sys/types.h>
#include <vector>

enum class SaveError {
    None,
    AccessDenied,   // the system refused access (permissions, read-only folder)
    ReadOnly,       // the file's mode has no write permission: nothing written
    NotWritable,    // this user may not write the file (its mode or owner): nothing written
    ReadOnlyDisk,   // the file (or the folder of a new one) is on a disk mounted read-only: nothing written
    WriteOnly,      // a file to save in place that this user may write but not read: nothing written
    NotConfirmed,   // written and renamed into place, but its folder could not be flushed: maybe not on disk yet
    NotPutBack,     // a save in place failed midway and the old bytes could not be put back: the file may be
                    // incomplete, and keeps its old bytes in its tail, which its next open offers
    NotTidied,      // a save in place wrote the file whole, but could not finish it off (cut it to its length,
                    // take its mark off, flush that): the file holds the new version, and its next open knows it
    AppendOnly,     // the file may only be appended to: nothing written
    Immutable,      // the file is marked unchangeable (immutable), which holds for the superuser too: nothing written
    NotAFile,       // the name is a named pipe, a device or a socket (`kind`), which a save never replaces: nothing
                    // written
    InUse,          // another program held the file's lock all the while (or the user stopped waiting): nothing
                    // written
    NoLock,         // a file to save in place on a disk that takes no lock: nothing written
    NoMark,         // a file to save in place on a disk that keeps no mark of a save in progress: nothing written
    MarkNoRoom,     // a file to save in place whose attributes leave no room for the mark: nothing written
    OthersLink,     // a symbolic link on the path (the file's or a folder's) that neither this user, the superuser nor
                    // the owner of its folder made, which a save never follows (`link`, `linkOwner`): nothing written
    Changed,        // the file at the name is not the one the user opened, or was changed since (`found`):
                    // nothing written
    Other,          // anything else (disk full, missing folder, failed rename, ...)
};

// Why a file is saved in place: a new file renamed over it could not be what
// it was.
enum class InPlaceWhy {
    None,           // (saved by rename)
    SecondName,     // it has a second name (a hard link), which would keep the old bytes
    OthersFile,     // it is another user's: a new file would be this user's
    OthersGroup,    // it is of a group this user is not in, which a new file could not be given
    ClosedFolder,   // this user may not add files to its folder (or, sticky, replace another's there)
    NotCarried,     // its owner, group or access list could not be given to a new file
};

struct SaveResult {
    SaveError error = SaveError::None;
    int sysError = 0;       // errno of the failing call
    bool existed = false;   // there was a file to replace (it is as it was where the save failed before a byte of it
                            // was overwritten)
    unsigned long long needed = 0;      // a full disk: the room the save needed, where known
    unsigned long long spare = 0;       // of which the disk's own records need this much while the file is rewritten
    unsigned long long available = 0;   // and the room there was
    bool markLeft = false;              // a failed save in place whose mark stayed (the next open hears of it)
    bool stillTorn = false;      // a failed save over a file an earlier save left torn: it still is, its old version
                                 // kept in its tail (which its next open offers)
    uid_t quotaOf = uid_t(-1);   // a used-up quota (EDQUOT): whose, the owner of the file the bytes went into
    mode_t kind = 0;             // NotAFile: what the name is (S_IFIFO, S_IFCHR, S_IFBLK, S_IFSOCK)
    InPlaceWhy whyInPlace = InPlaceWhy::None;   // a save in place refused: why it had to be in place
    FileIdentity found;                         // Changed: the file at the name now (nothing known where it is gone)
    FileIdentity written;                       // saved (or NotConfirmed, NotTidied): the file as written
    // A failed save in place after which the file holds, byte for byte, the
    // bytes it held before (the file the user read): the file now, whose
    // time the save's own steps changed, so that the next save of it knows it.
    FileIdentity kept;
    CString link;          // OthersLink: the link not followed
    uid_t linkOwner = 0;   // and who made it
    // Saved by rename (or NotConfirmed): what of the replaced file the new one
    // could not keep, each as "the flag no-dump (d)" or "the attribute
    // user.xdg.comment (Input/output error)"; the bytes are whole all the same
    // (NotKeptMessage, platform/save/SaveText.h, says so).
    std::vector<CString> notKept;
    explicit operator bool() const { return error == SaveError::None; }

    // Whether the file at the name now holds the new bytes: saved, or written
    // but not confirmed on disk or not finished off.
    bool Written() const
    {
        return error == SaveError::None || error == SaveError::NotConfirmed || error == SaveError::NotTidied;
    }

    // The outcome `error`, with the errno `err` of the call that met it.
    static SaveResult Of(SaveError error, int err);
    // A save the system failed with `err`: a read-only disk, access refused,
    // or anything else.
    static SaveResult Failed(int err);
};
