#include "platform/save/SaveCopy.h"

#include "platform/DateTime.h"
#include "platform/Services.h"
#include "platform/fs/AccessList.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/LockWait.h"
#include "platform/save/ReadLock.h"
#include "platform/save/SaveMark.h"
#include "platform/save/SavePlan.h"
#include "platform/save/SaveSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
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

// The longest start of `text` of at most `bytes` bytes that does not cut a
// character of UTF-8 in two.
std::string CutAt(const std::string& text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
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
    return HashOf(absolute) + "-" + CutAt(NameOf(absolute), kNameKept) + kCopyMark;
}

// The longest name the folder of `path` takes.
long LongestName(const std::string& folder)
{
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? longest : 255;
}

// The start of the names of the copies of `path` beside it.
std::string BesidePrefix(const CString& path)
{
    const std::string whole =
        SaveCopy::BesideName(NameOf(path.ToStdString()), "XXXXXX", LongestName(FolderOf(path).ToStdString()));
    return whole.substr(0, whole.size() - 6);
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
void GiveTheFilesAccess(int fd, int fileFd, const struct stat& st)
{
    AccessList list;
    if (!AccessList::Read(CString("/proc/self/fd/" + std::to_string(fileFd)), st.st_mode, list))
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

// Renames `from` to `to` in the folder `folderFd` where no file is named `to`
// yet.  A file system that cannot rename so (some network shares: EINVAL) is
// asked first whether the name is free.
bool RenameToFree(int folderFd, const std::string& from, const std::string& to)
{
    if (renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    if (struct stat st{}; fstatat(folderFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return SaveSystem::Calls().renameat(folderFd, from.c_str(), folderFd, to.c_str()) == 0;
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

// The local date and time of `when` as "14/12/2026 at 3:07 pm", whatever the
// process's locale; empty where it cannot be shown.
CString DateAndTimeOf(time_t when)
{
    const CTime t(static_cast<int64_t>(when));
    const CString date = t.Format("%d/%m/%Y");
    CString half = t.Format("%p");
    if (date.IsEmpty() || half.IsEmpty())
        return CString();
    return date + " at " + t.Format("%#I:%M") + " " + half.MakeLower();
}

// What an open of `path` says where the file carries the mark `mark` of a
// save by `who` that did not finish: when it began, where the file as it was
// lies, and what each answer opens.  `note` (where given) says why that copy
// cannot be opened: then only the file as it is, or nothing, is offered.
CString MarkedSaveMessage(const CString& path, const SaveMark& mark, const CString& who, const CString& note)
{
    const auto shown = [](const CString& p) { return CString::FromUtf8(p.View()); };
    CString text = "The last save of " + shown(path)
                   + " did not finish: the file may hold part of the new version and part of the old one, and "
                     "still look whole.";
    if (const CString when = mark.started != 0 ? DateAndTimeOf(mark.started) : CString(); !when.IsEmpty())
        text += "\n\nThat save was begun by " + who + " on " + when + ".";
    text += "\n\nThe file as it was before that save lies at "
            + (mark.copy.IsEmpty() ? CString("(a place its mark does not name)") : shown(mark.copy)) + ".";
    if (!note.IsEmpty())
        return text + "\n\n" + note + "\n\nOpen " + shown(path) + " as it is now?";
    return text
           + "\n\nOnce you have checked the file, you may delete the copy.\n\n"
             "Yes: open the file as it is now.\n"
             "No: open the file as it was before that save (its copy); saving it then makes the file whole again.\n"
             "Cancel: open nothing.";
}

// Whether the user `uid` may write a file of `list` owned by `st`'s owner
// and group (where the system knows their groups).
bool MayWrite(uid_t uid, const AccessList& list, const struct stat& st)
{
    if (uid == 0 || uid == st.st_uid)
        return uid == 0 || (list.OwnerRights() & 2) != 0;
    const std::optional<std::vector<gid_t>> groups = KnownGroupsOf(uid);
    return (list.RightsOf(uid, groups.value_or(std::vector<gid_t>{}), st.st_uid, st.st_gid) & 2) != 0;
}

// Whether `copy` (the file a mark names, as lstat describes it) can be the
// copy a save made: a regular file named as copies are, of the saver's or of
// the user who opens the file (no one else can make a file theirs).
bool LooksLikeCopyOf(const SaveMark& mark, const struct stat& copy)
{
    const std::string name = NameOf(mark.copy.ToStdString());
    const size_t at = name.rfind(kCopyMark);
    if (!S_ISREG(copy.st_mode) || (copy.st_uid != mark.uid && copy.st_uid != geteuid()) || at == std::string::npos
        || name.size() != at + std::strlen(kCopyMark) + 6)
        return false;
    return std::all_of(name.begin() + long(at + std::strlen(kCopyMark)), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

}   // namespace

std::string SaveCopy::BesideName(const std::string& name, const std::string& suffix, long longest)
{
    const std::string whole = "." + name + kCopyMark + suffix;
    if (whole.size() <= size_t(longest))
        return whole;
    // "~" and a mark of the whole name keep copies of different files apart
    const std::string mark = "~" + HashOf(name).substr(0, 8);
    const size_t room = size_t(longest) - (1 + std::strlen(kCopyMark) + suffix.size() + mark.size());
    return "." + CutAt(name, room) + mark + kCopyMark + suffix;
}

SaveCopy::~SaveCopy() = default;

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

bool SaveCopy::Make(int fd, int folderFd, const CString& folder, const std::string& name, const struct stat& st,
                    const TempMaker& makeTemp)
{
    AtomicFileCalls& calls = SaveSystem::Calls();
    // beside the file, where its folder takes one; else in the data folder
    UniqueFd copy;
    std::string temp;
    m_tried = FolderOf(CString(AbsolutePath(folder + "/" + CString(name))));
    m_beside = makeTemp(folderFd, folder, copy, temp);
    if (m_beside) {
        m_folderFd.Reset(fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
        m_folder = FolderOf(CString(AbsolutePath(folder + "/" + CString(name))));
    } else {
        const int err = errno;
        const CString data = DataFolder();
        if (!data.IsEmpty())
            m_tried += " and " + data;
        if (data.IsEmpty() || !MakeFolders(data.ToStdString())) {
            errno = err;
            return false;
        }
        m_folderFd.Reset(open(data, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!m_folderFd || !makeTemp(m_folderFd.Get(), data, copy, temp))
            return false;
        m_folder = data;
    }
    if (!m_folderFd)
        return false;
    m_fd = std::move(copy);
    m_name = temp;
    m_path = SavePlan::InFolder(m_folder, temp);
    if (m_beside)
        GiveTheFilesAccess(m_fd.Get(), fd, st);
    // A clone where the disk shares blocks: no room taken, and the old bytes
    // come back the same way.  Else reserved whole first, so that a full disk
    // refuses the copy at once, and copied.
    m_shared = st.st_size > 0 && calls.ficlone(m_fd.Get(), fd) == 0;
    if (!m_shared && st.st_size > 0) {
        const int reserved = calls.fallocate(m_fd.Get(), 0, 0, st.st_size) == 0 ? 0 : errno;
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
    const std::string suffix = temp.substr(temp.size() - 6);
    const std::string named = m_beside ? BesideName(name, suffix, LongestName(m_folder.ToStdString()))
                                       : DataFolderPrefix(folder + "/" + CString(name)) + suffix;
    if ((!m_shared && !CopyBytes(fd, m_fd.Get(), st.st_size, ::write)) || !SyncFd(m_fd.Get())
        || !RenameToFree(m_folderFd.Get(), temp, named)) {
        const int err = errno;
        Remove();
        errno = err;
        return false;
    }
    m_name = named;
    m_path = SavePlan::InFolder(m_folder, named);
    if (const int err = SaveSystem::SyncFolder(m_folderFd.Get(), m_fd.Get())) {
        Remove();
        errno = err;
        return false;
    }
    return true;
}

bool SaveCopy::PutBack(int fd, const Writer& write) const
{
    struct stat st {};
    if (fstat(m_fd.Get(), &st) != 0)
        return false;
    // A clone over a longer file leaves its tail (or, at a length that is no
    // whole number of blocks, is refused): the file is cut to the copy's
    // length first.  Never grown first: a full disk that shares blocks may not
    // take that.
    struct stat now {};
    const bool cloned = m_shared && fstat(fd, &now) == 0
                        && (now.st_size <= st.st_size || ftruncate(fd, st.st_size) == 0)
                        && SaveSystem::Calls().ficlone(fd, m_fd.Get()) == 0;
    if (!cloned && (lseek(fd, 0, SEEK_SET) != 0 || !CopyBytes(m_fd.Get(), fd, st.st_size, write)))
        return false;
    while (ftruncate(fd, st.st_size) != 0)
        if (errno != EINTR)
            return false;
    return SyncFd(fd);
}

void SaveCopy::Remove()
{
    if (!m_fd)
        return;
    struct stat mine {
    }, named{};
    if (fstat(m_fd.Get(), &mine) == 0 && fstatat(m_folderFd.Get(), m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
        unlinkat(m_folderFd.Get(), m_name.c_str(), 0);
    SaveSystem::SyncFolder(m_folderFd.Get(), m_fd.Get());
    m_fd.Reset();
}

std::vector<CString> SaveCopy::Left(const CString& linkOrPath)
{
    const CString path = SaveTargetOf(linkOrPath);
    std::vector<std::pair<struct timespec, std::string>> found;
    const auto add = [&found](const std::string& full) {
        struct stat st {};
        if (lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        for (const auto& [stamp, known] : found)
            if (known == full)
                return;
        found.emplace_back(st.st_mtim, full);
    };
    const auto look = [&add](const std::string& folder, const std::string& prefix) {
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            return;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (IsCopyName(name, prefix))
                add((folder == "/" ? std::string() : folder) + "/" + name);
        }
        closedir(dir);
    };
    if (const UniqueFd fd(open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)); fd) {
        SaveMark mark;
        if (SaveMark::On(fd.Get(), mark) == SaveMark::Found::Marked && !mark.copy.IsEmpty())
            add(mark.copy.ToStdString());
    }
    look(FolderOf(CString(AbsolutePath(path))).ToStdString(), BesidePrefix(path));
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

CString SaveCopy::UnfinishedSaveMessage(const CString& path, const std::vector<CString>& copies, const CString& note)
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
    if (!note.IsEmpty())
        text += "\n\n" + note;
    return text + "\n\nOnce you have checked the file, you may delete the copy.\n\nOpen " + shown(path)
           + " as it is now?";
}

SaveCopy::OpenChoice SaveCopy::ConfirmOpen(const CString& path, int heldFd)
{
    const OpenChoice asItIs{OpenChoice::AsItIs, CString()};
    const OpenChoice nothing{OpenChoice::Nothing, CString()};
    // A save in place holds the file's lock for as long as it writes: the
    // open waits a short while for a save still running, so that a save in
    // progress is not taken for one that did not finish.  (A reader that
    // holds the lock already hands its descriptor over.)
    UniqueFd own;
    if (heldFd < 0) {
        own.Reset(open(SaveTargetOf(path), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (!own)
            return asItIs;   // the read says why it cannot open it
        if (TakeFileLock(own.Get(), LOCK_SH, path, ReadLock::Calls()) == LockTaken::InUse) {
            AfxMessageBox(ReadLock::InUseMessage(path), MB_OK | MB_ICONEXCLAMATION);
            return nothing;
        }
    }
    const int fd = heldFd >= 0 ? heldFd : own.Get();
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return asItIs;
    SaveMark mark;
    switch (SaveMark::On(fd, mark)) {
    case SaveMark::Found::None:
        return asItIs;   // whole: whatever copies of earlier saves lie about
    case SaveMark::Found::Marked: {
        // only the copy the mark names is the file as it was; where this user
        // may read it, it may be opened in the file's place
        const CString who = mark.Saver();
        CString note;
        struct stat copy {};
        if (mark.copy.IsEmpty() || (lstat(mark.copy, &copy) != 0 && errno == ENOENT))
            note = "That copy is no longer there.";
        else if (access(mark.copy, R_OK) != 0)
            note = "That copy is " + who + "'s, and you may not read it: ask them for it.";
        else if (!LooksLikeCopyOf(mark, copy))
            // Anyone who may write the file may write its mark too: a file
            // the mark names that is no save's copy (not so named, not the
            // saver's, a link) is never read in the file's place.
            note = "That is no copy a save makes, and it is not opened in the file's place.";
        const bool copyOffered = note.IsEmpty();
        const int answer = AfxMessageBox(MarkedSaveMessage(path, mark, who, note),
                                         copyOffered ? MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3
                                                     : MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
        if (answer == IDYES)
            return asItIs;
        if (answer == IDNO && copyOffered)
            return OpenChoice{OpenChoice::AsItWas, mark.copy};
        return nothing;
    }
    case SaveMark::Found::NotKept: {
        // a disk that keeps no mark: a copy beside the file, made by one who
        // may write the file
        AccessList list;
        if (!AccessList::Read(CString("/proc/self/fd/" + std::to_string(fd)), st.st_mode, list))
            list = AccessList::FromMode(st.st_mode);
        const std::string folder = FolderOf(CString(AbsolutePath(SaveTargetOf(path)))).ToStdString();
        const std::string prefix = BesidePrefix(SaveTargetOf(path));
        std::vector<CString> copies;
        for (const CString& copy : Left(path)) {
            struct stat cs {};
            const std::string c = copy.ToStdString();
            if (c.rfind(folder + "/" + prefix, 0) == 0 && lstat(copy, &cs) == 0 && MayWrite(cs.st_uid, list, st))
                copies.push_back(copy);
        }
        if (copies.empty())
            return asItIs;
        return AfxMessageBox(UnfinishedSaveMessage(path, copies), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2)
                       == IDYES
                   ? asItIs
                   : nothing;
    }
    }
    return asItIs;
}
