// The project version as CMakeLists.txt declares it ("project(Quillon VERSION
// 6.0.0.1 ...)"), read from the source tree at test time, so that tests compare
// what the program shows with its one source.
#pragma once

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace testsupport {

inline std::string SourceDir()
{
    return QUILLON_SOURCE_DIR;   // defined for every test program by the build
}

// "" when CMakeLists.txt cannot be read or declares no version.
inline std::string ProjectVersion()
{
    std::ifstream in(SourceDir() + "/CMakeLists.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    static const std::regex declared(R"(project\s*\(\s*Quillon\s+VERSION\s+([0-9]+(\.[0-9]+){0,3})[\s)])");
    return std::regex_search(text, m, declared) ? m[1].str() : std::string();
}

}   // namespace testsupport
