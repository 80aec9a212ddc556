/*
 * Holds a read's shared flock on a descriptor of its own, through one set of lock calls that every
 * ReadLock shares and tests may replace. The constructor opens the file, keeps only regular files,
 * and then waits for the lock with TakeFileLock, noting who saves. Release and Retake let the lock
 * go and take it again on the same descriptor, and the destructor releases before it closes.
 */
#include "platform/save/ReadLock.h"

#include "platform/ShownPath.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Built from the system's calls on first use; tests overwrite this one object, so every later lock
// uses theirs.
LockCalls& CallsInForce()
{
    static LockCalls calls = SystemLockCalls();
    return calls;
}

}   // namespace

ReadLock::ReadLock(const CString& path) : m_path(path)
{
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer before fstat refuses it.
    m_fd = ::open(path.GetString(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return;   // the read says why it cannot open the file
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);   // a device, a pipe or a folder: the read refuses it
        m_fd = -1;
        return;
    }
    m_taken = TakeFileLock(m_fd, LOCK_SH, path, CallsInForce(), &m_saver);
}

ReadLock::~ReadLock()
{
    // let go explicitly: a mapping of the file may share its open file
    Release();
    if (m_fd >= 0)
        ::close(m_fd);
}

void ReadLock::Release()
{
    // m_taken stays Yes, so that Retake knows a lock was held and takes it again.
    if (m_fd >= 0 && m_taken == LockTaken::Yes)
        CallsInForce().flock(m_fd, LOCK_UN);
}

LockTaken ReadLock::Retake()
{
    // An InUse or NoLocks outcome is returned unchanged, with no new try.
    if (m_fd >= 0 && m_taken == LockTaken::Yes)
        m_taken = TakeFileLock(m_fd, LOCK_SH, m_path, CallsInForce(), &m_saver);
    return m_taken;
}

CString ReadLock::InUseMessage(const CString& path, const CString& saver)
{
    return "The file " + ShownPath(path) + " is being saved by "
           + (saver.IsEmpty() ? CString("another program") : saver) + ". Nothing was opened: try again in a moment.";
}

CString ReadLock::ChangedMessage(const CString& path)
{
    return "The file " + ShownPath(path)
           + " changed while it was being read: another program was saving it. Try opening it again.";
}

const LockCalls& ReadLock::Calls()
{
    return CallsInForce();
}

void ReadLock::SetLockCallsForTests(LockCalls calls)
{
    CallsInForce() = std::move(calls);
}

void ReadLock::SetFlockForTests(std::function<int(int fd, int operation)> flockCall)
{
    // Only flock is put back; the other calls a test set stay.
    CallsInForce().flock = flockCall ? std::move(flockCall) : SystemLockCalls().flock;
}
