// The process's memory while a step runs, from the kernel's own record of its
// peak (VmHWM in /proc/self/status): the peak is set back to what the process
// holds now (by writing "5" to /proc/self/clear_refs) before the step and read
// after it, so that no peak, however short, is missed.  It counts every
// resident page, the pages of mapped files a reader looked at included.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace ownmemory {

// A "kB" line of /proc/self/status ("VmRSS:", "VmHWM:"), -1 when it is missing.
inline std::int64_t StatusKb(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(field.size()));
    return -1;
}

// Sets the kernel's record of the peak back to the memory held now.
inline bool ResetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return bool(out);
}

// How far the process's memory rose above where it was at any moment while
// `run` ran.  A test fails when the kernel keeps no peak that can be set back.
inline std::int64_t GrowthKb(const std::function<void()>& run)
{
    if (!ResetPeak()) {
        ADD_FAILURE() << "the kernel's memory peak could not be set back (/proc/self/clear_refs)";
        run();
        return INT64_MAX;
    }
    const std::int64_t before = StatusKb("VmRSS:");
    run();
    const std::int64_t peak = StatusKb("VmHWM:");
    if (before < 0 || peak < 0) {
        ADD_FAILURE() << "/proc/self/status gives no VmRSS or VmHWM";
        return INT64_MAX;
    }
    return peak - before;
}

}   // namespace ownmemory
