// The C library's heap in large pages, for the whole run.
//
// Opening a large working file, or importing a large tab file, makes hundreds
// of thousands of small records, nearly all of them in memory the process has
// never used.  Taken a small page at a time, that memory costs one page fault
// per 4 KB; in a virtual machine each fault is costly, and the faults can take
// longer than reading the file.  The C library can take its heap in large pages
// itself: with its setting glibc.malloc.hugetlb=1 the heap grows in whole 2 MB
// steps advised for transparent huge pages (one fault per 2 MB), and nothing
// else changes: its adaptive threshold for large blocks and its giving back of
// freed memory work as they always do, during a load and after it.
//
// The C library reads its settings (the environment variable GLIBC_TUNABLES)
// only when a program starts.  So main() calls StartWithLargePageHeap before
// anything else: where the setting is missing and would serve, the program
// starts itself again, once, with the setting added, and the same arguments
// byte for byte.  The program started again puts GLIBC_TUNABLES back as it was,
// so that the programs it starts in turn (a browser, a PDF viewer) do not get
// the setting.  Where starting again fails, the program goes on as it is.
//
// The setting is left alone where it would not serve or would cost:
//   - the system gives transparent huge pages to no memory ("never"), or to
//     all of it ("always": the heap has them already, and the C library does
//     nothing with the setting); it serves only where they come on advice
//     ("madvise");
//   - the C library is older than 2.35 (which does not know the setting), or
//     is not the GNU one;
//   - the user has set glibc.malloc.hugetlb already (to anything);
//   - the process runs under a data limit (RLIMIT_DATA): the heap's 2 MB steps
//     can leave up to 2 MB of the limit unused, so that near the limit a file
//     could be refused that fits with small pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the decision depends on.
struct LargePageSystem {
    std::string_view thpEnabled;    // text of /sys/kernel/mm/transparent_hugepage/enabled
    std::string_view libcVersion;   // the GNU C library's version ("2.36"); empty for another C library
    bool dataLimited = false;       // RLIMIT_DATA is finite
};

// The value GLIBC_TUNABLES takes for a start with the heap in large pages, or
// nothing when the program starts as it is.  `tunables` is its value now
// (null when it is not set).
std::optional<std::string> TunablesWithLargePages(const char* tunables, const LargePageSystem& system);

// Where the system says whether it has transparent huge pages.
inline constexpr const char* kThpEnabledFile = "/sys/kernel/mm/transparent_hugepage/enabled";

// Starts the program again with the heap in large pages where that serves (see
// above), or returns: the first thing main() does.  `argv` is main's, null
// ended.  `thpEnabledFile` and `self` (the program to start) are the system's
// own except in tests.
void StartWithLargePageHeap(char** argv, const char* thpEnabledFile = kThpEnabledFile,
                            const char* self = "/proc/self/exe");
