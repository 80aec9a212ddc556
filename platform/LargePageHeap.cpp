#include "platform/LargePageHeap.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__linux__) && defined(__GLIBC__)
#include <gnu/libc-version.h>
#define QUILLON_LARGE_PAGE_HEAP 1
#endif

namespace {

constexpr const char* kTunablesVariable = "GLIBC_TUNABLES";
constexpr std::string_view kHugetlbName = "glibc.malloc.hugetlb";
constexpr std::string_view kLargePagesEntry = "glibc.malloc.hugetlb=1";

// Whether the settings ("name=value:name=value") name `name`.
bool NamesSetting(std::string_view tunables, std::string_view name)
{
    for (;;) {
        const size_t colon = tunables.find(':');
        const std::string_view entry = tunables.substr(0, colon);
        if (entry.substr(0, entry.find('=')) == name)
            return true;
        if (colon == std::string_view::npos)
            return false;
        tunables.remove_prefix(colon + 1);
    }
}

// Whether the system gives transparent huge pages to memory advised for them,
// and only to that: the one mode in which the C library's setting does
// anything (with "always" every heap has them already).
bool HugePagesOnAdvice(std::string_view enabled)
{
    // The mode in force is the one in brackets: "always [madvise] never".
    return enabled.find("[madvise]") != std::string_view::npos;
}

// Whether the C library of this version knows glibc.malloc.hugetlb (2.35 on).
bool KnowsLargePageSetting(std::string_view version)
{
    int major = 0, minor = 0;
    const char* p = version.data();
    const char* end = p + version.size();
    auto r = std::from_chars(p, end, major);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != '.')
        return false;
    r = std::from_chars(r.ptr + 1, end, minor);
    if (r.ec != std::errc())
        return false;
    return major > 2 || (major == 2 && minor >= 35);
}

#ifdef QUILLON_LARGE_PAGE_HEAP
// The start of a small system file (the transparent huge page mode); empty
// when it cannot be read.
std::string ReadSmallFile(const char* path)
{
    std::string text;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buf[512];
    while (text.size() < 4096) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, size_t(n));
    }
    close(fd);
    return text;
}
#endif

}   // namespace

std::optional<std::string> TunablesWithLargePages(const char* tunables, const LargePageSystem& system)
{
    if (!HugePagesOnAdvice(system.thpEnabled) || !KnowsLargePageSetting(system.libcVersion) || system.dataLimited)
        return std::nullopt;
    if (!tunables || !*tunables)
        return std::string(kLargePagesEntry);
    if (NamesSetting(tunables, kHugetlbName))
        return std::nullopt;
    std::string next = tunables;
    next += ':';
    next += kLargePagesEntry;
    return next;
}

bool SetLargePageTunables(const char* thpEnabledFile)
{
    unsetenv(kTunablesBeforeVariable);   // a note is only ever the launcher's own
#ifdef QUILLON_LARGE_PAGE_HEAP
    rlimit data{};
    const bool dataLimited = getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY;
    const std::string thp = ReadSmallFile(thpEnabledFile);   // none read: no huge pages
    const char* tunables = std::getenv(kTunablesVariable);
    const std::optional<std::string> next =
        TunablesWithLargePages(tunables, {thp, gnu_get_libc_version(), dataLimited});
    if (!next)
        return false;
    std::string before = "-";
    if (tunables)
        before.assign("=").append(tunables);
    if (setenv(kTunablesBeforeVariable, before.c_str(), 1) == 0 && setenv(kTunablesVariable, next->c_str(), 1) == 0)
        return true;
    PutBackUserTunables();
    return false;
#else
    (void)thpEnabledFile;
    return false;
#endif
}

void PutBackUserTunables()
{
    const char* before = std::getenv(kTunablesBeforeVariable);
    if (!before)
        return;
    if (before[0] == '=')
        setenv(kTunablesVariable, before + 1, 1);
    else
        unsetenv(kTunablesVariable);
    unsetenv(kTunablesBeforeVariable);
}
