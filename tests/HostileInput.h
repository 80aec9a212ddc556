// Inputs that are not of a reader's kind, however large, and the measure of
// what reading them cost.  The large files are sparse: they take no disk space.
//
// The cost is counted in what the reader took, never in time, so that a verdict
// holds however fast or busy the machine:
//  - the file's pages it brought into memory: the file's pages in the page
//    cache after the run, counted with mincore() over a mapping of our own
//    (the cache of the file is emptied first where the file system allows),
//    whether the reader mapped the file or read it;
//  - the bytes it read through read() and the like (/proc/self/io "rchar"),
//    which is what a device such as /dev/zero would cost;
//  - the memory of its own it grew: RssAnon after the run, and the peak of the
//    whole resident set during it (VmHWM, reset before the run), which also
//    holds a copy made and freed within the run.
// Each against a fixed limit far below the large files' 2 GB.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace hostile {

inline constexpr std::int64_t kTwoGigabytes = std::int64_t(2) << 30;

// The limits: a reader refusing a file takes at most kFileLimitKb of it (and
// the system may read ahead around what it takes: ReadAheadKb), reads at most
// kReadLimitKb through read(), and keeps at most kAnonLimitKb of memory of its
// own.  (The sanitizers' own bookkeeping fits within them.)
inline constexpr std::int64_t kFileLimitKb = 16 * 1024;
inline constexpr std::int64_t kReadLimitKb = 1024;
inline constexpr std::int64_t kAnonLimitKb = 64 * 1024;
inline constexpr std::int64_t kPeakLimitKb = kFileLimitKb + kAnonLimitKb;

// A value of /proc/self/status ("VmHWM", "RssAnon", ...) in kB.
inline std::int64_t StatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0)
            return std::stoll(line.substr(k.size()));
    return -1;
}

// The bytes this process has read through read() and its kin, all files.
inline std::int64_t BytesReadSoFar()
{
    std::ifstream in("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (in >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// The peak resident set starts again from the present use (Linux: "5" to
// clear_refs).
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// How much of the regular file at `path` is in the page cache, in kB (0 for
// anything else).  With `drop`, its clean cached pages are let go first.
inline std::int64_t CachedKb(const std::string& path, bool drop = false)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 0;
    struct stat st {};
    std::int64_t kb = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        if (drop) {
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        }
        const size_t size = size_t(st.st_size);
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) {
            const size_t page = size_t(::sysconf(_SC_PAGESIZE));
            std::vector<unsigned char> resident((size + page - 1) / page);
            if (::mincore(p, size, resident.data()) == 0) {
                std::int64_t pages = 0;
                for (unsigned char r : resident)
                    pages += r & 1;
                kb = pages * std::int64_t(page / 1024);
            } else {
                ADD_FAILURE() << "mincore failed on " << path;
            }
            ::munmap(p, size);
        }
    }
    ::close(fd);
    return kb;
}

// How far the system reads ahead on the device of the file at `path`, in kB: a
// page the reader touches brings in up to this much around it.  (A generous
// guess where the device does not say.)
inline std::int64_t ReadAheadKb(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    const std::string dev = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    for (const std::string& setting :
         {"/sys/class/bdi/" + dev + "/read_ahead_kb", "/sys/dev/block/" + dev + "/queue/read_ahead_kb",
          "/sys/dev/block/" + dev + "/../queue/read_ahead_kb"}) {
        std::ifstream in(setting);
        std::int64_t kb = -1;
        if (in >> kb && kb >= 0)
            return kb;
    }
    return 32 * 1024;
}

// What a refusing reader may bring in of the file at `path`: its own limit and
// the read-ahead around a few places it looks at.
inline std::int64_t FileLimitKb(const std::string& path)
{
    return kFileLimitKb + 4 * ReadAheadKb(path);
}

struct Cost {
    std::int64_t fileLimitKb = 0;    // FileLimitKb of the file
    std::int64_t fileKb = 0;         // of the file brought into memory
    std::int64_t readKb = 0;         // read through read()
    std::int64_t anonGrowthKb = 0;   // own memory kept after the run
    std::int64_t peakGrowthKb = 0;   // whole resident set at its peak during the run
};

// Runs `run`, a reader given the file (or device) at `path`, and measures it.
inline Cost Measure(const std::string& path, const std::function<void()>& run)
{
    const std::int64_t cachedBefore = CachedKb(path, true);
    ResetPeak();
    const std::int64_t rssBefore = StatusKb("VmRSS");
    const std::int64_t anonBefore = StatusKb("RssAnon");
    const std::int64_t readBefore = BytesReadSoFar();
    run();
    Cost c;
    c.fileLimitKb = FileLimitKb(path);
    c.readKb = (BytesReadSoFar() - readBefore) / 1024;
    c.anonGrowthKb = StatusKb("RssAnon") - anonBefore;
    c.peakGrowthKb = StatusKb("VmHWM") - rssBefore;
    c.fileKb = CachedKb(path) - cachedBefore;
    return c;
}

inline void ExpectCheap(const Cost& c, const std::string& what)
{
    EXPECT_LT(c.fileKb, c.fileLimitKb) << what << ": kB of the file brought in";
    EXPECT_LT(c.readKb, kReadLimitKb) << what << ": kB read";
    EXPECT_LT(c.anonGrowthKb, kAnonLimitKb) << what << ": kB of own memory kept";
    EXPECT_LT(c.peakGrowthKb, kPeakLimitKb) << what << ": kB of resident memory at the peak";
}

// A folder of such files, removed with everything in it.
class Files {
public:
    Files()
    {
        static int counter = 0;
        m_dir = std::filesystem::temp_directory_path()
                / ("quillon-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_dir);
    }
    ~Files()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // `head` followed by zeros up to `size` bytes, the zeros a hole.
    std::string Sparse(const std::string& name, std::int64_t size, const std::string& head = std::string())
    {
        const std::string path = (m_dir / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        if (!head.empty()) {
            EXPECT_EQ(::write(fd, head.data(), head.size()), ssize_t(head.size()));
        }
        EXPECT_EQ(::ftruncate(fd, off_t(size)), 0);
        ::close(fd);
        return path;
    }
    // A small file of zeros, written out.
    std::string Zeros(const std::string& name, size_t size)
    {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << std::string(size, '\0');
        return path;
    }

private:
    std::filesystem::path m_dir;
};

// The device every reader must refuse without reading from it.
inline const char* kDevice = "/dev/zero";

}   // namespace hostile
