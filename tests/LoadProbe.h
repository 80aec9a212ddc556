// What a load (or an advice run) leaves of a process's memory, seen in a process
// of its own: a probe program (tests/memory/probe/) loads a file there, fresh,
// and says on its standard output what it found, one "name value" a line.  The
// tests (tests/memory/) run the probe and read its lines back.
//
// Both questions are the C library's heap's own (its threshold for large blocks,
// its growth under a data limit): under the sanitizers the allocator is another
// one, and the tests that ask them do not run (CLibraryHeap()); scripts/test
// runs them again in a build without the sanitizers.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace loadprobe {

#if defined(__SANITIZE_ADDRESS__)
#define QUILLON_LOAD_PROBE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_LOAD_PROBE_SANITIZED 1
#endif
#endif

// Whether the process's memory comes from the C library's own heap.
inline bool CLibraryHeap()
{
#if defined(__GLIBC__) && !defined(QUILLON_LOAD_PROBE_SANITIZED)
    return true;
#else
    return false;
#endif
}

// --- in the probe

inline void Say(const std::string& name, const std::string& value)
{
    std::printf("%s %s\n", name.c_str(), value.c_str());
    std::fflush(stdout);
}

inline long MinorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Takes a 4 MiB buffer, fills it and frees it, three times: the page faults
// of the third filling.  Where the memory freed is taken again, next to none;
// where every buffer is new memory from the system, one for each of its 1,024
// pages.
inline long ThirdBufferFaults()
{
    constexpr size_t kBytes = size_t(4) << 20;
    long faults = 0;
    for (int round = 0; round < 3; ++round) {
        auto* buffer = static_cast<volatile unsigned char*>(std::malloc(kBytes));
        if (!buffer)
            return -1;
        const long before = MinorFaults();
        for (size_t i = 0; i < kBytes; i += 512)
            buffer[i] = static_cast<unsigned char>(round);
        faults = MinorFaults() - before;
        std::free(const_cast<unsigned char*>(buffer));
    }
    return faults;
}

// Whether the C library's heap is advised for large pages (as it is when the
// program was started with glibc.malloc.hugetlb=1): grows the heap by some
// megabytes of small blocks, then looks at how its pages are advised.  "yes",
// "no", or "unknown" where the heap is not the C library's own.
inline std::string HeapInLargePages()
{
    if (!CLibraryHeap())
        return "unknown";
    std::vector<char*> blocks;
    for (int i = 0; i < 4096; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(4000)));
        blocks.back()[0] = char(i);
    }
    std::string maps;
    if (FILE* f = std::fopen("/proc/self/smaps", "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            maps.append(buf, n);
        std::fclose(f);
    }
    bool inHeap = false, advised = false;
    size_t at = 0;
    while (at < maps.size()) {
        size_t end = maps.find('\n', at);
        if (end == std::string::npos)
            end = maps.size();
        const std::string line = maps.substr(at, end - at);
        if (line.find(" [heap]") != std::string::npos) {
            inHeap = true;
        } else if (line.rfind("VmFlags:", 0) == 0) {
            if (inHeap && (line + " ").find(" hg ") != std::string::npos)
                advised = true;
            inHeap = false;
        }
        at = end + 1;
    }
    for (char* b : blocks)
        std::free(b);
    return advised ? "yes" : "no";
}

// Limits the process's data (RLIMIT_DATA) to what it holds now and `headroom`
// bytes more.
inline bool LimitDataTo(size_t headroom)
{
    long kb = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmData:", 7) == 0)
                kb = std::atol(line + 7);
        std::fclose(f);
    }
    if (kb < 0)
        return false;
    const rlim_t limit = rlim_t(kb) * 1024 + headroom;
    const rlimit data{limit, limit};
    return setrlimit(RLIMIT_DATA, &data) == 0;
}

// --- in the test

// What a run of a program said: each line "name value" of its standard output
// as a pair, in order; its standard error as it is; whether it ended normally
// with status 0, and its exit status (-1 when it did not end normally).
struct ProgramRun {
    bool exited = false;
    int exitCode = -1;
    std::vector<std::pair<std::string, std::string>> lines;
    std::string errors;
};

// Runs `program` with `args`, reading its standard output and error;
// `inChild` runs in the new process before the program starts (to set its
// environment or limits, or its folder).
inline ProgramRun RunProgram(const char* program, const std::vector<std::string>& args,
                             const std::function<void()>& inChild = {})
{
    ProgramRun run;
    int out[2], err[2];
    if (pipe(out) != 0)
        return run;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (const int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        if (inChild)
            inChild();
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // both pipes at once: a program that fills one while the other is read
    // must not wait for ever
    std::string text;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&text, &run.errors};
    int left = 2;
    while (left > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --left;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.exited = run.exitCode == 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        const size_t space = line.find(' ');
        run.lines.emplace_back(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1));
        at = end + 1;
    }
    return run;
}

// Runs `program` with `args` and gives back its lines (empty when it did not
// end normally: a crash shows as no lines at all).
inline std::map<std::string, std::string> Run(const char* program, const std::vector<std::string>& args)
{
    const ProgramRun run = RunProgram(program, args);
    std::fputs(run.errors.c_str(), stderr);   // what it said of itself shows in the test's output
    std::map<std::string, std::string> said;
    if (run.exited)
        for (const auto& [name, value] : run.lines)
            said[name] = value;
    return said;
}

}   // namespace loadprobe
