// Saves as other users and into folders of other users: a forked child that
// becomes another user (only the superuser can make one, so such tests skip
// themselves otherwise), a shared folder that other users can reach, a
// stand-in for the save's access check that refuses one path, and a sandbox
// that refuses the access check itself.
#pragma once

#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"
#include "platform/save/SaveWithDialog.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace saveaccess {

// Users and a group that exist only as numbers, for the tests' files.
constexpr uid_t kOwner = 4712;       // the colleague who made the file (own group 4712)
constexpr uid_t kMember = 4713;      // a second member of the shared group (own group 4713)
constexpr uid_t kOutsider = 4714;    // in no group but their own (4714)
constexpr uid_t kColleague = 4715;   // in no group but their own; a file's access list may name them
constexpr uid_t kReader = 4716;      // the same, named by access lists to read
constexpr gid_t kSharedGroup = 4711;

struct User {
    uid_t uid;
    gid_t gid;                   // the user's own (primary) group
    std::vector<gid_t> groups;   // the groups the user is a member of
};

inline User Member()
{
    return {kMember, kMember, {kSharedGroup}};
}
inline User Outsider()
{
    return {kOutsider, kOutsider, {}};
}

inline bool IsSuperuser()
{
    return geteuid() == 0;
}

// Runs `body` in a child process that has become `user` and hands back the
// text it returns, for a user who may stop midway while others act: each call
// of the `meanwhile` that `body` is given makes the child wait while this
// process runs the next of `between` (a colleague's turn, itself perhaps run
// as another user); a `between` left over when the child ends runs after it.
// A child that could not become the user, or ended otherwise, gives a text
// that says so.  The child has a data folder of its own (XDG_DATA_HOME,
// removed after `body`), as a user's home would give them.  The child ends
// with _exit.
inline std::string RunAsInTurns(const User& user,
                                const std::function<std::string(const std::function<void()>& meanwhile)>& body,
                                const std::vector<std::function<void()>>& between)
{
    int fds[2];      // what the child hands back
    int paused[2];   // the child says it waits
    int go[2];       // and hears that it may go on
    if (pipe2(fds, O_CLOEXEC) != 0)
        return "(no pipe)";
    if (pipe2(paused, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return "(no pipe)";
    }
    const pid_t pid = fork();
    if (pid < 0) {
        for (const int fd : {fds[0], fds[1], paused[0], paused[1], go[0], go[1]})
            close(fd);
        return "(no child)";
    }
    if (pid == 0) {
        close(fds[0]);
        close(paused[0]);
        close(go[1]);
        alarm(60);   // hang guard
        const std::function<void()> meanwhile = [&paused, &go] {
            char c = 'P';
            if (write(paused[1], &c, 1) != 1)
                _exit(3);
            for (ssize_t n; (n = read(go[0], &c, 1)) != 1;)
                if (n == 0 || errno != EINTR)
                    _exit(3);
        };
        std::string out;
        if (setgroups(user.groups.size(), user.groups.data()) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0
            || geteuid() != user.uid || getegid() != user.gid)
            out = std::string("(could not become the user: ") + std::strerror(errno) + ")";
        else {
            char data[] = "/tmp/quillon-user-data-XXXXXX";
            if (mkdtemp(data))
                setenv("XDG_DATA_HOME", data, 1);
            out = body(meanwhile);
            std::error_code ec;
            std::filesystem::remove_all(data, ec);
        }
        close(paused[1]);   // no more turns: the parent reads what is handed back
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        _exit(0);
    }
    close(fds[1]);
    close(paused[1]);
    close(go[0]);
    size_t turn = 0;
    for (char c = 0;;) {
        const ssize_t n = read(paused[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            break;
        if (turn < between.size())
            between[turn++]();
        c = 'G';
        if (write(go[1], &c, 1) != 1)
            break;
    }
    close(paused[0]);
    close(go[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        out.append(buf, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (turn < between.size())
        between[turn++]();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(the child ended badly: " + std::to_string(status) + ") " + out;
    return out;
}

// Runs `body` in a child process that has become `user` and hands back the
// text it returns (RunAsInTurns without turns).
inline std::string RunAs(const User& user, const std::function<std::string()>& body)
{
    return RunAsInTurns(user, [&body](const std::function<void()>&) { return body(); }, {});
}

// Runs `body` in a child process that has become `user`, in the background,
// until this ends: the child is then killed (by its number) and reaped.  The
// child ends with this process too, and after two minutes at most.
class BackgroundAs {
public:
    BackgroundAs(const User& user, const std::function<void()>& body)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            alarm(120);   // hang guard
            const bool became = setgroups(user.groups.size(), user.groups.data()) == 0 && setgid(user.gid) == 0
                                && setuid(user.uid) == 0 && geteuid() == user.uid;
            const char said = became ? '+' : '-';
            [[maybe_unused]] const ssize_t n = write(fds[1], &said, 1);
            close(fds[1]);
            if (became)
                body();
            _exit(0);
        }
        close(fds[1]);
        char said = 0;
        while (m_pid > 0 && read(fds[0], &said, 1) < 0 && errno == EINTR) {
        }
        close(fds[0]);
        m_started = said == '+';
    }
    ~BackgroundAs()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    BackgroundAs(const BackgroundAs&) = delete;
    BackgroundAs& operator=(const BackgroundAs&) = delete;

    // Whether the child became the user and started `body`.
    bool Started() const { return m_started; }

private:
    pid_t m_pid = -1;
    bool m_started = false;
};

// What `user` may do with the file `path`, found by opening it as they would
// (nothing is written): read, write, and both at once through one descriptor
// ("rwb", "r--", "-w-", "---", ...).
inline std::string OpenAccess(const User& user, const std::string& path)
{
    return RunAs(user, [&path] {
        std::string access;
        for (const auto& [flags, letter] :
             {std::pair(O_RDONLY, 'r'), std::pair(O_WRONLY, 'w'), std::pair(O_RDWR, 'b')}) {
            const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
            access += fd >= 0 ? letter : '-';
            if (fd >= 0)
                close(fd);
        }
        return access;
    });
}

// The name of a save's outcome, for comparing what a child hands back.
inline std::string Named(const SaveResult& r)
{
    switch (r.error) {
    case SaveError::None:
        return "saved";
    case SaveError::AccessDenied:
        return "access denied";
    case SaveError::ReadOnly:
        return "read-only";
    case SaveError::NotWritable:
        return "not writable";
    case SaveError::ReadOnlyDisk:
        return "read-only disk";
    case SaveError::WriteOnly:
        return "write-only";
    case SaveError::NotConfirmed:
        return std::string("not confirmed: ") + std::strerror(r.sysError);
    case SaveError::NotPutBack:
        return std::string("not put back: ") + std::strerror(r.sysError);
    case SaveError::AppendOnly:
        return "append-only";
    case SaveError::Immutable:
        return "immutable";
    case SaveError::NotAFile:
        return "not a file";
    case SaveError::InUse:
        return "in use";
    case SaveError::NoLock:
        return "no lock";
    case SaveError::OthersLink:
        return "another's link";
    case SaveError::NoMark:
        return "no mark";
    case SaveError::MarkNoRoom:
        return "no room for the mark";
    case SaveError::NotTidied:
        return std::string("not tidied: ") + std::strerror(r.sysError);
    case SaveError::Changed:
        return "changed";
    case SaveError::Other:
        break;
    }
    return std::string("failed: ") + std::strerror(r.sysError);
}

// A folder under /tmp that every user can reach (mode 0755, the superuser's),
// holding the tests' folders and files; removed with all it holds.
class SharedFolder {
public:
    SharedFolder()
    {
        char tmpl[] = "/tmp/quillon-shared-XXXXXX";
        if (const char* d = mkdtemp(tmpl)) {
            m_path = d;
            chmod(d, 0755);
        }
    }
    ~SharedFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    // A folder `name` here with this mode, owner and group; its path.
    std::string Folder(const std::string& name, mode_t mode, uid_t owner, gid_t group) const
    {
        const std::string path = File(name);
        mkdir(path.c_str(), 0700);
        chown(path.c_str(), owner, group);
        chmod(path.c_str(), mode);
        return path;
    }

    // A file at `path` holding `bytes`, with this mode, owner and group.
    static void Put(const std::string& path, const std::string& bytes, mode_t mode, uid_t owner, gid_t group)
    {
        unlink(path.c_str());
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        [[maybe_unused]] const ssize_t n = write(fd, bytes.data(), bytes.size());
        fchown(fd, owner, group);
        fchmod(fd, mode);
        close(fd);
    }

private:
    std::string m_path;
};

// The names in `folder`, sorted.
inline std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// While it lives, the save's access check (faccessat) says EACCES for the
// file at `path`, as the system says to a user who may not write it (or
// another errno: EROFS, as for a file on a read-only disk), whether it is
// asked by that name or of an open descriptor of that very file; every other
// file gets the system's answer.  The system's calls are back in place
// afterwards.
class RefusedAccess {
public:
    explicit RefusedAccess(std::string path, int err = EACCES)
    {
        AtomicFileCalls calls = SystemAtomicFileCalls();
        calls.faccessat = [refused = std::move(path), err](int dirFd, const char* p, int mode, int flags) {
            struct stat asked {
            }, named{};
            const bool byDescriptor = (flags & AT_EMPTY_PATH) != 0 && *p == '\0';
            if (refused == p
                || (byDescriptor && ::fstat(dirFd, &asked) == 0 && ::stat(refused.c_str(), &named) == 0
                    && asked.st_dev == named.st_dev && asked.st_ino == named.st_ino)) {
                errno = err;
                return -1;
            }
            return ::faccessat(dirFd, p, mode, flags);
        };
        SetAtomicFileCalls(calls);
    }
    ~RefusedAccess() { SetAtomicFileCalls(SystemAtomicFileCalls()); }
    RefusedAccess(const RefusedAccess&) = delete;
    RefusedAccess& operator=(const RefusedAccess&) = delete;
};

// The refusals the tests of each save path make through RefusedAccess: the
// file itself (one this user may not write; one on a read-only disk), each
// with the message the save shows for it, and what a save dialog that refuses
// read-only files says when the file is chosen there (empty where it takes
// the file, which the save then judges).  (A folder where this user may not
// make files refuses no file they may write: that is saved in place.)
struct Refusal {
    std::string refused;   // the path the access check refuses
    int err;               // and how
    CString message;
    CString inDialog;
};
inline std::vector<Refusal> RefusalsOf(const CString& path)
{
    return {{path.ToStdString(), EACCES, NotWritableFileMessage(path), NotWritableRefusalText(path)},
            {path.ToStdString(), EROFS, ReadOnlyDiskMessage(path), ReadOnlyDiskRefusalText(path)}};
}

// Puts this process in a sandbox that refuses the system call faccessat2 with
// EPERM, as older container profiles do (the C library's faccessat with
// AT_EACCESS then answers EPERM without a fallback); every other call is let
// through.  For a forked child only: nothing takes the filter off again.
// False when the filter could not be installed.
inline bool RefuseFaccessat2()
{
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
    constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#else
    constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#endif
#ifndef __NR_faccessat2
    constexpr unsigned kFaccessat2 = 439;   // the same number on every architecture
#else
    constexpr unsigned kFaccessat2 = __NR_faccessat2;
#endif
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFaccessat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
#else
    return false;
#endif
}

}   // namespace saveaccess
