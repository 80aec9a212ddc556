// A small real disk for a test: a file system of its own (btrfs, xfs with
// shared blocks (reflink), ext4, tmpfs of a given size, or ramfs) mounted on
// a fresh folder, so that a test can see how a save behaves where blocks are
// shared between files, where the disk runs full, or where files take no
// attributes of the user's (ramfs refuses "user.*" extended attributes with
// EOPNOTSUPP; it has no size, and says it has no room free: Available() is 0
// and Fill() does nothing there).  Btrfs, xfs and ext4 live in a sparse file in
// /var/tmp served as a block device by a loop device; tmpfs and ramfs live in
// memory.
//
// Only the superuser can make one, and only where the kernel has the file
// system, loop devices are to be had and the tool that makes the file system
// is installed; the object never throws: Ready() says whether the disk is
// there and Why() why not, and tests skip themselves then.
//
// Nothing is left behind, also when a test fails or the program dies: the
// backing file is removed as soon as the loop device holds it; the loop device
// lets go of it by itself (autoclear) when the file system on it goes; and the
// disk is mounted, as ReadOnlyMount does, in a mount namespace of this
// thread's own (which the threads and processes it starts after share), which
// goes with the process.  Threads started before the disk was made do not see
// it.  The object unmounts the disk when it goes, and the loop device is free
// again when it has gone.
//
// Each kind has its smallest size, to which a smaller size asked for is raised:
// btrfs 109 MiB (mkfs.btrfs refuses less), btrfs in mixed mode (data and
// metadata in the same chunks, as on small disks) 16 MiB, xfs 300 MiB (mkfs.xfs
// refuses less), ext4 1 MiB, tmpfs one page (ramfs takes no size).
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/loop.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class TestDisk {
public:
    enum class Kind { Btrfs, BtrfsMixed, Xfs, Ext4, Tmpfs, Ramfs };

    static const char* Name(Kind kind)
    {
        switch (kind) {
        case Kind::Btrfs:
            return "btrfs";
        case Kind::BtrfsMixed:
            return "btrfs (mixed)";
        case Kind::Xfs:
            return "xfs";
        case Kind::Ext4:
            return "ext4";
        case Kind::Tmpfs:
            return "tmpfs";
        case Kind::Ramfs:
            return "ramfs";
        }
        return "?";
    }

    // The smallest disk of the kind that can be made.
    static std::uint64_t Smallest(Kind kind)
    {
        constexpr std::uint64_t MiB = 1024 * 1024;
        switch (kind) {
        case Kind::Btrfs:
            return 109 * MiB;
        case Kind::BtrfsMixed:
            return 16 * MiB;
        case Kind::Xfs:
            return 300 * MiB;
        case Kind::Ext4:
            return 1 * MiB;
        case Kind::Tmpfs:
        case Kind::Ramfs:
            return 4096;
        }
        return 0;
    }

    // A disk of the kind and size (in bytes), its folder Path() made with the
    // mode given (and not narrowed by the umask).
    TestDisk(Kind kind, std::uint64_t size, mode_t mode = 0777) : m_kind(kind)
    {
        if (size < Smallest(kind))
            size = Smallest(kind);
        size = (size + 4095) / 4096 * 4096;
        m_size = size;
        if (geteuid() != 0) {
            m_why = "only the superuser can make a disk";
            return;
        }
        char folder[] = "/tmp/quillon-disk-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            m_why = std::string("no folder for the disk: ") + std::strerror(errno);
            return;
        }
        m_mountPoint = folder;
        chmod(m_mountPoint.c_str(), 0755);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_why = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return;
        }
        if (kind == Kind::Tmpfs || kind == Kind::Ramfs) {
            const std::string options = (kind == Kind::Tmpfs ? "size=" + std::to_string(size) + "," : "") + "mode=0755";
            if (mount(Name(kind), m_mountPoint.c_str(), Name(kind), 0, options.c_str()) != 0) {
                m_why = std::string("cannot mount ") + Name(kind) + ": " + std::strerror(errno);
                return;
            }
        } else if (!MakeOnLoopDevice()) {
            return;
        }
        m_mounted = true;
        m_path = m_mountPoint + "/files";
        if (mkdir(m_path.c_str(), mode) != 0 || chmod(m_path.c_str(), mode) != 0) {
            m_why = std::string("cannot make the disk's folder: ") + std::strerror(errno);
            return;
        }
        m_ready = true;
    }

    ~TestDisk()
    {
        if (m_fill >= 0)
            close(m_fill);
        if (m_mounted && umount2(m_mountPoint.c_str(), 0) != 0)
            umount2(m_mountPoint.c_str(), MNT_DETACH);   // a file on it still open: it goes when that closes
        if (m_loop >= 0)
            close(m_loop);   // the last hold on the loop device but the mount's: it lets go (autoclear)
        if (!m_mountPoint.empty())
            rmdir(m_mountPoint.c_str());
    }
    TestDisk(const TestDisk&) = delete;
    TestDisk& operator=(const TestDisk&) = delete;

    bool Ready() const { return m_ready; }
    // Why the disk could not be made (for the test's skip).
    const std::string& Why() const { return m_why; }
    Kind GetKind() const { return m_kind; }
    // The disk's size as made (the size asked for, raised to the kind's smallest).
    std::uint64_t Size() const { return m_size; }
    // An empty folder on the disk, for the test's files (the disk's own top
    // folder holds the file Fill() makes, and on ext4 lost+found).
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // The loop device the disk is on ("/dev/loop3"), empty for tmpfs and ramfs.
    const std::string& Device() const { return m_device; }

    // The bytes free to a user who is not the superuser, as a program sees them
    // before it writes (statvfs: f_bavail blocks of f_frsize bytes).
    std::uint64_t Available() const
    {
        struct statvfs s {};
        if (statvfs(m_mountPoint.c_str(), &s) != 0)
            return 0;
        return std::uint64_t(s.f_bavail) * s.f_frsize;
    }

    // Writes out everything written so far, so that what Available() says is settled.
    void Sync() const
    {
        const int fd = open(m_mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        syncfs(fd);
        close(fd);
    }

    // Takes room on the disk with a file of its own (beside Path(), not in it)
    // until about `leave` bytes are left available: the file's blocks are
    // allocated (fallocate, or zeros written where that is not had), the disk
    // synced and the figure read again, as often as it takes, since btrfs and
    // xfs count the room the file's own records take only once they are
    // written.  Returns whether Available() ends within 1 MiB above `leave`
    // (it may end a little below, where records took more than was left).
    bool Fill(std::uint64_t leave)
    {
        constexpr std::uint64_t nearEnough = 64 * 1024;
        if (!m_mounted)
            return false;
        if (m_fill < 0) {
            m_fill = open((m_mountPoint + "/fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (m_fill < 0)
                return false;
        }
        for (int round = 0; round < 64; ++round) {
            Sync();
            const std::uint64_t available = Available();
            if (available <= leave + nearEnough)
                return true;
            std::uint64_t more = (available - leave) / 4096 * 4096;
            struct stat st {};
            if (fstat(m_fill, &st) != 0)
                return false;
            // Less each time the disk refuses: the room its records take for the file comes out of the same free space.
            while (more >= 4096 && !Grow(std::uint64_t(st.st_size), more)) {
                if (errno != ENOSPC)
                    return false;
                more = more / 2 / 4096 * 4096;
            }
            if (more < 4096)
                break;
        }
        Sync();
        return Available() <= leave + nearEnough;
    }

private:
    // Makes the file system in a sparse file served by a loop device and mounts it.
    bool MakeOnLoopDevice()
    {
        char backing[] = "/var/tmp/quillon-disk-XXXXXX";
        const int file = mkostemp(backing, O_CLOEXEC);
        if (file < 0) {
            m_why = std::string("no backing file: ") + std::strerror(errno);
            return false;
        }
        const bool sized = ftruncate(file, off_t(m_size)) == 0;
        const int sizeError = errno;
        bool attached = sized && Attach(file);
        unlink(backing);   // the loop device holds the file; its name is no longer needed
        close(file);
        if (!sized) {
            m_why = std::string("cannot size the backing file: ") + std::strerror(sizeError);
            return false;
        }
        if (!attached)
            return false;
        std::vector<std::string> mkfs;
        const char* type = "";
        switch (m_kind) {
        case Kind::Btrfs:
            mkfs = {"mkfs.btrfs", "-q", "-f", "-K", m_device};
            type = "btrfs";
            break;
        case Kind::BtrfsMixed:
            mkfs = {"mkfs.btrfs", "-q", "-f", "-K", "--mixed", m_device};
            type = "btrfs";
            break;
        case Kind::Xfs:
            mkfs = {"mkfs.xfs", "-q", "-f", "-K", "-m", "reflink=1", m_device};
            type = "xfs";
            break;
        case Kind::Ext4:
            mkfs = {"mkfs.ext4", "-q", "-F", "-E", "nodiscard", m_device};
            type = "ext4";
            break;
        case Kind::Tmpfs:
        case Kind::Ramfs:
            break;
        }
        if (!Run(mkfs))
            return false;
        if (mount(m_device.c_str(), m_mountPoint.c_str(), type, 0, nullptr) != 0) {
            m_why = std::string("cannot mount ") + type + ": " + std::strerror(errno)
                    + (errno == ENODEV ? " (the kernel has no such file system)" : "");
            return false;
        }
        return true;
    }

    // Binds the backing file to a free loop device, which lets go of it by
    // itself once nothing holds the device (this object's descriptor, the mount).
    bool Attach(int file)
    {
        const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0) {
            m_why = std::string("no loop devices: /dev/loop-control: ") + std::strerror(errno);
            return false;
        }
        loop_config config{};
        config.fd = unsigned(file);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        // Another program may take the free device first: ask again.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int number = ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0) {
                m_why = std::string("no free loop device: ") + std::strerror(errno);
                break;
            }
            m_device = "/dev/loop" + std::to_string(number);
            m_loop = open(m_device.c_str(), O_RDWR | O_CLOEXEC);
            if (m_loop < 0) {
                m_why = "cannot open " + m_device + ": " + std::strerror(errno);
                break;
            }
            if (ioctl(m_loop, LOOP_CONFIGURE, &config) == 0) {
                close(control);
                return true;
            }
            m_why = "cannot bind " + m_device + ": " + std::strerror(errno);
            close(m_loop);
            m_loop = -1;
            if (errno != EBUSY)
                break;
        }
        m_device.clear();
        close(control);
        return false;
    }

    // Runs a tool that makes a file system (looked for also in the system's own
    // folders, which a user's PATH may lack); its output goes into Why() when it fails.
    bool Run(const std::vector<std::string>& command)
    {
        std::string program;
        const std::string path = std::string(getenv("PATH") ? getenv("PATH") : "") + ":/usr/sbin:/sbin";
        for (std::size_t start = 0; start <= path.size() && program.empty();) {
            const std::size_t end = std::min(path.find(':', start), path.size());
            const std::string candidate = path.substr(start, end - start) + "/" + command[0];
            if (end > start && access(candidate.c_str(), X_OK) == 0)
                program = candidate;
            start = end + 1;
        }
        if (program.empty()) {
            m_why = command[0] + " is not installed (scripts/deps installs it)";
            return false;
        }
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            m_why = std::string("no pipe: ") + std::strerror(errno);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        std::vector<char*> argv;
        for (const std::string& argument : command)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string output;
        char buffer[4096];
        for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) != 0;) {
            if (n > 0)
                output.append(buffer, std::size_t(n));
            else if (errno != EINTR)
                break;
        }
        close(out[0]);
        if (spawned != 0) {
            m_why = "cannot start " + program + ": " + std::strerror(spawned);
            return false;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            m_why = program + " failed: " + output;
            return false;
        }
        return true;
    }

    // Gives the fill file `more` bytes of blocks from `from` on.
    bool Grow(std::uint64_t from, std::uint64_t more)
    {
        if (fallocate(m_fill, 0, off_t(from), off_t(more)) == 0)
            return true;
        if (errno != EOPNOTSUPP)
            return false;
        static const std::vector<char> zeros(1024 * 1024);
        for (std::uint64_t done = 0; done < more;) {
            const ssize_t n =
                pwrite(m_fill, zeros.data(), std::min<std::uint64_t>(zeros.size(), more - done), off_t(from + done));
            if (n < 0 && errno != EINTR)
                return false;
            if (n > 0)
                done += std::uint64_t(n);
        }
        return fsync(m_fill) == 0;
    }

    Kind m_kind;
    std::uint64_t m_size = 0;
    bool m_ready = false;
    bool m_mounted = false;
    std::string m_why;
    std::string m_mountPoint;
    std::string m_path;
    std::string m_device;
    int m_loop = -1;
    int m_fill = -1;
};
