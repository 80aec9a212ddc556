// Seeded damage to a good file for the readers' damage tests: each round
// changes one to three bytes of the file, each to one of the bytes a reader
// looks for (NUL, CR, LF, TAB, quote, minus, blank, a digit), a byte of 0x80
// or more, or any byte.  The rounds depend only on the seed, so a failure
// names a round that can be run again.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

// Runs `check(damaged, what)` for `rounds` damaged copies of `good`; `what`
// lists the changes as " position=byte".  With `hot` positions given, a third
// of the changes fall on them (the fields a reader converts).  Stops after the
// first round that fails.
template <class Check>
void ForSeededByteChanges(const std::string& good, unsigned seed, int rounds, const std::vector<size_t>& hot,
                          Check check)
{
    const std::string bytes = std::string("\0\r\n\t\"- ", 7) + "0123456789";
    std::mt19937 rng(seed);
    for (int i = 0; i < rounds; ++i) {
        std::string damaged = good;
        std::string changes;
        const int count = 1 + int(rng() % 3);
        for (int c = 0; c < count; ++c) {
            size_t pos;
            if (!hot.empty() && rng() % 3 == 0)
                pos = hot[rng() % hot.size()];
            else
                pos = rng() % damaged.size();
            char b;
            switch (rng() % 3) {
            case 0:
                b = bytes[rng() % bytes.size()];
                break;
            case 1:
                b = char(0x80 + rng() % 0x80);
                break;
            default:
                b = char(rng() % 256);
                break;
            }
            damaged[pos] = b;
            changes.append(" ")
                .append(std::to_string(pos))
                .append("=")
                .append(std::to_string(int(static_cast<unsigned char>(b))));
        }
        check(damaged, "changed" + changes);
        if (::testing::Test::HasFailure())   // stop at the first damaged input that fails
            return;
    }
}

}   // namespace testsupport
