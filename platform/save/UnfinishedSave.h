// What a file holds that a save in place left unfinished (a kill, a power
// cut), read through the descriptor the reader holds: the file's mark
// (SaveMark) says how far the save got, and the copy of the old bytes in the
// file's tail is believed only where its checksum holds.  A mark is believed
// only where the file proves it is the mark's: the lengths it names lie
// within the file, and the bytes it says are whole hold their checksum.
// Nothing is read by a path, nothing past the file's end, and nothing outside
// the file's own bytes is ever offered: a forged mark can at worst show bytes
// of this very file.
#pragma once

#include "platform/save/SaveMark.h"

#include <cstdint>
#include <optional>
#include <string>

class UnfinishedSave {
public:
    enum class Kind {
        None,       // no mark: the file is whole
        NotKept,    // the disk keeps no mark (and so no save in place is made there)
        OldWhole,   // the save had not changed the front (still copying, or its copy never reached the disk):
                    // the file's front is the old file, whole
        Torn,       // the front may be part new, part old; the old bytes may lie in the tail
        NewWhole,   // the new bytes are whole (their checksum holds): only the save's tidying up did not happen
        Unknown,    // a mark that cannot be read as one (or of an earlier version): the file as it is
        Stray,      // a mark the file does not match (rewritten since by another program, or a forged mark):
                    // the file as it is, whole, and the next save takes the mark off
    };
    // A run of the file's bytes.
    struct Range {
        std::int64_t at = 0;
        std::int64_t length = 0;
    };

    Kind kind = Kind::None;
    SaveMark mark;                  // where it could be read
    std::string raw;                // the mark's bytes as they are
    Range asItIs;                   // what the file holds now, as the save left it
    std::optional<Range> asItWas;   // Torn: the old bytes in the tail, whole (their checksum holds)
    bool copyDamaged = false;       // Torn: the tail is there, but not whole
    bool copyMissing = false;       // Torn: the file ends before the tail's end

    // Reads the mark of the open file `fd` and, for a torn file, checks the
    // tail's bytes against their checksum.
    static UnfinishedSave Look(int fd);

    // Whether the file carries a mark that is its own.
    bool Marked() const { return kind != Kind::None && kind != Kind::NotKept && kind != Kind::Stray; }

    // The checksum of `length` bytes of `fd` from `at` (read through pread), or
    // nothing where they cannot all be read.
    static std::optional<std::uint64_t> ChecksumOf(int fd, std::int64_t at, std::int64_t length);
};
