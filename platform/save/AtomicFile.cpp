#include "platform/save/AtomicFile.h"

#include "platform/save/LockCalls.h"
#include "platform/save/ReplaceByRename.h"
#include "platform/save/ReplaceInPlace.h"
#include "platform/save/SavePlan.h"
#include "platform/save/SaveSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char kTempPrefix[] = ".quillon-saving-";      // + 6 letters; locked while its save runs
const char kUnlockedPrefix[] = ".quillon-save-";    // a save that could not lock (and every save of earlier versions)
constexpr time_t kUnlockedTempAge = 24 * 60 * 60;   // no save takes a day
constexpr int kPlans = 4;                           // a save planned afresh after another replaced the file

bool IsTempName(const char* name, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return std::strncmp(name, prefix, n) == 0 && std::strlen(name) == n + 6;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
        const bool lockTaken = SaveSystem::Calls().flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool lockHeld = !lockTaken && (errno == EWOULDBLOCK || errno == EAGAIN);
        // a locked form proves dead only by its lock; the unlocked form by its age
        const bool dead = locking ? lockTaken : !lockHeld && DayOld(st);
        if (dead && StillNamed(folderFd, name, st))
            removed = unlinkat(folderFd, name, 0) == 0;
    }
    close(fd);   // releases the lock
    return removed;
}

// mkostemp in a folder, with the mode of the new file's own choosing: the
// system gives it what a plain create with `mode` gives in its folder (less
// the umask, or as the folder's default access list says).  The letters come
// from the system's random source, so that no name seen foretells another.
int MakeTempAt(int folderFd, char* nameTemplate, int flags, mode_t mode)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t length = std::strlen(nameTemplate);
    if (length < 6 || std::strcmp(nameTemplate + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned char random[6];
        for (size_t got = 0; got < sizeof random;) {
            const ssize_t n = getrandom(random + got, sizeof random - got, 0);
            if (n < 0 && errno != EINTR)
                return -1;
            got += size_t(std::max<ssize_t>(n, 0));
        }
        for (size_t i = 0; i < 6; ++i)
            nameTemplate[length - 6 + i] = letters[random[i] % 62];
        const int fd = ::openat(folderFd, nameTemplate, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | flags, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The save of `plan`'s file once its bytes are known to be needed whole: a
// save in place takes them all before it touches the file, so that a
// producer that gives up leaves it as it was.
std::optional<SaveResult> InPlace(SavePlan& plan, const std::function<bool(const AtomicSink&)>& produce,
                                  std::optional<std::string>& bytes)
{
    if (!bytes) {
        std::string all;
        const AtomicSink sink = [&all](std::string_view piece) {
            all.append(piece);
            return true;
        };
        if (!produce(sink))
            return SaveResult::Failed(ECANCELED);
        bytes = std::move(all);
    }
    return ReplaceInPlace::Run(plan, *bytes);
}

}   // namespace

AtomicFileCalls SystemAtomicFileCalls()
{
    AtomicFileCalls calls;
    calls.mkostempat = [](int folderFd, char* nameTemplate, int flags, mode_t mode) {
        return MakeTempAt(folderFd, nameTemplate, flags, mode);
    };
    calls.open = [](const char* path, int flags) { return ::open(path, flags); };
    calls.openat = [](int folderFd, const char* name, int flags) { return ::openat(folderFd, name, flags); };
    calls.flock = [](int fd, int operation) { return ::flock(fd, operation); };
    calls.fcntlLock = SystemLockCalls().fcntlLock;
    calls.fstatfs = SystemLockCalls().fstatfs;
    calls.write = [](int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.renameat = [](int fromFd, const char* from, int toFd, const char* to) {
        return ::renameat(fromFd, from, toFd, to);
    };
    calls.faccessat = [](int dirFd, const char* path, int mode, int flags) {
        return ::faccessat(dirFd, path, mode, flags);
    };
    calls.fsetxattr = [](int fd, const char* name, const void* value, size_t size, int flags) {
        return ::fsetxattr(fd, name, value, size, flags);
    };
    calls.ficlone = [](int toFd, int fromFd) { return ::ioctl(toFd, FICLONE, fromFd); };
    calls.fallocate = [](int fd, int mode, off_t offset, off_t length) {
        return ::fallocate(fd, mode, offset, length);
    };
    return calls;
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

SaveResult WriteFileAtomically(const CString& linkOrPath, const std::string& bytes)
{
    return WriteFileAtomicallyFrom(linkOrPath, [&bytes](const AtomicSink& sink) { return sink(bytes); });
}

// One flow: the plan, made from the file itself, says how the file is saved;
// a save by rename that finds a new file cannot stand in for the old one
// writes in place instead; a save in place that finds the file replaced by
// another save meanwhile plans again.
SaveResult WriteFileAtomicallyFrom(const CString& linkOrPath, const std::function<bool(const AtomicSink&)>& produce)
{
    std::optional<std::string> bytes;   // a save in place's, made once
    CString target;                     // the file the first plan resolved: never followed elsewhere
    for (int attempt = 0; attempt < kPlans; ++attempt) {
        SavePlan plan = attempt == 0 ? SavePlan::For(linkOrPath) : SavePlan::For(target, false);
        target = plan.path;
        const bool existed = plan.way == SavePlan::Way::ByRename || plan.way == SavePlan::Way::InPlace
                             || (plan.way == SavePlan::Way::Refused && plan.fd);
        const auto said = [existed](SaveResult r) {
            r.existed = existed;
            return r;
        };
        if (plan.way == SavePlan::Way::New || plan.way == SavePlan::Way::ByRename) {
            // (bytes a save in place made already are not asked for again)
            const auto made = [&bytes](const AtomicSink& sink) { return sink(*bytes); };
            if (std::optional<SaveResult> r =
                    bytes ? ReplaceByRename::Run(plan, made) : ReplaceByRename::Run(plan, produce))
                return said(*r);
            plan.ChangeToInPlace();   // a new file cannot stand in for the old one after all
        }
        if (plan.way != SavePlan::Way::InPlace)
            return said(plan.result);   // refused or failed
        if (std::optional<SaveResult> r = InPlace(plan, produce, bytes))
            return said(*r);
        // the file was replaced by another save meanwhile: plan again
    }
    return SaveResult::Of(SaveError::InUse, EBUSY);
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
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

bool IsOnReadOnlyDisk(const CString& path)
{
    struct statvfs fs {};
    return statvfs(path, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

SaveError SaveRefusalOf(const CString& linkOrPath)
{
    const SavePlan plan = SavePlan::For(linkOrPath);
    return plan.way == SavePlan::Way::Refused ? plan.result.error : SaveError::None;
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
