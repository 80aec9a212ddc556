#include "platform/save/ReplaceByRename.h"

#include "platform/fs/AccessList.h"
#include "platform/fs/ExtendedAttributes.h"
#include "platform/save/SaveMark.h"
#include "platform/save/SaveSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kTempPrefix[] = ".quillon-saving-";     // + 6 random letters; locked while its save runs
const char kUnlockedPrefix[] = ".quillon-save-";   // a save that could not lock (and every save of earlier versions)
constexpr int kLockTries = 100;                    // of a new temporary file whose lock a sweep holds a moment

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in `folderFd` names the open file `fd`.
bool Names(int folderFd, const std::string& name, int fd)
{
    struct stat mine {
    }, named{};
    return fstat(fd, &mine) == 0 && fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && SameFile(mine, named);
}

// Closes `fd` and removes `name` of `folderFd` if it still names that file.
void Discard(int folderFd, UniqueFd& fd, const std::string& name)
{
    if (Names(folderFd, name, fd.Get()))
        unlinkat(folderFd, name.c_str(), 0);
    SaveSystem::Calls().close(fd.Release());
}

// The lock of a new temporary file: taken at once, unless a sweep that took
// the file for a leftover holds it for a moment; 0, EWOULDBLOCK where it was
// held all the while, or the errno of a file system that takes no lock.
int LockNewFile(int fd)
{
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        if (SaveSystem::Calls().flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK && errno != EAGAIN)
            return errno;
        usleep(10000);
    }
    return EWOULDBLOCK;
}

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
    struct stat mine {};
    if (fstat(fd, &mine) != 0) {
        err = errno;
        return Carried::Failed;
    }
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0)
        return Carried::NotAll;   // an owner or group this user may not give, or one the system cannot name
    if (fstat(fd, &mine) != 0) {
        err = errno;
        return Carried::Failed;
    }
    if (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)
        return Carried::NotAll;
    mode = old.st_mode & 07777;
    // A list the mode says all of takes the place of one the new file
    // inherited from its folder's default list.
    if (list.SetOn(fd, SaveSystem::Calls().fsetxattr) == 0)
        return Carried::All;
    err = errno;
    if (list.IsModeAlone() && AccessList::NoneOn(fd))
        return Carried::All;   // the mode, given after the bytes, is all there is
    // A list the new file cannot take: one that names users or groups this
    // system cannot name (a namespace that maps only some of them: EINVAL),
    // or that this user may not set (EPERM), or a disk that keeps none.  The
    // old file keeps its own when written in place.
    if (err == EINVAL || err == EPERM || err == EOPNOTSUPP)
        return Carried::NotAll;
    return Carried::Failed;
}

}   // namespace

void ReplaceByRename::SweepOnce(const CString& folder)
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

// A sweep may take the file for a leftover in the moment between its creation
// and the lock: once the lock is held the file's name is checked, and a file
// that lost it is made again.  Where the lock cannot be taken at all the file
// is made under the unlocked form's name instead.
bool ReplaceByRename::MakeTemp(int folderFd, mode_t mode, UniqueFd& fd, std::string& name)
{
    AtomicFileCalls& calls = SaveSystem::Calls();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string made = std::string(kTempPrefix) + "XXXXXX";
        UniqueFd file(calls.mkostempat(folderFd, made.data(), O_CLOEXEC, mode));
        if (!file)
            return false;
        const int locked = LockNewFile(file.Get());
        if (locked == EWOULDBLOCK) {
            calls.close(file.Release());   // a sweep's now: make another
            continue;
        }
        if (locked != 0) {
            // No lock here (a network share, a file system without locks): a
            // sweep of a program whose locks work would take an unlocked file of
            // this name for a leftover, so the save uses the name it leaves alone.
            Discard(folderFd, file, made);
            std::string unlocked = std::string(kUnlockedPrefix) + "XXXXXX";
            fd.Reset(calls.mkostempat(folderFd, unlocked.data(), O_CLOEXEC, mode));
            if (!fd)
                return false;
            name = unlocked;
            return true;
        }
        if (Names(folderFd, made, file.Get())) {
            fd = std::move(file);
            name = made;
            return true;
        }
        calls.close(file.Release());   // taken for a leftover before the lock: make another
    }
    errno = EEXIST;
    return false;
}

std::optional<SaveResult> ReplaceByRename::Run(SavePlan& plan, const std::function<bool(const AtomicSink&)>& produce)
{
    AtomicFileCalls& calls = SaveSystem::Calls();
    // A file being replaced keeps its owner, group, mode, access list and
    // extended attributes; a new file gets what a plain create gives it there.
    const bool replacing = plan.way == SavePlan::Way::ByRename;
    AccessList list;
    ExtendedAttributes attributes;
    if (replacing) {
        if (!AccessList::Read(plan.OpenedPath(), plan.st.st_mode, list)) {
            if (errno == EINVAL)
                return std::nullopt;   // a list this program cannot read: the file keeps it in place
            return SaveResult::Failed(errno);
        }
        attributes = ExtendedAttributes::Of(plan.OpenedPath());
    }
    // A file an earlier save in place left unfinished is whole once this
    // save's file takes its place: that save's copy may go then.
    SaveResult done;
    if (SaveMark earlier; replacing && SaveMark::On(plan.fd.Get(), earlier) == SaveMark::Found::Marked)
        done.earlierCopy = earlier.copy;
    SweepOnce(plan.folder);

    // A new file is made as a plain create would make it (0666 less the umask,
    // or as the folder's default access list says); the one that will replace
    // a file is this user's alone until it has the old file's access.
    UniqueFd temp;
    std::string tempName;
    if (!MakeTemp(plan.folderFd.Get(), replacing ? 0600 : 0666, temp, tempName)) {
        const int err = errno;
        if (replacing && (err == EACCES || err == EPERM))
            return std::nullopt;   // the folder takes no new file after all
        return SaveResult::Failed(err);
    }
    const CString tempPath = SavePlan::InFolder(plan.folder, tempName);
    // Every way out closes the file; the temporary file goes unless it became
    // the target, and while it goes the lock is still held.
    bool renamed = false;
    struct Cleanup {
        int folderFd;
        UniqueFd& temp;
        const std::string& name;
        bool& renamed;
        ~Cleanup()
        {
            if (!renamed && temp)
                Discard(folderFd, temp, name);
            else if (temp)
                SaveSystem::Calls().close(temp.Release());
        }
    } cleanup{plan.folderFd.Get(), temp, tempName, renamed};

    mode_t keptMode = 0;
    if (replacing) {
        int err = 0;
        switch (CarryOwnerAndAccess(temp.Get(), plan.st, list, keptMode, err)) {
        case Carried::All:
            break;
        case Carried::NotAll:
            return std::nullopt;
        case Carried::Failed:
            return SaveResult::Failed(err);
        }
    }

    int writeError = 0;
    const AtomicSink sink = [&](std::string_view bytes) {
        if (writeError == 0)
            writeError = SaveSystem::WriteAll(temp.Get(), tempPath, bytes.data(), bytes.size(), true);
        return writeError == 0;
    };
    // The cleanup above closes and removes the temporary file on every way out,
    // an exception from the producer included.
    const bool produced = produce(sink);
    if (!produced || writeError != 0)
        return SaveResult::Failed(writeError != 0 ? writeError : ECANCELED);
    if (replacing) {
        // After the bytes, which clear the set-id bits of a file another than
        // the superuser writes, and a program's capabilities whoever writes it;
        // the mode after the owner, whose change clears them too.
        fchmod(temp.Get(), keptMode);
        attributes.CopyTo(temp.Get(), calls.fsetxattr);
    }
    if (const int injected = SaveSystem::InjectedError(AtomicWriteStep::Sync, tempPath))
        return SaveResult::Failed(injected);
    if (const int err = SaveSystem::Sync(temp.Get()))
        return SaveResult::Failed(err);
    if (!SaveSystem::PassesFailHook(tempPath))
        return SaveResult::Failed(EIO);
    // The file stays open, and so locked, until it has its new name: a sweep
    // never takes it for a leftover.
    if (calls.renameat(plan.folderFd.Get(), tempName.c_str(), plan.folderFd.Get(), plan.name.c_str()) != 0)
        return SaveResult::Failed(errno);
    renamed = true;
    // The new name is on disk only once its folder is: until then a power cut
    // can bring the old file back.  The file is written by now, and the old
    // one gone: a failure here is no failure to save, but the save is not
    // known to be on disk.
    if (const int err = SaveSystem::SyncFolder(plan.folderFd.Get(), temp.Get()))
        return SaveResult::Of(SaveError::NotConfirmed, err);
    // The file is saved: its bytes were flushed before the rename, and the
    // folder holding its new name after it.  The close only gives the
    // descriptor back, which it does whatever it answers; an error it reports
    // loses nothing of a file already flushed.
    SaveSystem::InjectedError(AtomicWriteStep::Close, tempPath);
    calls.close(temp.Release());
    return done;
}
