// The start with the heap in large pages: where the launcher adds the C
// library's large-page setting, and what the program it starts has (the
// setting, the same arguments byte for byte, its own name, and for the
// programs it starts the environment the user gave it), however it was
// started; and what a launcher without its program says.
#include "platform/LargePageHeap.h"

#include "LoadProbe.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <gnu/libc-version.h>
#include <iterator>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// --- the decision

struct DecisionCase {
    const char* tunables;   // GLIBC_TUNABLES now, null when not set
    const char* thp;        // the system's transparent huge page mode
    const char* libc;       // the C library's version
    bool dataLimited;
    const char* expected;   // GLIBC_TUNABLES for the program, null for none
};

constexpr const char* kMadvise = "always [madvise] never\n";

TEST(LargePageHeapTest, TheSettingIsAddedOnlyWhereItServes)
{
    const DecisionCase cases[] = {
        {nullptr, kMadvise, "2.36", false, "glibc.malloc.hugetlb=1"},
        {"", kMadvise, "2.36", false, "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.tcache_count=0", kMadvise, "2.36", false, "glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3:glibc.malloc.mxfast=0", kMadvise, "2.35", false,
         "glibc.malloc.check=3:glibc.malloc.mxfast=0:glibc.malloc.hugetlb=1"},
        // names that only look like it
        {"glibc.malloc.hugetlbx=1", kMadvise, "2.36", false, "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
        {"x=glibc.malloc.hugetlb", kMadvise, "2.40", false, "x=glibc.malloc.hugetlb:glibc.malloc.hugetlb=1"},
        {nullptr, kMadvise, "3.0", false, "glibc.malloc.hugetlb=1"},
        // the user's own choice stands, whatever it is
        {"glibc.malloc.hugetlb=0", kMadvise, "2.36", false, nullptr},
        {"glibc.malloc.check=3:glibc.malloc.hugetlb=2", kMadvise, "2.36", false, nullptr},
        {"glibc.malloc.hugetlb", kMadvise, "2.36", false, nullptr},
        // large pages for no memory, or for all of it already
        {nullptr, "always madvise [never]\n", "2.36", false, nullptr},
        {nullptr, "[always] madvise never\n", "2.36", false, nullptr},
        {nullptr, "", "2.36", false, nullptr},
        // a C library that does not know the setting
        {nullptr, kMadvise, "2.34", false, nullptr},
        {nullptr, kMadvise, "2.4", false, nullptr},
        {nullptr, kMadvise, "", false, nullptr},
        {nullptr, kMadvise, "two", false, nullptr},
        // under a data limit every byte of it is the user's
        {nullptr, kMadvise, "2.36", true, nullptr},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(std::string(c.tunables ? c.tunables : "(unset)") + " | " + c.thp + " | " + c.libc);
        const std::optional<std::string> next = TunablesWithLargePages(c.tunables, {c.thp, c.libc, c.dataLimited});
        if (c.expected) {
            ASSERT_TRUE(next.has_value());
            EXPECT_EQ(*next, c.expected);
        } else {
            EXPECT_FALSE(next.has_value()) << *next;
        }
    }
}

// --- the launcher and the program it starts

// What the program (the probe standing for it) said of its start.
struct ProbeRun {
    int starts = 0;
    int exitCode = -1;
    std::vector<std::string> args;   // hex
    std::map<std::string, std::string> said;
    std::string errors;
    bool exited = false;

    std::string Said(const std::string& name) const
    {
        const auto it = said.find(name);
        return it == said.end() ? "(not said)" : it->second;
    }
};

std::string HexOf(const std::string& s)
{
    std::string hex;
    char two[3];
    for (unsigned char c : s) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex.empty() ? "-" : hex;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The dynamic loader a program names (its PT_INTERP), or the usual one.
std::string LoaderOf(const std::string& program)
{
    const std::string bytes = ReadText(program);
    Elf64_Ehdr header{};
    if (bytes.size() >= sizeof header) {
        std::memcpy(&header, bytes.data(), sizeof header);
        for (int i = 0; i < header.e_phnum; ++i) {
            const size_t at = header.e_phoff + size_t(i) * header.e_phentsize;
            Elf64_Phdr ph{};
            if (at + sizeof ph > bytes.size())
                break;
            std::memcpy(&ph, bytes.data() + at, sizeof ph);
            if (ph.p_type == PT_INTERP && ph.p_offset + ph.p_filesz <= bytes.size())
                return std::string(bytes.c_str() + ph.p_offset);
        }
    }
    return "/lib64/ld-linux-x86-64.so.2";
}

// GLIBC_TUNABLES as the program gets it from the launcher on this system:
// the decision (above) with this system's own facts.
std::string StartedWithHere(const char* tunables, bool dataLimited)
{
    const std::string thp = ReadText(kThpEnabledFile);
    if (!dataLimited) {
        rlimit data{};
        dataLimited = getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY;
    }
    const std::optional<std::string> next =
        TunablesWithLargePages(tunables, {thp, gnu_get_libc_version(), dataLimited});
    return next ? *next : tunables ? tunables : "(unset)";
}

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/quillon-launcher-XXXXXX";
        const char* d = mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        char real[PATH_MAX];
        ASSERT_NE(realpath(d, real), nullptr);
        dir_ = real;
        // installed as it is installed: the launcher, and the program beside it
        std::filesystem::create_directory(dir_ + "/program");
        std::filesystem::copy_file(QUILLON_LAUNCHER, Launcher());
        std::filesystem::copy_file(QUILLON_LARGE_PAGE_PROBE, Program());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Launcher() const { return dir_ + "/quillon"; }
    std::string Program() const { return dir_ + "/program/quillon"; }

    // Runs `program` with `args` after its name, from the folder `folder`
    // (null: the test's own); `env` sets (or, with a null value, removes)
    // environment variables.
    ProbeRun Run(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::pair<const char*, const char*>>& env = {}, bool dataLimited = false,
                 const char* folder = nullptr)
    {
        const loadprobe::ProgramRun ran = loadprobe::RunProgram(program.c_str(), args, [&] {
            unsetenv("GLIBC_TUNABLES");
            unsetenv(kTunablesBeforeVariable);
            for (const auto& [name, value] : env) {
                if (value)
                    setenv(name, value, 1);
                else
                    unsetenv(name);
            }
            if (dataLimited) {
                // a limit that holds back nothing (the sanitizers' own memory
                // counts as data), but a limit
                const rlimit limit{RLIM_INFINITY - 1, RLIM_INFINITY};
                setrlimit(RLIMIT_DATA, &limit);
            }
            if (folder && chdir(folder) != 0)
                _exit(120);
        });
        ProbeRun run;
        run.exited = ran.exited;
        run.exitCode = ran.exitCode;
        run.errors = ran.errors;
        for (const auto& [name, value] : ran.lines) {
            if (name == "start")
                ++run.starts;
            else if (name == "arg")
                run.args.push_back(value);
            else
                run.said[name] = value;
        }
        return run;
    }

    std::string dir_;
};

// The C library knows glibc.malloc.hugetlb from 2.35 on.
bool CLibraryKnowsTheSetting()
{
    int major = 0, minor = 0;
    return std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor) == 2
           && (major > 2 || (major == 2 && minor >= 35));
}

bool SystemGivesLargePagesOnAdvice()
{
    return ReadText(kThpEnabledFile).find("[madvise]") != std::string::npos;
}

// An empty argument, blanks, bytes that are no text, what looks like an
// option (the loader's own among them), a file name.
const std::vector<std::string> kOddArguments{"",        "two words", "\xff\xfe\x01",    "--no-update-check",
                                             "--argv0", "-",         "/tmp/a b.quillon"};

void ExpectArguments(const ProbeRun& run, const std::string& first)
{
    ASSERT_EQ(run.args.size(), kOddArguments.size() + 1);
    EXPECT_EQ(run.args[0], HexOf(first));
    for (size_t i = 0; i < kOddArguments.size(); ++i)
        EXPECT_EQ(run.args[i + 1], HexOf(kOddArguments[i])) << "argument " << i + 1;
}

TEST_F(LauncherTest, TheProgramStartsWithTheSettingWhereItServesAndTheSameArguments)
{
    const ProbeRun run = Run(Launcher(), kOddArguments);
    ASSERT_TRUE(run.exited) << run.errors;
    EXPECT_EQ(run.starts, 1);
    ExpectArguments(run, Launcher());
    const std::string expected = StartedWithHere(nullptr, false);
    EXPECT_EQ(run.Said("started-with"), expected);
    if (CLibraryKnowsTheSetting() && SystemGivesLargePagesOnAdvice()) {
        EXPECT_EQ(expected, "glibc.malloc.hugetlb=1");
    }
    // the programs it starts get the environment the user gave it
    EXPECT_EQ(run.Said("tunables"), "(unset)");
    EXPECT_EQ(run.Said("marker"), "(unset)");
    // and the C library has taken the setting (where the heap is the C
    // library's own)
    const std::string heap = run.Said("heap-in-large-pages");
    if (expected != "(unset)" && heap != "unknown") {
        EXPECT_EQ(heap, "yes");
    }
}

TEST_F(LauncherTest, TheUsersOwnSettingsArePutBackInTheProgram)
{
    const struct {
        const char* what;
        bool direct;   // the program started without the launcher
        const char* tunables;
        const char* note;   // a note of the launcher's the launcher was given
        bool dataLimited;
    } cases[] = {
        {"none", false, nullptr, nullptr, false},
        {"empty", false, "", nullptr, false},
        {"another setting", false, "glibc.malloc.tcache_count=0", nullptr, false},
        {"the user's own choice", false, "glibc.malloc.hugetlb=0", nullptr, false},
        {"a note from elsewhere", false, "glibc.malloc.hugetlb=0", "=glibc.malloc.check=3", false},
        {"a data limit", false, nullptr, nullptr, true},
        {"the program started directly", true, "glibc.malloc.tcache_count=0", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProbeRun run = Run(c.direct ? Program() : Launcher(), {"file.quillon"},
                                 {{"GLIBC_TUNABLES", c.tunables}, {kTunablesBeforeVariable, c.note}}, c.dataLimited);
        ASSERT_TRUE(run.exited) << run.errors;
        EXPECT_EQ(run.starts, 1);
        const std::string unchanged = c.tunables ? c.tunables : "(unset)";
        const std::string expected = c.direct ? unchanged : StartedWithHere(c.tunables, c.dataLimited);
        // The C library (2.36) takes every setting but shows only the first in
        // the environment the program started with.
        const std::string startedWith = run.Said("started-with");
        EXPECT_TRUE(startedWith == expected || (!unchanged.empty() && startedWith == unchanged)) << startedWith;
        const std::string heap = run.Said("heap-in-large-pages");
        if (expected != unchanged && heap != "unknown") {
            EXPECT_EQ(heap, "yes");
        }
        EXPECT_EQ(run.Said("tunables"), unchanged);
        EXPECT_EQ(run.Said("marker"), "(unset)");
    }
}

TEST_F(LauncherTest, TheRunningProgramIsNamedQuillon)
{
    // as ps, a system monitor and killall see it: started by the launcher, and
    // started directly
    for (const std::string& program : {Launcher(), Program()}) {
        SCOPED_TRACE(program);
        const ProbeRun run = Run(program, kOddArguments);
        ASSERT_TRUE(run.exited) << run.errors;
        EXPECT_EQ(run.starts, 1);
        EXPECT_EQ(run.Said("comm"), "quillon");
        ExpectArguments(run, program);
    }
}

TEST_F(LauncherTest, AStartThroughTheDynamicLoaderRunsTheProgram)
{
    // `ld-linux-x86-64.so.2 quillon ...`: the system's own loader, from
    // anywhere, by a relative path, and with another argv[0]
    const std::string loader = LoaderOf(QUILLON_LAUNCHER);
    const struct {
        const char* what;
        std::vector<std::string> before;   // the loader's arguments before the arguments
        std::string folder;                // where it starts from
        std::string first;                 // argv[0] of the program
    } cases[] = {
        {"by its full path", {Launcher()}, "/", Launcher()},
        {"from its own folder", {"./quillon"}, dir_, "./quillon"},
        {"from the program's folder", {"../quillon"}, dir_ + "/program", "../quillon"},
        {"with another argv[0]", {"--argv0", "quillon", Launcher()}, "/", "quillon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.before;
        args.insert(args.end(), kOddArguments.begin(), kOddArguments.end());
        const ProbeRun run = Run(loader, args, {}, false, c.folder.c_str());
        ASSERT_TRUE(run.exited) << run.errors;
        EXPECT_EQ(run.starts, 1);
        EXPECT_EQ(run.Said("comm"), "quillon");
        ExpectArguments(run, c.first);
        EXPECT_EQ(run.Said("tunables"), "(unset)");
    }
}

// Installed as `cmake --install` lays it out: the launcher in bin/ with no
// folder "program" beside it, the program where the install puts it
// (QUILLON_INSTALLED_PROGRAM from the launcher's folder, as the build says).
// Started by its path, through a symbolic link in another folder (a user's own
// bin/), and through the dynamic loader; without its program it names the
// file it looked for.
TEST_F(LauncherTest, AnInstalledLauncherStartsTheProgramWhereTheInstallPutsIt)
{
    namespace fs = std::filesystem;
    const std::string bin = dir_ + "/prefix/bin";
    const std::string launcher = bin + "/quillon";
    const std::string program = fs::path(bin + "/" + QUILLON_INSTALLED_PROGRAM).lexically_normal().string();
    ASSERT_EQ(program.rfind(dir_ + "/prefix/", 0), 0u) << program;
    fs::create_directories(bin);
    fs::create_directories(fs::path(program).parent_path());
    fs::copy_file(QUILLON_LAUNCHER, launcher);
    fs::copy_file(QUILLON_LARGE_PAGE_PROBE, program);
    fs::create_directory(dir_ + "/links");
    const std::string link = dir_ + "/links/quillon";
    fs::create_symlink(launcher, link);

    const std::string loader = LoaderOf(QUILLON_LAUNCHER);
    const struct {
        const char* what;
        std::string started;               // the file run
        std::vector<std::string> before;   // its arguments before the arguments
        std::string first;                 // argv[0] of the program
    } cases[] = {
        {"by its path", launcher, {}, launcher},
        {"through a link", link, {}, link},
        {"through the loader", loader, {launcher}, launcher},
        {"through the loader and a link", loader, {link}, link},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.before;
        args.insert(args.end(), kOddArguments.begin(), kOddArguments.end());
        const ProbeRun run = Run(c.started, args, {}, false, "/");
        ASSERT_TRUE(run.exited) << run.errors;
        EXPECT_EQ(run.starts, 1);
        EXPECT_EQ(run.Said("comm"), "quillon");
        ExpectArguments(run, c.first);
        EXPECT_EQ(run.Said("started-with"), StartedWithHere(nullptr, false));
        EXPECT_EQ(run.Said("tunables"), "(unset)");
    }

    fs::remove(program);
    const ProbeRun run = Run(link, {"file.quillon"});
    EXPECT_EQ(run.exitCode, 127);
    EXPECT_EQ(run.starts, 0);
    EXPECT_EQ(run.errors, "quillon: cannot start Quillon: " + program + ": No such file or directory\n");
}

TEST_F(LauncherTest, AProgramThatCannotBeStartedIsSaidPlainly)
{
    const std::string loader = LoaderOf(QUILLON_LAUNCHER);
    const struct {
        const char* what;
        bool remove;   // else no longer executable
        int exitCode;
        const char* reason;
    } cases[] = {
        {"missing", true, 127, "No such file or directory"},
        {"not executable", false, 126, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.remove)
            std::filesystem::remove(Program());
        else
            std::filesystem::permissions(Program(), std::filesystem::perms(0644));
        const std::string said = "quillon: cannot start Quillon: " + Program() + ": " + c.reason + "\n";
        for (const bool throughLoader : {false, true}) {
            SCOPED_TRACE(throughLoader ? "through the loader" : "directly");
            const ProbeRun run = throughLoader ? Run(loader, {Launcher(), "file.quillon"}) : Run(Launcher(), {});
            EXPECT_EQ(run.exitCode, c.exitCode);
            EXPECT_EQ(run.starts, 0);
            EXPECT_EQ(run.errors, said);
        }
        std::filesystem::copy_file(QUILLON_LARGE_PAGE_PROBE, Program(),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(Program(), std::filesystem::perms(0755));
    }
}

}   // namespace
