// A file read in place: mapped read-only into memory, so that a reader touches
// only the pages it looks at and memory follows what it takes from the file, not
// the file's size.  Only a regular file is opened: a device, a pipe or a folder
// could give endless or blocking input and is refused before any byte is read.
//
// Another program may change the file while it is mapped (an accounting
// program writing its company file in place, a file on a network share, a
// removed stick).  A reader then takes a mixture of old and new bytes, or,
// where the file was shortened, touches pages past its new end, which would
// stop the process with a bus error.  So:
//   - Open notes the file's identity and change stamps (device, inode, size,
//     modification and status-change times); Verify() compares them with the
//     file as it is now: a file that lost bytes is Shortened, one that differs
//     in any other way is Changed.  Every reader asks when it is done with the
//     bytes, before it keeps anything, and refuses a file that is not Intact
//     with its own damage message.  File systems take their stamps from a
//     coarse clock: Open reads nothing until that clock has passed the file's
//     stamps, so that whatever writes the file afterwards leaves other stamps.
//     It waits a stamp step and a second at most (longer by as much as a
//     stamp lies ahead of this clock): a file another program keeps writing
//     has new stamps after every write, and one whose stamps are still too
//     recent then is Changed from the start.  A stamp up to a second ahead
//     of this clock when first seen (a share whose clock runs a little fast)
//     is waited for: a write there by another program in the same second
//     gives the same whole-second stamp.  One further ahead (set by hand, or
//     by a share whose clock runs well off) is not waited for: a write here
//     after it gives an earlier stamp, so it shows anyway.
//   - A handler for the bus error, installed with the first mapping and kept
//     for the life of the process, puts zero-filled memory in place of the
//     lost pages of a mapping made here and notes the fault; the reader goes
//     on over zeros and learns of it from Verify().  Every other bus error
//     (another mapping, a signal sent by a process) goes on to the handling
//     that was there before, as the system would have given it.
#pragma once

#include "platform/CString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

struct MappedFileGuardSlot;
struct stat;

class CMappedFile {
public:
    enum class Status {
        Ok,
        CannotOpen,   // missing, no access, or the system would not map it
        NotRegular,   // a device, a pipe, a folder and the like
        NoMemory,     // no room in the address space for the mapping
    };

    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    Status Open(const CString& path);
    // The `length` bytes of the open file `fd` from `at` (a whole page),
    // through a descriptor of its own on the same open file (a reader that
    // holds the file's lock through `fd`, ReadLock): nothing is opened by a
    // path.  `path` is only what a test's open hook is told.  A part that
    // reaches past the file's end (the file was cut since the part was
    // chosen) is mapped as far as the file goes, and Verify() calls the file
    // Shortened.
    Status OpenPart(int fd, std::int64_t at, std::int64_t length, const CString& path = CString());
    void Close();
    bool IsOpen() const { return m_open; }

    // The file's bytes as they were when opened (an empty file has none).
    std::string_view Bytes() const { return {m_data, m_size}; }
    std::int64_t Size() const { return std::int64_t(m_size); }

    // What became of the file since it was opened.
    enum class Integrity {
        Intact,
        Shortened,   // it lost bytes: a page of it could not be read (it reads
                     // as zeros), or it is now shorter than when opened
        Changed,     // written, replaced in place, grown, or its identity or
                     // change time differs in any other way; or still being
                     // written when it was opened
    };
    // A reader that is done with the bytes asks this before it keeps anything.
    // A file that is not open is not intact (Changed).
    Integrity Verify() const;
    bool Intact() const { return Verify() == Integrity::Intact; }

    // Tests: called with the path of every file as soon as it is open and
    // mapped, before a reader has read from it (an empty hook for none).
    static void SetOpenHookForTests(std::function<void(const CString& path)> hook);
    // Tests: the step every file's stamps count as cut to (two seconds: as on
    // a file system of whole-second stamps); 0 guesses it from the stamps.
    static void SetStampStepForTests(std::int64_t nanoseconds);
    // Tests: how far this machine's clock counts as behind the clock the
    // file's stamps come from (as a share's clock that runs fast); 0 for none.
    static void SetClockLagForTests(std::int64_t nanoseconds);
    // Tests: every file's stamps read as whole seconds, as from a share that
    // keeps no finer (false: as the file system gives them).
    static void SetWholeSecondStampsForTests(bool on);

    // For a reader that goes through the file once from start to end: the
    // system reads ahead, and ReleaseBefore(offset) gives back the memory of
    // the pages before `offset` (they are read again from the file should they
    // be looked at again), so that the file adds little to what the reader
    // builds from it.
    void AdviseSequential();
    void ReleaseBefore(size_t offset);
    // For a reader that jumps about: gives back the memory of the whole pages
    // of [from, to) (to is clamped to the end), whatever was given back before.
    // Pages looked at again are read again from the file.
    void Release(size_t from, size_t to);

private:
    const char* m_data = nullptr;
    size_t m_size = 0;
    int m_fd = -1;
    std::int64_t m_end = 0;                  // where the bytes end in the file
    MappedFileGuardSlot* m_slot = nullptr;   // the fault guard's slot of this mapping
    size_t m_released = 0;                   // bytes from the start given back by ReleaseBefore
    bool m_mapped = false;
    bool m_open = false;
    bool m_unsettled = false;   // its stamps were still too recent when the open stopped waiting
    // What Verify() compares: the file's identity, size and change stamps (the
    // times in seconds and nanoseconds).
    struct Identity {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::array<std::int64_t, 2> modified{}, changed{};
        bool operator==(const Identity&) const = default;
    };
    Identity m_opened;
    static Identity IdentityOf(const struct stat& st);
    Status Map(int fd, std::int64_t at, std::int64_t length, const CString& path);
};
