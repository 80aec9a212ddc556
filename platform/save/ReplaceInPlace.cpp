#include "platform/save/ReplaceInPlace.h"

#include "platform/save/LockWait.h"
#include "platform/save/ReplaceByRename.h"
#include "platform/save/SaveCopy.h"
#include "platform/save/SaveMark.h"
#include "platform/save/SaveSystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char kCapabilitiesName[] = "security.capability";   // a program's, which a write clears
constexpr size_t kInPlacePiece = 1 << 16;                 // the bytes of one write into a file in place
// Beyond the bytes themselves, what a disk that writes changes to fresh
// blocks may need for its own records while the file is rewritten.
constexpr unsigned long long kCopyOnWriteSpare = 4ull << 20;

// Whether the file `fd` lies on a disk that writes every change to fresh
// blocks (btrfs, XFS with shared blocks, ZFS, bcachefs): overwriting a byte
// there needs room, and so does putting an old byte back.  (An XFS disk
// without shared blocks is taken for one too: that asks for more room than it
// needs, never less.)
bool CopyOnWriteDisk(int fd)
{
    constexpr long kBtrfs = 0x9123683E, kXfs = 0x58465342, kZfs = 0x2FC12FC1, kBcachefs = 0xCA451A4E;
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0)
        return false;
    const long type = long(fs.f_type);
    return type == kBtrfs || type == kXfs || type == kZfs || type == kBcachefs;
}

// Makes sure, before a byte of the file `fd` is overwritten, that the disk
// can take `size` new bytes, and, while a write midway may still fail, the
// old bytes (`oldSize`) back: 0, or ENOSPC.  On a disk that writes changes to
// fresh blocks the system cannot reserve that room ahead: the free room is
// measured, for the new bytes, and for the old ones too unless the copy
// shares their blocks (a clone, put back the same way, which costs nothing).
// Elsewhere the room beyond the file's end is reserved without changing its
// length (a save killed after it leaves no zeros at the end), and the old
// bytes go back over blocks the file has; a disk that reserves nothing is
// measured.
struct Room {
    unsigned long long needed = 0;      // measured: the room the save needs
    unsigned long long available = 0;   // and the room there is
};

int MakeRoom(int fd, size_t size, off_t oldSize, bool copyShared, Room& room)
{
    const auto measured = [fd, &room](unsigned long long needed) {
        struct statvfs fs {};
        if (fstatvfs(fd, &fs) != 0 || fs.f_blocks == 0)
            return 0;   // nothing known (or a disk of no fixed size): the writes say it
        room.needed = needed;
        room.available = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
        return room.available >= needed ? 0 : ENOSPC;
    };
    if (copyShared || CopyOnWriteDisk(fd)) {
        const unsigned long long putBack = copyShared ? 0 : static_cast<unsigned long long>(oldSize);
        return measured(size + putBack + kCopyOnWriteSpare + (size + putBack) / 16);
    }
    if (size == 0)
        return 0;
    if (SaveSystem::Calls().fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0)
        return 0;
    const int err = errno;
    if (err == EOPNOTSUPP || err == EINVAL || err == ENOSYS)
        return off_t(size) > oldSize ? measured(size - size_t(oldSize)) : 0;
    return err;
}

// Writes `bytes` into the open file `fd` from its start, cuts it to their
// length and flushes it: 0, or the errno of the step that failed.
int OverwriteWith(int fd, const CString& path, const std::string& bytes)
{
    if (lseek(fd, 0, SEEK_SET) != 0)
        return errno;
    for (size_t done = 0; done < bytes.size();) {
        const size_t piece = std::min(kInPlacePiece, bytes.size() - done);
        if (const int err = SaveSystem::WriteAll(fd, path, bytes.data() + done, piece, true))
            return err;
        done += piece;
    }
    while (ftruncate(fd, off_t(bytes.size())) != 0)
        if (errno != EINTR)
            return errno;
    if (const int injected = SaveSystem::InjectedError(AtomicWriteStep::Sync, path))
        return injected;
    if (const int err = SaveSystem::Sync(fd))
        return err;
    if (!SaveSystem::PassesFailHook(path))
        return EIO;
    return 0;
}

}   // namespace

std::optional<SaveResult> ReplaceInPlace::Run(SavePlan& plan, const std::string& bytes)
{
    const int fd = plan.fd.Get();
    AtomicFileCalls& calls = SaveSystem::Calls();
    switch (TakeFileLock(fd, LOCK_EX, plan.path, {calls.flock, calls.fcntlLock, calls.fstatfs})) {
    case LockTaken::Yes:
        break;
    case LockTaken::InUse:
        return SaveResult::Of(SaveError::InUse, EWOULDBLOCK);
    case LockTaken::NoLocks:
        return SaveResult::Of(SaveError::NoLock, ENOLCK);
    }
    // (the lock goes with the plan's descriptor)
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Another save may have replaced the file while this one waited: its
    // name then names another, which is planned afresh.
    if (!plan.StillNamed())
        return std::nullopt;
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return SaveResult::Failed(errno);
    // A save that an earlier one left unfinished makes the file whole: that
    // save's copy may go once this one is done.
    SaveResult done;
    SaveMark earlier;
    const bool wasMarked = SaveMark::On(fd, earlier) == SaveMark::Found::Marked;
    if (wasMarked)
        done.earlierCopy = earlier.copy;
    // A write by anyone but the superuser clears the set-id bits, and a
    // write by anyone a program's capabilities: given back after the bytes
    // where this user may (the file's owner, the superuser).
    std::string capabilities(64, '\0');
    const ssize_t capabilitiesSize = fgetxattr(fd, kCapabilitiesName, capabilities.data(), capabilities.size());
    capabilities.resize(size_t(std::max<ssize_t>(capabilitiesSize, 0)));
    const auto giveMarksBack = [&] {
        struct stat now {};
        if (fstat(fd, &now) == 0 && (now.st_mode & 07777) != (st.st_mode & 07777))
            fchmod(fd, st.st_mode & 07777);
        if (!capabilities.empty() && fgetxattr(fd, kCapabilitiesName, nullptr, 0) < 0)
            calls.fsetxattr(fd, kCapabilitiesName, capabilities.data(), capabilities.size(), 0);
    };
    // the copy is made as a save's temporary file is, and swept the same way
    // where a kill leaves it before it is whole
    const SaveCopy::TempMaker makeTemp = [](int folderFd, const CString& folder, UniqueFd& file, std::string& name) {
        ReplaceByRename::SweepOnce(folder);
        return ReplaceByRename::MakeTemp(folderFd, 0600, file, name);
    };
    SaveCopy copy;
    if (!copy.Make(fd, plan.folderFd.Get(), plan.folder, plan.name, st, makeTemp)) {
        SaveResult r = SaveResult::Of(SaveError::CopyNotMade, errno);
        r.copy = copy.Tried();
        if (r.sysError == ENOSPC || r.sysError == EDQUOT) {
            r.needed = static_cast<unsigned long long>(st.st_size);
            if (struct statvfs fs{}; fstatvfs(plan.folderFd.Get(), &fs) == 0)
                r.available = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
        }
        return r;
    }
    Room room;
    if (const int err = MakeRoom(fd, bytes.size(), st.st_size, copy.Shared(), room)) {
        copy.Remove();
        SaveResult r = SaveResult::Failed(err);
        r.needed = room.needed;
        r.available = room.available;
        return r;
    }
    // The mark goes on before a byte is overwritten: from here on every open
    // of the file, through any name, by anyone, hears of this save until the
    // file is whole again.  A disk that keeps no mark has the copy beside the
    // file, where every opener looks.
    if (const int err = SaveMark::Now(copy.Path()).SetOn(fd)) {
        if ((err != ENOTSUP && err != EOPNOTSUPP) || !copy.Beside()) {
            copy.Remove();
            if (err == ENOTSUP || err == EOPNOTSUPP)
                return SaveResult::Of(SaveError::NoMark, err);
            return SaveResult::Failed(err);
        }
    }
    if (const int err = OverwriteWith(fd, plan.path, bytes)) {
        if (!copy.PutBack(fd, calls.write)) {
            SaveResult r = SaveResult::Of(SaveError::NotPutBack, err);
            r.copy = copy.Path();
            return r;   // the mark and the copy stay: the copy is the file as it was
        }
        if (wasMarked)
            earlier.SetOn(fd);   // as unfinished as it was
        else
            SaveMark::RemoveFrom(fd);
        giveMarksBack();
        copy.Remove();
        return SaveResult::Failed(err);
    }
    // The file is whole and on disk: the mark goes, and then the copy (a mark
    // that cannot go keeps its copy, which it names).
    const bool unmarked = SaveMark::RemoveFrom(fd) == 0;
    giveMarksBack();
    if (unmarked)
        copy.Remove();
    SaveSystem::InjectedError(AtomicWriteStep::Close, plan.path);
    return done;
}
