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
// only when a program starts.  So the program is started by a small launcher
// (app/launcher/), the `quillon` the user runs: it adds the setting where it
// serves (SetLargePageTunables) and starts the program itself, which lies
// beside it as program/quillon, with the same arguments byte for byte.  The
// program's first step (PutBackUserTunables) gives GLIBC_TUNABLES back as the
// user had it, so that the programs it starts in turn (a browser, a PDF viewer)
// do not get the setting.  The program started in any other way (directly,
// under a tool) runs as it is, with small pages.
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
//
// This file and its .cpp use nothing but the C and C++ libraries: the launcher
// is built of them alone.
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

// The note the launcher leaves the program where it added the setting: what
// GLIBC_TUNABLES was before, "-" when it was not set, else "=" and its value.
inline constexpr const char* kTunablesBeforeVariable = "QUILLON_TUNABLES_BEFORE";

// The launcher's step, just before it starts the program: where the setting
// serves on this system (see above), adds it to GLIBC_TUNABLES in this
// process's environment with the note of what was there before; elsewhere
// takes away any such note it was given, so that the program changes nothing.
// true: the setting was added.  `thpEnabledFile` is the system's own except in
// tests.
bool SetLargePageTunables(const char* thpEnabledFile = kThpEnabledFile);

// The program's first step, and the launcher's when the program could not be
// started: where the launcher added the setting, GLIBC_TUNABLES as the user
// had it (and the note taken away).  The C library has read its settings by
// then.
void PutBackUserTunables();
