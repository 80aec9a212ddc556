#include "platform/AtomicFile.h"

#include "platform/AccessList.h"
#include "platform/ExtendedAttributes.h"
#include "platform/SaveCopy.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

const char kTempPrefix[] = ".quillon-saving-";     // + 6 characters of mkstemp; locked while its save runs
const char kUnlockedPrefix[] = ".quillon-save-";   // a save that could not lock (and every save of earlier versions)
const char kCapabilitiesName[] = "security.capability";   // a program's, which a write clears
constexpr time_t kUnlockedTempAge = 24 * 60 * 60;         // no save takes a day

AtomicFileCalls& Calls()
{
    static AtomicFileCalls calls = SystemAtomicFileCalls();
    return calls;
}

std::function<bool(const CString&)>& FailHook()
{
    static std::function<bool(const CString&)> hook;
    return hook;
}

std::function<int(AtomicWriteStep, const CString&)>& ErrorHook()
{
    static std::function<int(AtomicWriteStep, const CString&)> hook;
    return hook;
}

// The errno a test wants for `step`, or 0.
int InjectedError(AtomicWriteStep step, const CString& temp)
{
    return ErrorHook() ? ErrorHook()(step, temp) : 0;
}

bool IsTempName(const char* name, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return std::strncmp(name, prefix, n) == 0 && std::strlen(name) == n + 6;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The read-only mark: a regular file whose mode has no write permission for
// anyone (judged by the mode, so also for the superuser).
bool ReadOnlyMode(const struct stat& st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

bool DayOld(const struct stat& st)
{
    return st.st_mtime + kUnlockedTempAge < time(nullptr);
}

// Whether `name` in `folderFd` still names the file `st` describes.
bool StillNamed(int folderFd, const char* name, const struct stat& st)
{
    struct stat now {};
    return fstatat(folderFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, now);
}

// Removes the leftover `name` of `folderFd` when it is provably dead: a locked
// form whose lock can be taken, or an unlocked form a day old (unless a lock is
// held on it); true when removed.  The file is opened for writing where it can
// be, since some network file systems lock only through such a descriptor.
bool RemoveIfLeftover(int folderFd, const char* name)
{
    const bool locking = IsTempName(name, kTempPrefix);
    if (!locking && !IsTempName(name, kUnlockedPrefix))
        return false;
    struct stat named {};
    if (fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return false;
    if (!locking && !DayOld(named))
        return false;   // not even opened: its save may be running
    int fd = openat(folderFd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat st {};
    if (fstat(fd, &st) == 0 && SameFile(st, named)) {
        const bool lockTaken = Calls().flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool lockHeld = !lockTaken && (errno == EWOULDBLOCK || errno == EAGAIN);
        // a locked form proves dead only by its lock; the unlocked form by its age
        const bool dead = locking ? lockTaken : !lockHeld && DayOld(st);
        if (dead && StillNamed(folderFd, name, st))
            removed = unlinkat(folderFd, name, 0) == 0;
    }
    close(fd);   // releases the lock
    return removed;
}

// The first save of this run to a folder clears its leftovers.
void RemoveLeftoversOnce(const CString& folder)
{
    static std::mutex mutex;
    static std::set<std::string> cleared;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!cleared.insert(folder.ToStdString()).second)
            return;
    }
    RemoveSaveLeftovers(folder);
}

// The temporary file of a save.  `fd`, the descriptor that created it, holds
// its lock and is written through; it stays open until the rename is done,
// since where the lock is a byte-range lock (flock on NFS) the first close of
// any descriptor of the file ends it.
struct TempFile {
    int fd = -1;
    CString path;
};

// Closes `fd` and removes `path` if it still names that file.
void Discard(int fd, const std::string& path)
{
    struct stat mine {
    }, named{};
    if (fstat(fd, &mine) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(mine, named))
        unlink(path.c_str());
    Calls().close(fd);
}

// Creates the temporary file of a save in `folder`, locked through the
// descriptor that created it before anything else is done with it.  A sweep may
// take the file for a leftover in the moment between its creation and the lock:
// once the lock is held the file's name is checked, and a file that lost it is
// made again.  Where the lock cannot be taken at all the file is made under the
// unlocked form's name instead.  False on failure (errno set).
bool CreateTemp(const CString& folder, mode_t mode, TempFile& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = (folder + "/" + kTempPrefix + "XXXXXX").ToStdString();
        const int fd = Calls().mkostemp(path.data(), O_CLOEXEC, mode);
        if (fd < 0)
            return false;
        int locked;
        while ((locked = Calls().flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            // No lock here (a network share, a file system without locks): a
            // sweep of a program whose locks work would take an unlocked file of
            // this name for a leftover, so the save uses the name it leaves alone.
            Discard(fd, path);
            std::string unlocked = (folder + "/" + kUnlockedPrefix + "XXXXXX").ToStdString();
            const int unlockedFd = Calls().mkostemp(unlocked.data(), O_CLOEXEC, mode);
            if (unlockedFd < 0)
                return false;
            temp = {unlockedFd, CString(unlocked)};
            return true;
        }
        struct stat mine {
        }, named{};
        if (fstat(fd, &mine) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(mine, named)) {
            temp = {fd, CString(path)};
            return true;
        }
        Calls().close(fd);   // taken for a leftover before the lock: make another
    }
    errno = EEXIST;
    return false;
}

}   // namespace

// Flushes `folder`, which holds a new name.  A folder that cannot be opened
// (one that may be written but not read) is flushed with its whole file system
// through `anyFd`, a file on it; a file system that cannot flush folders
// (EINVAL) has nothing more to do.  Errno on failure, else 0.
int SyncFolder(const CString& folder, int anyFd)
{
    const int folderFd = Calls().open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        if (errno != EACCES && errno != EPERM)
            return errno;
        return syncfs(anyFd) == 0 ? 0 : errno;
    }
    int err = 0;
    while (Calls().fsync(folderFd) != 0) {
        if (errno != EINTR) {
            err = errno == EINVAL ? 0 : errno;
            break;
        }
    }
    Calls().close(folderFd);
    return err;
}

namespace {

SaveResult Refusal(SaveError error, int err)
{
    SaveResult r;
    r.error = error;
    r.sysError = err;
    return r;
}

SaveResult Failure(int err)
{
    SaveResult r;
    r.sysError = err;
    r.error = err == EROFS                      ? SaveError::ReadOnlyDisk
              : (err == EACCES || err == EPERM) ? SaveError::AccessDenied
                                                : SaveError::Other;
    return r;
}

// Whether this process is a member of the group `gid` (its own group among
// them).
bool InOwnGroups(gid_t gid)
{
    const std::vector<gid_t> groups = OwnGroups();
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// How the new file of a save by rename takes the old one's place.
enum class Carried {
    All,      // it has the old file's owner, group and access list
    NotAll,   // something of them cannot be given to a new file: the save writes in place instead
    Failed,   // the system failed (errno in the result)
};

// Gives the temporary file `fd` the owner and group of the file `old` it
// replaces (only the superuser may give another's) and its access list
// `list`; `mode` is the mode to give it once its bytes are written.  Before
// the bytes are written, so that a save that cannot keep them writes nothing
// it would have to take back.
Carried CarryOwnerAndAccess(int fd, const struct stat& old, const AccessList& list, mode_t& mode, int& err)
{
    struct stat mine {};
    if (fstat(fd, &mine) != 0) {
        err = errno;
        return Carried::Failed;
    }
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0)
        return Carried::NotAll;   // an owner or group this user may not give, or one the system cannot name
    if (fstat(fd, &mine) != 0) {
        err = errno;
        return Carried::Failed;
    }
    if (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)
        return Carried::NotAll;
    mode = old.st_mode & 07777;
    // A list the mode says all of takes the place of one the new file
    // inherited from its folder's default list.
    if (list.SetOn(fd, Calls().fsetxattr) == 0)
        return Carried::All;
    err = errno;
    if (list.IsModeAlone() && AccessList::NoneOn(fd))
        return Carried::All;   // the mode, given after the bytes, is all there is
    // A list the new file cannot take: one that names users or groups this
    // system cannot name (a namespace that maps only some of them: EINVAL),
    // or that this user may not set (EPERM), or a disk that keeps none.  The
    // old file keeps its own when written in place.
    if (err == EINVAL || err == EPERM || err == EOPNOTSUPP)
        return Carried::NotAll;
    return Carried::Failed;
}

// Whether this user (by the effective ids, as a write would be judged) is
// refused `mode` access to `path`: EACCES when the permission is refused,
// EROFS when the disk is read-only, else 0 (any other answer, such as a file
// gone meanwhile, is left for the save itself to meet).  A sandbox may refuse
// the check itself (EPERM: a seccomp profile that does not know faccessat2,
// where the C library does not fall back; ENOSYS): a regular file is then
// opened for writing, which writes nothing and is judged by the same rights (a
// file the system keeps from every write, such as an immutable one, answers
// EPERM there too); a folder is left for the save, whose new file there the
// system refuses the same way.
int AccessRefusal(const CString& path, int mode, bool regularFile)
{
    if (Calls().faccessat(AT_FDCWD, path, mode, AT_EACCESS) == 0)
        return 0;
    const int err = errno;
    if (err == EACCES || err == EROFS)
        return err;
    if ((err != EPERM && err != ENOSYS) || !regularFile)
        return 0;
    const int fd = Calls().open(path, ((mode & W_OK) ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        Calls().close(fd);
        return 0;
    }
    if (errno == EACCES || errno == EPERM)
        return EACCES;
    return errno == EROFS ? EROFS : 0;
}

// Whether a new file renamed over the existing file `st` in `folder` could not
// be what the old one was, so that the save writes into the file itself:
//   - the file has a second name (a hard link), which would keep the old bytes;
//   - it is another user's (only the superuser may give a file another's
//     owner) or of a group this user is not in (only its members may give it);
//   - this user may not make files in its folder, or, in a folder with the
//     sticky bit, may not replace another's file there.
// An access list the new file cannot take is found when it is given (a save
// by rename that meets one writes in place then).
bool WritesInPlace(const CString& folder, const struct stat& st)
{
    if (st.st_nlink > 1)
        return true;
    if (geteuid() != 0 && (st.st_uid != geteuid() || !InOwnGroups(st.st_gid)))
        return true;
    return AccessRefusal(folder, W_OK | X_OK, false) != 0;
}

// Why the existing file `path` (described by `st`) may not be saved by this
// user, before anything is written, where `inPlace` tells whether the save
// would write into the file itself (WritesInPlace); None when it may.  A save
// in place reads the file first, for its copy: a file this user may write but
// not read is refused where the save would be one (WriteOnly).
SaveError RefusedTarget(const CString& path, bool inPlace, const struct stat& st)
{
    if (ReadOnlyMode(st))
        return SaveError::ReadOnly;
    switch (AccessRefusal(path, W_OK, S_ISREG(st.st_mode))) {
    case EROFS:
        return SaveError::ReadOnlyDisk;
    case EACCES:
        return SaveError::NotWritable;
    default:
        break;
    }
    if (inPlace && AccessRefusal(path, R_OK, S_ISREG(st.st_mode)) == EACCES)
        return SaveError::WriteOnly;
    return SaveError::None;
}

// The file a save to `path` is meant for: a symbolic link is followed to its
// target (a relative target counts from the link's folder), so that saving over
// a link changes the file it points at and the link stays.  A dangling link's
// target is created.  Too long a chain of links gives ELOOP.
bool FollowLinks(const CString& path, CString& target, int& err)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(target, &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::string buf(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(target, buf.data(), buf.size());
        if (n < 0) {
            err = errno;
            return false;
        }
        if (size_t(n) >= buf.size())
            continue;   // the link changed meanwhile: read it again
        buf.resize(size_t(n));
        const CString next(buf);
        target = (!buf.empty() && buf[0] == '/') ? next : FolderOf(target) + "/" + next;
    }
    err = ELOOP;
    return false;
}

// mkostemp with the mode of the new file's own choosing: the system gives it
// what a plain create with `mode` gives in its folder (less the umask, or as
// the folder's default access list says).
int MakeTemp(char* pathTemplate, int flags, mode_t mode)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t length = std::strlen(pathTemplate);
    if (length < 6 || std::strcmp(pathTemplate + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    // (seeded afresh in a forked child, which would otherwise draw the same
    // names as its parent)
    static std::mt19937_64 random;
    static pid_t seededFor = 0;
    static std::mutex mutex;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (seededFor != getpid()) {
                seededFor = getpid();
                random.seed(std::random_device{}() ^ std::uint64_t(seededFor) << 32);
            }
            std::uint64_t bits = random();
            for (size_t i = length - 6; i < length; ++i, bits /= 62)
                pathTemplate[i] = letters[bits % 62];
        }
        const int fd = ::open(pathTemplate, O_RDWR | O_CREAT | O_EXCL | flags, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

}   // namespace

AtomicFileCalls SystemAtomicFileCalls()
{
    AtomicFileCalls calls;
    calls.mkostemp = [](char* pathTemplate, int flags, mode_t mode) { return MakeTemp(pathTemplate, flags, mode); };
    calls.open = [](const char* path, int flags) { return ::open(path, flags); };
    calls.flock = [](int fd, int operation) { return ::flock(fd, operation); };
    calls.write = [](int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    calls.faccessat = [](int dirFd, const char* path, int mode, int flags) {
        return ::faccessat(dirFd, path, mode, flags);
    };
    calls.fsetxattr = [](int fd, const char* name, const void* value, size_t size, int flags) {
        return ::fsetxattr(fd, name, value, size, flags);
    };
    return calls;
}

void SetAtomicFileCalls(AtomicFileCalls calls)
{
    Calls() = std::move(calls);
}

void SetAtomicWriteFailHook(std::function<bool(const CString&)> hook)
{
    FailHook() = std::move(hook);
}

int RemoveSaveLeftovers(const CString& folder)
{
    const int folderFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    const int listFd = dup(folderFd);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            close(listFd);
        close(folderFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] == '.' && RemoveIfLeftover(folderFd, entry->d_name))
            ++removed;
    closedir(dir);
    close(folderFd);
    return removed;
}

void SetAtomicWriteErrorHook(std::function<int(AtomicWriteStep, const CString&)> hook)
{
    ErrorHook() = std::move(hook);
}

SaveResult WriteFileAtomically(const CString& linkOrPath, const std::string& bytes)
{
    return WriteFileAtomicallyFrom(linkOrPath, [&bytes](const AtomicSink& sink) { return sink(bytes); });
}

namespace {

constexpr size_t kInPlacePiece = 1 << 16;   // the bytes of one write into a file in place
constexpr int kLockWaitTenths = 300;        // how long a save in place waits for another's to end

// Takes the lock that keeps two saves in place of one file from interleaving,
// waiting up to 30 s for a save that holds it.  A file system that cannot lock
// (a share without a lock service) leaves the save without one.  EWOULDBLOCK
// when another save held it all the while, else 0.
int LockForWriting(int fd)
{
    for (int tenths = 0;; ++tenths) {
        if (Calls().flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK && errno != EAGAIN)
            return 0;   // no locks here
        if (tenths >= kLockWaitTenths)
            return EWOULDBLOCK;
        usleep(100000);
    }
}

// Writes `bytes` into the open file `fd` from its start, cuts it to their
// length and flushes it: 0, or the errno of the step that failed.  The room
// for the new length is reserved first, so that a full disk refuses before a
// byte of the file is overwritten, where the file system can reserve it.
int OverwriteWith(int fd, const CString& path, const std::string& bytes)
{
    if (!bytes.empty()) {
        const int reserved = posix_fallocate(fd, 0, off_t(bytes.size()));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
            return reserved;
    }
    if (lseek(fd, 0, SEEK_SET) != 0)
        return errno;
    for (size_t done = 0; done < bytes.size();) {
        if (const int injected = InjectedError(AtomicWriteStep::Write, path))
            return injected;
        const ssize_t n = Calls().write(fd, bytes.data() + done, std::min(kInPlacePiece, bytes.size() - done));
        if (n < 0) {
            if (errno != EINTR)
                return errno;
            continue;
        }
        if (n == 0)
            return EIO;
        done += size_t(n);
    }
    while (ftruncate(fd, off_t(bytes.size())) != 0)
        if (errno != EINTR)
            return errno;
    if (const int injected = InjectedError(AtomicWriteStep::Sync, path))
        return injected;
    if (Calls().fsync(fd) != 0)
        return errno;
    if (FailHook() && !FailHook()(path))
        return EIO;
    return 0;
}

// The save of a file that a new file renamed over it could not keep as it was
// (WritesInPlace): the new bytes go into the file itself, so that it keeps its
// inode, and with it its owner, group, mode, access list, attributes and
// other names.  First a copy of the old bytes, flushed (SaveCopy); then the
// new bytes; then the copy goes.  A write that fails midway puts the old
// bytes back from the copy.  The file is locked while it is written.
SaveResult SaveInPlace(const CString& path, const std::function<bool(const AtomicSink&)>& produce)
{
    // the new bytes whole, before the file is touched: a producer that gives
    // up leaves it as it was
    std::string bytes;
    const AtomicSink sink = [&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
    };
    if (!produce(sink))
        return Failure(ECANCELED);

    const int fd = Calls().open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == EROFS)
            return Refusal(SaveError::ReadOnlyDisk, err);
        if (err == EACCES || err == EPERM) {
            // one this user may write but not read, as its copy needs
            const bool writable = AccessRefusal(path, W_OK, true) == 0;
            return Refusal(writable ? SaveError::WriteOnly : SaveError::NotWritable, err);
        }
        return Failure(err);
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { Calls().close(fd); }   // and the lock goes with it
    } closer{fd};
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return Failure(errno);
    if (!S_ISREG(st.st_mode))
        return Failure(EINVAL);
    if (const int err = LockForWriting(fd))
        return Failure(err);
    // (the file as it is now, which another save may have changed meanwhile)
    if (fstat(fd, &st) != 0)
        return Failure(errno);
    // A write by anyone but the superuser clears the set-id bits, and a
    // write by anyone a program's capabilities: given back after the bytes
    // where this user may (the file's owner, the superuser).
    std::string capabilities(64, '\0');
    const ssize_t capabilitiesSize = fgetxattr(fd, kCapabilitiesName, capabilities.data(), capabilities.size());
    capabilities.resize(size_t(std::max<ssize_t>(capabilitiesSize, 0)));
    const auto giveMarksBack = [&] {
        struct stat now {};
        if (fstat(fd, &now) == 0 && (now.st_mode & 07777) != (st.st_mode & 07777))
            fchmod(fd, st.st_mode & 07777);
        if (!capabilities.empty() && fgetxattr(fd, kCapabilitiesName, nullptr, 0) < 0)
            Calls().fsetxattr(fd, kCapabilitiesName, capabilities.data(), capabilities.size(), 0);
    };
    // the copy is made as a save's temporary file is, and swept the same way
    // where a kill leaves it before it is whole
    const SaveCopy::TempMaker makeTemp = [](const CString& folder, CString& tempPath) {
        RemoveLeftoversOnce(folder);
        TempFile temp;
        if (!CreateTemp(folder, 0600, temp))
            return -1;
        tempPath = temp.path;
        return temp.fd;
    };
    SaveCopy copy;
    if (!copy.Make(fd, path, st, makeTemp))
        return Failure(errno);
    if (const int err = OverwriteWith(fd, path, bytes)) {
        if (!copy.PutBack(fd, Calls().write)) {
            SaveResult r = Refusal(SaveError::NotPutBack, err);
            r.copy = copy.Path();
            return r;   // the copy stays: it is the file as it was
        }
        giveMarksBack();
        copy.Remove();
        return Failure(err);
    }
    giveMarksBack();
    copy.Remove();
    InjectedError(AtomicWriteStep::Close, path);
    return {};
}

}   // namespace

CString SaveTargetOf(const CString& path)
{
    CString target;
    if (int err = 0; !FollowLinks(path, target, err))
        return path;
    return target;
}

SaveResult WriteFileAtomicallyFrom(const CString& linkOrPath, const std::function<bool(const AtomicSink&)>& produce)
{
    CString path;
    if (int err = 0; !FollowLinks(linkOrPath, path, err))
        return Failure(err);
    // A file being replaced keeps its owner, group, mode, access list and
    // extended attributes; a new file gets what a plain create gives it there.
    // A file this user may not write is refused first, and one a new file
    // could not stand in for is written in place.
    struct stat st {};
    const bool replacing = stat(path, &st) == 0;
    const CString folder = FolderOf(path);
    AccessList list;
    ExtendedAttributes attributes;
    if (replacing) {
        const bool inPlace = WritesInPlace(folder, st);
        if (const SaveError refused = RefusedTarget(path, inPlace, st); refused != SaveError::None)
            return Refusal(refused, refused == SaveError::ReadOnlyDisk ? EROFS : EACCES);
        if (inPlace)
            return SaveInPlace(path, produce);
        if (!AccessList::Read(path, st.st_mode, list)) {
            if (errno == EINVAL)
                return SaveInPlace(path, produce);   // a list this program cannot read: the file keeps it
            return Failure(errno);
        }
        attributes = ExtendedAttributes::Of(path);
    }
    RemoveLeftoversOnce(folder);

    // A new file is made as a plain create would make it (0666 less the umask,
    // or as the folder's default access list says); the one that will replace
    // a file is this user's alone until it has the old file's access.
    TempFile temp;
    if (!CreateTemp(folder, replacing ? 0600 : 0666, temp)) {
        const int err = errno;
        if (replacing && (err == EACCES || err == EPERM))
            return SaveInPlace(path, produce);   // the folder takes no new file after all
        return Failure(err);
    }
    // Every way out closes the file; the temporary file goes unless it became
    // the target, and while it goes the lock is still held.
    bool renamed = false;
    struct Cleanup {
        TempFile& temp;
        bool& renamed;
        ~Cleanup()
        {
            if (!renamed && !temp.path.IsEmpty())
                unlink(temp.path);
            if (temp.fd >= 0)
                Calls().close(temp.fd);
        }
    } cleanup{temp, renamed};

    mode_t keptMode = 0;
    if (replacing) {
        int err = 0;
        switch (CarryOwnerAndAccess(temp.fd, st, list, keptMode, err)) {
        case Carried::All:
            break;
        case Carried::NotAll:
            unlink(temp.path);
            Calls().close(temp.fd);
            temp = {};
            return SaveInPlace(path, produce);
        case Carried::Failed:
            return Failure(err);
        }
    }

    int writeError = 0;
    const AtomicSink sink = [&temp, &writeError](std::string_view bytes) {
        size_t done = 0;
        while (writeError == 0 && done < bytes.size()) {
            if (const int injected = InjectedError(AtomicWriteStep::Write, temp.path)) {
                writeError = injected;
                break;
            }
            const ssize_t n = Calls().write(temp.fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno != EINTR)
                    writeError = errno;
                continue;
            }
            done += size_t(n);
        }
        return writeError == 0;
    };
    // The cleanup above closes and removes the temporary file on every way out,
    // an exception from the producer included.
    const bool produced = produce(sink);
    if (!produced || writeError != 0)
        return Failure(writeError != 0 ? writeError : ECANCELED);
    if (replacing) {
        // After the bytes, which clear the set-id bits of a file another than
        // the superuser writes, and a program's capabilities whoever writes it;
        // the mode after the owner, whose change clears them too.
        fchmod(temp.fd, keptMode);
        attributes.CopyTo(temp.fd, Calls().fsetxattr);
    }
    if (const int injected = InjectedError(AtomicWriteStep::Sync, temp.path))
        return Failure(injected);
    if (Calls().fsync(temp.fd) != 0)
        return Failure(errno);
    if (FailHook() && !FailHook()(temp.path))
        return Failure(EIO);
    // The file stays open, and so locked, until it has its new name: a sweep
    // never takes it for a leftover.
    if (Calls().rename(temp.path, path) != 0)
        return Failure(errno);
    renamed = true;
    // The new name is on disk only once its folder is: until then a power cut
    // can bring the old file back.  The file is written by now, and the old
    // one gone: a failure here is no failure to save, but the save is not
    // known to be on disk.
    if (const int err = SyncFolder(folder, temp.fd))
        return Refusal(SaveError::NotConfirmed, err);
    // The file is saved: its bytes were flushed before the rename, and the
    // folder holding its new name after it.  The close only gives the
    // descriptor back, which it does whatever it answers; an error it reports
    // loses nothing of a file already flushed.
    InjectedError(AtomicWriteStep::Close, temp.path);
    Calls().close(temp.fd);
    temp.fd = -1;
    return {};
}

// Folders are split at "/" only: on this system a backslash is an ordinary
// character of a file's name.
CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString(".") : (slash == 0 ? CString("/") : path.Left(slash));
}

bool IsReadOnlyFile(const CString& path)
{
    struct stat st {};
    return stat(path, &st) == 0 && ReadOnlyMode(st);
}

bool IsOnReadOnlyDisk(const CString& path)
{
    struct statvfs fs {};
    return statvfs(path, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

SaveError SaveRefusalOf(const CString& linkOrPath)
{
    CString path;
    struct stat st {};
    if (int err = 0; !FollowLinks(linkOrPath, path, err) || stat(path, &st) != 0)
        return SaveError::None;
    return RefusedTarget(path, WritesInPlace(FolderOf(path), st), st);
}

CString SaveRefusalReason(const CString& path, SaveError error)
{
    const CString cannot = "The file " + CString::FromUtf8(path.View()) + " cannot be saved: ";
    switch (error) {
    case SaveError::ReadOnly:
        return "The file " + CString::FromUtf8(path.View()) + " is read-only.";
    case SaveError::ReadOnlyDisk:
        return cannot + "the disk is read-only.";
    case SaveError::NotWritable:
        return cannot + "you do not have permission to change it.";
    case SaveError::WriteOnly:
        return cannot
               + "you have permission to change it but not to read it, and saving it keeps a copy of it until "
                 "the new version is written.";
    default:
        return CString();
    }
}

CString ReadOnlyFileMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveError::ReadOnly) + " Nothing was saved.";
}

CString ReadOnlyDiskMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveError::ReadOnlyDisk) + " Nothing was saved.";
}

CString NotWritableFileMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveError::NotWritable) + " Nothing was saved.";
}

CString SaveRefusalMessage(const CString& path, const SaveResult& r)
{
    const CString shown = CString::FromUtf8(path.View());
    switch (r.error) {
    case SaveError::NotConfirmed:
        return "The file " + shown + " was written, but the system could not confirm that it reached the disk ("
               + CString(std::strerror(r.sysError)) + ").";
    case SaveError::NotPutBack:
        return "The file " + shown + " could not be saved (" + CString(std::strerror(r.sysError))
               + "), and it could not be put back as it was: it may be incomplete. The file as it was before this "
                 "save lies at "
               + CString::FromUtf8(r.copy.View()) + ".";
    default:
        break;
    }
    const CString reason = SaveRefusalReason(path, r.error);
    return reason.IsEmpty() ? reason : reason + " Nothing was saved.";
}

bool ReadWholeFile(const CString& path, std::string& bytes)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    bytes.clear();
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
