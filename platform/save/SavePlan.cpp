#include "platform/save/SavePlan.h"

#include "platform/fs/AccessList.h"
#include "platform/save/PathWalk.h"
#include "platform/save/SaveMark.h"
#include "platform/save/SaveSystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The read-only mark: a regular file whose mode has no write permission for
// anyone (judged by the mode, so also for the superuser).
bool ReadOnlyMode(const struct stat& st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

// Whether this process is a member of the group `gid` (its own group among
// them).
bool InOwnGroups(gid_t gid)
{
    const std::vector<gid_t> groups = OwnGroups();
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Whether this user (by the effective ids, as a write would be judged) is
// refused `mode` access to the open file or folder `fd` (the very one opened:
// no name is looked up again): EACCES when the permission is refused, EROFS
// when the disk is read-only, else 0.  A sandbox may refuse the check itself
// (EPERM: a seccomp profile that does not know faccessat2, where the C library
// does not fall back; ENOSYS; EINVAL from a C library whose fallback for a
// kernel without faccessat2 takes no descriptor alone): then 0 and `checked`
// false, and the file's own open decides.
int AccessRefusal(int fd, int mode, bool& checked)
{
    checked = true;
    if (SaveSystem::Calls().faccessat(fd, "", mode, AT_EACCESS | AT_EMPTY_PATH) == 0)
        return 0;
    const int err = errno;
    if (err == EACCES || err == EROFS)
        return err;
    checked = err != EPERM && err != ENOSYS && err != EINVAL;
    return 0;
}

// Whether `st` is a named pipe, a device or a socket: no file, folder or link.
bool NotAFile(const struct stat& st)
{
    return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
}

// Whether the open file `fd` carries the flag `flag` (FS_IOC_GETFLAGS).
bool HasFlag(int fd, unsigned flag)
{
    unsigned flags = 0;
    return SaveSystem::Calls().getflags(fd, &flags) == 0 && (flags & flag) != 0;
}

// Whether the open file `fd` may only be appended to.
bool AppendOnly(int fd)
{
    return HasFlag(fd, FS_APPEND_FL);
}

}   // namespace

void SavePlan::Refuse(SaveError error, int err)
{
    way = Way::Refused;
    result = SaveResult::Of(error, err);
    result.whyInPlace = whyInPlace;
}

void SavePlan::RefuseNotAFile(const struct stat& named)
{
    Refuse(SaveError::NotAFile, EINVAL);
    result.kind = named.st_mode & S_IFMT;
}

void SavePlan::Fail(int err)
{
    way = Way::Failed;
    result = SaveResult::Failed(err);
}

CString SavePlan::InFolder(const CString& folder, const std::string& entry)
{
    return (folder == "/" ? CString() : folder) + "/" + CString(entry);
}

bool SavePlan::StillNamed() const
{
    struct stat now {};
    return SaveSystem::Calls().fstatat(folderFd.Get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
           && SameFile(now, st);
}

std::optional<SaveResult> SavePlan::ChangedSince(const FileIdentity& opened, bool mustBeNew) const
{
    const bool there = way != Way::New;
    if (!(mustBeNew && there) && !opened.known)
        return std::nullopt;
    const FileIdentity now = there ? FileIdentity::OfOpen(fd.Get()) : FileIdentity();
    if (!(mustBeNew && there) && opened.Unchanged(now))
        return std::nullopt;
    SaveResult r = SaveResult::Of(SaveError::Changed, 0);
    r.found = now;
    return r;
}

SavePlan SavePlan::For(const CString& linkOrPath, bool followLinks)
{
    SavePlan plan;
    plan.path = linkOrPath;
    // The path one name at a time: a link the user named is followed to the
    // file it points at (a dangling link's target is made), one another user
    // made is refused.
    PathWalk walk = PathWalk::Of(linkOrPath, followLinks);
    if (!walk.link.IsEmpty()) {
        plan.path = walk.link;
        plan.Refuse(SaveError::OthersLink, walk.error);
        plan.result.link = walk.link;
        plan.result.linkOwner = walk.linkOwner;
        return plan;
    }
    if (!walk) {
        plan.Fail(walk.error);
        return plan;
    }
    plan.path = walk.Path();
    plan.folder = walk.folderPath;
    plan.name = walk.name;
    // The folder as the walk found it, readable (to be flushed) where this
    // user may list it, else only reachable: one they may pass through and
    // write but not list.
    AtomicFileCalls& calls = SaveSystem::Calls();
    plan.folderFd.Reset(calls.openat(walk.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!plan.folderFd)
        plan.folderFd = std::move(walk.folder);
    // A named pipe, a device or a socket at the name is no file to save
    // over, nor to replace: refused before it is opened (an open of a device
    // may set it going).
    if (struct stat named{};
        calls.fstatat(plan.folderFd.Get(), plan.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && NotAFile(named)) {
        plan.RefuseNotAFile(named);
        return plan;
    }
    plan.fd.Reset(calls.openat(plan.folderFd.Get(), plan.name.c_str(), O_RDWR | kOpenFlags));
    plan.readWrite = bool(plan.fd);
    if (!plan.fd) {
        plan.openError = errno;
        if (plan.openError == ENOENT) {
            plan.way = Way::New;
            return plan;
        }
        if (plan.openError == ELOOP || plan.openError == EISDIR) {
            // (a link put in the target's place since it was resolved is not
            // followed anywhere)
            plan.Fail(plan.openError);
            return plan;
        }
        // enough of the file to judge it by
        for (const int flags : {O_RDONLY, O_WRONLY, O_PATH})
            if (!plan.fd)
                plan.fd.Reset(calls.openat(plan.folderFd.Get(), plan.name.c_str(), flags | kOpenFlags));
        if (!plan.fd) {
            plan.Fail(errno == ENOENT ? plan.openError : errno);
            return plan;
        }
    }
    if (SaveSystem::Calls().fstat(plan.fd.Get(), &plan.st) != 0) {
        plan.Fail(errno);
        return plan;
    }
    if (S_ISLNK(plan.st.st_mode)) {
        plan.Fail(ELOOP);
        return plan;
    }
    if (S_ISDIR(plan.st.st_mode)) {
        plan.Fail(EISDIR);
        return plan;
    }
    if (NotAFile(plan.st)) {
        plan.RefuseNotAFile(plan.st);   // (one put at the name since it was looked at)
        return plan;
    }
    plan.DecideExisting();
    return plan;
}

// Whether a new file renamed over the existing file could not be what the old
// one was, so that the save writes into the file itself:
//   - the file has a second name (a hard link), which would keep the old bytes;
//   - it is another user's (only the superuser may give a file another's
//     owner) or of a group this user is not in (only its members may give it);
//   - this user may not make files in its folder, or, in a folder with the
//     sticky bit, may not replace another's file there.
// An access list the new file cannot take is found when it is given (a save
// by rename that meets one writes in place then).
void SavePlan::DecideExisting()
{
    bool checked = true;
    folderTakesFiles = AccessRefusal(folderFd.Get(), W_OK | X_OK, checked) == 0;   // (unchecked: a rename says)
    whyInPlace = st.st_nlink > 1                             ? InPlaceWhy::SecondName
                 : geteuid() != 0 && st.st_uid != geteuid()  ? InPlaceWhy::OthersFile
                 : geteuid() != 0 && !InOwnGroups(st.st_gid) ? InPlaceWhy::OthersGroup
                 : !folderTakesFiles                         ? InPlaceWhy::ClosedFolder
                                                             : InPlaceWhy::None;
    const bool inPlace = whyInPlace != InPlaceWhy::None;
    // (marked unchangeable: no one may write it, whatever its mode or the
    // user; the access check calls that a refusal of another kind)
    if (!readWrite && openError == EPERM && HasFlag(fd.Get(), FS_IMMUTABLE_FL))
        return Refuse(SaveError::Immutable, EPERM);
    if (ReadOnlyMode(st))
        return Refuse(SaveError::ReadOnly, EACCES);
    switch (AccessRefusal(fd.Get(), W_OK, checked)) {
    case EROFS:
        return Refuse(SaveError::ReadOnlyDisk, EROFS);
    case EACCES:
        return Refuse(SaveError::NotWritable, EACCES);
    default:
        break;
    }
    if (!readWrite) {
        // what the open for reading and writing met, where the check above
        // could not be made or saw no reason
        if (openError == EROFS)
            return Refuse(SaveError::ReadOnlyDisk, EROFS);
        if (openError == EPERM && AppendOnly(fd.Get()))
            return Refuse(SaveError::AppendOnly, EPERM);
        if (openError == EACCES || openError == EPERM) {
            const UniqueFd writing(SaveSystem::Calls().openat(folderFd.Get(), name.c_str(), O_WRONLY | kOpenFlags));
            if (!writing)
                return Refuse(SaveError::NotWritable, openError);
            // one this user may write but not read: a save by rename needs
            // no more, a save in place reads it for its copy
            if (inPlace)
                return Refuse(SaveError::WriteOnly, openError);
        } else if (inPlace)
            return Fail(openError);
    }
    way = inPlace ? Way::InPlace : Way::ByRename;
    if (int err = 0; inPlace)
        if (const SaveError refused = InPlaceRefusal(err); refused != SaveError::None)
            Refuse(refused, err);
}

// Why a save in place of the file opened would be refused before anything is
// written: a disk that takes no lock (a save in place is safe only while no
// other can write the file at the same time), or one that keeps no mark of a
// save in progress (an open would not know what the file holds after a save
// that did not finish).  None where it may go ahead.
SaveError SavePlan::InPlaceRefusal(int& err)
{
    AtomicFileCalls& calls = SaveSystem::Calls();
    if (calls.flock(fd.Get(), LOCK_SH | LOCK_NB) == 0) {
        calls.flock(fd.Get(), LOCK_UN);
    } else if (errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR) {
        err = errno;
        return SaveError::NoLock;
    }
    if (std::string raw; SaveMark::Read(fd.Get(), raw) == SaveMark::Found::NotKept) {
        err = ENOTSUP;
        return SaveError::NoMark;
    }
    return SaveError::None;
}

void SavePlan::ChangeToInPlace()
{
    if (way != Way::ByRename)
        return;
    way = Way::InPlace;
    whyInPlace = InPlaceWhy::NotCarried;
    if (!readWrite) {
        if (openError == EACCES || openError == EPERM)
            return Refuse(SaveError::WriteOnly, openError);
        return Fail(openError);
    }
    int err = 0;
    if (const SaveError refused = InPlaceRefusal(err); refused != SaveError::None)
        Refuse(refused, err);
}
