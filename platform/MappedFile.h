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

private:
    const char* m_data = nullptr;
    size_t m_size = 0;
    bool m_mapped = false;
    bool m_open = false;
};
