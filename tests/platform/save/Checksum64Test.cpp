// The checksum a save in place's mark records of the copy it keeps: the values
// marks already on disk carry (xxHash64, seed 0), the same however the bytes
// are fed.
#include "platform/save/Checksum64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Bytes that repeat only after 251, so that no lane of the hash sees a run.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) % 251);
    return bytes;
}

struct Known {
    std::string bytes;
    std::uint64_t value;
};

// Values the marks written so far carry: the hash of each input as the
// program computed it before it used the system's library (the first three
// are xxHash64's own published values).
const Known kKnown[] = {
    {"", 0xef46db3751d8e999ull},
    {"a", 0xd24ec4f1a98c6e5bull},
    {"abc", 0x44bc2cf5ad770999ull},
    {"Nobody inspects the spammish repetition", 0xfbcea83c8a378bf1ull},
    {"0123456789012345678901234567890", 0x8b80da128591b789ull},    // one short of a stripe
    {"01234567890123456789012345678901", 0xe5cc9f411ea110baull},   // one stripe
    {Pattern(33), 0x2f77e96907a9337bull},
    {Pattern(1000), 0xe04669f618d13c00ull},
    {Pattern(65537), 0x5778eb5b9cbe3395ull},
    {Pattern(1 << 20), 0xfc2c5b78d3df8598ull},
};

TEST(Checksum64, GivesTheValuesMarksAlreadyCarryWholeOrInPieces)
{
    for (const Known& known : kKnown) {
        EXPECT_EQ(Checksum64::Of(known.bytes), known.value) << known.bytes.size() << " bytes";
        for (const size_t piece : {size_t(1), size_t(7), size_t(31), size_t(32), size_t(33), size_t(4096)}) {
            Checksum64 sum;
            for (size_t at = 0; at < known.bytes.size(); at += piece)
                sum.Add(std::string_view(known.bytes).substr(at, piece));
            EXPECT_EQ(sum.Value(), known.value) << known.bytes.size() << " bytes in pieces of " << piece;
        }
    }
}

TEST(Checksum64, AValueReadMidwayLeavesTheRestToCome)
{
    const std::string bytes = Pattern(100);
    Checksum64 sum;
    sum.Add(std::string_view(bytes).substr(0, 40));
    EXPECT_EQ(sum.Value(), Checksum64::Of(bytes.substr(0, 40)));
    sum.Add(std::string_view(bytes).substr(40));
    EXPECT_EQ(sum.Value(), Checksum64::Of(bytes));
}

}   // namespace
