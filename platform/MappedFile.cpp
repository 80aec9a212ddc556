#include "platform/MappedFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CMappedFile::~CMappedFile()
{
    Close();
}

CMappedFile::Status CMappedFile::Open(const CString& path)
{
    Close();
    // O_NONBLOCK: opening a FIFO with no writer must not hang; the kind of file
    // is checked on the open descriptor, so nothing can swap it in between.
    const int fd = ::open(path.GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Status::CannotOpen;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return Status::CannotOpen;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::NotRegular;
    }
    if (st.st_size < 0 || std::uint64_t(st.st_size) > std::uint64_t(SIZE_MAX)) {
        ::close(fd);
        return Status::NoMemory;
    }
    m_size = size_t(st.st_size);
    if (m_size > 0) {
        void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
        const int err = errno;
        ::close(fd);
        if (p == MAP_FAILED) {
            m_size = 0;
            return err == ENOMEM || err == EOVERFLOW ? Status::NoMemory : Status::CannotOpen;
        }
        m_data = static_cast<const char*>(p);
        m_mapped = true;
    } else {
        ::close(fd);
    }
    m_open = true;
    return Status::Ok;
}

void CMappedFile::AdviseSequential()
{
    if (m_mapped)
        ::madvise(const_cast<char*>(m_data), m_size, MADV_SEQUENTIAL);
}

void CMappedFile::ReleaseBefore(size_t offset)
{
    if (!m_mapped)
        return;
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t end = std::min(offset, m_size) / page * page;
    if (end <= m_released)
        return;
    // The mapping is private and read-only: its pages are the file's own and
    // can always be read again.
    ::madvise(const_cast<char*>(m_data) + m_released, end - m_released, MADV_DONTNEED);
    m_released = end;
}

void CMappedFile::Close()
{
    if (m_mapped)
        ::munmap(const_cast<char*>(m_data), m_size);
    m_released = 0;
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
    m_open = false;
}
