/*
 * Decides whether a folder can be written by creating a fresh file in it with an exclusive create,
 * closing it and unlinking it. The result reports the errno of the first call that fails and
 * whether that error was a refusal of access. A hook set through SetFolderWriteTestHook replaces
 * the whole test; it is kept in a function-local static that every call reads.
 */
#include "platform/FolderWriteTest.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

std::function<FolderWriteResult(const CString&)>& WriteTestHook()
{
    static std::function<FolderWriteResult(const CString&)> hook;
    return hook;
}

bool IsAccessDenied(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

// A name no other file is likely to have; the exclusive create below makes sure.
CString UniqueTestName()
{
    // The process id, a counter that changes on each call and a 64-bit random number seeded from
    // the random device and the clock keep names from different processes and calls apart.
    static std::atomic<unsigned> counter{0};
    static std::mt19937_64 rng(std::random_device{}()
                               ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return CString::Formatted("~quillon-write-test-%ld-%u-%016llx.tmp", long(getpid()), counter++,
                              static_cast<unsigned long long>(rng()));
}

}   // namespace

CString JoinPath(const CString& folder, const char* name)
{
    // An empty folder gives the name alone, and a folder already ending in / gets no second one.
    if (folder.IsEmpty())
        return CString(name);
    const char last = folder[folder.GetLength() - 1];
    return last == '/' ? folder + name : folder + "/" + name;
}

FolderWriteResult TestFolderWritable(const CString& folder)
{
    if (WriteTestHook())
        return WriteTestHook()(folder);

    FolderWriteResult r;
    if (folder.IsEmpty()) {   // no folder named: never test the working directory instead
        r.sysError = ENOENT;
        return r;
    }
    // After eight names in a row that already exist, the test gives up and reports EEXIST.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const CString path = JoinPath(folder, UniqueTestName());
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;   // someone else's file: leave it and try another name
            r.sysError = errno;
            r.accessDenied = IsAccessDenied(r.sysError);
            return r;
        }
        const bool closed = ::close(fd) == 0;
        // errno is read before unlink can overwrite it; when close failed, its error is the one
        // reported, otherwise unlink's.
        const int closeError = errno;
        if (::unlink(path) != 0 || !closed) {
            r.sysError = closed ? errno : closeError;
            r.accessDenied = IsAccessDenied(r.sysError);
            return r;
        }
        r.writable = true;
        return r;
    }
    r.sysError = EEXIST;
    return r;
}

void SetFolderWriteTestHook(std::function<FolderWriteResult(const CString& folder)> hook)
{
    WriteTestHook() = std::move(hook);
}
