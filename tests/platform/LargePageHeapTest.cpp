// The start with the heap in large pages: when the program starts itself again
// with the C library's large-page setting, what the program started again has
// (the setting, the same arguments byte for byte, and for the programs it
// starts the environment the user gave it), and that it goes on as it is where
// starting again is not wanted or fails.
#include "platform/LargePageHeap.h"

#include "LoadProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gnu/libc-version.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// --- the decision

struct DecisionCase {
    const char* tunables;   // GLIBC_TUNABLES now, null when not set
    const char* thp;        // the system's transparent huge page mode
    const char* libc;       // the C library's version
    bool dataLimited;
    const char* expected;   // GLIBC_TUNABLES for the start again, null for none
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

// --- the start itself, in a program that starts as Quillon does

struct ProbeRun {
    int starts = 0;
    std::vector<std::string> args;   // hex
    std::map<std::string, std::string> said;
    bool exited = false;
};

class LargePageStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/quillon-largepage-XXXXXX";
        const char* d = mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        dir_ = d;
    }
    void TearDown() override
    {
        std::remove(ThpFile().c_str());
        rmdir(dir_.c_str());
    }
    std::string ThpFile() const { return dir_ + "/enabled"; }

    // Runs the probe with `args` after the program's name; `env` sets (or,
    // with a null value, removes) environment variables; `thp` is the
    // system's mode as the probe sees it.
    ProbeRun Run(const std::vector<std::string>& args, const std::vector<std::pair<const char*, const char*>>& env,
                 const char* thp = kMadvise, const char* self = nullptr, bool dataLimited = false)
    {
        std::ofstream(ThpFile()) << thp;
        const std::string thpFile = ThpFile();
        const loadprobe::ProgramRun ran = loadprobe::RunProgram(QUILLON_LARGE_PAGE_PROBE, args, [&] {
            unsetenv("GLIBC_TUNABLES");
            unsetenv("QUILLON_TUNABLES_BEFORE");
            setenv("QUILLON_PROBE_THP", thpFile.c_str(), 1);
            if (self)
                setenv("QUILLON_PROBE_SELF", self, 1);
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
        });
        ProbeRun run;
        run.exited = ran.exited;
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

// The C library knows glibc.malloc.hugetlb from 2.35 on.
bool CLibraryKnowsTheSetting()
{
    int major = 0, minor = 0;
    return std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor) == 2
           && (major > 2 || (major == 2 && minor >= 35));
}

bool SystemGivesLargePagesOnAdvice()
{
    std::ifstream in(kThpEnabledFile);
    std::string mode;
    std::getline(in, mode);
    return mode.find("[madvise]") != std::string::npos;
}

TEST_F(LargePageStartTest, TheProgramStartsAgainOnceWithTheSettingAndTheSameArguments)
{
    if (!CLibraryKnowsTheSetting())
        GTEST_SKIP() << "this C library does not know glibc.malloc.hugetlb";
    // an empty argument, blanks, bytes that are no text, what looks like an option
    const std::vector<std::string> args{"", "two words", "\xff\xfe\x01", "--no-update-check", "/tmp/a b.quillon"};
    const ProbeRun run = Run(args, {});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.starts, 2);
    ASSERT_EQ(run.args.size(), args.size() + 1);
    EXPECT_EQ(run.args[0], HexOf(QUILLON_LARGE_PAGE_PROBE));
    for (size_t i = 0; i < args.size(); ++i)
        EXPECT_EQ(run.args[i + 1], HexOf(args[i])) << "argument " << i + 1;
    EXPECT_EQ(run.said.at("started-with"), "glibc.malloc.hugetlb=1");
    // the programs it starts get the environment the user gave it
    EXPECT_EQ(run.said.at("tunables"), "(unset)");
    EXPECT_EQ(run.said.at("marker"), "(unset)");
    // and the C library has taken the setting (where the system gives large
    // pages on advice and the heap is the C library's own)
    const std::string heap = run.said.at("heap-in-large-pages");
    if (SystemGivesLargePagesOnAdvice() && heap != "unknown")
        EXPECT_EQ(heap, "yes");
}

TEST_F(LargePageStartTest, TheUsersOwnSettingsComeFirstAndAreGivenBack)
{
    if (!CLibraryKnowsTheSetting())
        GTEST_SKIP() << "this C library does not know glibc.malloc.hugetlb";
    const struct {
        const char* tunables;
        const char* startedWith;
    } cases[] = {
        {"glibc.malloc.tcache_count=0", "glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tunables);
        const ProbeRun run = Run({"file.quillon"}, {{"GLIBC_TUNABLES", c.tunables}});
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.starts, 2);
        // The C library (2.36) takes every setting but shows only the first in
        // the environment the program started with.
        const std::string startedWith = run.said.at("started-with");
        if (*c.tunables)
            EXPECT_TRUE(startedWith == c.startedWith || startedWith == c.tunables) << startedWith;
        else
            EXPECT_EQ(startedWith, c.startedWith);
        const std::string heap = run.said.at("heap-in-large-pages");
        if (SystemGivesLargePagesOnAdvice() && heap != "unknown")
            EXPECT_EQ(heap, "yes");
        EXPECT_EQ(run.said.at("tunables"), c.tunables);
        EXPECT_EQ(run.said.at("marker"), "(unset)");
    }
}

TEST_F(LargePageStartTest, TheProgramGoesOnAsItIsWhereTheSettingDoesNotServe)
{
    const struct {
        const char* what;
        const char* tunables;
        const char* thp;
        bool dataLimited;
    } cases[] = {
        {"the user's own choice", "glibc.malloc.hugetlb=0", kMadvise, false},
        {"no large pages on this system", nullptr, "always madvise [never]\n", false},
        {"large pages everywhere already", nullptr, "[always] madvise never\n", false},
        {"a data limit", nullptr, kMadvise, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProbeRun run = Run({"x"}, {{"GLIBC_TUNABLES", c.tunables}}, c.thp, nullptr, c.dataLimited);
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.starts, 1);
        const std::string unchanged = c.tunables ? c.tunables : "(unset)";
        EXPECT_EQ(run.said.at("started-with"), unchanged);
        EXPECT_EQ(run.said.at("tunables"), unchanged);
        EXPECT_EQ(run.said.at("marker"), "(unset)");
        ASSERT_EQ(run.args.size(), 2u);
        EXPECT_EQ(run.args[1], HexOf("x"));
    }
}

TEST_F(LargePageStartTest, AStartAgainThatFailsLeavesTheProgramAsItWas)
{
    const struct {
        const char* tunables;
        const char* expected;
    } cases[] = {{nullptr, "(unset)"}, {"glibc.malloc.tcache_count=0", "glibc.malloc.tcache_count=0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const ProbeRun run = Run({"x"}, {{"GLIBC_TUNABLES", c.tunables}}, kMadvise, "/nonexistent/quillon");
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.starts, 1);
        EXPECT_EQ(run.said.at("started-with"), c.expected);
        EXPECT_EQ(run.said.at("tunables"), c.expected);
        EXPECT_EQ(run.said.at("marker"), "(unset)");
    }
}

TEST_F(LargePageStartTest, TheNoteOfAStartAgainStopsAnother)
{
    // Where the system takes GLIBC_TUNABLES away on a start (as it does for a
    // program that changes its user), the note alone stops the program from
    // starting again and again.
    const ProbeRun run = Run({"x"}, {{"QUILLON_TUNABLES_BEFORE", "-"}});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.starts, 1);
    EXPECT_EQ(run.said.at("tunables"), "(unset)");
    EXPECT_EQ(run.said.at("marker"), "(unset)");
}

}   // namespace
