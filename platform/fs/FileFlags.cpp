#include "platform/fs/FileFlags.h"

#include <cerrno>
#include <cstring>
#include <linux/fs.h>

namespace {

// The flags a save carries, each with the letter `chattr` and `lsattr` show
// and a name: those a user chooses for a file, which say how its bytes are
// kept, and which a new file in the same folder would otherwise not have or
// have only as the folder gives them.  Direct access (x) is one: the user
// sets it per file (chattr +x) as for a folder's new files, though the file
// system says whether it takes it.  Some only the superuser may set (data
// journalling); a saver who may not is told the flag was not kept.
//
// Not carried:
//   - immutable (i) and append-only (a): a file so marked cannot be saved
//     over (refused before anything is written), and no save makes one so;
//   - the file system's own record of how it stores the bytes: extents,
//     inline data, huge file, attributes in an inode of their own, blocks past
//     the end, compressed clusters and their dirty mark.  It sets them for
//     the new file itself;
//   - encrypted: the folder's encryption policy gives it to every new file
//     there, and no flag can;
//   - verity: it vouches for the old bytes alone (as the integrity measures
//     among the attributes do), and a file so marked cannot be written;
//   - the flags of folders (hashed index, top of hierarchy, synchronous
//     folder updates, case-insensitive, project inheritance, AFS folder): a
//     file saved is never a folder, and the file systems keep none of them
//     on a regular file.
struct Carried {
    unsigned flag;
    char letter;
    const char* name;
};
constexpr Carried kCarried[] = {
    {FS_SECRM_FL, 's', "secure-delete"},    {FS_UNRM_FL, 'u', "undeletable"},
    {FS_COMPR_FL, 'c', "compress"},         {FS_SYNC_FL, 'S', "synchronous"},
    {FS_NODUMP_FL, 'd', "no-dump"},         {FS_NOATIME_FL, 'A', "no-atime"},
    {FS_NOCOMP_FL, 'm', "no-compression"},  {FS_JOURNAL_DATA_FL, 'j', "data-journalling"},
    {FS_NOTAIL_FL, 't', "no-tail-merging"}, {FS_NOCOW_FL, 'C', "no-copy-on-write"},
    {FS_DAX_FL, 'x', "direct-access"},
};

constexpr unsigned CarriedMask()
{
    unsigned mask = 0;
    for (const Carried& c : kCarried)
        mask |= c.flag;
    return mask;
}
constexpr unsigned kCarriedMask = CarriedMask();

// A disk that keeps no such flags (or a file that has none: a pipe, ...).
bool NoFlagsThere(int err)
{
    return err == ENOTTY || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS;
}

}   // namespace

FileFlags FileFlags::Of(int fd, const Getter& get, std::vector<CString>& notKept)
{
    FileFlags flags;
    unsigned all = 0;
    if (get(fd, &all) == 0)
        flags.m_flags = all & kCarriedMask;
    else if (!NoFlagsThere(errno))
        notKept.push_back("the flags (" + CString(std::strerror(errno)) + ")");
    return flags;
}

void FileFlags::CopyTo(int fd, const Getter& get, const Setter& set, std::vector<CString>& notKept) const
{
    // the flags the new file has after a set (those set, where they cannot be read)
    const auto read = [&](unsigned assumed) {
        unsigned now = 0;
        return get(fd, &now) == 0 ? now : assumed;
    };
    unsigned now = read(0);
    // The old file's carried flags, and none of the others it had not (a
    // folder may give new files some); the file system's own as they are.
    const unsigned wanted = (now & ~kCarriedMask) | m_flags;
    if (now != wanted && set(fd, wanted) == 0)
        now = read(wanted);
    // Where the system refused them together, or left some out (btrfs takes
    // no-copy-on-write silently only on an empty file), one at a time, to
    // know which.
    for (const Carried& c : kCarried) {
        if (((now ^ wanted) & c.flag) == 0)
            continue;
        const unsigned next = (now & ~c.flag) | (wanted & c.flag);
        if (set(fd, next) == 0)
            now = read(next);
    }
    // (a flag the folder gave that cannot be taken off loses nothing of the old file's)
    for (const Carried& c : kCarried)
        if ((m_flags & c.flag) != 0 && (now & c.flag) == 0)
            notKept.push_back(Description(c.flag));
}

CString FileFlags::Description(unsigned flag)
{
    for (const Carried& c : kCarried)
        if (c.flag == flag)
            return CString("the flag ") + c.name + " (" + CString(std::string(1, c.letter)) + ")";
    return CString::Formatted("the flag 0x%x", flag);
}
