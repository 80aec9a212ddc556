// The mark a save in place sets on the file itself before it overwrites a
// byte of it, and takes off once the file is whole again: the extended
// attribute "user.quillon.unfinished-save".  It names the copy of the file as
// it was (SaveCopy), who saved and when.  A file that carries it was left part
// new and part old by a save that did not finish, whoever opens it and through
// whichever of its names; a file without it is whole, whatever copies of
// earlier saves lie about.  A file system that keeps no such attribute keeps
// no mark (Kept() false): there the copy lies beside the file, where every
// opener looks for it.
#pragma once

#include "platform/CString.h"

#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

class SaveMark {
public:
    static constexpr const char* kName = "user.quillon.unfinished-save";

    CString copy;         // the copy of the file as it was before the save
    uid_t uid = 0;        // who saved
    CString user;         // their name, where the system knew it
    time_t started = 0;   // when the save began

    // The mark of a save by this user, now, whose copy is `copy`.
    static SaveMark Now(const CString& copy);
    // Who saved, as a person reads it: the name the mark holds, else the
    // system's name for its user, else "user <number>".
    CString Saver() const;

    // Sets the mark on the open file `fd` and flushes the file: 0, or the
    // errno (ENOTSUP where the file system keeps no such attribute).
    int SetOn(int fd) const;
    // Takes the mark off the open file `fd` (nothing to take off is no
    // failure) and flushes the file: 0 or the errno.
    static int RemoveFrom(int fd);

    enum class Found { None, Marked, NotKept };
    // Whether the open file `fd` carries a mark (read into `mark`), carries
    // none, or lies where no mark is kept.  A mark that cannot be read as one
    // counts as one without its details.
    static Found On(int fd, SaveMark& mark);

    // The stored form, and the mark of a stored form (nullopt where it is none).
    std::string Bytes() const;
    static std::optional<SaveMark> FromBytes(const std::string& bytes);
};
