// A 64-bit checksum of a run of bytes (the xxHash64 algorithm, seed 0): what
// the mark of a save in place records of the copy of the old bytes it keeps in
// the file, so that an open believes only a copy whose bytes are whole.  Fed
// a piece at a time; the same bytes give the same value however they are cut.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class Checksum64 {
public:
    Checksum64();
    void Add(std::string_view bytes);
    std::uint64_t Value() const;

    // The checksum of `bytes` at once.
    static std::uint64_t Of(std::string_view bytes);

private:
    std::array<std::uint64_t, 4> m_lanes;
    std::array<unsigned char, 32> m_pending{};
    size_t m_pendingSize = 0;
    std::uint64_t m_total = 0;
};
