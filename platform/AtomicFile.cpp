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

CString FolderOf(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash < 0 ? CString(".") : (slash == 0 ? CString("/") : path.Left(slash));
}

} // namespace

void SetAtomicWriteFailHook(std::function<bool(const CString&)> hook)
{
    FailHook() = std::move(hook);
}

SaveResult WriteFileAtomically(const CString& path, const std::string& bytes)
{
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

    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            close(fd);
            unlink(temp);
            return Failure(err);
        }
        done += size_t(n);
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
