#pragma once

// A variable of the environment a process was started with, read from its
// /proc/<pid>/environ (names and values, each ended by a NUL): "(unset)" when
// it was not set.

#include <string>

inline std::string StartEnvironmentValue(const std::string& entries, const std::string& name)
{
    const std::string key = name + "=";
    for (size_t at = 0; at < entries.size();) {
        size_t end = entries.find('\0', at);
        if (end == std::string::npos)
            end = entries.size();
        if (entries.compare(at, key.size(), key) == 0)
            return entries.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return "(unset)";
}
