// Saves beside other programs and on every kind of folder: other programs'
// saves and sweeps never fail a save, a lock the file system refuses never
// fails one either (nor one the file system keeps as a byte-range lock), a save
// is on disk (folder included) before it is reported done, and a read-only file
// is never replaced.  In a shared folder a saved file keeps its owner, group and
// mode, and a file or folder this user may not write is refused before anything
// is written.
#include "platform/AtomicFile.h"

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "ConcurrentSaves.h"
#include "ReadOnlyMount.h"
#include "SaveAccess.h"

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

// Gives `path` the access list (of type ACL_TYPE_ACCESS or ACL_TYPE_DEFAULT)
// written in the system's text form ("u::rw-,u:4715:r--,g::r--,m::rw-,o::---").
bool SetAccessList(const std::string& path, acl_type_t type, const char* text)
{
    acl_t acl = acl_from_text(text);
    if (!acl)
        return false;
    const bool set = acl_set_file(path.c_str(), type, acl) == 0;
    acl_free(acl);
    return set;
}

// The file's access list in the system's short text form ("" without one), to
// show in a failure.
std::string AccessListOf(const std::string& path)
{
    acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!acl)
        return "";
    std::string out;
    if (char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE)) {
        out = text;
        acl_free(text);
    }
    acl_free(acl);
    return out;
}

// The value of the extended attribute `name` of `path`; "(none)" without it.
std::string Attribute(const std::string& path, const char* name)
{
    char value[256];
    const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? "(none)" : std::string(value, size_t(n));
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
    recording.rename = [&](const char* from, const char* to) {
        calls.push_back(std::string("rename to ") + NameOf(to));
        return system.rename(from, to);
    };
    SetAtomicFileCalls(recording);
    ASSERT_TRUE(WriteFileAtomically(CString(target), AwkwardBytes()));
    EXPECT_EQ(calls, (std::vector<std::string>{"write", "fsync(the written file)", "rename to report.quillon",
                                               "fsync(the target's folder)"}));
    EXPECT_TRUE(Read(target) == AwkwardBytes());
}

// A folder that cannot be flushed fails the save with the system's reason.
TEST(AtomicFileSaves, AFolderThatCannotBeSyncedFailsTheSave)
{
    SystemCallsAfter restore;
    Folder dir;
    const std::string target = dir.File("TPAR.C01");
    for (const int err : {EIO, ENOSPC, EDQUOT}) {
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
        const SaveResult r = WriteFileAtomically(CString(target), "bytes");
        SetAtomicFileCalls(SystemAtomicFileCalls());
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error, SaveError::Other);
        EXPECT_EQ(r.sysError, err);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"TPAR.C01"});   // no temporary file stays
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
    sweepInTheWindow.mkostemp = [&](char* pathTemplate, int flags) {
        const int fd = ::mkostemp(pathTemplate, flags);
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
    byteRange.rename = [&](const char* from, const char* to) {
        swept = RemoveSaveLeftovers(CString(dir.Path()));   // another program's sweep, just before the rename
        return ::rename(from, to);
    };
    SetAtomicFileCalls(byteRange);
    const SaveResult r = WriteFileAtomically(CString(target), AwkwardBytes());
    SetAtomicFileCalls(SystemAtomicFileCalls());
    EXPECT_TRUE(r) << std::strerror(r.sysError);
    EXPECT_EQ(swept, 0);
    EXPECT_TRUE(Read(target) == AwkwardBytes());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.quillon"});
}

// In an office folder (mode 0775, group 4711) a save keeps the file's group
// and mode, and its owner where the system lets (the superuser): the
// colleague who made a 0660 file can still read it after a second member of
// the group saved it, and a program keeps its set-id bits.  What cannot be
// kept does not fail the save.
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
    };
    const Case cases[] = {
        {"a second member of the file's group", Member(), 0775, 0660, kMember, kSharedGroup},
        {"the superuser", std::nullopt, 0775, 0660, kOwner, kSharedGroup},
        // a change of owner or group clears the set-id bits: they stay only
        // when the mode is given after the owner
        {"the superuser, on a set-user-id and set-group-id program", std::nullopt, 0775, 06775, kOwner, kSharedGroup},
        // ... and a write by anyone but the superuser: they stay only when the
        // mode is given after the bytes
        {"a second member of the file's group, on a set-group-id program", Member(), 0775, 02770, kMember,
         kSharedGroup},
        {"a user in none of its groups, on a file anyone may write", Outsider(), 0777, 0666, kOutsider, kOutsider},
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
        EXPECT_EQ(st.st_mode & 07777, c.mode);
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
    };
    // the colleague may write and the reader read; the group reads, and its
    // members may not write (the mask would let them)
    const char* named = "u::rw-,u:4715:rw-,u:4716:r--,g::r--,m::rw-,o::---";
    const Case cases[] = {
        {"the owner saves a file whose list names a colleague and a reader", "owner", true, 0660, named, nullptr},
        {"a colleague the list lets write saves it", "colleague", true, 0660, named, nullptr},
        {"the superuser saves it", nullptr, true, 0660, named, nullptr},
        {"a colleague saves a file whose mask lets no one but its owner read", "colleague", true, 0620,
         "u::rw-,u:4715:rw-,u:4716:r--,g::r--,m::-w-,o::---", nullptr},
        {"a member of the group saves a file whose owner is not in it", "member", false, 0660,
         "u::rw-,u:4716:r--,g::rw-,m::rw-,o::---", nullptr},
        {"a member of the group saves a file of the mode alone", "member", true, 0664, nullptr, nullptr},
        {"the owner saves a file of the mode alone in a folder whose default list names the reader", "owner", true,
         0640, nullptr, "u::rwx,u:4716:rw-,g::rwx,m::rwx,o::---"},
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
        SharedFolder::Put(target, "the old report", c.mode, kOwner, kSharedGroup);
        if (c.list) {
            ASSERT_TRUE(SetAccessList(target, ACL_TYPE_ACCESS, c.list));
        }
        if (c.folderDefault) {
            ASSERT_TRUE(SetAccessList(office, ACL_TYPE_DEFAULT, c.folderDefault));
        }
        ASSERT_EQ(setxattr(target.c_str(), "user.quillon.note", c.label, std::strlen(c.label), 0), 0);
        std::map<std::string, std::string> before;
        for (const auto& [who, user] : people)
            before[who] = OpenAccess(user, target);
        const std::string listBefore = AccessListOf(target);

        const std::string bytes = AwkwardBytes() + c.label;
        const auto save = [&] { return Named(WriteFileAtomically(CString(target), bytes)); };
        EXPECT_EQ(c.saver ? RunAs(people.at(c.saver), save) : save(), "saved");
        EXPECT_TRUE(Read(target) == bytes);
        std::map<std::string, std::string> after;
        for (const auto& [who, user] : people)
            after[who] = OpenAccess(user, target);
        EXPECT_EQ(after, before) << "list before: " << listBefore << "\nlist after: " << AccessListOf(target);
        // an attribute the saver may not read is left out
        const bool saverReads = !c.saver || before[c.saver][0] == 'r';
        EXPECT_EQ(Attribute(target, "user.quillon.note"), saverReads ? c.label : "(none)");
        EXPECT_EQ(NamesIn(office), std::vector<std::string>{"report.quillon"});
    }
}

// The system's security attributes stay where the system lets the saver set
// them: a program's capabilities (`security.capability`), which the superuser
// may give, outlast a save by the superuser, though writing the file clears them.
TEST(AtomicFileSharedFolder, TheSuperusersSaveKeepsAProgramsCapabilities)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can give a program capabilities";
    SharedFolder shared;
    const std::string target = shared.File("program");
    SharedFolder::Put(target, "the old program", 0755, kOwner, kSharedGroup);
    // the stored form, little-endian: version 2 with the effective flag, then
    // the permitted and inheritable sets of two words each; permitted: binding
    // to low ports (capability 10)
    const unsigned char capabilities[20] = {0x01, 0, 0, 0x02, 0, 0x04};
    ASSERT_EQ(setxattr(target.c_str(), "security.capability", capabilities, sizeof capabilities, 0), 0);
    const std::string before = Attribute(target, "security.capability");
    ASSERT_NE(before, "(none)");
    EXPECT_TRUE(WriteFileAtomically(CString(target), "the new program"));
    EXPECT_EQ(Read(target), "the new program");
    EXPECT_EQ(Attribute(target, "security.capability"), before);
}

// Rights a save cannot keep fail it before it replaces the file, which stays
// as it was: where the disk keeps no access lists and the file's owner would
// lose a right (the file would be the saver's, and its owner is in none of its
// groups), the message says so; where the list cannot be written (a full
// disk) the save fails with the system's reason.  Where the owner keeps their
// rights without a list (everyone may write the file), the save goes on as
// before.  An attribute that is no right (`user.*`) and cannot be copied does
// not fail the save.
TEST(AtomicFileSharedFolder, ASaveThatCannotKeepTheRightsFailsAndKeepsTheFile)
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
    };
    const User owner{kOwner, kOwner, {}};
    const char* named = "u::rw-,u:4716:r--,g::rw-,m::rw-,o::---";
    const Case cases[] = {
        {"a disk without access lists, a file only its owner and group may write", "system.posix_acl_access",
         EOPNOTSUPP, Member(), 0660, nullptr, "access not kept"},
        {"a disk without access lists, a file anyone may write", "system.posix_acl_access", EOPNOTSUPP, Member(), 0666,
         nullptr, "saved"},
        {"a full disk, the owner saves a file with a list", "system.posix_acl_access", ENOSPC, std::nullopt, 0660,
         named, "failed: No space left on device"},
        {"a full disk, a member saves a file with a list", "system.posix_acl_access", ENOSPC, Member(), 0660, named,
         "failed: No space left on device"},
        {"a user attribute that cannot be copied", "user.quillon.note", ENOSPC, Member(), 0660, named, "saved"},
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
        if (std::string(c.outcome) == "saved") {
            EXPECT_EQ(Read(target), "new bytes");
            EXPECT_EQ(st.st_mode & 07777, c.mode);
        } else {
            EXPECT_EQ(Read(target), "the old report");
            EXPECT_EQ(st.st_uid, kOwner);
            EXPECT_EQ(AccessListOf(target), listBefore);
            EXPECT_EQ(Attribute(target, "user.quillon.note"), "a note");
        }
    }
    EXPECT_EQ(AccessNotKeptMessage(CString(target)),
              CString("The file " + target
                      + " cannot be saved by you: the saved file would be yours, and its disk cannot keep the access "
                        "its owner or its group has to it now. Nothing was saved."));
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

// In a folder with the sticky bit (as /tmp, or a shared folder set so that no
// one removes another's files), only the file's owner, the folder's owner and
// the superuser may rename over a file.  A colleague's file there that this
// user may write is refused before anything is written, with a message that
// says only its owner may replace it there; their own file is saved.
TEST(AtomicFileSharedFolder, AColleaguesFileInAStickyFolderIsRefusedAndKept)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SharedFolder shared;
    const std::string office = shared.Folder("office", 01777, 0, 0);
    const std::string theirs = office + "/theirs.quillon";
    const std::string mine = office + "/mine.quillon";
    SharedFolder::Put(theirs, "the colleague's report", 0666, kOwner, kSharedGroup);
    SharedFolder::Put(mine, "my old report", 0644, kMember, kMember);
    const auto saveAsMember = [](const std::string& path) {
        return RunAs(Member(), [&] { return Named(WriteFileAtomically(CString(path), "new bytes")); });
    };
    EXPECT_EQ(saveAsMember(theirs), "owner only");
    EXPECT_EQ(Read(theirs), "the colleague's report");
    EXPECT_EQ(RunAs(Member(),
                    [&] {
                        return SaveRefusalMessage(CString(theirs), WriteFileAtomically(CString(theirs), "new bytes"))
                            .ToStdString();
                    }),
              "The file " + theirs
                  + " cannot be saved: in its folder only the file's owner may replace it. Nothing was saved.");
    EXPECT_EQ(saveAsMember(mine), "saved");
    EXPECT_EQ(Read(mine), "new bytes");
    EXPECT_EQ(NamesIn(office), (std::vector<std::string>{"mine.quillon", "theirs.quillon"}));
    EXPECT_TRUE(WriteFileAtomically(CString(theirs), "saved by the superuser"));
    EXPECT_EQ(Read(theirs), "saved by the superuser");
}

// A save makes its new file beside the old one: a file this user may write, in
// a folder where they may not make files, is refused before anything is written
// with a message that names the folder.  A new file there fails as the system
// refuses it.
TEST(AtomicFileSharedFolder, AWritableFileInAFolderThisUserMayNotWriteIsRefusedAndKept)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    struct Case {
        const char* label;
        mode_t folderMode;
        uid_t folderOwner;
    };
    const Case cases[] = {{"a folder nobody may write", 0555, kMember}, {"a colleague's folder", 0755, kOwner}};
    SharedFolder shared;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = shared.Folder("folder" + std::to_string(++n), c.folderMode, c.folderOwner, kOwner);
        const std::string target = folder + "/report.quillon";
        SharedFolder::Put(target, "the old report", 0666, kOwner, kOwner);
        const auto saveAs = [](const std::string& path) {
            return RunAs(Member(), [&] { return Named(WriteFileAtomically(CString(path), "new bytes")); });
        };
        EXPECT_EQ(saveAs(target), "folder not writable");
        EXPECT_EQ(Read(target), "the old report");
        EXPECT_EQ(saveAs(folder + "/new.quillon"), "access denied");
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"report.quillon"});
        EXPECT_EQ(FolderNotWritableMessage(CString(target)),
                  CString("The file " + target
                          + " cannot be saved: you do not have permission to add files to the folder " + folder
                          + ", and saving writes the new version there before it replaces the old file. Nothing was "
                            "saved."));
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
        {"a member, a file in a colleague's folder", Member(), 0666, kOwner, kOwner, "theirs", "folder not writable"},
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
