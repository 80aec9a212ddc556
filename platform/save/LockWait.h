// Taking a file's lock (flock) where another program may hold one that keeps
// it out: a save in place holds the file's exclusive lock while it writes
// (AtomicFile.h), and a read of the file its shared lock while it reads
// (ReadLock.h).  A lock held by another is waited for a short while, with a
// progress window that says which file is waited for and whose Cancel ends the
// wait; the window opens only once a wait is needed.  A save that waits
// announces itself first, and reads that come after it wait behind it
// (LockTurnstile.h), so that readers who keep coming do not keep it out.
#pragma once

#include "platform/CString.h"
#include "platform/save/LockCalls.h"

enum class LockTaken {
    Yes,       // the lock is held through the descriptor
    InUse,     // another program kept the lock out until the wait ended (or the user cancelled it)
    NoLocks,   // the file system takes no lock: go on without one
};

// How long a lock held by another is waited for.
constexpr int kLockWaitSeconds = 5;

// The wait's length in force: kLockWaitSeconds unless a test of many savers and
// readers on a loaded machine lengthens it, so that a machine busy with other
// work is not taken for a lock kept out (and set back with 0).
int LockWaitSeconds();
void SetLockWaitSecondsForTests(int seconds);

// Takes the lock `operation` (LOCK_SH or LOCK_EX, without LOCK_NB) on the open file `fd`, the file `path`.
// Where another program holds a lock that keeps this one out, waits a short while (at most LockWaitSeconds(),
// 5 s) with the window kept alive: a progress window (GetServices().progress, platform/Services.h) saying
// which file it waits for, tried and pumped every ~20 ms, whose Cancel ends the wait (InUse).  InUse once the wait ends
// without the lock.  NoLocks when the file system takes no lock (any error other than EWOULDBLOCK/EAGAIN;
// EINTR is retried).  A save (LOCK_EX) holds the file's turnstile from its first try until it has the lock or
// the wait ends; a read (LOCK_SH) waits while a save holds it.  Every call goes through `calls`, so that a seam
// can record or fail it.
// Where a save of the file holds it (its exclusive lock) and the file's mark
// names who saves (SaveMark), the window names them, and so does `saver`
// (where given) once the wait ends with InUse; empty where nobody is named
// (the lock is shared, the file carries no mark, or it names this user).
LockTaken TakeFileLock(int fd, int operation, const CString& path, const LockCalls& calls, CString* saver = nullptr);

// What the progress window of a wait for the file `path` says: that `saver`
// is saving it, where one is named, else that another program is using it.
CString LockWaitText(const CString& path, const CString& saver = CString());
