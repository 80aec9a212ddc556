#include "platform/save/SaveSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <utility>

namespace {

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

}   // namespace

AtomicFileCalls& SaveSystem::Calls()
{
    static AtomicFileCalls calls = SystemAtomicFileCalls();
    return calls;
}

int SaveSystem::InjectedError(AtomicWriteStep step, const CString& path)
{
    return ErrorHook() ? ErrorHook()(step, path) : 0;
}

bool SaveSystem::PassesFailHook(const CString& path)
{
    return !FailHook() || FailHook()(path);
}

namespace {

// The whole of `count` bytes through `write` (as write(2) of the bytes from
// the `done`-th on), the test's Write step asked before each (where
// `askHook`), EINTR retried: 0, or the errno (EIO for a write that wrote
// nothing).
int WriteWhole(const CString& path, size_t count, bool askHook, const std::function<ssize_t(size_t done)>& write)
{
    for (size_t done = 0; done < count;) {
        if (askHook)
            if (const int injected = SaveSystem::InjectedError(AtomicWriteStep::Write, path))
                return injected;
        const ssize_t n = write(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;   // a write that takes nothing would take nothing again
        done += size_t(n);
    }
    return 0;
}

}   // namespace

int SaveSystem::WriteAll(int fd, const CString& path, const char* bytes, size_t count, bool askHook)
{
    return WriteWhole(path, count, askHook, [&](size_t done) { return Calls().write(fd, bytes + done, count - done); });
}

int SaveSystem::WriteAllAt(int fd, const CString& path, const char* bytes, size_t count, off_t at, bool askHook)
{
    return WriteWhole(path, count, askHook,
                      [&](size_t done) { return Calls().pwrite(fd, bytes + done, count - done, at + off_t(done)); });
}

int SaveSystem::ReadAllAt(int fd, char* bytes, size_t count, off_t at)
{
    for (size_t done = 0; done < count;) {
        const ssize_t n = Calls().pread(fd, bytes + done, count - done, at + off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;   // shorter than it was
        done += size_t(n);
    }
    return 0;
}

int SaveSystem::Sync(int fd)
{
    while (Calls().fsync(fd) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

int SaveSystem::Cut(int fd, off_t length)
{
    while (Calls().ftruncate(fd, length) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

int SaveSystem::SyncFolder(int folderFd, int anyFd)
{
    const int flags = Calls().fcntl(folderFd, F_GETFL, 0);
    if (flags >= 0 && (flags & O_PATH) != 0)
        return Calls().syncfs(anyFd) == 0 ? 0 : errno;
    const int err = Sync(folderFd);
    return err == EINVAL ? 0 : err;
}

SaveResult SaveResult::Of(SaveError error, int err)
{
    SaveResult r;
    r.error = error;
    r.sysError = err;
    return r;
}

SaveResult SaveResult::Failed(int err)
{
    return Of(err == EROFS                      ? SaveError::ReadOnlyDisk
              : (err == EACCES || err == EPERM) ? SaveError::AccessDenied
                                                : SaveError::Other,
              err);
}

void SetAtomicFileCalls(AtomicFileCalls calls)
{
    SaveSystem::Calls() = std::move(calls);
}

void SetAtomicWriteFailHook(std::function<bool(const CString&)> hook)
{
    FailHook() = std::move(hook);
}

void SetAtomicWriteErrorHook(std::function<int(AtomicWriteStep, const CString&)> hook)
{
    ErrorHook() = std::move(hook);
}
