// A program that stands for Quillon's own (program/quillon, which the launcher
// starts): it takes the same first step (PutBackUserTunables) and says on its
// standard output, one "name value" a line, what it started with: the tests of
// the launcher and platform/LargePageHeap.h put it where the program lies and
// run it.
//   start                  once for every start of the program
//   comm <name>            the process's name (/proc/self/comm)
//   arg <hex>              each argument, its bytes in hex
//   started-with <value>   GLIBC_TUNABLES in the environment it was started with
//   tunables <value>       GLIBC_TUNABLES now, as the programs it starts get it
//   marker <value>         the launcher's note of the start with large pages, now
//   heap-in-large-pages    yes / no: the C library's heap is advised for large
//                          pages; unknown under another allocator
// A value not set is "(unset)".
#include "LoadProbe.h"

#include "platform/LargePageHeap.h"
#include "support/StartEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Straight to the file descriptor: nothing waits in a buffer when the program
// starts again.
void Say(const std::string& name, const std::string& value)
{
    const std::string line = name + " " + value + "\n";
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = write(1, line.data() + done, line.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

std::string Hex(const char* s)
{
    std::string hex;
    char two[3];
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        std::snprintf(two, sizeof two, "%02x", *p);
        hex += two;
    }
    return hex.empty() ? "-" : hex;
}

std::string ValueOr(const char* value)
{
    return value ? std::string(value) : std::string("(unset)");
}

std::string ReadFile(const char* path)
{
    std::string text;
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// GLIBC_TUNABLES as the program was started with it.
std::string StartedWith()
{
    return StartEnvironmentValue(ReadFile("/proc/self/environ"), "GLIBC_TUNABLES");
}

}   // namespace

int main(int, char** argv)
{
    Say("start", "-");
    PutBackUserTunables();
    std::string comm = ReadFile("/proc/self/comm");
    if (!comm.empty() && comm.back() == '\n')
        comm.pop_back();
    Say("comm", comm);
    for (char** a = argv; *a; ++a)
        Say("arg", Hex(*a));
    Say("started-with", StartedWith());
    Say("tunables", ValueOr(std::getenv("GLIBC_TUNABLES")));
    Say("marker", ValueOr(std::getenv("QUILLON_TUNABLES_BEFORE")));
    Say("heap-in-large-pages", loadprobe::HeapInLargePages());
    return 0;
}
