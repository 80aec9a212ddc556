#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kTempPrefix[] = ".quillon-saving-";    // + 6 characters of mkstemp
const char kOldTempPrefix[] = ".quillon-save-";   // the earlier form, never locked
constexpr time_t kOldTempAge = 24 * 60 * 60;      // no save takes a day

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

bool StartsWith(const char* name, const char* prefix)
{
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the leftover `name` of `folderFd` when no save holds its lock (or, in
// the earlier form, when it is old enough); true when removed.
bool RemoveIfLeftover(int folderFd, const char* name)
{
    const bool current = StartsWith(name, kTempPrefix) && std::strlen(name) == std::strlen(kTempPrefix) + 6;
    const bool old = StartsWith(name, kOldTempPrefix) && std::strlen(name) == std::strlen(kOldTempPrefix) + 6;
    if (!current && !old)
        return false;
    const int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // still the file of that name (not one made since), and no save of the earlier form in progress
        struct stat now {};
        const bool dead = current || st.st_mtime + kOldTempAge < time(nullptr);
        if (dead && fstatat(folderFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, now))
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

// The temporary file of a save: created new, and locked before anyone can take
// it for a leftover.  A leftover sweep of another save may take the lock in the
// moment between creating and locking and remove the file; it is then made
// again.  Nothing on failure (errno set).
struct TempFile {
    int fd = -1;       // written through
    int lockFd = -1;   // holds the lock until the save ends
    CString path;
};

bool CreateLockedTemp(const CString& folder, TempFile& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tmpl = (folder + "/" + kTempPrefix + "XXXXXX").ToStdString();
        const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        const int lockFd = open(tmpl.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat mine {
        }, named{};
        int lockErr = 0;
        if (lockFd < 0)
            lockErr = errno;
        else {
            int locked;
            while ((locked = flock(lockFd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (locked != 0)
                lockErr = errno;
        }   // a file system without locks: the file is never taken for a leftover either
        if (lockFd >= 0 && lockErr != 0 && lockErr != ENOLCK && lockErr != EOPNOTSUPP && lockErr != EINVAL) {
            close(lockFd);
            close(fd);
            unlink(tmpl.c_str());
            errno = lockErr;
            return false;
        }
        if (fstat(fd, &mine) == 0 && lstat(tmpl.c_str(), &named) == 0 && SameFile(mine, named)) {
            temp.fd = fd;
            temp.lockFd = lockFd;
            temp.path = CString(tmpl);
            return true;
        }
        // taken for a leftover meanwhile (the name is gone or another file's): start again
        if (lockFd >= 0)
            close(lockFd);
        close(fd);
        if (lockFd < 0) {
            errno = lockErr;
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

SaveResult Failure(int err)
{
    SaveResult r;
    r.sysError = err;
    r.error = (err == EACCES || err == EPERM || err == EROFS) ? SaveError::AccessDenied : SaveError::Other;
    return r;
}

// Folders are split at "/" only: on this system a backslash is an ordinary
// character of a file's name.
CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString(".") : (slash == 0 ? CString("/") : path.Left(slash));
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
    const CString folder = FolderOf(path);
    RemoveLeftoversOnce(folder);

    TempFile temp;
    if (!CreateLockedTemp(folder, temp))
        return Failure(errno);
    // Every way out closes both descriptors; the temporary file goes unless it became the target.
    bool renamed = false;
    struct Cleanup {
        TempFile& temp;
        bool& renamed;
        ~Cleanup()
        {
            if (temp.fd >= 0)
                close(temp.fd);
            if (!renamed)
                unlink(temp.path);
            if (temp.lockFd >= 0)
                close(temp.lockFd);   // the lock goes last: until then the file is ours
        }
    } cleanup{temp, renamed};

    // Keep the permissions of a file being replaced; a new file gets the usual ones.
    struct stat st {};
    if (stat(path, &st) == 0)
        fchmod(temp.fd, st.st_mode & 07777);
    else {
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
            const ssize_t n = write(temp.fd, bytes.data() + done, bytes.size() - done);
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
    if (const int injected = InjectedError(AtomicWriteStep::Sync, temp.path))
        return Failure(injected);
    if (fsync(temp.fd) != 0)
        return Failure(errno);
    {
        const int injected = InjectedError(AtomicWriteStep::Close, temp.path);
        const int closed = close(temp.fd);
        const int err = errno;
        temp.fd = -1;   // closed whatever the outcome
        if (injected)
            return Failure(injected);
        if (closed != 0)
            return Failure(err);
    }
    if (FailHook() && !FailHook()(temp.path))
        return Failure(EIO);
    if (rename(temp.path, path) != 0)
        return Failure(errno);
    renamed = true;
    return {};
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
