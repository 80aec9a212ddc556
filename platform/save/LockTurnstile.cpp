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

struct flock Range(off_t at, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = at;
    range.l_len = LockTurnstile::kLength;
    return range;
}

}   // namespace

LockTurnstile::LockTurnstile(int fd, const LockCalls& calls)
    : m_fd(fd), m_calls(calls), m_held(F_UNLCK), m_place(F_UNLCK)
{
    struct statfs disk {};
    m_used = m_calls.fcntlLock && m_calls.fstatfs && m_calls.fstatfs(fd, &disk) == 0
             && LocalDisk(static_cast<unsigned long>(disk.f_type));
}

LockTurnstile::~LockTurnstile()
{
    Leave();
}

bool LockTurnstile::Take(off_t at, short type, short& held)
{
    struct flock range = Range(at, type);
    while (m_calls.fcntlLock(m_fd, F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES)
            m_used = false;   // no byte-range lock here (or a descriptor not open for writing): as without one
        return false;
    }
    held = type;
    return true;
}

void LockTurnstile::Let(off_t at, short& held)
{
    if (held == F_UNLCK)
        return;
    const int err = errno;
    struct flock range = Range(at, F_UNLCK);
    m_calls.fcntlLock(m_fd, F_OFD_SETLK, &range);   // (where even that fails, it goes with the descriptor)
    held = F_UNLCK;
    errno = err;
}

bool LockTurnstile::HeldByOurs(off_t at, short type) const
{
    struct flock range = Range(at, F_WRLCK);   // (any lock there keeps a write out: it is reported)
    if (m_calls.fcntlLock(m_fd, F_OFD_GETLK, &range) != 0)
        return false;
    return range.l_type == type && range.l_start == at && range.l_len == kLength;
}

bool LockTurnstile::Announce()
{
    if (m_held == F_WRLCK || !m_used)
        return true;
    // reads that waited go first; a save that has not waited goes after those that have
    if (HeldByOurs(kReadsWait, F_RDLCK) || (m_place == F_UNLCK && HeldByOurs(kSavesWait, F_RDLCK)))
        return false;
    if (Take(kStart, F_WRLCK, m_held)) {
        Let(m_placeAt, m_place);   // next: the place among those who wait is no longer needed
        return true;
    }
    // Kept out by another save of ours that is next, which goes first; a read
    // in the moment it takes its flock, or another program's lock over more,
    // is no reason to wait: the flock says.
    return !m_used || !HeldByOurs(kStart, F_WRLCK);
}

bool LockTurnstile::Enter()
{
    if (m_held != F_UNLCK || !m_used || Take(kStart, F_RDLCK, m_held) || !m_used)
        return true;
    // Kept out: by a save of ours, which holds the turnstile's byte alone, or
    // by another program's lock over more (the whole file), which is not
    // waited for.
    return !HeldByOurs(kStart, F_WRLCK);
}

void LockTurnstile::Waiting(bool save)
{
    if (!save)
        Let(kStart, m_held);
    if (!m_used || m_place != F_UNLCK || (save && m_held == F_WRLCK))
        return;
    m_placeAt = save ? kSavesWait : kReadsWait;
    Take(m_placeAt, F_RDLCK, m_place);   // (where it cannot be had, this one waits without a place)
}

void LockTurnstile::Leave()
{
    Let(kStart, m_held);
    Let(m_placeAt, m_place);
}
