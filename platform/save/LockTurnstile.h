// The turnstile of a file's lock: a save that waits for a file others read
// announces itself, and reads that come after it wait behind it.
//
// A file's readers hold its shared flock, and a save in place its exclusive
// one (LockWait.h).  Linux's flock gives a waiting writer no preference: two
// readers that take the shared lock back to back, each before the other has
// let go, keep a save out for as long as they go on.  So before a save waits
// for the readers already in, it takes the turnstile for writing (it is "next");
// a read takes it for reading only for the moment it takes its flock, and while
// a save holds it, the read waits as it waits for a save that holds the file.
// The save lets the turnstile go as soon as it has the file, or its wait has
// ended.
//
// Neither side may starve the other: saves back to back (two users saving in
// turn) would otherwise hold the turnstile nearly all the while, and a read
// that waited would rarely find it free.  So whoever has waited keeps a place:
// a read kept out holds the byte "reads wait" (for reading: all such reads
// share it), and a save kept out holds "saves wait" likewise.  A save does not
// take the turnstile while reads wait (they came before it: they go first, and
// only they, as reads that came later find the flock free and need no place),
// and a save that has not waited does not take it while other saves wait.  So
// after a save, the reads that waited for it; after them, the next save: saves
// and reads alternate.
//
// The turnstile's bytes are byte-range locks of the open file description
// (fcntl F_OFD_SETLK) near the largest offset a file can have, far beyond any
// file's bytes and the ranges other programs lock (SQLite's lie at 1 GiB):
// on a local disk the system keeps byte-range locks apart from flock locks,
// so that another program's plain flock meets our saves and reads exactly as
// before.  It goes with the descriptor, so a program killed while it holds it
// leaves nothing behind.  Network file systems (NFS, SMB) keep flock as a
// byte-range lock over the whole file, with which the turnstile would collide:
// it is used only on the local kinds of disk listed, and anything unknown goes
// without it (as does a disk whose byte-range locks fail).  Another program's
// byte-range lock that covers the turnstile (a lock of the whole file) is no
// save or read of ours: nothing of ours waits for it.
#pragma once

#include "platform/save/LockCalls.h"

#include <limits>
#include <sys/types.h>

class LockTurnstile {
public:
    // The turnstile's byte (held by the save that is next).
    static constexpr off_t kStart = std::numeric_limits<off_t>::max() - 1;
    static constexpr off_t kLength = 1;
    // The bytes held by the reads and by the saves that have waited.
    static constexpr off_t kReadsWait = kStart - 1;
    static constexpr off_t kSavesWait = kStart - 2;

    // The turnstile of the open file `fd`, reached through `calls` (which
    // outlive it); none where the disk is not known to be local.
    LockTurnstile(int fd, const LockCalls& calls);
    ~LockTurnstile();   // lets go what it holds
    LockTurnstile(const LockTurnstile&) = delete;
    LockTurnstile& operator=(const LockTurnstile&) = delete;

    // A save: whether it may try for the file's lock now.  Takes the
    // turnstile for writing where it does not hold it yet, unless reads that
    // waited come first, or (for a save that has not waited) other saves
    // waiting; false then, and false while another save is next (the next call
    // looks again).  True with no turnstile.
    bool Announce();
    // A read: false while a save holds the turnstile; else true, holding it
    // for reading (where there is one) until Leave() or Waiting().
    bool Enter();
    // The try for the file's lock failed: a save keeps the turnstile; a read
    // lets it go; either holds its side's place until Leave().
    void Waiting(bool save);
    // Lets go all it holds.
    void Leave();

private:
    bool Take(off_t at, short type, short& held);
    void Let(off_t at, short& held);
    // Whether another of ours holds the byte `at` (for `type`: reading or
    // writing), not another program's lock over more.
    bool HeldByOurs(off_t at, short type) const;

    int m_fd;
    const LockCalls& m_calls;
    bool m_used = false;
    short m_held;          // the turnstile: F_UNLCK, F_RDLCK or F_WRLCK
    short m_place;         // a place among those who wait: F_UNLCK or F_RDLCK
    off_t m_placeAt = 0;   // its byte (kReadsWait or kSavesWait)
};
