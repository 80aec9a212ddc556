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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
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

// What a run of a program said: each line "name value" as a pair, in order,
// and whether it ended normally with status 0.
struct ProgramRun {
    bool exited = false;
    std::vector<std::pair<std::string, std::string>> lines;
};

// Runs `program` with `args`, reading its standard output; `inChild` runs in
// the new process before the program starts (to set its environment or limits).
inline ProgramRun RunProgram(const char* program, const std::vector<std::string>& args,
                             const std::function<void()>& inChild = {})
{
    ProgramRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (inChild)
            inChild();
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(at, end - at);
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
    std::map<std::string, std::string> said;
    if (run.exited)
        for (const auto& [name, value] : run.lines)
            said[name] = value;
    return said;
}

}   // namespace loadprobe
