// The program's version has one source, the project version in CMakeLists.txt.
#include "platform/ProgramVersion.h"
#include "support/ProjectVersion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Splits at every '.', keeping empty parts. The vector starts with one empty part, so "1.2" gives
// {"1","2"} and "1..2" gives {"1","","2"}.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

TEST(ProgramVersion, IsTheProjectVersionOfTheBuild)
{
    const std::string project = testsupport::ProjectVersion();
    ASSERT_FALSE(project.empty()) << "no version in " << testsupport::SourceDir() << "/CMakeLists.txt";
    std::vector<std::string> parts = Split(project);
    // Missing parts count as zero, so a project version "2.5" is expected as 2, 5, 0, 0. An empty
    // part would make std::stoi throw.
    parts.resize(4, "0");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ProgramVersionPart(i), std::stoi(parts[size_t(i)])) << "part " << i;
    // Indices outside 0 to 3 give 0.
    EXPECT_EQ(ProgramVersionPart(4), 0);
    EXPECT_EQ(ProgramVersionPart(-1), 0);
    EXPECT_EQ(std::string(ProgramVersionText()),
              std::to_string(ProgramVersionPart(0)) + "." + std::to_string(ProgramVersionPart(1)) + "."
                  + std::to_string(ProgramVersionPart(2)) + "." + std::to_string(ProgramVersionPart(3)));
    // The text is always four joined parts, so this passes only when the project version itself is
    // written with four parts.
    EXPECT_EQ(std::string(ProgramVersionText()), project);
}

// No second copy of the version as a text in the program's own sources (outside
// comments): everything reads it from the build.
TEST(ProgramVersion, NoOtherCopyInTheProgramSources)
{
    // Only a quoted literal counts, so the version inside other text or numbers is not flagged.
    const std::string quoted = '"' + std::string(ProgramVersionText()) + '"';
    namespace fs = std::filesystem;
    const fs::path root = testsupport::SourceDir();
    std::vector<std::string> copies;
    int filesRead = 0;
    for (const char* folder : {"platform", "model", "atofile", "import", "advice", "ui", "screens", "app", "res",
                               "scripts", "bench", "cmake"}) {
        if (!fs::is_directory(root / folder))
            continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder)) {
            if (!e.is_regular_file())
                continue;
            std::ifstream in(e.path());
            ++filesRead;
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                // Everything from the first "//" on is dropped, even inside a string literal.
                // Block comments are still searched.
                const size_t comment = line.find("//");
                const std::string code = comment == std::string::npos ? line : line.substr(0, comment);
                if (code.find(quoted) != std::string::npos)
                    copies.push_back(fs::relative(e.path(), root).string() + ":" + std::to_string(number));
            }
        }
    }
    // Guards against a wrong source folder, where finding no copies would pass with nothing read.
    EXPECT_GT(filesRead, 50);
    // The message is streamed only on failure, when `copies` has at least one entry, so front() is
    // valid there.
    EXPECT_TRUE(copies.empty()) << "the version text " << quoted << " is written out in " << copies.front();
}

}   // namespace
