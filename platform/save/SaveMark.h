// The mark a save in place keeps on the file (the extended attribute
// "user.quillon.unfinished-save") while it writes: the header of the copy of
// the old bytes in the file's tail.  Its phase says what the file holds at
// every moment.  README, "In place".
#pragma once

#include "platform/CString.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

class SaveMark {
public:
    static constexpr const char* kName = "user.quillon.unfinished-save";

    enum class Phase {
        Copying,   // the old bytes are being copied to the tail: the file's front is the old file, whole
        Copied,    // the copy is whole (its checksum recorded): the front may be part new, part old
        Written,   // the new bytes are whole and on disk: only the cut and the mark's removal are left
    };
    Phase phase = Phase::Copying;
    std::int64_t oldLength = 0;   // the file's length before the save
    std::int64_t newLength = 0;   // the length of the new bytes
    std::int64_t copyAt = 0;      // where the copy of the old bytes begins in the file
    std::uint64_t checksum = 0;   // of the copy's bytes (Copied, Written)
    uid_t uid = 0;                // who saved
    CString login;                // their login, where the system knew it
    CString name;                 // their full name, where the system knew it
    time_t started = 0;           // when the save began
    bool legacy = false;          // a mark of an earlier version of the program, which kept a separate copy
    CString legacyCopy;           // and the copy it named

    // Written: of the new bytes, whole (the file's front up to the new
    // length); none in the marks of earlier versions of the program
    std::optional<std::uint64_t> newChecksum;

    // The mark of a save by this user beginning now.
    static SaveMark Begin(std::int64_t oldLength, std::int64_t newLength, std::int64_t copyAt);
    // Who saved, as a person reads it: the system's full name of the user,
    // else their login, else the names the mark holds, else "user <number>".
    CString Saver() const;

    // Sets the mark on the open file `fd` (not flushed): 0, or the errno
    // (ENOTSUP where the file system keeps no such attribute).
    int Write(int fd) const;
    // Takes the mark off the open file `fd` (nothing to take off is no
    // failure), not flushed: 0 or the errno.
    static int Remove(int fd);
    // Puts the mark bytes `raw` back as they were (an earlier save's mark).
    static int WriteRaw(int fd, const std::string& raw);

    enum class Found { None, Marked, NotKept };
    // Whether the open file `fd` carries a mark (its bytes into `raw`), none,
    // or lies where no mark is kept.
    static Found Read(int fd, std::string& raw);

    // The stored form, and the mark of a stored form (nullopt where it is
    // none this program can read).
    std::string Bytes() const;
    static std::optional<SaveMark> FromBytes(const std::string& bytes);
};
