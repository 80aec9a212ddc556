// Inputs that are not of a reader's kind, however large, and the measure of
// what reading them cost: each reader must refuse them within 2 seconds and
// 100 MB of memory.  The large file is sparse: it takes no disk space.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace hostile {

inline constexpr std::int64_t kTwoGigabytes = std::int64_t(2) << 30;

// Peak resident memory since the last reset, and the reset (Linux: writing 5
// to clear_refs starts the peak again from the present use).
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
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Cost {
    double seconds = 0;
    std::int64_t peakGrowthKb = 0;
};

inline Cost Measure(const std::function<void()>& run)
{
    ResetPeak();
    const std::int64_t before = StatusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    run();
    Cost c;
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    c.peakGrowthKb = StatusKb("VmHWM") - before;
    return c;
}

inline void ExpectCheap(const Cost& c, const std::string& what)
{
    EXPECT_LT(c.seconds, 2.0) << what;
    EXPECT_LT(c.peakGrowthKb, 100 * 1024) << what;
}

// A folder of such files, removed with everything in it.
class Files {
public:
    Files()
    {
        static int counter = 0;
        m_dir = std::filesystem::temp_directory_path() /
                ("quillon-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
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

} // namespace hostile
