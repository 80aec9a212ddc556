#include "platform/save/UnfinishedSave.h"

#include "platform/save/Checksum64.h"
#include "platform/save/SaveSystem.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

std::optional<std::uint64_t> UnfinishedSave::ChecksumOf(int fd, std::int64_t at, std::int64_t length)
{
    Checksum64 sum;
    std::vector<char> buf(1 << 20);
    for (std::int64_t done = 0; done < length;) {
        const size_t want = size_t(std::min<std::int64_t>(std::int64_t(buf.size()), length - done));
        const ssize_t n = SaveSystem::Calls().pread(fd, buf.data(), want, off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        sum.Add(std::string_view(buf.data(), size_t(n)));
        done += n;
    }
    return sum.Value();
}

namespace {

// Whether the file `fd` of `size` bytes holds the new version whole, as its
// mark "written" says: the new bytes hold their checksum, and what lies past
// them is only the save's own (its copy, where the file is not cut yet).  A
// mark of an earlier version, which recorded no checksum of the new bytes, is
// believed only where the file is exactly as that save leaves it: cut to the
// new length (and then read whole all the same), or ending with the copy
// whose checksum holds.  Any other file was rewritten by another program
// since: it is read as it is, whole, never cut short on an unproven mark.
bool NewBytesWhole(int fd, const SaveMark& mark, std::int64_t size)
{
    if (mark.newLength > size)
        return false;
    if (mark.newChecksum)
        return size <= std::max(mark.newLength, mark.copyAt + mark.oldLength)
               && UnfinishedSave::ChecksumOf(fd, 0, mark.newLength) == *mark.newChecksum;
    return size == mark.newLength
           || (size == mark.copyAt + mark.oldLength
               && UnfinishedSave::ChecksumOf(fd, mark.copyAt, mark.oldLength) == mark.checksum);
}

}   // namespace

UnfinishedSave UnfinishedSave::Look(int fd)
{
    UnfinishedSave found;
    struct stat st {};
    if (SaveSystem::Calls().fstat(fd, &st) != 0)
        return found;
    const std::int64_t size = std::int64_t(st.st_size);
    found.asItIs = {0, size};
    switch (SaveMark::Read(fd, found.raw)) {
    case SaveMark::Found::None:
        return found;
    case SaveMark::Found::NotKept:
        found.kind = Kind::NotKept;
        return found;
    case SaveMark::Found::Marked:
        break;
    }
    found.kind = Kind::Unknown;
    const std::optional<SaveMark> mark = SaveMark::FromBytes(found.raw);
    if (!mark)
        return found;
    found.mark = *mark;
    if (mark->legacy)
        return found;
    // A save never makes its file shorter than the old version before the
    // new one is whole, nor the new version shorter than it is: a mark that
    // names more than the file holds is not this file's.
    const std::int64_t named = mark->phase == SaveMark::Phase::Written ? mark->newLength : mark->oldLength;
    if (named > size) {
        found.kind = Kind::Stray;
        return found;
    }
    switch (mark->phase) {
    case SaveMark::Phase::Copying:
        found.kind = Kind::OldWhole;
        found.asItIs = {0, mark->oldLength};
        return found;
    case SaveMark::Phase::Written:
        if (NewBytesWhole(fd, *mark, size)) {
            found.kind = Kind::NewWhole;
            found.asItIs = {0, mark->newLength};
        } else {
            found.kind = Kind::Stray;
        }
        return found;
    case SaveMark::Phase::Copied:
        break;
    }
    found.kind = Kind::Torn;
    found.asItIs = {0, std::min(size, mark->newLength)};
    if (size >= mark->copyAt + mark->oldLength && ChecksumOf(fd, mark->copyAt, mark->oldLength) == mark->checksum) {
        found.asItWas = Range{mark->copyAt, mark->oldLength};
        return found;
    }
    found.copyMissing = size < mark->copyAt + mark->oldLength;
    found.copyDamaged = !found.copyMissing;
    // The copy is not whole.  The mark may have reached the disk before the
    // copy did (a power cut, where another program's flush wrote the mark
    // first): the front, not yet written over, is then the old version whole,
    // which the copy's checksum proves.
    if (ChecksumOf(fd, 0, mark->oldLength) == mark->checksum) {
        found.kind = Kind::OldWhole;
        found.asItIs = {0, mark->oldLength};
        return found;
    }
    // Nothing proves what the file's bytes are: it is offered as it is, whole.
    found.asItIs = {0, size};
    return found;
}
