// A file read in place: mapped read-only into memory, so that a reader touches
// only the pages it looks at and memory follows what it takes from the file, not
// the file's size.  Only a regular file is opened: a device, a pipe or a folder
// could give endless or blocking input and is refused before any byte is read.
#pragma once

#include "platform/CString.h"

#include <cstdint>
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

    // For a reader that goes through the file once from start to end: the
    // system reads ahead, and ReleaseBefore(offset) gives back the memory of
    // the pages before `offset` (they are read again from the file should they
    // be looked at again), so that the file adds little to what the reader
    // builds from it.
    void AdviseSequential();
    void ReleaseBefore(size_t offset);

private:
    const char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_released = 0;   // bytes from the start given back by ReleaseBefore
    bool m_mapped = false;
    bool m_open = false;
};
