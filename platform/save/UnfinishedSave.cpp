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
    switch (mark->phase) {
    case SaveMark::Phase::Copying:
        if (size >= mark->oldLength) {
            found.kind = Kind::OldWhole;
            found.asItIs = {0, mark->oldLength};
        }
        return found;
    case SaveMark::Phase::Written:
        if (size >= mark->newLength) {
            found.kind = Kind::NewWhole;
            found.asItIs = {0, mark->newLength};
        }
        return found;
    case SaveMark::Phase::Copied:
        break;
    }
    found.kind = Kind::Torn;
    found.asItIs = {0, std::min(size, mark->newLength)};
    if (size < mark->copyAt + mark->oldLength) {
        found.copyMissing = true;
        return found;
    }
    if (ChecksumOf(fd, mark->copyAt, mark->oldLength) != mark->checksum) {
        found.copyDamaged = true;
        return found;
    }
    found.asItWas = Range{mark->copyAt, mark->oldLength};
    return found;
}
