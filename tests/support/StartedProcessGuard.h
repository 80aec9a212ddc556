// Ends every process a test started, whether the test passed or failed: at its
// end (or at EndAll) the guard kills each process running under this one (its
// children and theirs) that was not there when the guard was made, and waits,
// handling window events so that Qt's process objects reap their own, until
// each has ended and this process's own are reaped (a hang guard of 60 s).
#pragma once

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class StartedProcessGuard {
public:
    StartedProcessGuard() : m_before(Descendants()) {}
    ~StartedProcessGuard() { EndAll(); }
    StartedProcessGuard(const StartedProcessGuard&) = delete;
    StartedProcessGuard& operator=(const StartedProcessGuard&) = delete;

    void EndAll()
    {
        // a process may start another between the look and the kill: look again
        for (int round = 0; round < 10; ++round) {
            std::set<pid_t> started;
            for (pid_t pid : Descendants())
                if (!m_before.count(pid))
                    started.insert(pid);
            if (started.empty())
                return;
            for (pid_t pid : started)
                ::kill(pid, SIGKILL);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    for (pid_t pid : started)
                        if (!Ended(pid))
                            return false;
                    return true;
                },
                60000))
                << "a process the test started did not end";
        }
    }

    // The processes running under this one now.
    static std::set<pid_t> Descendants()
    {
        std::map<pid_t, std::vector<pid_t>> children;
        if (DIR* proc = ::opendir("/proc")) {
            while (const dirent* entry = ::readdir(proc)) {
                char* end = nullptr;
                const long pid = std::strtol(entry->d_name, &end, 10);
                if (pid <= 0 || *end)
                    continue;
                const Stat stat = ReadStat(pid_t(pid));
                if (stat.parent > 0)
                    children[stat.parent].push_back(pid_t(pid));
            }
            ::closedir(proc);
        }
        std::set<pid_t> found;
        std::vector<pid_t> next{::getpid()};
        while (!next.empty()) {
            const pid_t pid = next.back();
            next.pop_back();
            for (pid_t child : children[pid])
                if (found.insert(child).second)
                    next.push_back(child);
        }
        return found;
    }

    struct Stat {
        char state = 0;   // 0: no such process
        pid_t parent = 0;
    };
    // A process's state and parent, from /proc/<pid>/stat.
    static Stat ReadStat(pid_t pid)
    {
        // (read plainly: a process that ends during the read makes the read
        // fail, which a stream reports by throwing)
        std::string text;
        if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
            char buf[512];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                text.append(buf, n);
            std::fclose(f);
        }
        Stat stat;
        const size_t name = text.rfind(')');   // the name may hold blanks and parentheses
        int parent = 0;
        if (name != std::string::npos && std::sscanf(text.c_str() + name + 1, " %c %d", &stat.state, &parent) == 2)
            stat.parent = parent;
        return stat;
    }

private:
    // Gone, or dead and left for another parent to reap; this process's own
    // children are reaped by whoever started them (a QProcess).
    static bool Ended(pid_t pid)
    {
        const Stat stat = ReadStat(pid);
        return stat.state == 0 || (stat.state == 'Z' && stat.parent != ::getpid());
    }

    std::set<pid_t> m_before;
};

}   // namespace testsupport
