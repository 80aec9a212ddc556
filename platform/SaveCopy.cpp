#include "platform/SaveCopy.h"

#include "platform/AccessList.h"
#include "platform/AtomicFile.h"
#include "platform/Services.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

const char kCopyMark[] = ".before-save-";   // + 6 characters of mkstemp
constexpr size_t kNameKept = 100;           // of a file's name in a copy's name in the data folder

// The last part of `path`.
std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file `path` with its folder as the system names it (links in the folder
// resolved), so that every way of naming one file gives one name.
std::string AbsolutePath(const CString& path)
{
    const std::string folder = FolderOf(path).ToStdString();
    char* real = realpath(folder.c_str(), nullptr);
    const std::string base = real ? std::string(real) : folder;
    std::free(real);
    return (base == "/" ? std::string() : base) + "/" + NameOf(path.ToStdString());
}

// A short stable mark of a path (FNV-1a, 64 bits, in hex).
std::string HashOf(const std::string& text)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// The start of the names of the copies of `path` in the data folder.
std::string DataFolderPrefix(const CString& path)
{
    const std::string absolute = AbsolutePath(path);
    return HashOf(absolute) + "-" + NameOf(absolute).substr(0, kNameKept) + kCopyMark;
}

// The start of the names of the copies of `path` beside it.
std::string BesidePrefix(const CString& path)
{
    return "." + NameOf(path.ToStdString()) + kCopyMark;
}

bool IsCopyName(const std::string& name, const std::string& prefix)
{
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

// The groups of the user `uid` (their own among them), where the user database
// knows them.
std::optional<std::vector<gid_t>> KnownGroupsOf(uid_t uid)
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || !found)
        return std::nullopt;
    std::vector<gid_t> groups(64);
    for (int attempt = 0; attempt < 8; ++attempt) {
        int count = int(groups.size());
        if (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) >= 0) {
            groups.resize(size_t(count));
            return groups;
        }
        groups.resize(std::max(size_t(count), groups.size() * 2));
    }
    return std::nullopt;
}

// Gives the copy `fd` beside the file `path` (described by `st`) the read and
// write the file gives each user: its owner and group where this user may give
// them (the superuser), else an access list that names them.  Where that
// cannot be done (a disk without access lists) the copy stays this user's
// alone.
void GiveTheFilesAccess(int fd, const CString& path, const struct stat& st)
{
    AccessList list;
    if (!AccessList::Read(path, st.st_mode, list))
        return;
    if (geteuid() == 0 && fchown(fd, st.st_uid, st.st_gid) != 0)
        fchown(fd, uid_t(-1), st.st_gid);
    struct stat mine {};
    if (fstat(fd, &mine) != 0)
        return;
    const uid_t me = geteuid();
    const bool ownerKept = mine.st_uid == st.st_uid;
    const unsigned myRights =
        ownerKept || me == 0 ? list.OwnerRights() : list.RightsOf(me, OwnGroups(), st.st_uid, st.st_gid);
    const AccessList kept = list.ForNewOwnerAndGroup(st.st_uid, st.st_gid, mine.st_uid, mine.st_gid, myRights,
                                                     ownerKept ? std::nullopt : KnownGroupsOf(st.st_uid));
    if (kept.SetOn(fd, ::fsetxattr) != 0 && kept.IsModeAlone())
        fchmod(fd, kept.PermissionBits());
}

// Copies `size` bytes of `from`, from its start, to `to` through `write` (as
// write(2), at the file's offset).
bool CopyBytes(int from, int to, off_t size, const SaveCopy::Writer& write)
{
    char buf[1 << 16];
    for (off_t at = 0; at < size;) {
        const ssize_t n = pread(from, buf, size_t(std::min<off_t>(off_t(sizeof buf), size - at)), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;   // shorter than it was: the copy would not be the file
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                if (w == 0)
                    errno = EIO;
                return false;
            }
            done += w;
        }
        at += n;
    }
    return true;
}

// Renames `from` to `to` where no file is named `to` yet.  A file system that
// cannot rename so (some network shares: EINVAL) is asked first whether the
// name is free.
bool RenameToFree(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    if (struct stat st{}; lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

bool SyncFd(int fd)
{
    while (fsync(fd) != 0)
        if (errno != EINTR)
            return errno == EINVAL;   // a file system that cannot flush folders
    return true;
}

// Makes the folders of `path` that are missing, each of mode 0700.
bool MakeFolders(const std::string& path)
{
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}   // namespace

SaveCopy::~SaveCopy()
{
    if (m_fd >= 0)
        close(m_fd);
}

CString SaveCopy::DataFolder()
{
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        base = data;
    else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && h[0] == '/')
            home = h;
        else {
            struct passwd pw {};
            struct passwd* found = nullptr;
            std::vector<char> buf(16384);
            if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && pw.pw_dir)
                home = pw.pw_dir;
        }
        if (home.empty())
            return CString();
        base = home + "/.local/share";
    }
    return CString(base + "/quillon/unfinished-saves");
}

bool SaveCopy::Make(int fd, const CString& path, const struct stat& st, const TempMaker& makeTemp)
{
    // beside the file, where its folder takes one; else in the data folder
    CString folder = FolderOf(path);
    CString temp;
    int copy = makeTemp(folder, temp);
    const bool beside = copy >= 0;
    if (!beside) {
        const int err = errno;
        folder = DataFolder();
        if (folder.IsEmpty() || !MakeFolders(folder.ToStdString())) {
            errno = err;
            return false;
        }
        copy = makeTemp(folder, temp);
        if (copy < 0)
            return false;
    }
    m_fd = copy;
    m_path = temp;
    m_folder = folder;
    if (beside)
        GiveTheFilesAccess(copy, path, st);
    // reserved whole first, so that a full disk refuses the copy at once
    if (st.st_size > 0) {
        const int reserved = posix_fallocate(copy, 0, st.st_size);
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            Remove();
            errno = reserved;
            return false;
        }
    }
    // The copy takes its own name only once it is whole and on disk: a save
    // killed while it copies leaves a temporary file (which the next save's
    // sweep there removes), never a copy that an open would take for the file
    // as it was.  Its name ends as the temporary file's did.
    const std::string tempName = temp.ToStdString();
    const std::string named = m_folder.ToStdString() + "/" + (beside ? BesidePrefix(path) : DataFolderPrefix(path))
                              + tempName.substr(tempName.size() - 6);
    if (!CopyBytes(fd, copy, st.st_size, ::write) || !SyncFd(copy) || !RenameToFree(tempName, named)) {
        const int err = errno;
        Remove();
        errno = err;
        return false;
    }
    m_path = CString(named);
    if (const int err = SyncFolder(m_folder, m_fd)) {
        Remove();
        errno = err;
        return false;
    }
    return true;
}

bool SaveCopy::PutBack(int fd, const Writer& write) const
{
    struct stat st {};
    if (fstat(m_fd, &st) != 0 || lseek(fd, 0, SEEK_SET) != 0 || !CopyBytes(m_fd, fd, st.st_size, write))
        return false;
    while (ftruncate(fd, st.st_size) != 0)
        if (errno != EINTR)
            return false;
    return SyncFd(fd);
}

void SaveCopy::Remove()
{
    if (m_fd < 0)
        return;
    unlink(m_path);
    SyncFolder(m_folder, m_fd);
    close(m_fd);
    m_fd = -1;
}

std::vector<CString> SaveCopy::Left(const CString& linkOrPath)
{
    const CString path = SaveTargetOf(linkOrPath);
    std::vector<std::pair<struct timespec, std::string>> found;
    const auto look = [&found](const std::string& folder, const std::string& prefix) {
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            return;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            struct stat st {};
            const std::string full = folder + "/" + name;
            if (IsCopyName(name, prefix) && lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                found.emplace_back(st.st_mtim, full);
        }
        closedir(dir);
    };
    look(FolderOf(path).ToStdString(), BesidePrefix(path));
    if (const CString data = DataFolder(); !data.IsEmpty())
        look(data.ToStdString(), DataFolderPrefix(path));
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec     ? a.first.tv_sec < b.first.tv_sec
               : a.first.tv_nsec != b.first.tv_nsec ? a.first.tv_nsec < b.first.tv_nsec
                                                    : a.second < b.second;
    });
    std::vector<CString> copies;
    for (const auto& [stamp, name] : found)
        copies.emplace_back(name);
    return copies;
}

CString SaveCopy::UnfinishedSaveMessage(const CString& path, const std::vector<CString>& copies)
{
    if (copies.empty())
        return CString();
    const auto shown = [](const CString& p) { return CString::FromUtf8(p.View()); };
    CString text = "The last save of " + shown(path)
                   + " did not finish: the file may hold part of the new version and part of the old one, and "
                     "still look whole.\n\nThe file as it was before that save lies at "
                   + shown(copies.back()) + ".";
    if (copies.size() > 1) {
        text += "\n\nEarlier saves that did not finish left these copies:";
        for (size_t i = 0; i + 1 < copies.size(); ++i)
            text += "\n" + shown(copies[i]);
    }
    return text + "\n\nOnce you have checked the file, you may delete the copy.\n\nOpen " + shown(path)
           + " as it is now?";
}

bool SaveCopy::ConfirmOpen(const CString& path)
{
    // A save in place holds the file's lock for as long as its copy exists:
    // the open waits for a save still running (up to 30 s), so that its copy
    // is not taken for one a killed save left.
    const int fd = open(SaveTargetOf(path), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    for (int tenths = 0; fd >= 0 && tenths < 300; ++tenths) {
        if (flock(fd, LOCK_SH | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR))
            break;   // (a file system without locks has no save to wait for)
        usleep(100000);
    }
    const std::vector<CString> copies = Left(path);
    if (fd >= 0)
        close(fd);
    return copies.empty()
           || AfxMessageBox(UnfinishedSaveMessage(path, copies), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2)
                  == IDYES;
}
