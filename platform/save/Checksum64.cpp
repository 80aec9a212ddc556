#include "platform/save/Checksum64.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kP1 = 11400714785074694791ull;
constexpr std::uint64_t kP2 = 14029467366897019727ull;
constexpr std::uint64_t kP3 = 1609587929392839161ull;
constexpr std::uint64_t kP4 = 9650029242287828579ull;
constexpr std::uint64_t kP5 = 2870177450012600261ull;

std::uint64_t Read64(const unsigned char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;   // little-endian machines only (CString relies on it too)
}

std::uint32_t Read32(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t input)
{
    lane += input * kP2;
    lane = std::rotl(lane, 31);
    return lane * kP1;
}

std::uint64_t Merge(std::uint64_t acc, std::uint64_t lane)
{
    acc ^= Round(0, lane);
    return acc * kP1 + kP4;
}

}   // namespace

Checksum64::Checksum64() : m_lanes{kP1 + kP2, kP2, 0, 0ull - kP1} {}

void Checksum64::Add(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    m_total += n;
    if (m_pendingSize > 0) {
        const size_t take = std::min(n, m_pending.size() - m_pendingSize);
        std::memcpy(m_pending.data() + m_pendingSize, p, take);
        m_pendingSize += take;
        p += take;
        n -= take;
        if (m_pendingSize < m_pending.size())
            return;
        for (size_t i = 0; i < 4; ++i)
            m_lanes[i] = Round(m_lanes[i], Read64(m_pending.data() + 8 * i));
        m_pendingSize = 0;
    }
    for (; n >= 32; p += 32, n -= 32)
        for (size_t i = 0; i < 4; ++i)
            m_lanes[i] = Round(m_lanes[i], Read64(p + 8 * i));
    std::memcpy(m_pending.data(), p, n);
    m_pendingSize = n;
}

std::uint64_t Checksum64::Value() const
{
    std::uint64_t h;
    if (m_total >= 32) {
        h = std::rotl(m_lanes[0], 1) + std::rotl(m_lanes[1], 7) + std::rotl(m_lanes[2], 12) + std::rotl(m_lanes[3], 18);
        for (const std::uint64_t lane : m_lanes)
            h = Merge(h, lane);
    } else {
        h = m_lanes[2] + kP5;   // the third lane is still the seed
    }
    h += m_total;
    const unsigned char* p = m_pending.data();
    size_t n = m_pendingSize;
    for (; n >= 8; p += 8, n -= 8) {
        h ^= Round(0, Read64(p));
        h = std::rotl(h, 27) * kP1 + kP4;
    }
    if (n >= 4) {
        h ^= std::uint64_t(Read32(p)) * kP1;
        h = std::rotl(h, 23) * kP2 + kP3;
        p += 4;
        n -= 4;
    }
    for (; n > 0; ++p, --n) {
        h ^= *p * kP5;
        h = std::rotl(h, 11) * kP1;
    }
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

std::uint64_t Checksum64::Of(std::string_view bytes)
{
    Checksum64 sum;
    sum.Add(bytes);
    return sum.Value();
}
