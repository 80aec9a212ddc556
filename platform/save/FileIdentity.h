// Which file a program read or wrote, and whether a file is still that one:
// its disk and inode, its size, its modification time to the nanosecond and
// its owner.  The working file, the payer list and a report file remember it
// from their open and after each save, so that a save finds out when the name
// came to name another file (replaced, or a folder of the path put elsewhere),
// or when the file was changed by another (a colleague's save) since.
#pragma once

#include "platform/CString.h"

#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    uid_t owner = 0;
    bool known = false;   // false: nothing was read or written
    CString where;        // the file's path as the system has it (links resolved), where known

    static FileIdentity Of(const struct stat& st)
    {
        FileIdentity id;
        id.device = std::uint64_t(st.st_dev);
        id.inode = std::uint64_t(st.st_ino);
        id.size = std::int64_t(st.st_size);
        id.modifiedSeconds = std::int64_t(st.st_mtim.tv_sec);
        id.modifiedNanoseconds = std::int64_t(st.st_mtim.tv_nsec);
        id.owner = st.st_uid;
        id.known = true;
        return id;
    }
    // The identity of the open file `fd`, with where it lies (nothing known
    // where fstat fails).
    static FileIdentity OfOpen(int fd);

    // The same file: one disk and inode.
    bool SameFile(const FileIdentity& other) const
    {
        return known && other.known && device == other.device && inode == other.inode;
    }
    // The same file, not changed since: also its size, time and owner.
    bool Unchanged(const FileIdentity& other) const
    {
        return SameFile(other) && size == other.size && modifiedSeconds == other.modifiedSeconds
               && modifiedNanoseconds == other.modifiedNanoseconds && owner == other.owner;
    }
};

// One disk and inode: the one comparison of "the same file" the save layer makes.
inline bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
