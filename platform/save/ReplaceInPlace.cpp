#include "platform/save/ReplaceInPlace.h"

#include "platform/save/Checksum64.h"
#include "platform/save/LockWait.h"
#include "platform/save/SaveSystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

const char kCapabilitiesName[] = "security.capability";   // a program's, which a write clears
constexpr size_t kPiece = 1 << 20;                        // the bytes of one write into the file, and of one read of it
constexpr unsigned long long kLeastSpare = 64 << 10;      // of the room a rewrite needs for a disk's own records

// Whether the file `fd` lies on a disk that writes every change to fresh
// blocks (btrfs, XFS, ZFS, bcachefs): overwriting a byte there needs room, and
// so does putting an old byte back.  (An XFS disk without shared blocks is
// taken for one too: that asks for more room than it needs, never less.)
bool CopyOnWriteDisk(int fd)
{
    constexpr long kBtrfs = 0x9123683E, kXfs = 0x58465342, kZfs = 0x2FC12FC1, kBcachefs = 0xCA451A4E;
    struct statfs fs {};
    if (SaveSystem::Calls().fstatfs(fd, &fs) != 0)
        return false;
    const long type = long(fs.f_type);
    return type == kBtrfs || type == kXfs || type == kZfs || type == kBcachefs;
}

bool NoMarksKept(int err)
{
    return err == ENOTSUP || err == EOPNOTSUPP;
}

bool DiskFullError(int err)
{
    return err == ENOSPC || err == EDQUOT;
}

// The room free on the disk of `fd`, where it has a fixed size.
std::optional<unsigned long long> RoomOn(int fd)
{
    struct statvfs fs {};
    if (SaveSystem::Calls().fstatvfs(fd, &fs) != 0 || fs.f_blocks == 0)
        return std::nullopt;
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
}

// `value` rounded up to a multiple of `step`.
std::int64_t AlignUp(std::int64_t value, std::int64_t step)
{
    return (value + step - 1) / step * step;
}

// Copies `length` bytes of `fd` from `from` to `to` (the runs do not
// overlap), a piece at a time; the checksum of what was copied goes to `sum`.
int CopyWithin(int fd, const CString& path, std::int64_t from, std::int64_t length, std::int64_t to, Checksum64& sum)
{
    std::vector<char> buf(kPiece);
    for (std::int64_t done = 0; done < length;) {
        const size_t piece = size_t(std::min<std::int64_t>(std::int64_t(kPiece), length - done));
        if (const int err = SaveSystem::ReadAllAt(fd, buf.data(), piece, off_t(from + done)))
            return err;
        sum.Add(std::string_view(buf.data(), piece));
        if (const int err = SaveSystem::WriteAllAt(fd, path, buf.data(), piece, off_t(to + done), false))
            return err;
        done += std::int64_t(piece);
    }
    return 0;
}

// Puts `length` bytes of `fd` from `from` at `to` (the runs do not overlap,
// and both begin at a whole block of `block` bytes): cloned where the disk
// shares blocks, which costs no room, else copied.  A clone may end off a
// block only at the end of the file, so elsewhere the whole blocks are
// cloned and only the last part of one copied.  `beforeCopy` is told how
// many bytes are left to copy before any is (it may refuse with an errno);
// the checksum of the bytes put there goes to `sum`, where given.
int CloneOrCopy(int fd, const CString& path, std::int64_t from, std::int64_t length, std::int64_t to,
                std::int64_t block, Checksum64* sum, const std::function<int(std::int64_t copied)>& beforeCopy = {})
{
    AtomicFileCalls& calls = SaveSystem::Calls();
    std::int64_t cloned = 0;
    if (length > 0 && calls.ficlonerange(fd, fd, off_t(from), off_t(length), off_t(to)) == 0)
        cloned = length;
    else if (const std::int64_t blocks = length / block * block;
             length > 0 && errno == EINVAL && blocks > 0 && blocks < length
             && calls.ficlonerange(fd, fd, off_t(from), off_t(blocks), off_t(to)) == 0)
        cloned = blocks;
    if (beforeCopy)
        if (const int err = beforeCopy(length - cloned))
            return err;
    Checksum64 unused;
    Checksum64& kept = sum ? *sum : unused;
    if (cloned > 0 && sum) {
        // (read from the source, which is likely in memory still; the clone
        // is not)
        std::vector<char> buf(kPiece);
        for (std::int64_t done = 0; done < cloned;) {
            const size_t piece = size_t(std::min<std::int64_t>(std::int64_t(kPiece), cloned - done));
            if (const int err = SaveSystem::ReadAllAt(fd, buf.data(), piece, off_t(from + done)))
                return err;
            kept.Add(std::string_view(buf.data(), piece));
            done += std::int64_t(piece);
        }
    }
    return CopyWithin(fd, path, from + cloned, length - cloned, to + cloned, kept);
}

}   // namespace

ReplaceInPlace::ReplaceInPlace(SavePlan& plan, const std::string& bytes, const struct stat& st)
    : m_plan(plan), m_bytes(bytes), m_fd(plan.fd.Get()), m_st(st)
{
    // The copy begins at a whole block (so that a disk that shares blocks can
    // clone it) and a whole page (so that an open can map it).
    while (m_alignment < std::int64_t(st.st_blksize) && m_alignment < (1 << 20))
        m_alignment *= 2;
    // (a clone's whole blocks are the disk's)
    if (st.st_blksize > 0 && m_alignment % std::int64_t(st.st_blksize) == 0)
        m_block = std::int64_t(st.st_blksize);
}

std::optional<SaveResult> ReplaceInPlace::Run(SavePlan& plan, const std::string& bytes, const FileIdentity& opened)
{
    const int fd = plan.fd.Get();
    AtomicFileCalls& calls = SaveSystem::Calls();
    const auto refused = [&plan](SaveError error, int err) {
        SaveResult r = SaveResult::Of(error, err);
        r.whyInPlace = plan.whyInPlace;
        return r;
    };
    switch (TakeFileLock(fd, LOCK_EX, plan.path, {calls.flock, calls.fcntlLock, calls.fstatfs})) {
    case LockTaken::Yes:
        break;
    case LockTaken::InUse:
        return refused(SaveError::InUse, EWOULDBLOCK);
    case LockTaken::NoLocks:
        return refused(SaveError::NoLock, ENOLCK);
    }
    // (the lock goes with the plan's descriptor)
    calls.fcntl(fd, F_SETFL, calls.fcntl(fd, F_GETFL, 0) & ~O_NONBLOCK);
    // Another save may have replaced the file while this one waited: its
    // name then names another, which is planned afresh.
    if (!plan.StillNamed())
        return std::nullopt;
    struct stat st {};
    if (calls.fstat(fd, &st) != 0)
        return SaveResult::Failed(errno);
    // A colleague's save may have changed the file while this one waited.
    if (std::optional<SaveResult> changed = plan.ChangedSince(opened))
        return changed;
    ReplaceInPlace save(plan, bytes, st);
    SaveResult r = save.Save();
    if (!opened.known)
        r.kept = FileIdentity();   // (only a file the user read is known again)
    if (r.sysError == EDQUOT)
        r.quotaOf = st.st_uid;   // (the file's blocks count against its owner's quota, whoever writes them)
    return r;
}

// Sets the mark as it now is and flushes it: 0 or the errno.
int ReplaceInPlace::SetMark()
{
    if (const int err = m_mark.Write(m_fd))
        return err;
    return SaveSystem::Sync(m_fd);
}

// The first mark could not be set: nothing of the file has changed.  A disk
// that keeps no mark, or a file whose attributes leave no room for one (ext4
// keeps all of a file's attributes in one block), is no full disk.
SaveResult ReplaceInPlace::MarkRefused(int err)
{
    SaveResult r;
    if (NoMarksKept(err)) {
        r = SaveResult::Of(SaveError::NoMark, err);
    } else if (err == ENOSPC || err == E2BIG || err == ERANGE || err == EDQUOT) {
        const std::optional<unsigned long long> room = RoomOn(m_fd);
        if (err != EDQUOT && (!room || *room >= (1u << 20))) {
            r = SaveResult::Of(SaveError::MarkNoRoom, err);
        } else {
            r = SaveResult::Failed(err);
            r.available = room.value_or(0);
        }
    } else {
        r = SaveResult::Failed(err);
    }
    r.whyInPlace = m_plan.whyInPlace;
    return r;
}

// Makes sure, before a byte of the file is overwritten, that the disk can
// take the new bytes, the `copied` bytes of the copy that are not a clone,
// and, while a write may still fail, the old bytes back: 0, or ENOSPC with
// the figures in `full`.  A disk that writes changes to fresh blocks cannot
// reserve room ahead: its free room is measured, with a spare in proportion
// to the save for its own records.  Elsewhere the room up to the copy's end is reserved without
// changing the file's length (a save killed after it leaves no zeros at the
// end); a disk that reserves nothing is measured.
int ReplaceInPlace::MakeRoom(std::int64_t copied, SaveResult& full)
{
    const std::int64_t oldLength = m_mark.oldLength, newLength = m_mark.newLength;
    const auto measured = [&](unsigned long long needed, unsigned long long spare) {
        const std::optional<unsigned long long> room = RoomOn(m_fd);
        if (!room || *room >= needed + spare)
            return 0;   // (nothing known, or a disk of no fixed size: the writes say it)
        full.needed = needed + spare;
        full.spare = spare;
        full.available = *room;
        return ENOSPC;
    };
    if (CopyOnWriteDisk(m_fd)) {
        // (the copy, and its way back: a put-back clones back what was
        // cloned but for the last part of a block, which it copies)
        const std::int64_t putBack = AlignUp(copied == 0 ? oldLength % m_block : copied, m_block);
        const unsigned long long bytes =
            static_cast<unsigned long long>(newLength) + static_cast<unsigned long long>(copied + putBack);
        return measured(bytes, std::max(kLeastSpare, bytes / 16));
    }
    // Room for the copy and for what the new bytes add past the old end is
    // measured; only the latter is reserved (a copy that meets a full disk
    // all the same ends the save with the front untouched).
    const unsigned long long grows = static_cast<unsigned long long>(std::max<std::int64_t>(newLength - oldLength, 0));
    if (const int err = measured(static_cast<unsigned long long>(copied) + grows, 0))
        return err;
    if (grows == 0)
        return 0;
    if (SaveSystem::Calls().fallocate(m_fd, FALLOC_FL_KEEP_SIZE, off_t(oldLength), off_t(grows)) == 0)
        return 0;
    const int err = errno;
    if (err == EOPNOTSUPP || err == EINVAL || err == ENOSYS)
        return 0;   // (a disk that reserves nothing: measured above)
    if (DiskFullError(err)) {
        full.needed = static_cast<unsigned long long>(copied) + grows;
        full.available = RoomOn(m_fd).value_or(0);
    }
    return err;
}

// Puts the old bytes (the file's front up to the mark's old length) at the
// mark's place for the copy, cloned where the disk shares blocks, once the
// room for what is copied is made sure of.  The checksum goes into the mark
// (an open checks the tail against it, so a clone that went wrong is never
// taken for the copy).
int ReplaceInPlace::CopyToTail(SaveResult& full)
{
    Checksum64 sum;
    if (const int err = CloneOrCopy(m_fd, m_plan.path, 0, m_mark.oldLength, m_mark.copyAt, m_block, &sum,
                                    [&](std::int64_t copied) { return MakeRoom(copied, full); }))
        return err;
    m_mark.checksum = sum.Value();
    return 0;
}

// Writes the new bytes over the file's front and flushes them: 0, or the
// errno of the step that failed.
int ReplaceInPlace::WriteFront()
{
    for (size_t done = 0; done < m_bytes.size();) {
        const size_t piece = std::min(kPiece, m_bytes.size() - done);
        if (const int err = SaveSystem::WriteAllAt(m_fd, m_plan.path, m_bytes.data() + done, piece, off_t(done), true))
            return err;
        done += piece;
    }
    if (const int injected = SaveSystem::InjectedError(AtomicWriteStep::Sync, m_plan.path))
        return injected;
    if (const int err = SaveSystem::Sync(m_fd))
        return err;
    return SaveSystem::PassesFailHook(m_plan.path) ? 0 : EIO;
}

// Puts the old bytes from the tail back over the front and flushes them (a
// clone back may bring bytes past the old length, which are cut off after).
int ReplaceInPlace::RestoreFront()
{
    if (const int err = CloneOrCopy(m_fd, m_plan.path, m_mark.copyAt, m_mark.oldLength, 0, m_block, nullptr))
        return err;
    return SaveSystem::Sync(m_fd);
}

// Ends a save that has not changed the file's front (or whose old bytes are
// back there) as it began: the copy's mark turned back to "copying" (so that
// the tail may go), the file cut to its old length, and the earlier mark put
// back or the mark taken off, each flushed.  A step that fails leaves the mark
// telling the truth, and the result says a mark is left.
SaveResult ReplaceInPlace::Abandon(SaveResult result)
{
    result.whyInPlace = m_plan.whyInPlace;
    result.markLeft = true;
    if (m_mark.phase != SaveMark::Phase::Copying) {
        m_mark.phase = SaveMark::Phase::Copying;
        if (SetMark() != 0)
            return result;
    }
    if (SaveSystem::Cut(m_fd, off_t(m_mark.oldLength)) != 0 || SaveSystem::Sync(m_fd) != 0)
        return result;
    if (m_earlierRaw.empty() ? SaveMark::Remove(m_fd) : SaveMark::WriteRaw(m_fd, m_earlierRaw))
        return result;
    // (a flush of that which fails leaves no mark of this save on the file,
    // and at worst brings back one that says the file is whole as it was)
    result.markLeft = !m_earlierRaw.empty();
    SaveSystem::Sync(m_fd);
    // The file holds what it held before the save, byte for byte, though the
    // save's own steps changed its time: the file the user read, still.
    result.kept = FileIdentity::OfOpen(m_fd);
    return result;
}

// A write over the front failed: the old bytes go back from the tail, and the
// save ends as it began.  Where they cannot be put back the mark stays as it
// is (the copy whole in the tail), and the next open offers them.
SaveResult ReplaceInPlace::PutBack(int err)
{
    if (RestoreFront() != 0) {
        SaveResult r = SaveResult::Of(SaveError::NotPutBack, err);
        r.markLeft = true;
        return r;
    }
    SaveResult r = Abandon(SaveResult::Failed(err));
    GiveMarksBack();
    return r;
}

// A write by anyone but the superuser clears the set-id bits, and a write by
// anyone a program's capabilities: given back after the bytes where this user
// may (the file's owner, the superuser).
void ReplaceInPlace::GiveMarksBack()
{
    AtomicFileCalls& calls = SaveSystem::Calls();
    struct stat now {};
    if (calls.fstat(m_fd, &now) == 0 && (now.st_mode & 07777) != (m_st.st_mode & 07777))
        calls.fchmod(m_fd, m_st.st_mode & 07777);
    if (!m_capabilities.empty() && calls.fgetxattr(m_fd, kCapabilitiesName, nullptr, 0) < 0)
        calls.fsetxattr(m_fd, kCapabilitiesName, m_capabilities.data(), m_capabilities.size(), 0);
}

// The new bytes are whole and on disk: the mark says so first, then the file
// is cut to their length and the mark taken off.  A step of that which fails
// leaves the file holding the new version, and a mark that says so.
SaveResult ReplaceInPlace::Finish()
{
    // The mark says "written" and the file is cut in one flush: where only
    // the cut reached the disk, the mark says the copy is gone, and an open
    // offers the file as it is, which is the new version whole.
    // (with the checksum of the new bytes: an open believes the mark only of
    // a file whose front still holds them)
    m_mark.phase = SaveMark::Phase::Written;
    m_mark.newChecksum = Checksum64::Of(m_bytes);
    if (const int err = m_mark.Write(m_fd))
        return PutBack(err);
    const auto notTidied = [this](int err) {
        GiveMarksBack();
        SaveResult r = SaveResult::Of(SaveError::NotTidied, err);
        r.markLeft = true;
        r.written = FileIdentity::OfOpen(m_fd);
        return r;
    };
    if (const int err = SaveSystem::Cut(m_fd, off_t(m_bytes.size())))
        return notTidied(err);
    if (const int err = SaveSystem::Sync(m_fd))
        return notTidied(err);
    // (after the cut, which clears them too)
    GiveMarksBack();
    // The mark goes last, and need not be flushed: should a power cut bring
    // it back, it says what the file holds, the new version whole.
    if (const int err = SaveMark::Remove(m_fd))
        return notTidied(err);
    SaveSystem::InjectedError(AtomicWriteStep::Close, m_plan.path);
    SaveResult done;
    done.written = FileIdentity::OfOpen(m_fd);
    return done;
}

SaveResult ReplaceInPlace::Save()
{
    AtomicFileCalls& calls = SaveSystem::Calls();
    m_capabilities.assign(64, '\0');
    const ssize_t capabilitiesSize =
        calls.fgetxattr(m_fd, kCapabilitiesName, m_capabilities.data(), m_capabilities.size());
    m_capabilities.resize(size_t(std::max<ssize_t>(capabilitiesSize, 0)));

    // What an earlier save that did not finish left decides what the old
    // bytes are: the front where it is whole, the copy in the tail where the
    // front is torn, else the file as it is (whose mark a failure puts back).
    const UnfinishedSave earlier = UnfinishedSave::Look(m_fd);
    if (earlier.kind == UnfinishedSave::Kind::Torn && earlier.asItWas)
        return SaveOverTorn(earlier);
    const bool frontWhole =
        earlier.kind == UnfinishedSave::Kind::OldWhole || earlier.kind == UnfinishedSave::Kind::NewWhole;
    const std::int64_t oldLength = frontWhole ? earlier.asItIs.length : std::int64_t(m_st.st_size);
    if (earlier.Marked() && !frontWhole)
        m_earlierRaw = earlier.raw;
    const std::int64_t newLength = std::int64_t(m_bytes.size());

    // 1. The mark, before anything of the file changes: from here on every
    // open of the file, through any name, by anyone, hears of this save, and
    // knows from its phase what the file holds.
    m_mark = SaveMark::Begin(oldLength, newLength, AlignUp(std::max(oldLength, newLength), m_alignment));
    if (const int err = m_mark.Write(m_fd))
        return MarkRefused(err);
    if (const int err = SaveSystem::Sync(m_fd))
        return Abandon(SaveResult::Failed(err));
    // 2. The old bytes to the tail (what lay past them, an earlier save's
    // leftover, goes first), flushed, and their checksum recorded.
    if (m_st.st_size > oldLength)
        if (const int err = SaveSystem::Cut(m_fd, off_t(oldLength)))
            return Abandon(SaveResult::Failed(err));
    SaveResult full;
    if (const int err = CopyToTail(full)) {
        // (a full disk says how much room the save needed where that was
        // measured, and the room there is)
        SaveResult r = SaveResult::Failed(err);
        if (DiskFullError(err) && full.needed > 0) {
            r.needed = full.needed;
            r.spare = full.spare;
            r.available = full.available;
        }
        return Abandon(r);
    }
    // (the copy and the mark that records it in one flush: a mark whose copy
    // did not reach the disk is found out by its checksum, and the front is
    // still the old file then)
    m_mark.phase = SaveMark::Phase::Copied;
    if (const int err = m_mark.Write(m_fd))
        return Abandon(SaveResult::Failed(err));
    if (const int err = SaveSystem::Sync(m_fd))
        return Abandon(SaveResult::Failed(err));
    // 3. The new bytes over the front.
    if (const int err = WriteFront())
        return PutBack(err);
    return Finish();
}

// The file's front is torn by an earlier save, and its old bytes lie whole in
// the tail: they stay this save's copy (moved past the new bytes' end where
// these would reach them), under this save's mark.  A failure leaves the file
// as unfinished as it was, its copy whole.
SaveResult ReplaceInPlace::SaveOverTorn(const UnfinishedSave& earlier)
{
    m_mark = SaveMark::Begin(earlier.mark.oldLength, std::int64_t(m_bytes.size()), earlier.mark.copyAt);
    m_mark.phase = SaveMark::Phase::Copied;
    m_mark.checksum = earlier.mark.checksum;
    const std::int64_t length = m_mark.oldLength;
    const auto unfinished = [this](int err) {
        SaveResult r = SaveResult::Of(SaveError::NotPutBack, err);
        r.markLeft = true;
        r.whyInPlace = m_plan.whyInPlace;
        return r;
    };
    // (before the front is written: the file is as torn as it was, under the
    // earlier save's mark)
    const auto stillTorn = [](SaveResult r) {
        r.markLeft = true;
        r.stillTorn = true;
        return r;
    };
    if (m_mark.newLength > m_mark.copyAt) {
        const std::int64_t moved = AlignUp(std::max(m_mark.newLength, m_mark.copyAt + length), m_alignment);
        if (const int err = CloneOrCopy(m_fd, m_plan.path, m_mark.copyAt, length, moved, m_block, nullptr))
            return stillTorn(SaveResult::Failed(err));
        if (UnfinishedSave::ChecksumOf(m_fd, moved, length) != m_mark.checksum)
            return stillTorn(SaveResult::Failed(EIO));
        if (const int err = SaveSystem::Sync(m_fd))
            return stillTorn(SaveResult::Failed(err));
        m_mark.copyAt = moved;
    }
    if (const int err = m_mark.Write(m_fd))
        return stillTorn(MarkRefused(err));
    if (const int err = SaveSystem::Sync(m_fd))
        return unfinished(err);
    if (const int err = WriteFront())
        return unfinished(err);
    return Finish();
}
