#include "platform/save/TempFile.h"

#include "platform/save/FileIdentity.h"
#include "platform/save/SaveSystem.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kLockedPrefix[] = ".quillon-saving-";   // + 6 letters; locked while its save runs
const char kUnlockedPrefix[] = ".quillon-save-";   // a save that could not lock (and every save of earlier versions)
constexpr time_t kUnlockedAge = 24 * 60 * 60;      // no save takes a day
constexpr int kLockTries = 100;                    // of a new file whose lock a sweep holds a moment

bool IsTempName(const char* name, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return std::strncmp(name, prefix, n) == 0 && std::strlen(name) == n + 6;
}

bool DayOld(const struct stat& st)
{
    return st.st_mtime + kUnlockedAge < time(nullptr);
}

// Whether `name` in `folderFd` names the file `st` describes.
bool Names(int folderFd, const std::string& name, const struct stat& st)
{
    struct stat now {};
    return SaveSystem::Calls().fstatat(folderFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, now);
}

bool NamesOpen(int folderFd, const std::string& name, int fd)
{
    struct stat st {};
    return SaveSystem::Calls().fstat(fd, &st) == 0 && Names(folderFd, name, st);
}

// The lock of a new file: taken at once, unless a sweep that took the file for
// a leftover holds it for a moment; 0, EWOULDBLOCK where it was held all the
// while, or the errno of a file system that takes no lock.
int LockNewFile(int fd)
{
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        if (SaveSystem::Calls().flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK && errno != EAGAIN)
            return errno;
        usleep(10000);
    }
    return EWOULDBLOCK;
}

// Removes the leftover `name` of `folderFd` where it is provably dead: a
// locked form whose lock can be taken, or an unlocked form a day old (unless
// a lock is held on it); true when removed.  It is opened for writing where it
// can be, since some network file systems lock only through such a descriptor.
bool RemoveIfLeftover(int folderFd, const char* name)
{
    const bool locking = IsTempName(name, kLockedPrefix);
    if (!locking && !IsTempName(name, kUnlockedPrefix))
        return false;
    struct stat named {};
    if (SaveSystem::Calls().fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return false;
    if (!locking && !DayOld(named))
        return false;   // not even opened: its save may be running
    UniqueFd fd(SaveSystem::Calls().openat(folderFd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        fd.Reset(SaveSystem::Calls().openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return false;
    struct stat st {};
    if (SaveSystem::Calls().fstat(fd.Get(), &st) != 0 || !SameFile(st, named))
        return false;
    const bool lockTaken = SaveSystem::Calls().flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
    const bool lockHeld = !lockTaken && (errno == EWOULDBLOCK || errno == EAGAIN);
    // a locked form proves dead only by its lock; the unlocked form by its age
    const bool dead = locking ? lockTaken : !lockHeld && DayOld(st);
    return dead && Names(folderFd, name, st) && SaveSystem::Calls().unlinkat(folderFd, name, 0) == 0;
    // (the lock goes with the descriptor)
}

}   // namespace

TempFile::~TempFile()
{
    Discard();
}

void TempFile::Discard()
{
    if (!m_fd)
        return;
    // removed while the lock is still held, so that no sweep meets it
    if (!m_kept && NamesOpen(m_folderFd, m_name, m_fd.Get()))
        SaveSystem::Calls().unlinkat(m_folderFd, m_name.c_str(), 0);
    SaveSystem::Calls().close(m_fd.Release());
}

// A sweep may take the file for a leftover in the moment between its creation
// and the lock: once the lock is held the file's name is checked, and a file
// that lost it is made again.  Where the lock cannot be taken at all the file
// is made under the unlocked form's name instead.
bool TempFile::Make(int folderFd, mode_t mode)
{
    Discard();
    m_folderFd = folderFd;
    m_kept = false;
    AtomicFileCalls& calls = SaveSystem::Calls();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string made = std::string(kLockedPrefix) + "XXXXXX";
        UniqueFd file(calls.mkostempat(folderFd, made.data(), O_CLOEXEC, mode));
        if (!file)
            return false;
        const int locked = LockNewFile(file.Get());
        if (locked == EWOULDBLOCK) {
            calls.close(file.Release());   // a sweep's now: make another
            continue;
        }
        if (locked != 0) {
            // No lock here (a network share, a file system without locks): a
            // sweep of a program whose locks work would take an unlocked file
            // of this name for a leftover, so the save uses the name it leaves
            // alone.
            m_fd = std::move(file);
            m_name = made;
            Discard();
            std::string unlocked = std::string(kUnlockedPrefix) + "XXXXXX";
            m_fd.Reset(calls.mkostempat(folderFd, unlocked.data(), O_CLOEXEC, mode));
            if (!m_fd)
                return false;
            m_name = unlocked;
            return true;
        }
        if (NamesOpen(folderFd, made, file.Get())) {
            m_fd = std::move(file);
            m_name = made;
            return true;
        }
        calls.close(file.Release());   // taken for a leftover before the lock: make another
    }
    errno = EEXIST;
    return false;
}

bool TempFile::KeepAs(const std::string& name, bool noReplace)
{
    AtomicFileCalls& calls = SaveSystem::Calls();
    int renamed = noReplace ? calls.renameat2(m_folderFd, m_name.c_str(), m_folderFd, name.c_str(), RENAME_NOREPLACE)
                            : calls.renameat(m_folderFd, m_name.c_str(), m_folderFd, name.c_str());
    if (renamed != 0 && noReplace && errno == EINVAL) {
        // a file system that cannot rename so (some network shares): asked
        // first whether the name is free
        if (struct stat st{}; calls.fstatat(m_folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return false;
        }
        renamed = calls.renameat(m_folderFd, m_name.c_str(), m_folderFd, name.c_str());
    }
    if (renamed != 0)
        return false;
    m_kept = true;
    m_name = name;
    return true;
}

void TempFile::SweepOnce(int folderFd, const CString& folder)
{
    static std::mutex mutex;
    static std::set<std::string> cleared;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!cleared.insert(folder.ToStdString()).second)
            return;
    }
    RemoveLeftovers(folderFd);
}

int TempFile::RemoveLeftovers(int folderFd)
{
    // listed through a descriptor of its own (a folder opened only to be
    // reached cannot be listed: nothing is swept there)
    const int listFd = SaveSystem::Calls().openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            close(listFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] == '.' && RemoveIfLeftover(folderFd, entry->d_name))
            ++removed;
    closedir(dir);
    return removed;
}
