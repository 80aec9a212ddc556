// The start-up bench run twice at the same time, as two developers (or a
// developer and CI) on one machine run it: each run keeps its files in a
// folder of its own in the temporary folder, so both end well, and neither
// leaves anything there.
#include "support/ShellCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testsupport::Quote;
using testsupport::RunShell;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(BenchStartupTest, TwoRunsAtOnceEachEndWellAndLeaveNothing)
{
    char pattern[] = "/tmp/quillon-bench-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string tmp = dir + "/tmp";   // the runs' temporary folder
    std::filesystem::create_directory(tmp);
    // one start of each kind a run (and the launcher's own starts)
    std::string command;
    for (const char* run : {"first", "second"})
        command += "TMPDIR=" + Quote(tmp) + " " + Quote(QUILLON_BENCH_STARTUP) + " 1 > " + Quote(dir + "/" + run)
                   + " 2>&1 & " + run + "=$!; ";
    command += "wait $first; echo first $?; wait $second; echo second $?";
    const testsupport::Ran ran = RunShell(command);
    EXPECT_EQ(ran.output, "first 0\nsecond 0\n") << "first run:\n"
                                                 << ReadText(dir + "/first") << "second run:\n"
                                                 << ReadText(dir + "/second");
    for (const char* run : {"first", "second"})
        EXPECT_NE(ReadText(dir + "/" + run).find("time to the first window"), std::string::npos) << run;
    std::vector<std::string> left;   // of the bench's own (the program's toolkit may keep a folder there)
    for (const auto& entry : std::filesystem::directory_iterator(tmp))
        if (entry.path().filename().string().rfind("quillon", 0) == 0)
            left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "left in the temporary folder";
    std::filesystem::remove_all(dir);
}

}   // namespace
