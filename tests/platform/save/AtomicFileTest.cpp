// Saves beside other programs and on every kind of folder: other programs'
// saves and sweeps never fail a save, a lock the file system refuses never
// fails one either (nor one the file system keeps as a byte-range lock), a save
// is on disk (folder included) before it is reported done, and a read-only file
// is never replaced.  In a shared folder a saved file keeps its owner, group and
// mode, and a file or folder this user may not write is refused before anything
// is written.  A file saved by rename keeps its flags, and the save says what
// of the old file the new one could not keep.
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"

#include "platform/RecordingServices.h"
#include "platform/fs/AccessList.h"
#include "platform/save/SaveMark.h"
#include "platform/save/SaveWithDialog.h"
#include "platform/save/UnfinishedSave.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <map>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "AccessLists.h"
#include "ConcurrentSaves.h"
#include "FileBeingSaved.h"
#include "ReadOnlyMount.h"
#include "SaveAccess.h"
#include "TestDisk.h"

using accesslists::AccessListOf;
using accesslists::SetAccessList;

namespace {

class Folder {
public:
    Folder()
    {
        char tmpl[] = "/tmp/quillon-saves-XXXXXX";
        if (const char* d = mkdtemp(tmpl))
            m_path = d;
    }
    ~Folder()
    {
        for (const std::string& name : Names()) {
            chmod(File(name).c_str(), 0600);
            unlink(File(name).c_str());
        }
        rmdir(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        if (DIR* dir = opendir(m_path.c_str())) {
            while (const dirent* e = readdir(dir))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    out.push_back(e->d_name);
            closedir(dir);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string m_path;
};

// The system's calls back in place at the end of a test, whatever happened.
struct SystemCallsAfter {
    ~SystemCallsAfter()
    {
        SetAtomicFileCalls(SystemAtomicFileCalls());
        SetAtomicWriteFailHook(nullptr);
    }
};

std::string Read(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(CString(path), bytes)) << path;
    return bytes;
}

// Every byte value, a NUL among them, and CR LF pairs.
std::string AwkwardBytes()
{
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += char(i);
    return s + "\r\n\r\n";
}

bool IsFolder(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string NameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// The value of the extended attribute `name` of `path`; "(none)" without it.
std::string Attribute(const std::string& path, const char* name)
{
    char value[256];
    const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? "(none)" : std::string(value, size_t(n));
}

// The flags of `path` (chattr's), as lsattr shows those a save may carry or
// must leave out ("dAS"); "(none)" where they cannot be read.
std::string FlagsOf(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    unsigned flags = 0;
    const bool read = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (fd >= 0)
        close(fd);
    if (!read)
        return "(none)";
    const std::pair<unsigned, char> letters[] = {
        {FS_SECRM_FL, 's'},     {FS_UNRM_FL, 'u'},         {FS_COMPR_FL, 'c'},  {FS_SYNC_FL, 'S'},
        {FS_IMMUTABLE_FL, 'i'}, {FS_APPEND_FL, 'a'},       {FS_NODUMP_FL, 'd'}, {FS_NOATIME_FL, 'A'},
        {FS_NOCOMP_FL, 'm'},    {FS_JOURNAL_DATA_FL, 'j'}, {FS_NOTAIL_FL, 't'}, {FS_NOCOW_FL, 'C'},
    };
    std::string shown;
    for (const auto& [flag, letter] : letters)
        if (flags & flag)
            shown += letter;
    return shown;
}

// Adds `flags` to those of the file or folder `path`: 0, or the errno.
int AddFlags(const std::string& path, unsigned flags)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    unsigned now = 0;
    int err = ioctl(fd, FS_IOC_GETFLAGS, &now) == 0 ? 0 : errno;
    now |= flags;
    if (err == 0 && ioctl(fd, FS_IOC_SETFLAGS, &now) != 0)
        err = errno;
    close(fd);
    return err;
}

}   // namespace

// A save is on disk before it is reported done: the bytes are written and the
// file flushed before the rename, and the folder, which holds the new name, is
// flushed after it.
TEST(AtomicFileSaves, WriteSyncRenameThenSyncTheFolder)
{
    SystemCallsAfter restore;
    Folder dir;
    const std::string target = dir.File("report.quillon");
    ASSERT_TRUE(WriteFileAtomically(CString(target), "old"));

    std::vector<std::string> calls;
    int writtenFd = -1;
    AtomicFileCalls recording = SystemAtomicFileCalls();
    const AtomicFileCalls system = SystemAtomicFileCalls();
    recording.write = [&](int fd, const void* bytes, size_t count) {
        if (calls.empty() || calls.back() != "write")
            calls.push_back("write");
        writtenFd = fd;
        return system.write(fd, bytes, count);
    };
    recording.fsync = [&](int fd) {
        struct stat st {
        }, folder{};
        if (IsFolder(fd))
            calls.push_back(fstat(fd, &st) == 0 && stat(dir.Path().c_str(), &folder) == 0 && st.st_ino == folder.st_ino
                                ? "fsync(the target's folder)"
                                : "fsync(another folder)");
        else
            calls.push_back(fd == writtenFd ? "fsync(the written file)" : "fsync(another file)");
        return system.fsync(fd);
    };
    recording.renameat = [&](int fromDir, const char* from, int toDir, const char* to) {
        calls.push_back(std::string("rename to ") + NameOf(to));
        return system.renameat(fromDir, from, toDir, to);
    };
    SetAtomicFileCalls(recording);
    ASSERT_TRUE(WriteFileAtomically(CString(target), AwkwardBytes()));
    EXPECT_EQ(calls, (std::vector<std::string>{"write", "fsync(the written file)", "rename to report.quillon",
                                               "fsync(the target's folder)"}));
    EXPECT_TRUE(Read(target) == AwkwardBytes());
}

// A folder that cannot be flushed after the rename leaves the new file in
// place, but not known to be on disk: the save says so, with the system's
// reason, and does not say that nothing was saved.
TEST(AtomicFileSaves, AFolderThatCannotBeSyncedIsNotConfirmed)
{
    SystemCallsAfter restore;
    Folder dir;
    const std::string target = dir.File("TPAR.C01");
    for (const int err : {EIO, ENOSPC, EDQUOT, EROFS}) {
        SCOPED_TRACE(std::strerror(err));
        AtomicFileCalls failing = SystemAtomicFileCalls();
        failing.fsync = [err](int fd) {
            if (IsFolder(fd)) {
                errno = err;
                return -1;
            }
            return ::fsync(fd);
        };
        SetAtomicFileCalls(failing);
        const std::string bytes = "bytes " + std::to_string(err);
        const SaveResult r = WriteFileAtomically(CString(target), bytes);
        SetAtomicFileCalls(SystemAtomicFileCalls());
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error, SaveError::NotConfirmed);
        EXPECT_EQ(r.sysError, err);
        EXPECT_EQ(Read(target), bytes);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"TPAR.C01"});   // no temporary file stays
        EXPECT_EQ(SaveRefusalMessage(CString(target), r),
                  CString("The file " + target
                          + " was written, but the system could not confirm that it reached the disk ("
                          + std::strerror(err) + ")."));
    }
    // A file system that cannot flush folders at all says EINVAL: there the
    // file's own flush is all there is, and the save stands.
    AtomicFileCalls noFolderSync = SystemAtomicFileCalls();
    noFolderSync.fsync = [](int fd) {
        if (IsFolder(fd)) {
            errno = EINVAL;
            return -1;
        }
        return ::fsync(fd);
    };
    SetAtomicFileCalls(noFolderSync);
    EXPECT_TRUE(WriteFileAtomically(CString(target), "saved"));
    EXPECT_EQ(Read(target), "saved");
}

// Where the file system refuses the lock (NFS without a descriptor open for
// writing: EBADF; no lock service: ENOLCK; EOPNOTSUPP, EINVAL; a share's
// mandatory locks: EACCES) the save goes on without it and writes the same
// bytes.  Its temporary file then has the name a sweep removes only once it is
// a day old: a sweep of a program whose locks work, running in the middle of
// the save, leaves it alone.
TEST(AtomicFileSaves, ASaveGoesOnWhereTheLockIsRefused)
{
    SystemCallsAfter restore;
    Folder dir;
    const std::string target = dir.File("report.quillon");
    ASSERT_TRUE(WriteFileAtomically(CString(target), "old"));
    for (const int err : {EBADF, ENOLCK, EOPNOTSUPP, EINVAL, EACCES}) {
        SCOPED_TRACE(std::strerror(err));
        AtomicFileCalls noLocks = SystemAtomicFileCalls();
        noLocks.flock = [err](int, int) {
            errno = err;
            return -1;
        };
        int swept = -1;
        std::string tempName;
        SetAtomicWriteFailHook([&](const CString& temp) {
            tempName = NameOf(temp.ToStdString());
            SetAtomicFileCalls(SystemAtomicFileCalls());   // another program, whose locks work
            swept = RemoveSaveLeftovers(CString(dir.Path()));
            SetAtomicFileCalls(noLocks);
            return true;
        });
        SetAtomicFileCalls(noLocks);
        const SaveResult r = WriteFileAtomically(CString(target), AwkwardBytes() + std::to_string(err));
        SetAtomicFileCalls(SystemAtomicFileCalls());
        SetAtomicWriteFailHook(nullptr);
        EXPECT_TRUE(r) << std::strerror(r.sysError);
        EXPECT_TRUE(Read(target) == AwkwardBytes() + std::to_string(err));
        EXPECT_EQ(swept, 0);
        EXPECT_EQ(tempName.rfind(".quillon-save-", 0), 0u) << tempName;
        EXPECT_EQ(tempName.size(), std::strlen(".quillon-save-XXXXXX"));
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.quillon"});
    }
}

// A sweep where no lock can be taken removes only what it can prove dead
// without one: a file of the unlocked form a day old.  A file of the locked form
// might be a running save's, and stays.
TEST(AtomicFileSaves, ASweepWithoutLocksRemovesOnlyDayOldUnlockedFiles)
{
    SystemCallsAfter restore;
    Folder dir;
    for (const char* name : {".quillon-save-a1B2c3", ".quillon-save-d4E5f6", ".quillon-saving-g7H8i9"}) {
        FILE* f = std::fopen(dir.File(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("bytes", f);
        std::fclose(f);
    }
    const struct timespec twoDaysAgo[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
    for (const char* name : {".quillon-save-a1B2c3", ".quillon-saving-g7H8i9"})
        ASSERT_EQ(utimensat(AT_FDCWD, dir.File(name).c_str(), twoDaysAgo, 0), 0);
    AtomicFileCalls noLocks = SystemAtomicFileCalls();
    noLocks.flock = [](int, int) {
        errno = ENOLCK;
        return -1;
    };
    SetAtomicFileCalls(noLocks);
    EXPECT_EQ(RemoveSaveLeftovers(CString(dir.Path())), 1);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".quillon-save-d4E5f6", ".quillon-saving-g7H8i9"}));
}

// A sweep that runs in the moment after a save made its temporary file and
// before the save holds its lock removes that file: the save makes another and
// succeeds.
TEST(AtomicFileSaves, ASweepBeforeTheLockCostsNoSave)
{
    SystemCallsAfter restore;
    Folder dir;
    const std::string target = dir.File("report.quillon");
    ASSERT_TRUE(WriteFileAtomically(CString(target), "old"));
    AtomicFileCalls sweepInTheWindow = SystemAtomicFileCalls();
    int made = 0, swept = 0;
    sweepInTheWindow.mkostempat = [&](int dirFd, char* nameTemplate, int flags, mode_t mode) {
        const int fd = SystemAtomicFileCalls().mkostempat(dirFd, nameTemplate, flags, mode);
        if (fd >= 0 && ++made == 1)
            swept = RemoveSaveLeftovers(CString(dir.Path()));
        return fd;
    };
    SetAtomicFileCalls(sweepInTheWindow);
    const SaveResult r = WriteFileAtomically(CString(target), "new");
    SetAtomicFileCalls(SystemAtomicFileCalls());
    EXPECT_TRUE(r) << std::strerror(r.sysError);
    EXPECT_EQ(swept, 1);   // the sweep did take the first file
    EXPECT_EQ(made, 2);
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.quillon"});
}

// Several programs saving into one folder at once, while others make their
// first save there and others clear its leftovers: not one save fails, and no
// temporary file is left.
TEST(AtomicFileSaves, ProgramsSavingIntoOneFolderAtOnceNeverFail)
{
    Folder dir;
    concurrentsaves::Plan plan;
    plan.folder = dir.Path();
    plan.savers = 3;
    plan.savesEach = 400;
    plan.firstSavers = 80;
    plan.sweepers = 2;
    plan.hangGuardSeconds = 600;
    const concurrentsaves::Outcome out = concurrentsaves::Run(plan);
    EXPECT_EQ(out.saves, 1280);
    EXPECT_EQ(out.failed, 0);
    EXPECT_EQ(out.lostChildren, 0);
    EXPECT_EQ(out.leftovers, std::vector<std::string>{});
    for (int i = 0; i < plan.savers; ++i) {
        const std::string bytes = Read(dir.File("saver" + std::to_string(i) + ".quillon"));
        EXPECT_EQ(bytes.rfind("save " + std::to_string(i) + ".399\n", 0), 0u);   // the last save of each
    }
}

// A path is walked one name at a time, as the system walks it: a link of a
// folder on the way, ".." after a link (the folder the link led to, not the
// one its name lies in), "." and doubled slashes, and a chain of as many
// links as the system follows (40), from "/" and from the current folder, all
// save the one report, and the save names it without links (SaveTargetOf);
// one link more is too many, and nothing is written.
TEST(AtomicFileSaves, APathIsWalkedNameByName)
{
    saveaccess::SharedFolder dir;
    const std::string real = dir.File("real");
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((real + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink("real", dir.File("docs").c_str()), 0);
    ASSERT_EQ(symlink("real/sub", dir.File("sub").c_str()), 0);
    ASSERT_EQ(symlink("real/report.quillon", dir.File("link0").c_str()), 0);
    for (int i = 1; i <= 40; ++i)
        ASSERT_EQ(symlink(("link" + std::to_string(i - 1)).c_str(), dir.File("link" + std::to_string(i)).c_str()), 0);
    struct Case {
        const char* path;
        const char* outcome;
        const char* target;
    };
    const Case cases[] = {
        {"docs/report.quillon", "saved", "real/report.quillon"},
        {"sub/../report.quillon", "saved", "real/report.quillon"},
        {"./docs/.//sub/../report.quillon", "saved", "real/report.quillon"},
        {"link39", "saved", "real/report.quillon"},
        {"link40", "failed: Too many levels of symbolic links", "link40"},
    };
    const int here = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(here, 0);
    for (const std::string& from : {dir.Path() + "/", std::string()}) {
        ASSERT_EQ(chdir(from.empty() ? dir.Path().c_str() : "/"), 0);
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(from + c.path);
            ASSERT_TRUE(WriteFileAtomically(CString(real + "/report.quillon"), "the old report"));
            const std::string bytes = "saved " + std::to_string(++n);
            EXPECT_EQ(saveaccess::Named(WriteFileAtomically(CString(from + c.path), bytes)), c.outcome);
            EXPECT_EQ(Read(real + "/report.quillon"), c.outcome == std::string("saved") ? bytes : "the old report");
            EXPECT_EQ(SaveTargetOf(CString(from + c.path)), CString(from + c.target));
        }
    }
    EXPECT_EQ(fchdir(here), 0);
    close(here);
}

// A file whose mode has no write permission is the user's read-only file: the
// save refuses it, also for the superuser, writes nothing and names the file.
// A file that can be written (even one that cannot be read) is saved.
TEST(AtomicFileSaves, AReadOnlyFileIsRefusedAndKept)
{
    Folder dir;
    const std::string target = dir.File("report.quillon");
    ASSERT_EQ(symlink("report.quillon", dir.File("link.quillon").c_str()), 0);
    for (const mode_t mode : {0444, 0400, 0555, 0440}) {
        for (const char* name : {"report.quillon", "link.quillon"}) {
            SCOPED_TRACE(std::to_string(mode) + " " + name);
            chmod(target.c_str(), 0600);
            ASSERT_TRUE(WriteFileAtomically(CString(target), AwkwardBytes()));
            ASSERT_EQ(chmod(target.c_str(), mode), 0);
            EXPECT_TRUE(IsReadOnlyFile(CString(dir.File(name))));
            const SaveResult r = WriteFileAtomically(CString(dir.File(name)), "new bytes");
            EXPECT_FALSE(r);
            EXPECT_EQ(r.error, SaveError::ReadOnly);
            EXPECT_TRUE(Read(target) == AwkwardBytes());
            struct stat st {};
            ASSERT_EQ(stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode);
            EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link.quillon", "report.quillon"}));
        }
    }
    EXPECT_EQ(ReadOnlyFileMessage(CString(target)),
              CString("The file " + target + " is read-only. Nothing was saved."));
    // Any write bit, the group's or the others' alone included, is no read-only
    // mark: the superuser saves such a file; another user may be refused it for
    // want of the permission (NotWritable), never as read-only.
    for (const mode_t mode : {0644, 0200, 0600, 0464, 0446, 0020, 0002}) {
        SCOPED_TRACE(mode);
        chmod(target.c_str(), 0600);
        ASSERT_TRUE(WriteFileAtomically(CString(target), "before"));
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
        EXPECT_FALSE(IsReadOnlyFile(CString(target)));
        const SaveResult r = WriteFileAtomically(CString(target), "saved");
        chmod(target.c_str(), 0600);
        if ((mode & 0200) != 0 || geteuid() == 0) {
            EXPECT_TRUE(r) << saveaccess::Named(r);
            EXPECT_EQ(Read(target), "saved");
        } else {
            EXPECT_EQ(r.error, SaveError::NotWritable);
            EXPECT_EQ(Read(target), "before");
        }
    }
    EXPECT_FALSE(IsReadOnlyFile(CString(dir.File("missing.quillon"))));
    EXPECT_FALSE(IsReadOnlyFile(CString(dir.Path())));   // a folder is no read-only file
}

// A named pipe, a device or a socket at the name is no file: a save refuses
// it before it opens it, says so with its name and what it is, and leaves it
// as it is (never a regular file put in its place); so does a link to one.
// The save dialogs refuse it and ask again.
TEST(AtomicFileSaves, ANameThatIsNoFileIsRefusedAsSuch)
{
    const struct {
        const char* what;
        mode_t kind;
        const char* named;
    } kinds[] = {
        {"a named pipe", S_IFIFO, "a named pipe (a FIFO)"},
        {"a character device", S_IFCHR, "a character device"},
        {"a socket", S_IFSOCK, "a socket"},
    };
    for (const auto& k : kinds) {
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (throughLink ? ", through a link" : ""));
            Folder dir;
            const std::string target = dir.File("report.quillon");
            if (k.kind == S_IFSOCK) {
                const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, target.c_str(), sizeof address.sun_path - 1);
                ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
                close(sock);
            } else if (mknod(target.c_str(), k.kind | 0666, k.kind == S_IFCHR ? makedev(1, 3) : 0) != 0) {
                GTEST_SKIP() << "only the superuser makes a device: " << std::strerror(errno);
            }
            const std::string named = throughLink ? dir.File("link.quillon") : target;
            if (throughLink) {
                ASSERT_EQ(symlink("report.quillon", named.c_str()), 0);
            }
            const SaveResult r = WriteFileAtomically(CString(named), "the report");
            EXPECT_EQ(saveaccess::Named(r), "not a file");
            EXPECT_EQ(SaveRefusalOf(CString(named)), SaveError::NotAFile);
            const CString said = CString(named) + " is not a file but " + k.named + ", which a save does not replace.";
            EXPECT_EQ(SaveRefusalMessage(CString(named), r), said + " Nothing was saved.");
            EXPECT_EQ(SaveChoiceRefusal(CString(named)), said + "\nTry again with a different file name.");
            struct stat st {};
            ASSERT_EQ(lstat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, k.kind);
            EXPECT_EQ(dir.Names().size(), throughLink ? 2u : 1u);
        }
    }
}

// On a network folder (NFS) flock is kept as a byte-range lock, which the
// system drops when the program closes any descriptor of the file.  The save
// keeps the descriptor it wrote through open until the rename is done, so that
// another program's sweep just before the rename finds its file locked and
// leaves it.  The stand-in calls keep the lock as such a file system does.
TEST(AtomicFileSaves, TheLockLastsUntilTheRenameWhereLocksAreByteRange)
{
    SystemCallsAfter restore;
    Folder dir;
    const std::string target = dir.File("report.quillon");
    ASSERT_TRUE(WriteFileAtomically(CString(target), "old"));

    using Inode = std::pair<dev_t, ino_t>;
    const auto inodeOf = [](int fd) {
        struct stat st {};
        fstat(fd, &st);
        return Inode(st.st_dev, st.st_ino);
    };
    std::map<Inode, int> lockedThrough;   // the files this program has locked, each with the descriptor it locked
    AtomicFileCalls byteRange = SystemAtomicFileCalls();
    byteRange.flock = [&](int fd, int operation) {
        const Inode inode = inodeOf(fd);
        if ((operation & LOCK_UN) != 0) {
            lockedThrough.erase(inode);
            return 0;
        }
        const auto held = lockedThrough.find(inode);
        if (held != lockedThrough.end() && held->second != fd) {
            errno = EWOULDBLOCK;   // held by another (the sweep stands for another program)
            return -1;
        }
        lockedThrough[inode] = fd;
        return 0;
    };
    byteRange.close = [&](int fd) {
        lockedThrough.erase(inodeOf(fd));   // any close of the file drops the lock
        return ::close(fd);
    };
    int swept = -1;
    byteRange.renameat = [&](int fromDir, const char* from, int toDir, const char* to) {
        swept = RemoveSaveLeftovers(CString(dir.Path()));   // another program's sweep, just before the rename
        return ::renameat(fromDir, from, toDir, to);
    };
    SetAtomicFileCalls(byteRange);
    const SaveResult r = WriteFileAtomically(CString(target), AwkwardBytes());
    SetAtomicFileCalls(SystemAtomicFileCalls());
    EXPECT_TRUE(r) << std::strerror(r.sysError);
    EXPECT_EQ(swept, 0);
    EXPECT_TRUE(Read(target) == AwkwardBytes());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.quillon"});
}

// In an office folder (mode 0775, group 4711) a save keeps the file's owner,
// group and mode, whoever saves it: the superuser gives the new file the old
// one's owner, and a colleague's save writes into the file itself, which
// stays the colleague's.  A program keeps its set-id bits where its owner or
// the superuser saves it; a write by anyone else clears them, as the system
// does for every such write.
TEST(AtomicFileSharedFolder, ASaveKeepsTheFilesOwnerGroupAndMode)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    struct Case {
        const char* label;
        std::optional<User> saver;   // none: this program, the superuser
        mode_t folderMode;
        mode_t mode;
        uid_t owner;   // the saved file's
        gid_t group;
        mode_t after = 0;   // its mode; 0: `mode`
    };
    const Case cases[] = {
        {"a second member of the file's group", Member(), 0775, 0660, kOwner, kSharedGroup},
        {"the superuser", std::nullopt, 0775, 0660, kOwner, kSharedGroup},
        // a change of owner or group clears the set-id bits: they stay only
        // when the mode is given after the owner
        {"the superuser, on a set-user-id and set-group-id program", std::nullopt, 0775, 06775, kOwner, kSharedGroup},
        // ... and a write by anyone but the superuser: they stay only when the
        // mode is given after the bytes
        {"the owner, on a set-group-id program", User{kOwner, kOwner, {kSharedGroup}}, 0775, 02770, kOwner,
         kSharedGroup},
        {"a second member of the file's group, on a set-group-id program", Member(), 0775, 02770, kOwner, kSharedGroup,
         0770},
        {"a user in none of its groups, on a file anyone may write", Outsider(), 0777, 0666, kOwner, kSharedGroup},
    };
    SharedFolder shared;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string office = shared.Folder("office" + std::to_string(++n), c.folderMode, kOwner, kSharedGroup);
        const std::string target = office + "/report.quillon";
        SharedFolder::Put(target, "the colleague's report", c.mode, kOwner, kSharedGroup);
        const std::string bytes = AwkwardBytes() + c.label;
        const auto save = [&] { return Named(WriteFileAtomically(CString(target), bytes)); };
        EXPECT_EQ(c.saver ? RunAs(*c.saver, save) : save(), "saved");
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.after ? c.after : c.mode);
        EXPECT_TRUE(Read(target) == bytes);
        EXPECT_EQ(NamesIn(office), std::vector<std::string>{"report.quillon"});
    }
}

// A save takes no right from anyone and gives none: whoever could read or
// write the file before (its owner, the saver, the users and groups its access
// list names, everyone else) can do just that after it, judged by opening it
// as each of them.  The access list stays with the file, with its mask (the
// mode's group bits); a saver who cannot keep the file's owner (anyone but the
// superuser) keeps the owner's rights for them in the list; a folder's default
// list, which the new file inherits, gives no one more.  The file's own
// extended attributes (`user.*`) stay too.
TEST(AtomicFileSharedFolder, ASaveKeepsEveryonesAccess)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    struct Case {
        const char* label;
        const char* saver;           // one of the people below; none: the superuser
        bool ownerInGroup;           // the file's owner is a member of its group
        mode_t mode;                 // with a list, its group bits are the list's mask
        const char* list;            // the file's access list; none: its mode alone
        const char* folderDefault;   // the folder's default list, which new files inherit
        const char* outcome = "saved";
        bool fileInherits = false;   // the file was made under the folder's default list
    };
    // the colleague may write and the reader read; the group reads, and its
    // members may not write (the mask would let them)
    const char* named = "u::rw-,u:4715:rw-,u:4716:r--,g::r--,m::rw-,o::---";
    const Case cases[] = {
        {"the owner saves a file whose list names a colleague and a reader", "owner", true, 0660, named, nullptr},
        {"a colleague the list lets write saves it", "colleague", true, 0660, named, nullptr},
        {"the superuser saves it", nullptr, true, 0660, named, nullptr},
        // (a save in place must read the file for its copy: one the saver may
        // not read is refused, and kept as it was)
        {"a colleague saves a file whose mask lets no one but its owner read", "colleague", true, 0620,
         "u::rw-,u:4715:rw-,u:4716:r--,g::r--,m::-w-,o::---", nullptr, "write-only"},
        {"a member of the group saves a file whose owner is not in it", "member", false, 0660,
         "u::rw-,u:4716:r--,g::rw-,m::rw-,o::---", nullptr},
        {"a member of the group saves a file of the mode alone", "member", true, 0664, nullptr, nullptr},
        {"the owner saves a file of the mode alone in a folder whose default list names the reader", "owner", true,
         0640, nullptr, "u::rwx,u:4716:rw-,g::rwx,m::rwx,o::---"},
        // a list with a mask and no named entry, as a file made under such a
        // default list has it (and as one is left where its last named entry
        // is taken out)
        {"the owner saves a file whose list has a mask and names no one", "owner", true, 0640, nullptr,
         "u::rwx,g::rwx,m::r-x,o::---", "saved", true},
        {"a member of the group saves a file whose list has a mask and names no one", "member", true, 0660, nullptr,
         "u::rwx,g::rwx,m::rwx,o::---", "saved", true},
    };
    SharedFolder shared;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::map<std::string, User> people = {
            {"owner", {kOwner, kOwner, c.ownerInGroup ? std::vector<gid_t>{kSharedGroup} : std::vector<gid_t>{}}},
            {"member", Member()},
            {"outsider", Outsider()},
            {"colleague", {kColleague, kColleague, {}}},
            {"reader", {kReader, kReader, {}}},
        };
        // the office: the owner's, its group's, and the colleague's by its list
        const std::string office = shared.Folder("office" + std::to_string(++n), 0775, kOwner, kSharedGroup);
        ASSERT_TRUE(SetAccessList(office, ACL_TYPE_ACCESS, "u::rwx,u:4715:rwx,g::rwx,m::rwx,o::r-x"));
        const std::string target = office + "/report.quillon";
        if (c.folderDefault && c.fileInherits) {
            ASSERT_TRUE(SetAccessList(office, ACL_TYPE_DEFAULT, c.folderDefault));
        }
        SharedFolder::Put(target, "the old report", c.mode, kOwner, kSharedGroup);
        if (c.list) {
            ASSERT_TRUE(SetAccessList(target, ACL_TYPE_ACCESS, c.list));
        }
        if (c.folderDefault) {
            ASSERT_TRUE(SetAccessList(office, ACL_TYPE_DEFAULT, c.folderDefault));
        }
        if (c.fileInherits) {
            // the list the system keeps: owner, group, mask, everyone else
            ASSERT_EQ(getxattr(target.c_str(), "system.posix_acl_access", nullptr, 0), 4 + 4 * 8);
            AccessList read;
            const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_TRUE(AccessList::Read(fd, ::fgetxattr, c.mode, read));
            close(fd);
        }
        ASSERT_EQ(setxattr(target.c_str(), "user.quillon.note", c.label, std::strlen(c.label), 0), 0);
        std::map<std::string, std::string> before;
        for (const auto& [who, user] : people)
            before[who] = OpenAccess(user, target);
        const std::string listBefore = AccessListOf(target);

        const std::string bytes = AwkwardBytes() + c.label;
        const auto save = [&] { return Named(WriteFileAtomically(CString(target), bytes)); };
        EXPECT_EQ(c.saver ? RunAs(people.at(c.saver), save) : save(), c.outcome);
        EXPECT_TRUE(Read(target) == (std::string(c.outcome) == "saved" ? bytes : "the old report"));
        std::map<std::string, std::string> after;
        for (const auto& [who, user] : people)
            after[who] = OpenAccess(user, target);
        EXPECT_EQ(after, before) << "list before: " << listBefore << "\nlist after: " << AccessListOf(target);
        EXPECT_EQ(AccessListOf(target), listBefore);
        EXPECT_EQ(Attribute(target, "user.quillon.note"), c.label);
        EXPECT_EQ(NamesIn(office), std::vector<std::string>{"report.quillon"});
    }
}

// The system's security attributes stay where the system lets the saver set
// them: a program's capabilities (`security.capability`), which the superuser
// may give, outlast a save by the superuser, though writing the file clears them.
// The integrity measures of the old bytes (`security.ima`, `security.evm`)
// are not given to the new ones, which a kernel that appraises files would
// then refuse.
TEST(AtomicFileSharedFolder, TheSuperusersSaveKeepsAProgramsCapabilitiesButNotTheOldBytesMeasures)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can give a program capabilities";
    SharedFolder shared;
    // the capabilities' stored form, little-endian: version 2 with the
    // effective flag, then the permitted and inheritable sets of two words
    // each; permitted: binding to low ports (capability 10)
    const unsigned char capabilities[20] = {0x01, 0, 0, 0x02, 0, 0x04};
    // saved by a rename, and into the file itself (it has a second name)
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "in place" : "by a rename");
        const std::string target = shared.File(secondName ? "linked program" : "program");
        SharedFolder::Put(target, "the old program", 0755, kOwner, kSharedGroup);
        if (secondName) {
            ASSERT_EQ(link(target.c_str(), shared.File("second name").c_str()), 0);
        }
        ASSERT_EQ(setxattr(target.c_str(), "security.capability", capabilities, sizeof capabilities, 0), 0);
        const std::string before = Attribute(target, "security.capability");
        ASSERT_NE(before, "(none)");
        EXPECT_TRUE(WriteFileAtomically(CString(target), "the new program"));
        EXPECT_EQ(Read(target), "the new program");
        EXPECT_EQ(Attribute(target, "security.capability"), before);
    }
    // IMA's hash form (a SHA-256 of the old bytes, here zeros) and an EVM
    // signature's header; a kernel that keeps them itself may refuse them
    const std::string target = shared.File("measured");
    SharedFolder::Put(target, "the old program", 0755, kOwner, kSharedGroup);
    const std::string ima = std::string("\x04\x04", 2) + std::string(32, '\0');
    const std::string evm = std::string("\x03\x02", 2) + std::string(20, '\0');
    if (setxattr(target.c_str(), "security.ima", ima.data(), ima.size(), 0) != 0
        || setxattr(target.c_str(), "security.evm", evm.data(), evm.size(), 0) != 0)
        GTEST_SKIP() << "the system keeps the integrity measures itself";
    EXPECT_TRUE(WriteFileAtomically(CString(target), "the new program"));
    EXPECT_EQ(Read(target), "the new program");
    EXPECT_EQ(Attribute(target, "security.ima"), "(none)");
    EXPECT_EQ(Attribute(target, "security.evm"), "(none)");
}

// A file's flags (chattr's) stay with it when a save by rename replaces it:
// no-dump, no-atime and synchronous on ext4 and btrfs, and no-copy-on-write
// on btrfs, which takes it only on an empty file.  A flag the folder gives new
// files there that the old file had not (undeletable on ext4, compress on
// btrfs) is not given to it.  Nothing is said but that the file was saved.
TEST(AtomicFileSaves, ASaveByRenameKeepsTheFilesFlags)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a disk";
    struct Case {
        TestDisk::Kind kind;
        unsigned flags;         // the file's
        unsigned folderFlags;   // its folder's, which new files there get
        const char* shown;      // the file's as lsattr shows them
    };
    const Case cases[] = {
        {TestDisk::Kind::Ext4, FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL, FS_UNRM_FL, "SdA"},
        {TestDisk::Kind::Btrfs, FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_NOCOW_FL, FS_COMPR_FL, "SdAC"},
    };
    ScopedRecordingServices svc;
    SaveMessages messages;
    messages.saved = "Saved.";
    std::string skipped;
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(TestDisk::Name(c.kind));
        TestDisk disk(c.kind, 0);
        if (!disk.Ready()) {
            skipped += std::string(TestDisk::Name(c.kind)) + ": " + disk.Why() + "\n";
            continue;
        }
        ++ran;
        // the flags while the file is empty (no-copy-on-write takes on no other)
        const std::string target = disk.File("report.quillon");
        saveaccess::SharedFolder::Put(target, "", 0644, getuid(), getgid());
        ASSERT_EQ(AddFlags(target, c.flags), 0);
        const int fd = open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "the old report", 14), 14);
        close(fd);
        ASSERT_EQ(FlagsOf(target), c.shown);
        ASSERT_EQ(AddFlags(disk.Path(), c.folderFlags), 0);
        struct stat was {};
        ASSERT_EQ(stat(target.c_str(), &was), 0);

        const SaveResult r = WriteFileAtomically(CString(target), "the new report");
        EXPECT_EQ(saveaccess::Named(r), "saved");
        EXPECT_TRUE(r.notKept.empty()) << NotKeptMessage(CString(target), r);
        EXPECT_EQ(Read(target), "the new report");
        struct stat now {};
        ASSERT_EQ(stat(target.c_str(), &now), 0);
        EXPECT_NE(now.st_ino, was.st_ino);   // a new file took its place
        EXPECT_EQ(FlagsOf(target), c.shown);

        svc.messages.shown.clear();
        EXPECT_EQ(SaveAndReport(
                      CString(target), [](const CString&) { return std::string("the newer report"); }, messages),
                  SaveOutcome::Saved);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Saved."});
        EXPECT_EQ(Read(target), "the newer report");
        EXPECT_EQ(FlagsOf(target), c.shown);
    }
    if (ran == 0)
        GTEST_SKIP() << skipped;
}

// What a save by rename cannot give the new file is said: a flag the system
// refuses it (no-dump, refused here as the system refuses a flag only the
// superuser may set, EPERM) and an attribute the disk fails to set (EIO).
// The file is saved whole, with the rest of what the old one had (no-atime,
// its other attributes), and the dialogs' save says what was left out where
// it would say "saved".
TEST(AtomicFileSaves, WhatTheNewFileCannotKeepIsSaid)
{
    SystemCallsAfter restore;
    ScopedRecordingServices svc;
    Folder dir;
    const std::string target = dir.File("report.quillon");
    const auto old = [&target] {
        if (!WriteFileAtomically(CString(target), "the old report")
            || AddFlags(target, FS_NODUMP_FL | FS_NOATIME_FL) != 0
            || setxattr(target.c_str(), "user.xdg.comment", "for the ATO", 11, 0) != 0
            || setxattr(target.c_str(), "user.quillon.note", "a note", 6, 0) != 0)
            return false;
        return FlagsOf(target) == "dA";
    };
    if (!old())
        GTEST_SKIP() << "this disk keeps no flags or no attributes of the user's";
    AtomicFileCalls failing = SystemAtomicFileCalls();
    failing.setflags = [](int fd, unsigned flags) {
        if (flags & FS_NODUMP_FL) {
            errno = EPERM;
            return -1;
        }
        return ioctl(fd, FS_IOC_SETFLAGS, &flags);
    };
    failing.fsetxattr = [](int fd, const char* name, const void* value, size_t size, int flags) {
        if (std::strcmp(name, "user.xdg.comment") == 0) {
            errno = EIO;
            return -1;
        }
        return ::fsetxattr(fd, name, value, size, flags);
    };
    const std::vector<CString> notKept = {"the flag no-dump (d)",
                                          "the attribute user.xdg.comment (" + CString(std::strerror(EIO)) + ")"};
    const CString left = ", but the new file could not keep everything the old one had: the flag no-dump (d) and the "
                         "attribute user.xdg.comment ("
                         + CString(std::strerror(EIO)) + ").";
    const CString note = "The file " + CString(target) + " was saved" + left;
    SaveMessages messages;
    messages.saved = "Saved.";
    // saved by itself, and by the dialogs' save; where the folder's flush
    // fails, the file is written all the same, and the note follows what
    // that says
    struct Way {
        const char* label;
        bool reported;
        bool flushFails;
        std::vector<CString> shown;
    };
    const Way ways[] = {
        {"WriteFileAtomically", false, false, {}},
        {"SaveAndReport", true, false, {note}},
        {"SaveAndReport, the folder's flush failing",
         true,
         true,
         {"The file " + CString(target) + " was written, but the system could not confirm that it reached the disk ("
              + std::strerror(EIO) + ").",
          "The file " + CString(target) + " was written" + left}},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.label);
        ASSERT_TRUE(old());
        struct stat was {};
        ASSERT_EQ(stat(target.c_str(), &was), 0);
        AtomicFileCalls calls = failing;
        if (w.flushFails)
            calls.fsync = [](int fd) {
                if (IsFolder(fd)) {
                    errno = EIO;
                    return -1;
                }
                return ::fsync(fd);
            };
        SetAtomicFileCalls(calls);
        svc.messages.shown.clear();
        if (w.reported) {
            EXPECT_EQ(SaveAndReport(
                          CString(target), [](const CString&) { return AwkwardBytes(); }, messages),
                      w.flushFails ? SaveOutcome::Failed : SaveOutcome::Saved);
            EXPECT_EQ(svc.messages.shown.back().type, unsigned(MB_OK | MB_ICONEXCLAMATION));
        } else {
            const SaveResult r = WriteFileAtomically(CString(target), AwkwardBytes());
            EXPECT_EQ(saveaccess::Named(r), "saved");
            EXPECT_EQ(r.notKept, notKept);
            EXPECT_EQ(NotKeptMessage(CString(target), r), note);
        }
        SetAtomicFileCalls(SystemAtomicFileCalls());
        EXPECT_EQ(svc.messages.Texts(), w.shown);
        EXPECT_TRUE(Read(target) == AwkwardBytes());
        struct stat now {};
        ASSERT_EQ(stat(target.c_str(), &now), 0);
        EXPECT_NE(now.st_ino, was.st_ino);
        EXPECT_EQ(FlagsOf(target), "A");
        EXPECT_EQ(Attribute(target, "user.xdg.comment"), "(none)");
        EXPECT_EQ(Attribute(target, "user.quillon.note"), "a note");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.quillon"});
    }
}

// What a save decides of the old file (may this user write it and make files
// in its folder; its access list and attributes) it asks of the descriptors
// it opened, through the seam, never by a name looked up again: a failure of
// the seam's call is what the save meets.
TEST(AtomicFileSaves, TheOldFileIsJudgedAndReadThroughItsDescriptor)
{
    SystemCallsAfter restore;
    Folder dir;
    const std::string target = dir.File("report.quillon");
    const auto old = [&target] {
        return WriteFileAtomically(CString(target), "the old report")
               && setxattr(target.c_str(), "user.quillon.note", "a note", 6, 0) == 0;
    };
    if (!old())
        GTEST_SKIP() << "this disk keeps no attributes of the user's";
    const CString eio = CString(std::strerror(EIO));
    const struct {
        const char* what;
        const char* failing;   // the call that fails with EIO: "flistxattr", "fgetxattr" (of the note), or none
        std::vector<CString> notKept;
        const char* note;   // the new file's
    } cases[] = {
        {"every call answers", "", {}, "a note"},
        {"the list of attributes fails", "flistxattr", {"the attributes (" + eio + ")"}, "(none)"},
        {"the note's read fails", "fgetxattr", {"the attribute user.quillon.note (" + eio + ")"}, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(old());
        std::vector<std::string> accessChecks;   // each as "<path>|<by descriptor>"
        AtomicFileCalls calls = SystemAtomicFileCalls();
        calls.faccessat = [&accessChecks](int dirFd, const char* path, int mode, int flags) {
            accessChecks.push_back(std::string(path) + "|" + ((flags & AT_EMPTY_PATH) != 0 ? "fd" : "name"));
            return ::faccessat(dirFd, path, mode, flags);
        };
        const std::string failing = c.failing;
        calls.flistxattr = [failing](int fd, char* names, size_t size) -> ssize_t {
            if (failing == "flistxattr") {
                errno = EIO;
                return -1;
            }
            return ::flistxattr(fd, names, size);
        };
        calls.fgetxattr = [failing](int fd, const char* name, void* value, size_t size) -> ssize_t {
            if (failing == "fgetxattr" && std::strcmp(name, "user.quillon.note") == 0) {
                errno = EIO;
                return -1;
            }
            return ::fgetxattr(fd, name, value, size);
        };
        SetAtomicFileCalls(calls);
        const SaveResult r = WriteFileAtomically(CString(target), "the new report");
        SetAtomicFileCalls(SystemAtomicFileCalls());
        EXPECT_EQ(saveaccess::Named(r), "saved");
        EXPECT_EQ(r.notKept, c.notKept);
        EXPECT_EQ(Read(target), "the new report");
        EXPECT_EQ(Attribute(target, "user.quillon.note"), c.note);
        // the folder's and the file's checks, each of a descriptor
        EXPECT_EQ(accessChecks, (std::vector<std::string>{"|fd", "|fd"}));
    }
}

// A new file gets the mode and access list a plain create with mode 0666
// gets in its folder: the folder's default list where it has one (a colleague
// named with rw-, everyone else nothing), else the umask.  Judged against a
// file the test makes there with creat(..., 0666).
TEST(AtomicFileSaves, ANewFileGetsWhatAPlainCreateGetsThere)
{
    struct Case {
        const char* label;
        const char* folderDefault;   // none: the umask decides
        mode_t umask;
    };
    const Case cases[] = {
        {"a default list naming a colleague, giving others nothing", "u::rwx,u:4715:rw-,g::r-x,m::rwx,o::---", 022},
        {"a default list with a mask and no named entry", "u::rwx,g::rwx,m::r-x,o::---", 022},
        {"no default list, umask 027", nullptr, 027},
        {"no default list, umask 002", nullptr, 002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Folder dir;
        if (c.folderDefault) {
            ASSERT_TRUE(SetAccessList(dir.Path(), ACL_TYPE_DEFAULT, c.folderDefault));
        }
        const mode_t before = umask(c.umask);
        const int fd = creat(dir.File("plain").c_str(), 0666);
        const SaveResult r = WriteFileAtomically(CString(dir.File("saved.quillon")), "bytes");
        umask(before);
        ASSERT_GE(fd, 0);
        close(fd);
        EXPECT_TRUE(r);
        struct stat plain {
        }, saved{};
        ASSERT_EQ(stat(dir.File("plain").c_str(), &plain), 0);
        ASSERT_EQ(stat(dir.File("saved.quillon").c_str(), &saved), 0);
        EXPECT_EQ(saved.st_mode & 07777, plain.st_mode & 07777);
        EXPECT_EQ(AccessListOf(dir.File("saved.quillon")), AccessListOf(dir.File("plain")));
    }
}

// A save in place writes into the file itself, the old bytes copied to its
// tail first: a write that fails midway (the second piece, the flush, or the
// check after the whole was written) puts the old bytes back, reports the
// system's reason and leaves the file as it was, with no mark; where putting
// them back fails too, the save says the file may be incomplete and that it
// keeps its old version inside it, which its open offers.  (A second name of
// the file makes the save one in place, for any user.)
TEST(AtomicFileSaves, AWriteInPlaceThatFailsMidwayPutsTheOldBytesBack)
{
    SystemCallsAfter restore;
    struct Case {
        const char* label;
        AtomicWriteStep step;   // the step that fails
        int nth;                // the how-manieth of it
        bool failsAfter;        // the check after the whole was written fails
        bool putBackFails;      // every write after the failure fails too
        const char* outcome;
    };
    const Case cases[] = {
        {"the second piece", AtomicWriteStep::Write, 2, false, false, "failed: No space left on device"},
        {"the flush", AtomicWriteStep::Sync, 1, false, false, "failed: No space left on device"},
        {"after the whole was written", AtomicWriteStep::Close, 0, true, false, "failed: Input/output error"},
        {"the second piece, and putting back", AtomicWriteStep::Write, 2, false, true,
         "not put back: No space left on device"},
    };
    std::string old(300000, 'o');
    for (size_t i = 0; i < old.size(); i += 97)
        old[i] = char('a' + i % 26);
    const std::string fresh(2500000, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Folder dir;
        const std::string target = dir.File("report.quillon");
        ASSERT_TRUE(WriteFileAtomically(CString(target), old));
        ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
        struct stat was {};
        ASSERT_EQ(stat(target.c_str(), &was), 0);
        int seen = 0;
        bool failed = false;
        SetAtomicWriteErrorHook([&](AtomicWriteStep step, const CString&) {
            if (step == c.step && ++seen == c.nth) {
                failed = true;
                return ENOSPC;
            }
            return 0;
        });
        if (c.failsAfter)
            SetAtomicWriteFailHook([](const CString&) { return false; });
        if (c.putBackFails) {
            AtomicFileCalls calls = SystemAtomicFileCalls();
            calls.pwrite = [&failed](int fd, const void* bytes, size_t count, off_t at) -> ssize_t {
                if (failed) {
                    errno = ENOSPC;
                    return -1;
                }
                return ::pwrite(fd, bytes, count, at);
            };
            calls.ficlonerange = [](int, int, off_t, off_t, off_t) {
                errno = EOPNOTSUPP;
                return -1;
            };
            SetAtomicFileCalls(calls);
        }
        const SaveResult r = WriteFileAtomically(CString(target), fresh);
        SetAtomicWriteErrorHook(nullptr);
        SetAtomicWriteFailHook(nullptr);
        SetAtomicFileCalls(SystemAtomicFileCalls());
        EXPECT_EQ(saveaccess::Named(r), c.outcome);
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, was.st_ino);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"report.quillon", "second name"}));
        if (!c.putBackFails) {
            EXPECT_TRUE(Read(target) == old);
            EXPECT_EQ(getxattr(target.c_str(), SaveMark::kName, nullptr, 0), -1);
            continue;
        }
        // the file keeps its old bytes in its tail, which its mark names
        EXPECT_EQ(SaveRefusalMessage(CString(target), r),
                  CString("The file " + target
                          + " could not be saved (No space left on device), and it could not be put back as it was: "
                            "it may be incomplete. The file keeps its old version inside it: open it to get that "
                            "version back."));
        const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const UnfinishedSave left = UnfinishedSave::Look(fd);
        close(fd);
        ASSERT_EQ(left.kind, UnfinishedSave::Kind::Torn);
        ASSERT_TRUE(left.asItWas);
        EXPECT_TRUE(Read(target).substr(size_t(left.asItWas->at), size_t(left.asItWas->length)) == old);
    }
}

// Two saves in place of one file never interleave: the file is locked while
// it is written, and a save that finds it locked waits for the lock and
// writes nothing before it has it.
TEST(AtomicFileSaves, ASaveInPlaceWaitsForTheFilesLock)
{
    SystemCallsAfter restore;
    ScopedRecordingServices svc;
    Folder dir;
    const std::string target = dir.File("report.quillon");
    ASSERT_TRUE(WriteFileAtomically(CString(target), "the old report"));
    ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
    int held = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);   // another save in place of the file, in another program
    // The other program ends its save while this one waits (its window
    // pumped): until then nothing was written.
    std::string whileWaiting;
    std::vector<std::string> namesWhileWaiting;
    svc.progress.log.onPump = [&](int) {
        if (held < 0)
            return;
        whileWaiting = Read(target);
        namesWhileWaiting = dir.Names();
        close(held);
        held = -1;
    };
    const SaveResult r = WriteFileAtomically(CString(target), "the new report");
    EXPECT_EQ(whileWaiting, "the old report");   // nothing written while the other holds the lock
    EXPECT_EQ(namesWhileWaiting, (std::vector<std::string>{"report.quillon", "second name"}));
    EXPECT_TRUE(r);
    EXPECT_EQ(Read(target), "the new report");
}

// Inside a user namespace that maps only this user's own id (a desktop
// sandbox, a rootless container), the ids of other users read back unmapped
// and cannot be written back: the user's own file whose list names two
// colleagues, and a colleague's file anyone may write, are saved into the
// files themselves, which keep their owners and lists.
TEST(AtomicFileSharedFolder, InsideANamespaceMappingOnlyTheSaverAFileKeepsItsList)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    struct Case {
        const char* label;
        uid_t owner;
        gid_t group;
        mode_t mode;
        const char* list;
    };
    const Case cases[] = {
        {"the saver's own file, its list naming two colleagues", kMember, kMember, 0660,
         "u::rw-,u:4715:rw-,u:4716:r--,g::rw-,m::rw-,o::---"},
        {"a colleague's file anyone may write", kOwner, kOwner, 0666, nullptr},
    };
    SharedFolder shared;
    const std::string office = shared.Folder("office", 0777, kOwner, kSharedGroup);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string target = office + "/report.quillon";
        SharedFolder::Put(target, "the old report", c.mode, c.owner, c.group);
        if (c.list) {
            ASSERT_TRUE(SetAccessList(target, ACL_TYPE_ACCESS, c.list));
        }
        const std::string listBefore = AccessListOf(target);
        const std::string outcome = RunAs(User{kMember, kMember, {}}, [&]() -> std::string {
            const auto put = [](const char* file, const std::string& text) {
                const int fd = open(file, O_WRONLY | O_CLOEXEC);
                const bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
                if (fd >= 0)
                    close(fd);
                return written;
            };
            const std::string own = std::to_string(kMember) + " " + std::to_string(kMember) + " 1\n";
            // (a process that changed its ids is not dumpable, and its /proc
            // files not its own, until it says otherwise)
            if (prctl(PR_SET_DUMPABLE, 1) != 0 || unshare(CLONE_NEWUSER) != 0 || !put("/proc/self/setgroups", "deny")
                || !put("/proc/self/uid_map", own) || !put("/proc/self/gid_map", own))
                return std::string("(no user namespace: ") + std::strerror(errno) + ")";
            return Named(WriteFileAtomically(CString(target), "new bytes"));
        });
        if (outcome.rfind("(no user namespace", 0) == 0)
            GTEST_SKIP() << outcome;
        EXPECT_EQ(outcome, "saved");
        EXPECT_EQ(Read(target), "new bytes");
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(AccessListOf(target), listBefore);
        EXPECT_EQ(NamesIn(office), std::vector<std::string>{"report.quillon"});
    }
}

// Where the new file of a save by rename cannot take the old one's access list
// (a disk that keeps none, a list naming users this system cannot name, which
// a namespace answers with EINVAL, a list this user may not set), the save
// writes into the file itself: the file keeps its inode, owner, mode and list,
// and nobody loses or gains a right.  A list that cannot be written for want
// of room fails the owner's save before it replaces the file, which stays as
// it was.  An attribute that is no right (`user.*`) and cannot be copied does
// not fail a save.
TEST(AtomicFileSharedFolder, AListTheNewFileCannotTakeIsKeptInPlace)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SystemCallsAfter restore;
    struct Case {
        const char* label;
        const char* refusedAttribute;   // the attribute whose writing fails
        int err;                        // with this errno
        std::optional<User> saver;      // none: the owner
        mode_t mode;
        const char* list;   // the file's access list; none: its mode alone
        const char* outcome;
        bool inPlace;   // the file keeps its inode
    };
    const User owner{kOwner, kOwner, {kSharedGroup}};
    const char* named = "u::rw-,u:4716:r--,g::rw-,m::rw-,o::---";
    const Case cases[] = {
        {"a disk without access lists, a member saves a file only its owner and group may write",
         "system.posix_acl_access", EOPNOTSUPP, Member(), 0660, nullptr, "saved", true},
        {"a disk without access lists, the owner saves a file of the mode alone", "system.posix_acl_access", EOPNOTSUPP,
         std::nullopt, 0660, nullptr, "saved", false},
        {"a list naming a user this system cannot name, the owner saves it", "system.posix_acl_access", EINVAL,
         std::nullopt, 0660, named, "saved", true},
        {"a list the owner may not set", "system.posix_acl_access", EPERM, std::nullopt, 0660, named, "saved", true},
        // (written in place, the file is read first, for its copy)
        {"a list the owner may not set, on a file the owner may write but not read", "system.posix_acl_access", EPERM,
         std::nullopt, 0260, "u::-w-,u:4716:r--,g::rw-,m::rw-,o::---", "write-only", true},
        {"a full disk, the owner saves a file with a list", "system.posix_acl_access", ENOSPC, std::nullopt, 0660,
         named, "failed: No space left on device", true},
        {"a full disk, a member saves a file with a list", "system.posix_acl_access", ENOSPC, Member(), 0660, named,
         "saved", true},
        {"a user attribute that cannot be copied", "user.quillon.note", ENOSPC, std::nullopt, 0660, named, "saved",
         false},
    };
    SharedFolder shared;
    const std::string office = shared.Folder("office", 0775, kOwner, kSharedGroup);
    const std::string target = office + "/report.quillon";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SharedFolder::Put(target, "the old report", c.mode, kOwner, kSharedGroup);
        if (c.list) {
            ASSERT_TRUE(SetAccessList(target, ACL_TYPE_ACCESS, c.list));
        }
        ASSERT_EQ(setxattr(target.c_str(), "user.quillon.note", "a note", 6, 0), 0);
        const std::string listBefore = AccessListOf(target);
        struct stat was {};
        ASSERT_EQ(stat(target.c_str(), &was), 0);
        AtomicFileCalls failing = SystemAtomicFileCalls();
        failing.fsetxattr = [&c](int fd, const char* name, const void* value, size_t size, int flags) {
            if (std::strcmp(name, c.refusedAttribute) == 0) {
                errno = c.err;
                return -1;
            }
            return ::fsetxattr(fd, name, value, size, flags);
        };
        SetAtomicFileCalls(failing);
        const auto save = [&] { return Named(WriteFileAtomically(CString(target), "new bytes")); };
        EXPECT_EQ(RunAs(c.saver.value_or(owner), save), c.outcome);
        SetAtomicFileCalls(SystemAtomicFileCalls());
        EXPECT_EQ(NamesIn(office), std::vector<std::string>{"report.quillon"});
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(Read(target), std::string(c.outcome) == "saved" ? "new bytes" : "the old report");
        EXPECT_EQ(st.st_ino == was.st_ino, c.inPlace);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_gid, kSharedGroup);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(AccessListOf(target), listBefore);
        if (std::strcmp(c.refusedAttribute, "user.quillon.note") != 0) {
            EXPECT_EQ(Attribute(target, "user.quillon.note"), "a note");
        }
    }
}

// The folder's permission is all a rename needs, but a colleague's file this
// user may not write (mode 0644) is refused before anything is written, as
// `echo x >> file` is; the message names it.  The superuser may write any file
// that is not read-only.
TEST(AtomicFileSharedFolder, AFileThisUserMayNotWriteIsRefusedAndKept)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SharedFolder shared;
    const std::string office = shared.Folder("office", 0775, kOwner, kSharedGroup);
    const std::string target = office + "/report.quillon";
    SharedFolder::Put(target, "the colleague's report", 0644, kOwner, kOwner);
    ASSERT_EQ(symlink("report.quillon", (office + "/link.quillon").c_str()), 0);
    for (const char* name : {"report.quillon", "link.quillon"}) {
        SCOPED_TRACE(name);
        const std::string path = office + "/" + name;
        EXPECT_EQ(RunAs(Member(), [&] { return Named(WriteFileAtomically(CString(path), "new bytes")); }),
                  "not writable");
        EXPECT_EQ(Read(target), "the colleague's report");
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(NamesIn(office), (std::vector<std::string>{"link.quillon", "report.quillon"}));
    }
    EXPECT_EQ(NotWritableFileMessage(CString(target)),
              CString("The file " + target
                      + " cannot be saved: you do not have permission to change it. Nothing was saved."));

    EXPECT_TRUE(WriteFileAtomically(CString(target), "saved by the superuser"));
    EXPECT_EQ(Read(target), "saved by the superuser");
}

// Where a new file renamed over the old one could not be what the old one
// was, the save writes into the file itself, which keeps its inode: a
// colleague's file in a folder with the sticky bit (where only its owner may
// replace it), in a folder where this user may not make files (one nobody may
// write, a colleague's, a 2775 folder of a group this user is not in whose
// file's list lets them write), a file with a second name (both names then
// hold the new bytes), and a colleague's file in an office folder (which
// stays the colleague's).  The copy of the old bytes goes where the folder
// takes it, else into this user's data folder, and is gone once the save is
// done.  The user's own file in a folder they may write is still saved by a
// rename; a new file where this user may not make files fails as the system
// refuses it.
TEST(AtomicFileSharedFolder, AFileARenameCannotKeepIsWrittenInPlace)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    struct Case {
        const char* label;
        mode_t folderMode;
        uid_t folderOwner;
        gid_t folderGroup;
        mode_t mode;
        uid_t owner;
        gid_t group;
        const char* list;   // the file's access list; none: its mode alone
        bool secondName;    // the file has a second hard link
        bool inPlace;
    };
    const std::string memberMayWrite = "u::rw-,u:" + std::to_string(kMember) + ":rw-,g::r--,m::rw-,o::---";
    const Case cases[] = {
        {"a colleague's file in a sticky folder", 01777, 0, 0, 0666, kOwner, kSharedGroup, nullptr, false, true},
        {"a folder nobody may write", 0555, kMember, kMember, 0666, kOwner, kOwner, nullptr, false, true},
        {"a colleague's folder", 0755, kOwner, kOwner, 0666, kOwner, kOwner, nullptr, false, true},
        {"a folder of another group, the file's list granting write", 02775, kOwner, kOwner, 0640, kOwner, kOwner,
         memberMayWrite.c_str(), false, true},
        {"the member's own file with a second name", 0775, kOwner, kSharedGroup, 0644, kMember, kMember, nullptr, true,
         true},
        {"a colleague's file in an office folder", 0775, kOwner, kSharedGroup, 0660, kOwner, kSharedGroup, nullptr,
         false, true},
        {"the member's own file in an office folder", 0775, kOwner, kSharedGroup, 0644, kMember, kMember, nullptr,
         false, false},
    };
    SharedFolder shared;
    const std::string data = shared.Folder("member-data", 0700, kMember, kMember);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = shared.Folder("folder" + std::to_string(++n), 0700, c.folderOwner, c.folderGroup);
        const std::string target = folder + "/report.quillon";
        SharedFolder::Put(target, "the old report", c.mode, c.owner, c.group);
        if (c.list) {
            ASSERT_TRUE(SetAccessList(target, ACL_TYPE_ACCESS, c.list));
        }
        const std::string other = shared.File("other-name" + std::to_string(n));
        if (c.secondName) {
            ASSERT_EQ(link(target.c_str(), other.c_str()), 0);
        }
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        const std::vector<std::string> names = NamesIn(folder);
        struct stat was {};
        ASSERT_EQ(stat(target.c_str(), &was), 0);
        const std::string listBefore = AccessListOf(target);
        const std::string bytes = AwkwardBytes() + c.label;
        EXPECT_EQ(RunAs(Member(),
                        [&] {
                            setenv("XDG_DATA_HOME", data.c_str(), 1);
                            return Named(WriteFileAtomically(CString(target), bytes));
                        }),
                  "saved");
        EXPECT_TRUE(Read(target) == bytes);
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino == was.st_ino, c.inPlace);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode, was.st_mode);
        EXPECT_EQ(AccessListOf(target), listBefore);
        if (c.secondName) {
            EXPECT_TRUE(Read(other) == bytes);
            EXPECT_EQ(st.st_nlink, 2u);
        }
        EXPECT_EQ(NamesIn(folder), names);
        if (c.inPlace && !c.secondName && c.folderMode != 01777 && c.folderMode != 0775) {
            EXPECT_EQ(RunAs(Member(), [&] { return Named(WriteFileAtomically(CString(folder + "/new"), "x")); }),
                      "access denied");
        }
    }
}

// A sandbox may refuse the access check itself: older container profiles
// answer EPERM to faccessat2, and the C library then does not fall back.  That
// answer is no refusal of the file: the save judges it by opening it for
// writing (which writes nothing), so that whoever may write a file saves it,
// the superuser included, and whoever may not is still refused.  The same for
// a system without the call (ENOSYS).  Run through the stand-in for the check
// and under a real seccomp filter, each in a child as the user.
TEST(AtomicFileSharedFolder, AnAccessCheckTheSandboxRefusesIsJudgedByTheFile)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    struct Case {
        const char* label;
        std::optional<User> saver;   // none: the superuser
        mode_t mode;
        uid_t owner;
        gid_t group;
        const char* folder;   // "office" (0775, the shared group's) or "theirs" (0755, the colleague's)
        const char* outcome;
    };
    const Case cases[] = {
        {"the superuser, a colleague's file", std::nullopt, 0644, kOwner, kOwner, "office", "saved"},
        {"the superuser, a read-only file", std::nullopt, 0444, kOwner, kOwner, "office", "read-only"},
        {"a member, a file the group may write", Member(), 0664, kOwner, kSharedGroup, "office", "saved"},
        {"a member, their own file", Member(), 0644, kMember, kMember, "office", "saved"},
        {"a member, a colleague's file", Member(), 0644, kOwner, kOwner, "office", "not writable"},
        {"an outsider, a file the group may write", Outsider(), 0664, kOwner, kSharedGroup, "office", "not writable"},
        {"a member, a file in a colleague's folder", Member(), 0666, kOwner, kOwner, "theirs", "saved"},
    };
    enum class Sandbox { CheckSaysEPERM, CheckSaysENOSYS, SeccompFilter };
    SharedFolder shared;
    const std::string office = shared.Folder("office", 0775, kOwner, kSharedGroup);
    const std::string theirs = shared.Folder("theirs", 0755, kOwner, kOwner);
    for (const Sandbox sandbox : {Sandbox::CheckSaysEPERM, Sandbox::CheckSaysENOSYS, Sandbox::SeccompFilter}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + ", sandbox " + std::to_string(int(sandbox)));
            const std::string target = (std::string(c.folder) == "office" ? office : theirs) + "/report.quillon";
            SharedFolder::Put(target, "the old report", c.mode, c.owner, c.group);
            const auto save = [&]() -> std::string {
                if (sandbox == Sandbox::SeccompFilter) {
                    if (!RefuseFaccessat2())
                        return "(no seccomp filter)";
                    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 || errno != EPERM)
                        return "(the filter let the access check through)";
                } else {
                    AtomicFileCalls calls = SystemAtomicFileCalls();
                    calls.faccessat = [err = sandbox == Sandbox::CheckSaysEPERM ? EPERM : ENOSYS](int, const char*, int,
                                                                                                  int) {
                        errno = err;
                        return -1;
                    };
                    SetAtomicFileCalls(calls);
                }
                return Named(WriteFileAtomically(CString(target), "new bytes"));
            };
            EXPECT_EQ(RunAs(c.saver ? *c.saver : User{0, 0, {}}, save), c.outcome);
            const bool saved = std::string(c.outcome) == "saved";
            EXPECT_EQ(Read(target), saved ? "new bytes" : "the old report");
            EXPECT_EQ(NamesIn(std::string(c.folder) == "office" ? office : theirs),
                      std::vector<std::string>{"report.quillon"});
            unlink(target.c_str());
        }
    }
}

// A disk mounted read-only (here a folder mounted read-only over itself): a
// file there, through a link too, is refused before anything is written with a
// message that says the disk is read-only, and so is a new file there; a file
// the user marked read-only is still called read-only.  The same where a
// sandbox refuses the access check itself.
TEST(AtomicFileSaves, AFileOnAReadOnlyDiskIsRefusedAndKept)
{
    Folder dir;
    const std::string target = dir.File("report.quillon");
    const std::string marked = dir.File("marked.quillon");
    ASSERT_TRUE(WriteFileAtomically(CString(target), "the old report"));
    ASSERT_TRUE(WriteFileAtomically(CString(marked), "marked read-only"));
    ASSERT_EQ(chmod(marked.c_str(), 0444), 0);
    ASSERT_EQ(symlink("report.quillon", dir.File("link.quillon").c_str()), 0);
    const std::vector<std::string> names = dir.Names();
    EXPECT_FALSE(IsOnReadOnlyDisk(CString(target)));
    const ReadOnlyMount readOnly(dir.Path());
    if (!readOnly.Mounted())
        GTEST_SKIP() << readOnly.WhyNot();
    EXPECT_TRUE(IsOnReadOnlyDisk(CString(target)));
    struct Case {
        std::string path;
        const char* outcome;
    };
    const Case cases[] = {{target, "read-only disk"},
                          {dir.File("link.quillon"), "read-only disk"},
                          {dir.File("new.quillon"), "read-only disk"},
                          {marked, "read-only"}};
    for (const bool sandboxed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path + (sandboxed ? " (sandboxed)" : ""));
            const std::string outcome = saveaccess::RunAs({0, 0, {}}, [&]() -> std::string {
                if (sandboxed && !saveaccess::RefuseFaccessat2())
                    return "(no seccomp filter)";
                const SaveResult r = WriteFileAtomically(CString(c.path), "new bytes");
                return saveaccess::Named(r)
                       + (r.error == SaveError::ReadOnlyDisk && r.sysError != EROFS ? " (no EROFS)" : "");
            });
            EXPECT_EQ(outcome, c.outcome);
        }
    }
    EXPECT_EQ(SaveRefusalOf(CString(target)), SaveError::ReadOnlyDisk);
    EXPECT_EQ(SaveRefusalOf(CString(dir.File("new.quillon"))), SaveError::None);
    EXPECT_EQ(Read(target), "the old report");
    EXPECT_EQ(dir.Names(), names);
    SaveResult r;
    r.error = SaveError::ReadOnlyDisk;
    r.sysError = EROFS;
    EXPECT_EQ(SaveRefusalMessage(CString(target), r),
              CString("The file " + target + " cannot be saved: the disk is read-only. Nothing was saved."));
    EXPECT_EQ(ReadOnlyDiskMessage(CString(target)), SaveRefusalMessage(CString(target), r));
}

// A save by rename meets a colleague's save in place of the same file: the
// owner's save (their own file, so by rename) waits for the file's lock in
// the progress window and replaces nothing while the colleague's save writes.
// Once that is done the owner's save goes ahead, or, where it knew the file
// it read, finds the file changed since and writes nothing before the user
// is asked.
TEST(AtomicFileSharedFolder, ASaveByRenameWaitsForAColleaguesSaveInPlace)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    const User owner{kOwner, kOwner, {kSharedGroup}};
    const struct {
        const char* label;
        bool read;   // the owner's save knows the file they read
        const char* outcome;
        const char* left;
    } cases[] = {
        {"a save that knows no file read", false, "saved", "the owner's report"},
        {"a save of the file read", true, "changed", "the colleague's report"},
    };
    SharedFolder shared;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedRecordingServices svc;
        const std::string office = shared.Folder("office" + std::to_string(++n), 02775, kOwner, kSharedGroup);
        const std::string path = office + "/report.quillon";
        SharedFolder::Put(path, "the old report", 0664, kOwner, kSharedGroup);
        struct stat was {};
        ASSERT_EQ(stat(path.c_str(), &was), 0);
        SaveTarget target{CString(path), FileIdentity()};
        if (c.read) {
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            target.opened = FileIdentity::OfOpen(fd);
            close(fd);
        }
        beingsaved::SaveInPlaceElsewhere colleagues(path, "the colleague's report", [] {
            const User member = Member();
            return setgroups(member.groups.size(), member.groups.data()) == 0 && setgid(member.gid) == 0
                   && setuid(member.uid) == 0;
        });
        std::string whileWaiting;
        ino_t inodeWhileWaiting = 0;
        bool colleagueSaved = false;
        const std::string outcome = RunAsInTurns(owner,
                                                 [&](const std::function<void()>& meanwhile) {
                                                     svc.progress.log.onPump = [&](int pump) {
                                                         if (pump == 1)
                                                             meanwhile();   // the colleague's save writes, and ends
                                                     };
                                                     std::string out =
                                                         Named(WriteFileAtomically(target, "the owner's report"));
                                                     for (const CString& text : svc.progress.log.texts)
                                                         out += "; " + text.ToStdString();
                                                     return out;
                                                 },
                                                 {[&] {
                                                     whileWaiting = Read(path).substr(0, 14);
                                                     struct stat st {};
                                                     stat(path.c_str(), &st);
                                                     inodeWhileWaiting = st.st_ino;
                                                     colleagueSaved = colleagues.Finish();
                                                 }});
        // (the window names the colleague, whom the mark of their save names)
        EXPECT_EQ(outcome,
                  std::string(c.outcome) + "; "
                      + beingsaved::WaitText(CString(path), CString("user " + std::to_string(kMember))).ToStdString());
        EXPECT_EQ(whileWaiting, "the old report");   // nothing replaced while the colleague's save wrote
        EXPECT_EQ(inodeWhileWaiting, was.st_ino);
        EXPECT_TRUE(colleagueSaved);
        EXPECT_EQ(Read(path), c.left);
        EXPECT_EQ(NamesIn(office), std::vector<std::string>{"report.quillon"});
        struct stat now {};
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_uid, kOwner);
        EXPECT_EQ(now.st_gid, kSharedGroup);
        EXPECT_EQ(now.st_mode & 07777, 0664u);
    }
}

// Another program holding the file's exclusive lock (flock -x) makes the
// owner's save by rename wait in the progress window; Cancel there ends the
// save as "in use", with the file untouched and nothing left beside it.
TEST(AtomicFileSharedFolder, ASaveByRenameWaitsForAnotherProgramsLockUntilCancelled)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    ScopedRecordingServices svc;
    SharedFolder shared;
    const std::string office = shared.Folder("office", 0755, kOwner, kOwner);
    const std::string path = office + "/report.quillon";
    SharedFolder::Put(path, "the old report", 0644, kOwner, kOwner);
    struct stat was {};
    ASSERT_EQ(stat(path.c_str(), &was), 0);
    const beingsaved::HeldLock other(path, LOCK_EX);
    const std::string outcome = RunAs({kOwner, kOwner, {}}, [&] {
        svc.progress.log.cancelInWindow = 1;
        std::string out = Named(WriteFileAtomically(CString(path), "the owner's report"));
        for (const CString& text : svc.progress.log.texts)
            out += "; " + text.ToStdString();
        return out;
    });
    EXPECT_EQ(outcome, "in use; " + beingsaved::WaitText(CString(path)).ToStdString());
    EXPECT_EQ(Read(path), "the old report");
    struct stat now {};
    ASSERT_EQ(stat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(NamesIn(office), std::vector<std::string>{"report.quillon"});
}
