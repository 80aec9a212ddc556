// A 64-bit checksum of a run of bytes (xxHash64, seed 0, as the system's
// libxxhash computes it): what the mark of a save in place records of the copy
// of the old bytes it keeps in the file, so that an open believes only a copy
// whose bytes are whole.  Fed a piece at a time; the same bytes give the same
// value however they are cut.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

struct XXH64_state_s;

class Checksum64 {
public:
    Checksum64();
    ~Checksum64();
    Checksum64(const Checksum64&) = delete;
    Checksum64& operator=(const Checksum64&) = delete;

    void Add(std::string_view bytes);
    std::uint64_t Value() const;

    // The checksum of `bytes` at once.
    static std::uint64_t Of(std::string_view bytes);

private:
    struct FreeState {
        void operator()(XXH64_state_s* state) const;
    };
    std::unique_ptr<XXH64_state_s, FreeState> m_state;
};
