// The time to the first window, beside the program started without the
// large-page setting, measured in the same run: from the start of a process to
// the first paint of the main window (QT_QPA_PLATFORM=offscreen; the program
// says "first-window" then and ends, as QUILLON_EXIT_AT_FIRST_WINDOW asks,
// app/FirstWindowExit.h).  The starts are taken in turn, one of each kind in a
// round (their order turning from round to round), so that a machine busy for
// a while weighs on each alike; each figure is the median of its starts:
//   the launcher (app/quillon, as the user starts it), with the setting where
//   it serves                          beside the program started directly;
//   with the median of each round's ratio, and the processor time and page
//   faults of the whole start (the launcher's and the program's);
//   the launcher, the setting left off by the user (hugetlb=0)
//                                      beside the program started directly.
// Then the launcher's own cost, which the figures above hold in their noise:
// a copy of the launcher starting a program that does nothing (a copy of
// /bin/true as program/quillon), beside that program started directly.
// Each start has a home folder of its own, empty, so that no settings of the
// user's are read or written; the run keeps its files in a folder of its own
// in the temporary folder (TMPDIR), made for it and removed at its end, so
// that runs at the same time do not meet.
//
//   bench_startup [starts]    (default: 41 of each kind)
#include "BenchProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <vector>

using namespace benchproc;

namespace {

constexpr int kDefaultStarts = 41;
constexpr int kLauncherAloneStarts = 201;
constexpr double kTarget = 1.05;

enum Kind { kLauncher, kLauncherWithout, kDirect, kKinds };

// One start: the time from the start of the process to its line
// "first-window" (-1 when it ended without one), and the processor time and
// page faults of the whole process (it ends right after that line).
struct Start {
    double ms = -1;
    double cpuMs = 0;
    double faults = 0;
};

double Ms(const timeval& t)
{
    return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
}

// Starts `program` with `args`, its standard output read; `untilLine` (when
// given) is the line that ends the time, else the end of the process.
Start StartOnce(const char* program, const std::vector<const char*>& args, bool settingOff, const std::string& home,
                const char* untilLine)
{
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    Start start;
    int fds[2];
    if (pipe(fds) != 0)
        return start;
    const auto t = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return start;
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QUILLON_EXIT_AT_FIRST_WINDOW", "1", 1);
        setenv("HOME", home.c_str(), 1);
        for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            unsetenv(xdg);
        unsetenv(kTunablesBeforeVariable);
        if (settingOff)
            setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=0", 1);
        else
            unsetenv("GLIBC_TUNABLES");
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const char* a : args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    double ms = -1;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        text.append(buf, size_t(n));
        if (ms < 0 && untilLine && text.find(untilLine) != std::string::npos)
            ms = MsSince(t);
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!untilLine)
        ms = MsSince(t);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        start.ms = ms;
        start.cpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
        start.faults = double(usage.ru_minflt);
    }
    return start;
}

Start FirstWindow(const char* program, bool settingOff, const std::string& home)
{
    return StartOnce(program, {"--no-update-check"}, settingOff, home, "first-window\n");
}

double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// The run's own folder in the temporary folder, removed with everything in it
// when the run ends, however it ends.
class RunFolder {
public:
    RunFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillon-bench-startup-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~RunFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;   // empty when none could be made
};

}   // namespace

int main(int argc, char** argv)
{
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultStarts;
    const char* programs[kKinds] = {QUILLON_LAUNCHER, QUILLON_LAUNCHER, QUILLON_PROGRAM};
    const bool settingOff[kKinds] = {false, true, false};
    const RunFolder folder;
    if (folder.Path().empty()) {
        std::perror("bench_startup: cannot make its folder in the temporary folder");
        return 1;
    }
    const std::string& scratch = folder.Path();
    const std::string home = scratch + "/home";

    // what the launcher does on this system: the same step, taken here
    std::string setting = "left off (it does not serve on this system)";
    unsetenv(kTunablesBeforeVariable);
    if (SetLargePageTunables()) {
        setting = std::string("added: GLIBC_TUNABLES=") + std::getenv("GLIBC_TUNABLES");
        PutBackUserTunables();
    }

    // one start of each first, not counted: the files the program loads are
    // read from the disk once
    for (int k = 0; k < kKinds; ++k)
        if (FirstWindow(programs[k], settingOff[k], home).ms < 0) {
            std::fprintf(stderr, "%s did not show its first window\n", programs[k]);
            return 1;
        }
    std::vector<double> times[kKinds], cpu[kKinds], faults[kKinds];
    std::vector<double> ratios;   // of each round: with the setting / directly
    for (int round = 0; round < starts; ++round) {
        double ms[kKinds] = {};
        for (int i = 0; i < kKinds; ++i) {
            const int k = (round + i) % kKinds;
            const Start start = FirstWindow(programs[k], settingOff[k], home);
            if (start.ms < 0) {
                std::fprintf(stderr, "%s did not show its first window\n", programs[k]);
                return 1;
            }
            ms[k] = start.ms;
            times[k].push_back(start.ms);
            cpu[k].push_back(start.cpuMs);
            faults[k].push_back(start.faults);
        }
        ratios.push_back(ms[kLauncher] / ms[kDirect]);
    }

    // the launcher alone: installed beside a program that does nothing
    const std::string launcher = scratch + "/install/quillon";
    const std::string nothing = scratch + "/install/program/quillon";
    std::filesystem::create_directories(scratch + "/install/program");
    std::filesystem::copy_file(QUILLON_LAUNCHER, launcher, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file("/bin/true", nothing, std::filesystem::copy_options::overwrite_existing);
    std::vector<double> alone[2];
    for (int round = 0; round < kLauncherAloneStarts; ++round)
        for (int i = 0; i < 2; ++i) {
            const int k = (round + i) % 2;
            const Start start = StartOnce(k == 0 ? launcher.c_str() : nothing.c_str(), {}, false, home, nullptr);
            if (start.ms < 0) {
                std::fprintf(stderr, "%s did not run\n", k == 0 ? launcher.c_str() : nothing.c_str());
                return 1;
            }
            alone[k].push_back(start.ms);
        }

    std::printf("time to the first window (offscreen), medians over %d starts of each kind, taken in turn\n", starts);
    std::printf("  the large-page setting: %s\n", setting.c_str());
    const double direct = Median(times[kDirect]);
    const bool met = PrintRow("the launcher, the setting where it serves", Median(times[kLauncher]), "ms", direct,
                              "program, without it", kTarget);
    std::printf("  %-44s ratio median %5.2f\n", "  (ratio of each round)", Median(ratios));
    PrintRow("  its processor time (user + system)", Median(cpu[kLauncher]), "ms", Median(cpu[kDirect]),
             "program, without it", 1e9);
    PrintRow("  its page faults", Median(faults[kLauncher]), "", Median(faults[kDirect]), "program, without it", 1e9);
    PrintRow("the launcher, the setting off (hugetlb=0)", Median(times[kLauncherWithout]), "ms", direct,
             "program, without it", 1e9);
    std::printf("  fastest start of each: launcher %.1f ms, launcher without the setting %.1f ms, program %.1f ms\n",
                Fastest(times[kLauncher]), Fastest(times[kLauncherWithout]), Fastest(times[kDirect]));
    std::printf("the launcher's own cost, medians over %d starts of each, taken in turn\n", kLauncherAloneStarts);
    const double own = Median(alone[0]) - Median(alone[1]);
    PrintRow("the launcher starting a program doing nothing", Median(alone[0]), "ms", Median(alone[1]),
             "that program alone", 1e9);
    std::printf("  %-46s %9.2f ms  = %.2f%% of the program's time to its first window\n", "the difference", own,
                direct > 0 ? 100.0 * own / direct : 0.0);
    std::printf("%s\n", met ? "all targets met" : "SOME TARGETS NOT MET");
    return 0;
}
