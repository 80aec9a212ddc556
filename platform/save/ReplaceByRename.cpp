#include "platform/save/ReplaceByRename.h"

#include "platform/fs/AccessList.h"
#include "platform/fs/ExtendedAttributes.h"
#include "platform/fs/FileFlags.h"
#include "platform/save/LockWait.h"
#include "platform/save/SaveSystem.h"
#include "platform/save/TempFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// How the new file of a save by rename takes the old one's place.
enum class Carried {
    All,      // it has the old file's owner, group and access list
    NotAll,   // something of them cannot be given to a new file: the save writes in place instead
    Failed,   // the system failed (errno in `err`)
};

// Gives the temporary file `fd` the owner and group of the file `old` it
// replaces (only the superuser may give another's) and its access list
// `list`; `mode` is the mode to give it once its bytes are written.  Before
// the bytes are written, so that a save that cannot keep them writes nothing
// it would have to take back.
Carried CarryOwnerAndAccess(int fd, const struct stat& old, const AccessList& list, mode_t& mode, int& err)
{
    AtomicFileCalls& calls = SaveSystem::Calls();
    struct stat mine {};
    if (calls.fstat(fd, &mine) != 0) {
        err = errno;
        return Carried::Failed;
    }
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) && calls.fchown(fd, old.st_uid, old.st_gid) != 0)
        return Carried::NotAll;   // an owner or group this user may not give, or one the system cannot name
    if (calls.fstat(fd, &mine) != 0) {
        err = errno;
        return Carried::Failed;
    }
    if (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)
        return Carried::NotAll;
    mode = old.st_mode & 07777;
    // A list the mode says all of takes the place of one the new file
    // inherited from its folder's default list.
    if (list.SetOn(fd, calls.fsetxattr) == 0)
        return Carried::All;
    err = errno;
    if (list.IsModeAlone() && AccessList::NoneOn(fd, calls.fgetxattr))
        return Carried::All;   // the mode, given after the bytes, is all there is
    // A list the new file cannot take: one that names users or groups this
    // system cannot name (a namespace that maps only some of them: EINVAL),
    // or that this user may not set (EPERM), or a disk that keeps none.  The
    // old file keeps its own when written in place.
    if (err == EINVAL || err == EPERM || err == EOPNOTSUPP)
        return Carried::NotAll;
    return Carried::Failed;
}

ReplaceByRename::Outcome Done(SaveResult result)
{
    return {ReplaceByRename::Next::Done, std::move(result)};
}

// A full disk: how much the new file needed, and the room there was before
// the save took some of it for the temporary file `tempFd` (which goes), so
// that a disk with room left, though not enough, is not called full.  (Where
// the disk shows room enough, a quota or a reservation the disk keeps refused
// the bytes: nothing is measured.)
SaveResult DiskFull(int err, int folderFd, int tempFd, unsigned long long size)
{
    SaveResult r = SaveResult::Failed(err);
    AtomicFileCalls& calls = SaveSystem::Calls();
    struct statvfs fs {};
    struct stat taken {};
    // (a quota used up is the new file's owner's: the old file's, or the
    // saver's for a new file)
    if (err == EDQUOT && calls.fstat(tempFd, &taken) == 0)
        r.quotaOf = taken.st_uid;
    if (err != ENOSPC || calls.fstatvfs(folderFd, &fs) != 0 || fs.f_blocks == 0)
        return r;
    unsigned long long room = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    if (calls.fstat(tempFd, &taken) == 0)
        room += static_cast<unsigned long long>(taken.st_blocks) * 512;
    if (room < size) {
        r.needed = size;
        r.available = room;
    }
    return r;
}

}   // namespace

ReplaceByRename::Outcome ReplaceByRename::Run(SavePlan& plan, const AtomicProducer& produce, const FileIdentity& opened,
                                              bool mustBeNew)
{
    AtomicFileCalls& calls = SaveSystem::Calls();
    // A file being replaced keeps its owner, group, mode, access list,
    // extended attributes and flags; a new file gets what a plain create gives
    // it there.  What of the attributes and flags the new file cannot take is
    // said (`notKept`).
    const bool replacing = plan.way == SavePlan::Way::ByRename;
    AccessList list;
    ExtendedAttributes attributes;
    FileFlags flags;
    std::vector<CString> notKept;
    if (replacing) {
        if (!AccessList::Read(plan.fd.Get(), calls.fgetxattr, plan.st.st_mode, list)) {
            if (errno == EINVAL)
                return {Next::InPlace, {}};   // a list this program cannot read: the file keeps it in place
            return Done(SaveResult::Failed(errno));
        }
        attributes = ExtendedAttributes::Of(plan.fd.Get(), calls.flistxattr, calls.fgetxattr, notKept);
        flags = FileFlags::Of(plan.fd.Get(), calls.getflags, notKept);
    }
    TempFile::SweepOnce(plan.folderFd.Get(), plan.folder);

    // A new file is made as a plain create would make it (0666 less the umask,
    // or as the folder's default access list says); the one that will replace
    // a file is this user's alone until it has the old file's access.  Every
    // way out removes it, unless it became the target.
    TempFile temp;
    if (!temp.Make(plan.folderFd.Get(), replacing ? 0600 : 0666)) {
        const int err = errno;
        if (replacing && (err == EACCES || err == EPERM))
            return {Next::InPlace, {}};   // the folder takes no new file after all
        return Done(SaveResult::Failed(err));
    }
    const CString tempPath = SavePlan::InFolder(plan.folder, temp.Name());

    mode_t keptMode = 0;
    if (replacing) {
        // the flags while the file is empty: some take on no other
        flags.CopyTo(temp.Fd(), calls.getflags, calls.setflags, notKept);
        int err = 0;
        switch (CarryOwnerAndAccess(temp.Fd(), plan.st, list, keptMode, err)) {
        case Carried::All:
            break;
        case Carried::NotAll:
            return {Next::InPlace, {}};
        case Carried::Failed:
            return Done(SaveResult::Failed(err));
        }
    }

    // A full disk stops the writes, not the count: the bytes are made to
    // their end, so that the user hears how much room the file needs.
    int writeError = 0;
    unsigned long long size = 0;
    const AtomicSink sink = [&](std::string_view bytes) {
        if (writeError == 0)
            writeError = SaveSystem::WriteAll(temp.Fd(), tempPath, bytes.data(), bytes.size(), true);
        size += bytes.size();
        return writeError == 0 || writeError == ENOSPC || writeError == EDQUOT;
    };
    // (the temporary file goes on every way out, an exception from the
    // producer included)
    const bool produced = produce(sink);
    if (writeError == ENOSPC || writeError == EDQUOT)
        return Done(DiskFull(writeError, plan.folderFd.Get(), temp.Fd(), size));
    if (!produced || writeError != 0)
        return Done(SaveResult::Failed(writeError != 0 ? writeError : ECANCELED));
    if (replacing) {
        // After the bytes, which clear the set-id bits of a file another than
        // the superuser writes, and a program's capabilities whoever writes it;
        // the mode after the owner, whose change clears them too.
        calls.fchmod(temp.Fd(), keptMode);
        attributes.CopyTo(temp.Fd(), calls.fsetxattr, notKept);
    }
    if (const int injected = SaveSystem::InjectedError(AtomicWriteStep::Sync, tempPath))
        return Done(SaveResult::Failed(injected));
    if (const int err = SaveSystem::Sync(temp.Fd()))
        return Done(err == ENOSPC || err == EDQUOT ? DiskFull(err, plan.folderFd.Get(), temp.Fd(), size)
                                                   : SaveResult::Failed(err));
    if (!SaveSystem::PassesFailHook(tempPath))
        return Done(SaveResult::Failed(EIO));

    if (replacing) {
        // The old file is replaced only while this save holds its lock: a
        // save in place by another that is still writing it is waited for,
        // as a save in place waits (where the file takes no lock, or was
        // opened only to be reached, the rename goes on without one).
        switch (TakeFileLock(plan.fd.Get(), LOCK_EX, plan.path, {calls.flock, calls.fcntlLock, calls.fstatfs})) {
        case LockTaken::Yes:
        case LockTaken::NoLocks:
            break;
        case LockTaken::InUse:
            return Done(SaveResult::Of(SaveError::InUse, EWOULDBLOCK));
        }
        // Another save replaced the file while this one waited: planned again.
        if (!plan.StillNamed())
            return {Next::PlanAgain, {}};
        if (std::optional<SaveResult> changed = plan.ChangedSince(opened))
            return Done(*changed);
    }
    // The file stays open, and so locked, until it has its new name: a sweep
    // never takes it for a leftover.  (The target's lock goes with the plan.)
    if (!temp.KeepAs(plan.name, !replacing && mustBeNew)) {
        if (errno == EEXIST)
            return {Next::PlanAgain, {}};   // another's file came to the name meanwhile
        return Done(SaveResult::Failed(errno));
    }
    SaveResult done;
    done.written = FileIdentity::OfOpen(temp.Fd());
    done.notKept = std::move(notKept);
    // The new name is on disk only once its folder is: until then a power cut
    // can bring the old file back.  The file is written by now, and the old
    // one gone: a failure here is no failure to save, but the save is not
    // known to be on disk.
    if (const int err = SaveSystem::SyncFolder(plan.folderFd.Get(), temp.Fd())) {
        SaveResult r = SaveResult::Of(SaveError::NotConfirmed, err);
        r.written = done.written;
        r.notKept = std::move(done.notKept);
        return Done(r);
    }
    // The file is saved: its bytes were flushed before the rename, and the
    // folder holding its new name after it.  The close only gives the
    // descriptor back, which it does whatever it answers; an error it reports
    // loses nothing of a file already flushed.
    SaveSystem::InjectedError(AtomicWriteStep::Close, tempPath);
    return Done(done);
}
