// The turnstile of a file's lock: a save that waits for a file others read
// announces itself, and reads that come after it wait behind it.
//
// A file's readers hold its shared flock, and a save in place its exclusive
// one (LockWait.h).  Linux's flock gives a waiting writer no preference: two
// readers that take the shared lock back to back, each before the other has
// let go, keep a save out for as long as they go on.  So before a save waits
// for the readers already in, it takes the turnstile for writing; a read takes
// it for reading only for the moment it takes its flock, and while a save holds
// it, the read waits as it waits for a save that holds the file.  The save lets
// the turnstile go as soon as it has the file, or its wait has ended.
//
// The turnstile is a byte-range lock of the open file description (fcntl
// F_OFD_SETLK) on one byte near the largest offset a file can have, far beyond
// any file's bytes and the ranges other programs lock (SQLite's lie at 1 GiB):
// on a local disk the system keeps byte-range locks apart from flock locks,
// so that another program's plain flock meets our saves and reads exactly as
// before.  It goes with the descriptor, so a program killed while it holds it
// leaves nothing behind.  Network file systems (NFS, SMB) keep flock as a
// byte-range lock over the whole file, with which the turnstile would collide:
// it is used only on the local kinds of disk listed, and anything unknown goes
// without it (as does a disk whose byte-range locks fail).  Another program's
// byte-range lock that covers the turnstile (a lock of the whole file) is no
// save of ours: a read is not kept out by it.
#pragma once

#include "platform/save/LockCalls.h"

#include <limits>
#include <sys/types.h>

class LockTurnstile {
public:
    // The turnstile's byte.
    static constexpr off_t kStart = std::numeric_limits<off_t>::max() - 1;
    static constexpr off_t kLength = 1;

    // The turnstile of the open file `fd`, reached through `calls` (which
    // outlive it); none where the disk is not known to be local.
    LockTurnstile(int fd, const LockCalls& calls);
    ~LockTurnstile();   // lets go what it holds
    LockTurnstile(const LockTurnstile&) = delete;
    LockTurnstile& operator=(const LockTurnstile&) = delete;

    // A save: takes the turnstile for writing where it does not hold it yet;
    // false where it holds none (another save, or a read in its moment, has
    // it: the next call tries again; or the disk has no turnstile).
    bool Announce();
    // A read: false while a save holds the turnstile; else true, holding it
    // for reading (where there is one) until Leave().
    bool Enter();
    // Lets go what it holds.
    void Leave();

private:
    bool Take(short type);

    int m_fd;
    const LockCalls& m_calls;
    bool m_used = false;
    short m_held;   // F_UNLCK, F_RDLCK or F_WRLCK
};
