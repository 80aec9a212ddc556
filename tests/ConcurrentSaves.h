// Several programs saving into one folder at once: real processes (fork) that
// each save many times, programs that make their first save there (and so clear
// the folder's leftovers first), and sweeps of the folder's leftovers in a loop.
// The children use only the save API and end with _exit.  Shared by the test of
// saves and by bench/bench_saves.
#pragma once

#include "platform/save/AtomicFile.h"

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace concurrentsaves {

struct Plan {
    std::string folder;
    int savers = 3;   // processes saving `savesEach` times each
    int savesEach = 300;
    int firstSavers = 60;   // one process after another, each saving once (its first save to the folder)
    int sweepers = 1;       // processes clearing leftovers until the saves are done
    int hangGuardSeconds = 600;
};

struct Outcome {
    int saves = 0;                        // saves made
    int failed = 0;                       // saves that failed
    int lostChildren = 0;                 // processes that ended otherwise than by _exit (a crash, the hang guard)
    std::vector<std::string> leftovers;   // temporary files in the folder at the end
};

namespace detail {

// Saves `count` times to `path` (each time other bytes); the number that failed.
inline int SaveTimes(const std::string& path, int count, int seed)
{
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const std::string bytes = "save " + std::to_string(seed) + "." + std::to_string(i) + "\n"
                                  + std::string(size_t(200 + (seed * 131 + i * 17) % 3000), char('a' + i % 26));
        if (!WriteFileAtomically(CString(path), bytes))
            ++failed;
    }
    return failed;
}

// A child that runs `body` and ends with its result (at most 250) as exit code.
template <class Body> pid_t Child(int hangGuardSeconds, Body body)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    alarm(unsigned(hangGuardSeconds));
    _exit(std::min(body(), 250));
}

}   // namespace detail

inline Outcome Run(const Plan& plan)
{
    Outcome out;
    int stop[2];
    if (pipe(stop) != 0)
        return out;
    std::vector<pid_t> sweepers, savers;
    for (int i = 0; i < plan.sweepers; ++i)
        sweepers.push_back(detail::Child(plan.hangGuardSeconds, [&] {
            close(stop[1]);
            struct pollfd p {
                stop[0], POLLIN, 0
            };
            while (poll(&p, 1, 0) == 0)
                RemoveSaveLeftovers(CString(plan.folder));
            return 0;
        }));
    for (int i = 0; i < plan.savers; ++i)
        savers.push_back(detail::Child(plan.hangGuardSeconds, [&] {
            return detail::SaveTimes(plan.folder + "/saver" + std::to_string(i) + ".quillon", plan.savesEach, i);
        }));
    // the programs that start one after another while the others save: each one's first save clears the folder
    savers.push_back(detail::Child(plan.hangGuardSeconds, [&] {
        int failed = 0;
        for (int i = 0; i < plan.firstSavers; ++i) {
            const pid_t one = detail::Child(plan.hangGuardSeconds, [&] {
                return detail::SaveTimes(plan.folder + "/first" + std::to_string(i % 7) + ".quillon", 1, 1000 + i);
            });
            int status = 0;
            if (one < 0 || waitpid(one, &status, 0) != one || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ++failed;
        }
        return failed;
    }));
    out.saves = plan.savers * plan.savesEach + plan.firstSavers;

    auto reap = [&out](pid_t pid) {
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
            ++out.lostChildren;
            return 0;
        }
        return WEXITSTATUS(status);
    };
    for (pid_t pid : savers)
        out.failed += reap(pid);
    close(stop[1]);   // the sweepers stop
    for (pid_t pid : sweepers)
        reap(pid);
    close(stop[0]);

    if (DIR* dir = opendir(plan.folder.c_str())) {
        while (const dirent* e = readdir(dir))
            if (std::string(e->d_name).rfind(".quillon-sav", 0) == 0)
                out.leftovers.push_back(e->d_name);
        closedir(dir);
    }
    return out;
}

}   // namespace concurrentsaves
