// Several programs saving into one folder at once: 10,000 saves by default, by
// four processes saving over and over and by programs started one after another
// that each make their first save there (and so clear the folder's leftovers),
// while two more processes clear leftovers in a loop.  Prints how many saves
// failed (the goal: none) and the temporary files left at the end (none).
//
//   bench_saves [saves] [folder]

#include "ConcurrentSaves.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const int total = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    std::string folder;
    std::string made;
    if (argc > 2) {
        folder = argv[2];
    } else {
        char tmpl[] = "/tmp/quillon-bench-saves-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = made = tmpl;
    }

    concurrentsaves::Plan plan;
    plan.folder = folder;
    plan.savers = 4;
    plan.firstSavers = total / 50;
    plan.savesEach = (total - plan.firstSavers) / plan.savers;
    plan.firstSavers = total - plan.savers * plan.savesEach;
    plan.sweepers = 2;
    plan.hangGuardSeconds = 3600;

    const auto start = std::chrono::steady_clock::now();
    const concurrentsaves::Outcome out = concurrentsaves::Run(plan);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("folder: %s\n", folder.c_str());
    std::printf("%d savers x %d saves, %d programs each making its first save, %d sweepers\n", plan.savers,
                plan.savesEach, plan.firstSavers, plan.sweepers);
    std::printf("saves: %d, failed: %d, processes lost: %d, temporary files left: %zu (%.1f s)\n", out.saves,
                out.failed, out.lostChildren, out.leftovers.size(), seconds);

    if (!made.empty())
        std::filesystem::remove_all(made);
    return out.failed == 0 && out.lostChildren == 0 && out.leftovers.empty() ? 0 : 1;
}
