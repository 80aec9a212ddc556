// scripts/check-conflicts, which scripts/test runs: the markers an unresolved
// merge leaves in any tracked file fail the run, naming file and line; binary
// and untracked files are passed over.
#include "atofile/ReportFixture.h"
#include "support/ShellCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using testsupport::Quote;
using testsupport::Ran;
using testsupport::RunShell;

// Writes the bytes in binary mode so nothing is translated, creating parent directories first so
// nested names such as platform/Sum.cpp can be written.
void Write(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A repository of its own holding the script, with `files` added to it.
class ConflictMarkers : public ::testing::Test {
protected:
    // Skips the test when git is missing, copies the script into a fresh repository and runs `git
    // init` there, so the script sees only the files this test tracks.
    void SetUp() override
    {
        if (!testsupport::HaveTool("git"))
            GTEST_SKIP() << "git is not installed";
        std::filesystem::create_directories(dir.File("scripts"));
        std::filesystem::copy_file(std::string(QUILLON_SOURCE_DIR) + "/scripts/check-conflicts",
                                   dir.File("scripts/check-conflicts"));
        ASSERT_EQ(Git("init -q").code, 0);
    }
    Ran Git(const std::string& args) { return RunShell("git -C " + Quote(dir.path()) + " " + args); }
    // Writing alone leaves a file untracked; `git add` stages it so the script treats it as
    // tracked.
    void Track(const std::string& name, const std::string& bytes)
    {
        Write(dir.File(name), bytes);
        ASSERT_EQ(Git("add " + Quote(name)).code, 0);
    }
    Ran Check() { return RunShell(Quote(dir.File("scripts/check-conflicts"))); }

    atotest::TempDir dir;
};

TEST_F(ConflictMarkers, EachMarkerOfATrackedTextFileFailsTheRunByFileAndLine)
{
    Track("README.md", "# Notes\n\nSaving:\n<<<<<<< HEAD\nin the tail\n=======\na copy beside\n>>>>>>> other\n");
    Track("platform/Sum.cpp", "int a;\n>>>>>>> theirs\n");
    const Ran ran = Check();
    EXPECT_EQ(ran.code, 1) << ran.output;
    for (const char* named : {"README.md:4:<<<<<<< HEAD", "README.md:6:=======", "README.md:8:>>>>>>> other",
                              "platform/Sum.cpp:2:>>>>>>> theirs", "unresolved merge conflict"})
        EXPECT_NE(ran.output.find(named), std::string::npos) << named << " in:\n" << ran.output;
}

TEST_F(ConflictMarkers, LinesThatOnlyLookLikeMarkersAndBinaryOrUntrackedFilesPass)
{
    // Each line only resembles a marker: eight equals signs, an indented separator, no blank after
    // the `<` run, and a marker that does not start the line.
    Track("notes.md", "Title\n========\n  =======\n<<<<<<<no blank\nx >>>>>>> y\n");
    static const char picture[] = "\x89PNG\0\n<<<<<<< HEAD\n=======\n";
    // Taking `sizeof picture - 1` drops only the literal's final NUL; building the string from the
    // char pointer would stop at the NUL after PNG.
    Track("picture.bin", std::string(picture, sizeof picture - 1));
    Write(dir.File("untracked.txt"), "<<<<<<< HEAD\n");
    const Ran ran = Check();
    EXPECT_EQ(ran.code, 0) << ran.output;
    // A passing run must print nothing at all.
    EXPECT_EQ(ran.output, "");
}

}   // namespace
