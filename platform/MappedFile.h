// A file read in place: mapped read-only into memory, so that a reader touches
// only the pages it looks at and memory follows what it takes from the file, not
// the file's size.  Only a regular file is opened: a device, a pipe or a folder
// could give endless or blocking input and is refused before any byte is read.
//
// Another program may shorten the file while it is mapped (an accounting
// program rewriting its company file, a file on a network share, a removed
// stick).  Touching a page past the new end would stop the process with a bus
// error; instead, while any file is open here, a handler for that signal puts
// zero-filled memory in place of the lost pages of the mapping and notes the
// fault.  The reader then goes on over zeros, and asks Intact() when it is done:
// a file that was shortened while it was read is damage, whatever was made of
// its bytes.  The handler is installed when the first file opens and the
// previous one is put back when the last closes; faults elsewhere in the
// process go to the previous handler as before.
#pragma once

#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <string_view>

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
    void Close();
    bool IsOpen() const { return m_open; }

    // The file's bytes as they were when opened (an empty file has none).
    std::string_view Bytes() const { return {m_data, m_size}; }
    std::int64_t Size() const { return std::int64_t(m_size); }

    // False when the file lost bytes while it was open: a page of it could not
    // be read (it reads as zeros), or the file is now shorter than when opened.
    // A reader that is done with the bytes asks this before it keeps anything.
    bool Intact() const;

    // Tests: called with the path of every file as soon as it is open and
    // mapped, before a reader has read from it (an empty hook for none).
    static void SetOpenHookForTests(std::function<void(const CString& path)> hook);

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
    int m_slot = -1;         // the fault guard's slot of this mapping
    size_t m_released = 0;   // bytes from the start given back by ReleaseBefore
    bool m_mapped = false;
    bool m_open = false;
};
