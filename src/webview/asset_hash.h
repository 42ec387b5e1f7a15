#pragma once
// The perfect-hash lookup of the embedded page: SipHash-1-3 (128-bit form)
// split into a bucket index and two slot functions, with one displacement
// pair per bucket (hash and displace). Shared by the build tool that makes
// the table and by the lookup at run time, so both place keys alike.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vx {

struct SipHash128 {
    std::uint64_t low;
    std::uint64_t high;
};

// SipHash with `c` compression and `d` finalization rounds, 128-bit output.
SipHash128 siphash_128(int c, int d, std::uint64_t key0, std::uint64_t key1, std::string_view data);
inline SipHash128 siphash13_128(std::uint64_t key0, std::uint64_t key1, std::string_view data)
{
    return siphash_128(1, 3, key0, key1, data);
}

struct KeyHashes {
    std::uint32_t g; // picks the displacement pair
    std::uint32_t f1;
    std::uint32_t f2;
};

KeyHashes key_hashes(std::uint64_t hash_key, std::string_view key);

using Displacement = std::array<std::uint32_t, 2>;

// The slot of a key, in 32-bit arithmetic that wraps.
inline std::uint32_t displaced_slot(const KeyHashes& h, const Displacement& d, std::uint32_t slots)
{
    return (d[1] + h.f1 * d[0] + h.f2) % slots;
}

struct PerfectHash {
    std::uint64_t hash_key = 0;
    std::vector<Displacement> displacements;
    // slot -> index into the keys given to build_perfect_hash
    std::vector<std::uint32_t> order;
};

// One displacement pair per five keys (at least one). Tries hash keys from
// `first_hash_key` on until every key lands in a slot of its own; none when
// the keys are not distinct or no key worked within `attempts`.
std::optional<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys,
                                              std::uint64_t first_hash_key = 0x5eed, int attempts = 1000);

} // namespace vx
