#include "platform/save/LockTurnstile.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>

namespace {

// The kinds of disk on which this machine's kernel keeps byte-range locks
// apart from flock locks.
bool LocalDisk(unsigned long type)
{
    constexpr unsigned long kZfs = 0x2FC12FC1, kBcachefs = 0xCA451A4E, kJfs = 0x3153464A, kNtfs3 = 0x7366746E;
    constexpr unsigned long kLocal[] = {EXT4_SUPER_MAGIC,
                                        XFS_SUPER_MAGIC,
                                        BTRFS_SUPER_MAGIC,
                                        TMPFS_MAGIC,
                                        RAMFS_MAGIC,
                                        F2FS_SUPER_MAGIC,
                                        NILFS_SUPER_MAGIC,
                                        REISERFS_SUPER_MAGIC,
                                        MSDOS_SUPER_MAGIC,
                                        EXFAT_SUPER_MAGIC,
                                        kZfs,
                                        kBcachefs,
                                        kJfs,
                                        kNtfs3,
                                        OVERLAYFS_SUPER_MAGIC};
    for (const unsigned long local : kLocal)
        if (type == local)
            return true;
    return false;
}

struct flock Range(short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = LockTurnstile::kStart;
    range.l_len = LockTurnstile::kLength;
    return range;
}

}   // namespace

LockTurnstile::LockTurnstile(int fd, const LockCalls& calls) : m_fd(fd), m_calls(calls), m_held(F_UNLCK)
{
    struct statfs disk {};
    m_used = m_calls.fcntlLock && m_calls.fstatfs && m_calls.fstatfs(fd, &disk) == 0
             && LocalDisk(static_cast<unsigned long>(disk.f_type));
}

LockTurnstile::~LockTurnstile()
{
    Leave();
}

bool LockTurnstile::Take(short type)
{
    struct flock range = Range(type);
    while (m_calls.fcntlLock(m_fd, F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES)
            m_used = false;   // no byte-range lock here (or a descriptor not open for writing): as without one
        return false;
    }
    m_held = type;
    return true;
}

bool LockTurnstile::Announce()
{
    if (m_held == F_WRLCK)
        return true;
    return m_used && Take(F_WRLCK);
}

bool LockTurnstile::Enter()
{
    if (m_held != F_UNLCK || !m_used || Take(F_RDLCK) || !m_used)
        return true;
    // Kept out: by a save of ours, which holds the turnstile's byte alone, or
    // by another program's lock over more (the whole file), which is not
    // waited for.
    struct flock range = Range(F_RDLCK);
    if (m_calls.fcntlLock(m_fd, F_OFD_GETLK, &range) != 0)
        return true;
    return !(range.l_type == F_WRLCK && range.l_start == kStart && range.l_len == kLength);
}

void LockTurnstile::Leave()
{
    if (m_held == F_UNLCK)
        return;
    const int err = errno;
    struct flock range = Range(F_UNLCK);
    m_calls.fcntlLock(m_fd, F_OFD_SETLK, &range);   // (where even that fails, it goes with the descriptor)
    m_held = F_UNLCK;
    errno = err;
}
