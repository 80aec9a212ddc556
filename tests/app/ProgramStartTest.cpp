// The real program started as the user starts it, through its launcher
// (app/quillon, offscreen), asked for a web page by F1 typed into its first
// screen (Startup Options; a plugin of Qt's own kind types the key,
// tests/app/probe/TypeF1Plugin.cpp): the page's opener (xdg-open, here a
// stand-in found first in PATH) gets the C library settings the user gave,
// never the large-page setting the launcher added for the program alone.
#include "atofile/ReportFixture.h"
#include "platform/LargePageHeap.h"
#include "support/StartEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gnu/libc-version.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A variable of the environment a process was started with ("(unset)" when
// it was not set).
std::string StartedWith(pid_t pid, const std::string& name)
{
    return StartEnvironmentValue(ReadText("/proc/" + std::to_string(pid) + "/environ"), name);
}

// GLIBC_TUNABLES as the launcher hands it to the program on this system, when
// it adds the large-page setting.
std::optional<std::string> LauncherAddsHere(const char* tunables)
{
    rlimit data{};
    const bool dataLimited = getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY;
    return TunablesWithLargePages(tunables, {ReadText(kThpEnabledFile), gnu_get_libc_version(), dataLimited});
}

TEST(ProgramStartTest, ThePagesOpenerGetsTheUsersOwnTunables)
{
    const struct {
        const char* what;
        const char* tunables;   // the user's GLIBC_TUNABLES, null when not set
    } cases[] = {
        {"not set", nullptr},
        {"a setting of the user's", "glibc.malloc.tcache_count=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        atotest::TempDir dir;
        std::filesystem::create_directories(dir.File("bin"));
        std::filesystem::create_directories(dir.File("home"));
        const std::string said = dir.File("said");
        // the opener: writes down its page and its environment, all at once
        const std::string opener = dir.File("bin/xdg-open");
        std::ofstream(opener) << "#!/bin/sh\n{\n  printf 'page %s\\n' \"$1\"\n"
                              << "  printf 'tunables %s\\n' \"${GLIBC_TUNABLES-(unset)}\"\n"
                              << "  printf 'note %s\\n' \"${" << kTunablesBeforeVariable << "-(unset)}\"\n} > '" << said
                              << ".new'\nmv '" << said << ".new' '" << said << "'\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

        const std::string output = dir.File("output");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("QT_PLUGIN_PATH", QUILLON_TEST_PLUGINS, 1);
            setenv("QT_QPA_GENERIC_PLUGINS", "quillontypef1", 1);
            setenv("HOME", dir.File("home").c_str(), 1);
            for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
                unsetenv(xdg);
            const char* path = std::getenv("PATH");
            setenv("PATH", (dir.File("bin") + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
            unsetenv(kTunablesBeforeVariable);
            if (c.tunables)
                setenv("GLIBC_TUNABLES", c.tunables, 1);
            else
                unsetenv("GLIBC_TUNABLES");
            execl(QUILLON_LAUNCHER, QUILLON_LAUNCHER, "--no-update-check", static_cast<char*>(nullptr));
            _exit(127);
        }
        // until the opener has written (a hang guard of 60 s), or the program ended
        bool ended = false;
        int status = 0;
        for (int i = 0; i < 1200 && !std::filesystem::exists(said); ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // what the launcher handed the program
        const std::string note = ended ? "(ended)" : StartedWith(pid, kTunablesBeforeVariable);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(std::filesystem::exists(said)) << "no page was opened; the program said:\n" << ReadText(output);

        const std::string user = c.tunables ? c.tunables : "(unset)";
        EXPECT_EQ(ReadText(said), "page https://www.borsley.com.au/quillon/quillon5help/index.html\ntunables " + user
                                      + "\nnote (unset)\n");
        // the launcher did add its setting for the program where it serves (it
        // left its note of the user's own beside it)
        if (LauncherAddsHere(c.tunables)) {
            EXPECT_EQ(note, c.tunables ? std::string("=") + c.tunables : std::string("-"));
        } else {
            EXPECT_EQ(note, "(unset)");
        }
    }
}

}   // namespace
