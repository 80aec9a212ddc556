#include "platform/save/AtomicFile.h"

#include "platform/fs/UniqueFd.h"
#include "platform/save/LockCalls.h"
#include "platform/save/ReplaceByRename.h"
#include "platform/save/ReplaceInPlace.h"
#include "platform/save/SavePlan.h"
#include "platform/save/SaveSystem.h"
#include "platform/save/TempFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr int kPlans = 4;   // a save planned afresh after another replaced the file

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

}   // namespace

AtomicFileCalls SystemAtomicFileCalls()
{
    AtomicFileCalls calls;
    calls.mkostempat = [](int folderFd, char* nameTemplate, int flags, mode_t mode) {
        return MakeTempAt(folderFd, nameTemplate, flags, mode);
    };
    calls.open = [](const char* path, int flags) { return ::open(path, flags); };
    calls.openat = [](int folderFd, const char* name, int flags) { return ::openat(folderFd, name, flags); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); };
    calls.fstatat = [](int dirFd, const char* name, struct stat* st, int flags) {
        return ::fstatat(dirFd, name, st, flags);
    };
    calls.readlinkat = [](int dirFd, const char* name, char* target, size_t size) {
        return ::readlinkat(dirFd, name, target, size);
    };
    calls.fcntl = [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); };
    calls.fstatfs = [](int fd, struct statfs* fs) { return ::fstatfs(fd, fs); };
    calls.fstatvfs = [](int fd, struct statvfs* fs) { return ::fstatvfs(fd, fs); };
    calls.flock = [](int fd, int operation) { return ::flock(fd, operation); };
    calls.fcntlLock = SystemLockCalls().fcntlLock;
    calls.write = [](int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); };
    calls.pwrite = [](int fd, const void* bytes, size_t count, off_t at) { return ::pwrite(fd, bytes, count, at); };
    calls.pread = [](int fd, void* bytes, size_t count, off_t at) { return ::pread(fd, bytes, count, at); };
    calls.ftruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.syncfs = [](int fd) { return ::syncfs(fd); };
    calls.renameat = [](int fromFd, const char* from, int toFd, const char* to) {
        return ::renameat(fromFd, from, toFd, to);
    };
    calls.renameat2 = [](int fromFd, const char* from, int toFd, const char* to, unsigned flags) {
        return ::renameat2(fromFd, from, toFd, to, flags);
    };
    calls.unlinkat = [](int folderFd, const char* name, int flags) { return ::unlinkat(folderFd, name, flags); };
    calls.faccessat = [](int dirFd, const char* path, int mode, int flags) {
        return ::faccessat(dirFd, path, mode, flags);
    };
    calls.fgetxattr = [](int fd, const char* name, void* value, size_t size) {
        return ::fgetxattr(fd, name, value, size);
    };
    calls.fsetxattr = [](int fd, const char* name, const void* value, size_t size, int flags) {
        return ::fsetxattr(fd, name, value, size, flags);
    };
    calls.fremovexattr = [](int fd, const char* name) { return ::fremovexattr(fd, name); };
    calls.ficlonerange = [](int toFd, int fromFd, off_t fromAt, off_t length, off_t toAt) {
        file_clone_range range{};
        range.src_fd = fromFd;
        range.src_offset = std::uint64_t(fromAt);
        range.src_length = std::uint64_t(length);
        range.dest_offset = std::uint64_t(toAt);
        return ::ioctl(toFd, FICLONERANGE, &range);
    };
    calls.fallocate = [](int fd, int mode, off_t offset, off_t length) {
        return ::fallocate(fd, mode, offset, length);
    };
    calls.fchown = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); };
    calls.fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
    calls.getflags = [](int fd, unsigned* flags) { return ::ioctl(fd, FS_IOC_GETFLAGS, flags); };
    calls.setflags = [](int fd, unsigned flags) { return ::ioctl(fd, FS_IOC_SETFLAGS, &flags); };
    return calls;
}

int RemoveSaveLeftovers(const CString& folder)
{
    const UniqueFd folderFd(SaveSystem::Calls().open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folderFd ? TempFile::RemoveLeftovers(folderFd.Get()) : 0;
}

SaveResult WriteFileAtomically(const CString& path, const std::string& bytes)
{
    return WriteFileAtomically(SaveTarget{path, FileIdentity()}, bytes);
}

SaveResult WriteFileAtomicallyFrom(const CString& path, const AtomicProducer& produce)
{
    return WriteFileAtomicallyFrom(SaveTarget{path, FileIdentity()}, produce);
}

namespace {

// One flow: the plan, made from the file itself, says how the file is saved;
// a file that is not the one the user opened (or was changed since) is not
// written before they have been asked; a save by rename that finds a new file
// cannot stand in for the old one writes in place instead; a save that finds
// the file replaced by another save meanwhile plans again.  `whole`, where
// given, is every byte `produce` gives, already in memory.
SaveResult Save(const SaveTarget& target, const AtomicProducer& produce, const std::string* whole)
{
    std::optional<std::string> made;   // a save in place's, where not given whole
    const std::string* bytes = whole;
    CString resolved;   // the file the first plan resolved: never followed elsewhere
    for (int attempt = 0; attempt < kPlans; ++attempt) {
        SavePlan plan = attempt == 0 ? SavePlan::For(target.path) : SavePlan::For(resolved, false);
        resolved = plan.path;
        const bool existed = plan.way == SavePlan::Way::ByRename || plan.way == SavePlan::Way::InPlace
                             || (plan.way == SavePlan::Way::Refused && plan.fd);
        const auto said = [existed](SaveResult r) {
            r.existed = existed;
            return r;
        };
        // (a file at the name where the user read one is judged once its lock
        // is held, by rename or in place: another's save of it still running
        // is waited for, and what it leaves is what the user is asked about)
        if (plan.way == SavePlan::Way::New
            || (target.mustBeNew && (plan.way == SavePlan::Way::ByRename || plan.way == SavePlan::Way::InPlace)))
            if (std::optional<SaveResult> changed = plan.ChangedSince(target.opened, target.mustBeNew))
                return said(*changed);
        if (plan.way == SavePlan::Way::New || plan.way == SavePlan::Way::ByRename) {
            // (bytes a save in place made already are not asked for again)
            const AtomicProducer again = [&bytes](const AtomicSink& sink) { return sink(*bytes); };
            const ReplaceByRename::Outcome outcome =
                ReplaceByRename::Run(plan, bytes ? again : produce, target.opened, target.mustBeNew);
            if (outcome.next == ReplaceByRename::Next::Done)
                return said(outcome.result);
            if (outcome.next == ReplaceByRename::Next::PlanAgain)
                continue;
            plan.ChangeToInPlace();   // a new file cannot stand in for the old one after all
        }
        if (plan.way != SavePlan::Way::InPlace)
            return said(plan.result);   // refused or failed
        if (!bytes) {
            // a save in place takes the bytes whole before it touches the
            // file, so that a producer that gives up leaves it as it was
            std::string all;
            const AtomicSink sink = [&all](std::string_view piece) {
                all.append(piece);
                return true;
            };
            if (!produce(sink))
                return said(SaveResult::Failed(ECANCELED));
            made = std::move(all);
            bytes = &*made;
        }
        if (std::optional<SaveResult> r = ReplaceInPlace::Run(plan, *bytes, target.opened))
            return said(*r);
        // the file was replaced by another save meanwhile: plan again
    }
    return SaveResult::Of(SaveError::InUse, EBUSY);
}

}   // namespace

SaveResult WriteFileAtomically(const SaveTarget& target, const std::string& bytes)
{
    return Save(
        target, [&bytes](const AtomicSink& sink) { return sink(bytes); }, &bytes);
}

SaveResult WriteFileAtomicallyFrom(const SaveTarget& target, const AtomicProducer& produce)
{
    return Save(target, produce, nullptr);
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

SaveError SaveRefusalOf(const CString& linkOrPath, SaveResult* refusal)
{
    const SavePlan plan = SavePlan::For(linkOrPath);
    if (plan.way != SavePlan::Way::Refused)
        return SaveError::None;
    if (refusal)
        *refusal = plan.result;
    return plan.result.error;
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
