// The shared lock a read of a user's file holds from before the file is first
// looked at until its bytes are read and checked: a save in place by another
// program (which holds the file's exclusive lock while it writes, AtomicFile.h)
// then cannot start in the middle of the read, and a read that meets one
// still running, or one waiting to start, waits a short while for it to end
// (TakeFileLock, LockWait.h).
//
// The lock has a descriptor of its own on the file (links followed), held
// until the object goes.  A file that cannot be opened, or that is no regular
// file, is left for the read to report as it does; where the file system takes
// no lock, the read goes on without one.  Where the wait ends with the file
// still being saved (InUse) the read stops, with InUseMessage.
//
// A read that finds the file changed all the same (CMappedFile::Verify: a
// program that saves without a lock, or a file system without locks) says so
// with ChangedMessage, not as damage: the file may well be whole once the save
// is done.
#pragma once

#include "platform/CString.h"
#include "platform/save/LockCalls.h"
#include "platform/save/LockWait.h"

#include <functional>

class ReadLock {
public:
    explicit ReadLock(const CString& path);
    ~ReadLock();
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

    // Yes: held; InUse: another program is saving the file, and the read
    // stops; NoLocks: the read goes on without a lock (also where the file
    // could not be opened here).
    LockTaken Taken() const { return m_taken; }
    bool InUse() const { return m_taken == LockTaken::InUse; }
    // The descriptor the lock is held through (-1 where the file could not be
    // opened here): a reader that looks at the file through it closes no
    // descriptor of the file before the read is done, since on a network
    // share (NFS) the first close of any of them ends the process's locks.
    int Fd() const { return m_fd; }

    // Lets the lock go (while the user is asked something: a save by another
    // is not kept out meanwhile), and takes it again after, waiting as the
    // first time; the descriptor stays open all the while.
    void Release();
    LockTaken Retake();

    // Who the file's mark named as saving it when the wait ended with InUse
    // (TakeFileLock); empty where nobody was named.
    const CString& Saver() const { return m_saver; }

    // What a read of `path` says when the file is being saved by another
    // program until the wait ends: by `saver`, where one is named.
    static CString InUseMessage(const CString& path, const CString& saver = CString());
    // What a read of `path` says when the file changed while it was read.
    static CString ChangedMessage(const CString& path);

    // The calls every read lock goes through (the system's unless a test set
    // others).
    static const LockCalls& Calls();
    // Tests: the calls every read lock goes through from now on
    // (SystemLockCalls() puts the system's back).
    static void SetLockCallsForTests(LockCalls calls);
    // Tests: the flock alone (as flock(2)); an empty one puts the system's back.
    static void SetFlockForTests(std::function<int(int fd, int operation)> flockCall);

private:
    CString m_path;
    int m_fd = -1;
    LockTaken m_taken = LockTaken::NoLocks;
    CString m_saver;
};
