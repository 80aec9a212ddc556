// The process's own memory while a reader runs: its anonymous pages (RssAnon),
// not the pages of the files it has mapped, watched from a second thread so
// that the peak is seen, not only what is left at the end.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace ownmemory {

inline std::int64_t OwnMemoryKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("RssAnon:", 0) == 0)
            return std::stoll(line.substr(8));
    return -1;
}

// How far the process's own memory rose above where it was while `run` ran.
inline std::int64_t GrowthKb(const std::function<void()>& run)
{
    const std::int64_t before = OwnMemoryKb();
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> peak{before};
    std::thread watcher([&] {
        while (!done.load()) {
            const std::int64_t now = OwnMemoryKb();
            if (now > peak.load())
                peak.store(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    run();
    const std::int64_t after = OwnMemoryKb();
    done.store(true);
    watcher.join();
    return std::max(peak.load(), after) - before;
}

}   // namespace ownmemory
