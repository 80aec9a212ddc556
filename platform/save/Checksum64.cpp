/*
 * Computes xxHash64 either at once (Of) or in pieces through a streaming state that Add feeds and
 * Value reads without ending it; both use one seed, so the two agree.
 */
#include "platform/save/Checksum64.h"

#include <new>
#include <xxhash.h>

namespace {

constexpr XXH64_hash_t kSeed = 0;   // the seed every mark's checksum was made with

}   // namespace

void Checksum64::FreeState::operator()(XXH64_state_s* state) const
{
    XXH64_freeState(state);
}

Checksum64::Checksum64() : m_state(XXH64_createState())
{
    // A null state becomes bad_alloc here, so every other member uses m_state without checking it.
    if (!m_state)
        throw std::bad_alloc();
    XXH64_reset(m_state.get(), kSeed);
}

Checksum64::~Checksum64() = default;

void Checksum64::Add(std::string_view bytes)
{
    XXH64_update(m_state.get(), bytes.data(), bytes.size());
}

std::uint64_t Checksum64::Value() const
{
    return XXH64_digest(m_state.get());
}

std::uint64_t Checksum64::Of(std::string_view bytes)
{
    return XXH64(bytes.data(), bytes.size(), kSeed);
}
