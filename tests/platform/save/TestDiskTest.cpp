// The small real disks the save tests make (tests/TestDisk.h): each kind
// mounts on a folder of the mode asked for, takes files (and the user's
// extended attributes, but for ramfs), fills until about the room asked for is
// left (after which a larger write runs out of room), and goes without a
// trace: no mount, no folder, the loop device free.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "TestDisk.h"

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

struct DiskCase {
    TestDisk::Kind kind;
    std::uint64_t size;
    mode_t mode;
    bool userAttributes;
};

bool Mounted(const std::string& folder)
{
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        if (line.find(" " + folder + " ") != std::string::npos)
            return true;
    }
    return false;
}

// Whether a loop device has a file bound to it (its sysfs folder "loop" is there only then).
bool Bound(const std::string& device)
{
    return access(("/sys/block/" + device.substr(device.rfind('/') + 1) + "/loop").c_str(), F_OK) == 0;
}

// Writes `size` bytes into a new file; the errno of the write that failed, or 0.
int WriteFile(const std::string& path, std::uint64_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    const std::vector<char> block(64 * 1024, 'q');
    int error = 0;
    for (std::uint64_t done = 0; done < size && error == 0;) {
        const ssize_t n = write(fd, block.data(), std::min<std::uint64_t>(block.size(), size - done));
        if (n < 0)
            error = errno;
        else
            done += std::uint64_t(n);
    }
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    close(fd);
    return error;
}

std::string CaseName(const testing::TestParamInfo<DiskCase>& info)
{
    std::string name;
    for (const char c : std::string(TestDisk::Name(info.param.kind)))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

class TestDiskKinds : public testing::TestWithParam<DiskCase> {};

}   // namespace

TEST_P(TestDiskKinds, MountsTakesFilesFillsAndGoes)
{
    const DiskCase& c = GetParam();
    std::string folder;
    std::string device;
    {
        TestDisk disk(c.kind, c.size, c.mode);
        if (!disk.Ready())
            GTEST_SKIP() << TestDisk::Name(c.kind) << ": " << disk.Why();
        folder = disk.Path().substr(0, disk.Path().rfind('/'));
        device = disk.Device();
        EXPECT_TRUE(Mounted(folder));
        EXPECT_EQ(device.empty(), c.kind == TestDisk::Kind::Tmpfs || c.kind == TestDisk::Kind::Ramfs);
        if (!device.empty()) {
            EXPECT_TRUE(Bound(device)) << device;
        }

        struct stat st {};
        ASSERT_EQ(stat(disk.Path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        struct stat tmp {};
        ASSERT_EQ(stat("/tmp", &tmp), 0);
        EXPECT_NE(st.st_dev, tmp.st_dev);   // a file system of its own

        ASSERT_EQ(WriteFile(disk.File("report.quillon"), 2 * MiB), 0);
        std::ifstream in(disk.File("report.quillon"), std::ios::binary | std::ios::ate);
        EXPECT_EQ(std::uint64_t(in.tellg()), 2 * MiB);
        const int set = setxattr(disk.File("report.quillon").c_str(), "user.quillon", "1", 1, 0);
        EXPECT_EQ(set == 0 ? 0 : errno, c.userAttributes ? 0 : EOPNOTSUPP);

        if (c.kind != TestDisk::Kind::Ramfs) {   // (no size, no room said to be free)

            EXPECT_GE(disk.Available(), 4 * MiB);
            ASSERT_TRUE(disk.Fill(3 * MiB)) << disk.Available();
            EXPECT_LE(disk.Available(), 3 * MiB + 64 * 1024);
            EXPECT_GE(disk.Available(), 2 * MiB);
            EXPECT_EQ(WriteFile(disk.File("larger"), 6 * MiB), ENOSPC);
        }
    }
    EXPECT_FALSE(Mounted(folder));
    EXPECT_NE(access(folder.c_str(), F_OK), 0);
    if (!device.empty()) {
        EXPECT_FALSE(Bound(device)) << device;
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, TestDiskKinds,
                         testing::Values(DiskCase{TestDisk::Kind::Btrfs, 0, 0777, true},
                                         DiskCase{TestDisk::Kind::BtrfsMixed, 32 * MiB, 0750, true},
                                         DiskCase{TestDisk::Kind::Xfs, 0, 0777, true},
                                         DiskCase{TestDisk::Kind::Ext4, 16 * MiB, 0700, true},
                                         DiskCase{TestDisk::Kind::Tmpfs, 16 * MiB, 01777, true},
                                         DiskCase{TestDisk::Kind::Ramfs, 0, 0755, false}),
                         CaseName);
