#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<bool(const CString&)>& FailHook()
{
    static std::function<bool(const CString&)> hook;
    return hook;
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

} // namespace

void SetAtomicWriteFailHook(std::function<bool(const CString&)> hook)
{
    FailHook() = std::move(hook);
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
    std::string tmpl = (folder + "/.quillon-save-XXXXXX").str();
    const int fd = mkstemp(tmpl.data());
    if (fd < 0)
        return Failure(errno);
    const CString temp(tmpl);

    // Keep the permissions of a file being replaced; a new file gets the usual ones.
    struct stat st {};
    if (stat(path, &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }

    int writeError = 0;
    const AtomicSink sink = [fd, &writeError](std::string_view bytes) {
        size_t done = 0;
        while (writeError == 0 && done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno != EINTR)
                    writeError = errno;
                continue;
            }
            done += size_t(n);
        }
        return writeError == 0;
    };
    bool produced = false;
    try {
        produced = produce(sink);
    } catch (...) {
        close(fd);
        unlink(temp);
        throw;
    }
    if (!produced || writeError != 0) {
        close(fd);
        unlink(temp);
        return Failure(writeError != 0 ? writeError : ECANCELED);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        const int err = errno;
        unlink(temp);
        return Failure(err);
    }
    if (FailHook() && !FailHook()(temp)) {
        unlink(temp);
        return Failure(EIO);
    }
    if (rename(temp, path) != 0) {
        const int err = errno;
        unlink(temp);
        return Failure(err);
    }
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
