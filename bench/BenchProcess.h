// What the file benchmarks share: a figure in a fresh process (the bench runs
// itself again as a child and reads the child's figures back), medians, the
// peak memory and page faults of a process, plain writes and reads of a file's
// bytes as the baselines, and taking a file out of the page cache so that a
// read is fresh.
//
// A child that measures the program starts as the launcher starts the program
// (ChildOptions::asProgram: RunChild takes the launcher's step before it starts
// the child, the heap in large pages where that serves,
// platform/LargePageHeap.h; the child takes the program's first step,
// StartAsProgram); a child that measures a plain program (a plain read as the
// baseline) starts without.
#pragma once

#include "platform/LargePageHeap.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace benchproc {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The mean of the middle half: for figures that fall in two groups from process
// to process (where a buffer lies in large pages), steadier than the median.
inline double MiddleMean(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t cut = v.size() / 4;
    double sum = 0;
    for (size_t i = cut; i < v.size() - cut; ++i)
        sum += v[i];
    return sum / double(v.size() - 2 * cut);
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
inline long StatusKb(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            kb = std::atol(line + n + 1);
            break;
        }
    std::fclose(f);
    return kb;
}

inline double MiB(long kb)
{
    return kb / 1024.0;
}

// The page faults the process has taken without reading from the disk.
inline long MinorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Whether this process was started with the C library's large-page heap setting
// (the environment it was started with, not what it has made of it since).
inline bool StartedWithLargePages()
{
    FILE* f = std::fopen("/proc/self/environ", "rb");
    if (!f)
        return false;
    std::string env;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        env.append(buf, n);
    std::fclose(f);
    size_t at = 0;
    while (at < env.size()) {
        const size_t end = env.find('\0', at);
        const std::string entry = env.substr(at, end - at);
        if (entry.rfind("GLIBC_TUNABLES=", 0) == 0 && entry.find("glibc.malloc.hugetlb=1") != std::string::npos)
            return true;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

// The first step of a child that measures the program, as the program's own
// main() takes it (the user's GLIBC_TUNABLES back for the programs it starts).
inline void StartAsProgram()
{
    PutBackUserTunables();
}

// Resets the peak so that VmHWM afterwards is the peak from now on.
inline void ResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The baseline write: the bytes into a file with one write and an fsync, as
// the atomic save flushes its temporary file.
inline bool PlainWriteSync(const std::string& path, const char* data, size_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const bool ok = done == size && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

// Takes a file's pages out of the page cache (they are clean once synced), so
// that the next read of it comes from the disk.
inline void DropFromCache(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// The baseline read: the whole file in one read into a new buffer of its size
// (a std::string sized first, as a plain program reads a file).
inline size_t PlainRead(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    const off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    std::string back;
    back.resize(size_t(size));
    size_t done = 0;
    while (done < back.size()) {
        const ssize_t n = read(fd, back.data() + done, back.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    close(fd);
    return done;
}

// The same read into a buffer taken from the system in large pages and never
// zero-filled: the reading alone, with hardly any page faults of its buffer.
// Where small page faults are costly (a virtual machine), PlainRead spends
// most of its time on them; this is the stricter baseline.
inline size_t LeanRead(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    const off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    if (size <= 0) {
        close(fd);
        return 0;
    }
    void* mem = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) {
        close(fd);
        return 0;
    }
    madvise(mem, size_t(size), MADV_HUGEPAGE);
    char* back = static_cast<char*>(mem);
    size_t done = 0;
    while (done < size_t(size)) {
        const ssize_t n = read(fd, back + done, size_t(size) - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    close(fd);
    munmap(mem, size_t(size));
    return done;
}

// Figures a child prints, one "name value" per line after a "figures" line.
using Figures = std::map<std::string, double>;

inline void PrintFigures(const Figures& f)
{
    std::printf("figures\n");
    for (const auto& [k, v] : f)
        std::printf("%s %.6f\n", k.c_str(), v);
    std::fflush(stdout);
}

// The baselines of a first read, in a process of their own started as a plain
// program starts: the file out of the cache read into a new buffer
// ("fresh_read"), and again into large pages ("lean_read").
inline int FreshReadChild(const std::string& path)
{
    Figures f;
    DropFromCache(path);
    auto t = Clock::now();
    const size_t size = PlainRead(path);
    f["fresh_read"] = MsSince(t);
    DropFromCache(path);
    t = Clock::now();
    if (LeanRead(path) != size || size == 0)
        return 1;
    f["lean_read"] = MsSince(t);
    PrintFigures(f);
    return 0;
}

// How a child is run: `beforeStart` runs in the child before it starts (a limit,
// an environment variable); a quiet child's failure is no error (a child that
// runs out of memory on purpose); a child "as the program" starts as the
// launcher starts the program (after `beforeStart`, so that a data limit set
// there counts).
struct ChildOptions {
    std::function<void()> beforeStart;
    bool quiet = false;
    bool asProgram = false;
};

inline const ChildOptions kAsProgram{.beforeStart = {}, .quiet = false, .asProgram = true};

// Runs this program again with `args` and reads back the figures it prints.
inline bool RunChild(const std::vector<std::string>& args, Figures& out, const ChildOptions& options = {})
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (options.quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
        }
        if (options.beforeStart)
            options.beforeStart();
        if (options.asProgram)
            SetLargePageTunables();
        std::vector<char*> argv;
        static char self[] = "/proc/self/exe";
        argv.push_back(self);
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (options.quiet)
            return false;
        std::fprintf(stderr, "child %s failed:\n%s\n", args.empty() ? "" : args[0].c_str(), text.c_str());
        return false;
    }
    const size_t at = text.find("figures\n");
    if (at == std::string::npos)
        return false;
    std::istringstream in(text.substr(at + 8));
    std::string key;
    double value;
    while (in >> key >> value)
        out[key] = value;
    return true;
}

// Runs the child `runs` times and gives each figure's list of values.
inline bool RunChildren(int runs, const std::vector<std::string>& args, std::map<std::string, std::vector<double>>& out,
                        const ChildOptions& options = {})
{
    for (int i = 0; i < runs; ++i) {
        Figures f;
        if (!RunChild(args, f, options))
            return false;
        for (const auto& [k, v] : f)
            out[k].push_back(v);
    }
    return true;
}

// One row of the table: a figure, its baseline, the ratio and the target.
inline bool PrintRow(const char* what, double value, const char* unit, double baseline, const char* baseWhat,
                     double target)
{
    const double ratio = baseline > 0 ? value / baseline : 0;
    const bool met = ratio <= target;
    std::printf("  %-46s %9.1f %-3s | %-24s %9.1f %-3s | ratio %6.2f", what, value, unit, baseWhat, baseline, unit,
                ratio);
    if (target < 1e8)
        std::printf(" (target <= %g) %s", target, met ? "met" : "NOT MET");
    std::printf("\n");
    return met;
}

}   // namespace benchproc
