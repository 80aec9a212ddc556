#include "platform/AtomicFile.h"

#include "platform/AccessList.h"
#include "platform/ExtendedAttributes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <optional>
#include <pwd.h>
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
const char kAccessListName[] = "system.posix_acl_access";
constexpr time_t kUnlockedTempAge = 24 * 60 * 60;   // no save takes a day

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
bool CreateTemp(const CString& folder, TempFile& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = (folder + "/" + kTempPrefix + "XXXXXX").ToStdString();
        const int fd = Calls().mkostemp(path.data(), O_CLOEXEC);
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
            const int unlockedFd = Calls().mkostemp(unlocked.data(), O_CLOEXEC);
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

// The groups by which the system judges this process's access (its own among
// them).
std::vector<gid_t> OwnGroups()
{
    std::vector<gid_t> groups(size_t(std::max(getgroups(0, nullptr), 0)));
    const int n = groups.empty() ? 0 : getgroups(int(groups.size()), groups.data());
    groups.resize(size_t(std::max(n, 0)));
    groups.push_back(getegid());
    return groups;
}

// The groups of the user `uid` (their own among them), where the user database
// knows them.
std::optional<std::vector<gid_t>> KnownGroupsOf(uid_t uid)
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || !found)
        return std::nullopt;
    std::vector<gid_t> groups(64);
    for (int attempt = 0; attempt < 8; ++attempt) {
        int count = int(groups.size());
        if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) >= 0) {
            groups.resize(size_t(count));
            return groups;
        }
        groups.resize(std::max(size_t(count), groups.size() * 2));
    }
    return std::nullopt;
}

// Whether the open file `fd` has no access list of its own (its mode is all).
bool HasNoAccessList(int fd)
{
    return fgetxattr(fd, kAccessListName, nullptr, 0) < 0 && (errno == ENODATA || errno == EOPNOTSUPP);
}

// Gives the temporary file `fd` the owner and group of the file `old` it
// replaces, and an access list that gives everyone the rights `list`, the old
// file's, gave them; `mode` is the mode to give it once its bytes are written.
// The owner only the superuser may give, the group any member of it; where they
// cannot be given (the file stays this user's, or of their group), the list
// names the old owner and group with their rights, and this user, now the
// owner, gets the rights they had.  Before the bytes are written, so that a
// save that cannot keep these rights writes nothing.
SaveResult KeepOwnerAndAccess(int fd, const struct stat& old, const AccessList& list, mode_t& mode)
{
    struct stat mine {};
    if (fstat(fd, &mine) != 0 || mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno == EPERM)
            fchown(fd, uid_t(-1), old.st_gid);
    }
    if (fstat(fd, &mine) != 0)
        return Failure(errno);
    const bool ownerKept = mine.st_uid == old.st_uid;
    const uid_t me = geteuid();
    // the superuser's own rights are whatever the owner's entry says
    const unsigned newOwnerRights = !ownerKept && me != 0 && mine.st_uid == me
                                        ? list.RightsOf(me, OwnGroups(), old.st_uid, old.st_gid)
                                        : list.OwnerRights();
    const std::optional<std::vector<gid_t>> ownerGroups = ownerKept ? std::nullopt : KnownGroupsOf(old.st_uid);
    const AccessList kept =
        list.ForNewOwnerAndGroup(old.st_uid, old.st_gid, mine.st_uid, mine.st_gid, newOwnerRights, ownerGroups);
    mode = (old.st_mode & 07000) | kept.PermissionBits();
    // A list the mode says all of takes the place of one the new file
    // inherited from its folder's default list.
    const std::string bytes = kept.Bytes();
    if (Calls().fsetxattr(fd, kAccessListName, bytes.data(), bytes.size(), 0) == 0)
        return {};
    const int err = errno;
    if (kept.IsModeAlone() && HasNoAccessList(fd))
        return {};   // the mode, given after the bytes, is all there is
    if (err != EOPNOTSUPP)
        return Failure(err);
    // The file system keeps no access lists: the new file has the old one's
    // mode, and the save goes on unless the old owner or group loses a right by
    // it (an old owner the user database does not know is taken to be in no
    // group).
    const AccessList plain = AccessList::FromMode(old.st_mode);
    const unsigned ownerAfter =
        plain.RightsOf(old.st_uid, ownerGroups.value_or(std::vector<gid_t>{}), mine.st_uid, mine.st_gid);
    const unsigned groupAfter = plain.RightsOf(uid_t(-1), {old.st_gid}, mine.st_uid, mine.st_gid);
    if (!list.IsModeAlone() || (list.OwnerRights() & ~ownerAfter) != 0 || (list.GroupRights() & ~groupAfter) != 0)
        return Refusal(SaveError::AccessNotKept, err);
    mode = old.st_mode & 07777;
    return {};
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
    const int fd = Calls().open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        Calls().close(fd);
        return 0;
    }
    if (errno == EACCES || errno == EPERM)
        return EACCES;
    return errno == EROFS ? EROFS : 0;
}

// Whether the file `st` describes is kept from this user by its folder's
// sticky bit: there only the file's owner, the folder's owner and the
// superuser may rename over it, whatever the file's own mode.
bool StickyProtected(const CString& folder, const struct stat& st)
{
    struct stat dir {};
    const uid_t me = geteuid();
    return me != 0 && st.st_uid != me && stat(folder, &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && dir.st_uid != me;
}

// Why the existing file `path` (described by `st`) in `folder` may not be
// replaced by this user, before anything is written; None when it may.
SaveError RefusedTarget(const CString& path, const CString& folder, const struct stat& st)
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
    if (StickyProtected(folder, st))
        return SaveError::OwnerOnlyFolder;
    switch (AccessRefusal(folder, W_OK | X_OK, false)) {
    case EROFS:
        return SaveError::ReadOnlyDisk;
    case EACCES:
        return SaveError::FolderNotWritable;
    default:
        return SaveError::None;
    }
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

}   // namespace

AtomicFileCalls SystemAtomicFileCalls()
{
    AtomicFileCalls calls;
    calls.mkostemp = [](char* pathTemplate, int flags) { return ::mkostemp(pathTemplate, flags); };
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

SaveResult WriteFileAtomicallyFrom(const CString& linkOrPath, const std::function<bool(const AtomicSink&)>& produce)
{
    CString path;
    if (int err = 0; !FollowLinks(linkOrPath, path, err))
        return Failure(err);
    // A file being replaced keeps its owner, group, mode, access list and
    // extended attributes; a new file gets the usual ones.  A file this user
    // may not replace is refused first.
    struct stat st {};
    const bool replacing = stat(path, &st) == 0;
    const CString folder = FolderOf(path);
    AccessList list;
    ExtendedAttributes attributes;
    if (replacing) {
        if (const SaveError refused = RefusedTarget(path, folder, st); refused != SaveError::None)
            return Refusal(refused, refused == SaveError::ReadOnlyDisk ? EROFS : EACCES);
        if (!AccessList::Read(path, st.st_mode, list))
            return Failure(errno);
        attributes = ExtendedAttributes::Of(path);
    }
    RemoveLeftoversOnce(folder);

    TempFile temp;
    if (!CreateTemp(folder, temp)) {
        const int err = errno;
        if (replacing && (err == EACCES || err == EPERM))
            return Refusal(SaveError::FolderNotWritable, err);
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
            if (!renamed)
                unlink(temp.path);
            if (temp.fd >= 0)
                Calls().close(temp.fd);
        }
    } cleanup{temp, renamed};

    mode_t keptMode = 0;
    if (replacing) {
        if (const SaveResult kept = KeepOwnerAndAccess(temp.fd, st, list, keptMode); !kept)
            return kept;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(temp.fd, 0666 & ~mask);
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
    // can bring the old file back.
    if (const int err = SyncFolder(folder, temp.fd))
        return Failure(err);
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
    return RefusedTarget(path, FolderOf(path), st);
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
    case SaveError::OwnerOnlyFolder:
        return cannot + "in its folder only the file's owner may replace it.";
    case SaveError::FolderNotWritable: {
        CString target;
        if (int err = 0; !FollowLinks(path, target, err))
            target = path;
        return cannot + "you do not have permission to add files to the folder "
               + CString::FromUtf8(FolderOf(target).View())
               + ", and saving writes the new version there before it replaces the old file.";
    }
    case SaveError::AccessNotKept:
        return "The file " + CString::FromUtf8(path.View())
               + " cannot be saved by you: the saved file would be yours, and its disk cannot keep the access its "
                 "owner or its group has to it now.";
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

CString OwnerOnlyFolderMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveError::OwnerOnlyFolder) + " Nothing was saved.";
}

CString FolderNotWritableMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveError::FolderNotWritable) + " Nothing was saved.";
}

CString AccessNotKeptMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveError::AccessNotKept) + " Nothing was saved.";
}

CString SaveRefusalMessage(const CString& path, const SaveResult& r)
{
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
