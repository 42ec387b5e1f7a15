/*
 * Computes SipHash with chosen round counts and 128-bit output, and builds a hash-and-displace
 * perfect hash on top of it. build_perfect_hash tries successive hash keys. For each key,
 * try_hash_key places the buckets largest first, searching for a displacement pair that puts every
 * key of a bucket into a free slot of its own.
 */
#include "webview/asset_hash.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>

namespace vx {

namespace {

std::uint64_t rotl(std::uint64_t x, int b)
{
    return (x << b) | (x >> (64 - b));
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;
    void round()
    {
        // clang-format off
        v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
        v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
        // clang-format on
    }
};

// Reads eight bytes as little-endian whatever the host's byte order: p[0] ends up in the lowest
// byte.
std::uint64_t read_le64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

} // namespace

SipHash128 siphash_128(int c, int d, std::uint64_t key0, std::uint64_t key1, std::string_view data)
{
    auto rounds = [](SipState& s, int n) {
        for (int i = 0; i < n; ++i)
            s.round();
    };
    SipState s{key0 ^ 0x736f6d6570736575ULL, key1 ^ 0x646f72616e646f6dULL, key0 ^ 0x6c7967656e657261ULL,
               key1 ^ 0x7465646279746573ULL};
    // This XOR on v1 marks the 128-bit output form.
    s.v1 ^= 0xee;

    auto bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t len = data.size();
    std::size_t whole = len - len % 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        std::uint64_t m = read_le64(bytes + i);
        s.v3 ^= m;
        rounds(s, c);
        s.v0 ^= m;
    }
    // The top byte of the final word is the length modulo 256; 11 bytes give one block of 8 above,
    // then 0x0b here with the 3 leftover bytes below it. Empty data gives a final word of 0.
    std::uint64_t last = static_cast<std::uint64_t>(len & 0xff) << 56;
    for (std::size_t i = 0; i < len % 8; ++i)
        last |= static_cast<std::uint64_t>(bytes[whole + i]) << (8 * i);
    s.v3 ^= last;
    rounds(s, c);
    s.v0 ^= last;

    s.v2 ^= 0xee;
    rounds(s, d);
    std::uint64_t low = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    s.v1 ^= 0xdd;
    rounds(s, d);
    std::uint64_t high = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    return {low, high};
}

KeyHashes key_hashes(std::uint64_t hash_key, std::string_view key)
{
    SipHash128 h = siphash13_128(0, hash_key, key);
    // g is the upper 32 bits of the low half, f1 its lower 32 bits and f2 the lower 32 bits of the
    // high half; the SipHash key is 0 and hash_key.
    return {static_cast<std::uint32_t>(h.low >> 32), static_cast<std::uint32_t>(h.low),
            static_cast<std::uint32_t>(h.high)};
}

namespace {

std::optional<PerfectHash> try_hash_key(std::span<const std::string_view> keys, std::uint64_t hash_key)
{
    const auto n = static_cast<std::uint32_t>(keys.size());
    // About five keys per bucket, at least one: 12 keys give 3 buckets and 1 key gives 1.
    const std::uint32_t buckets = std::max<std::uint32_t>(1, (n + 4) / 5);
    std::vector<KeyHashes> hashes;
    std::vector<std::vector<std::uint32_t>> bucket_keys(buckets);
    for (std::uint32_t i = 0; i < n; ++i) {
        hashes.push_back(key_hashes(hash_key, keys[i]));
        bucket_keys[hashes.back().g % buckets].push_back(i);
    }
    std::vector<std::uint32_t> by_size(buckets);
    std::iota(by_size.begin(), by_size.end(), 0u);
    // The largest buckets go first, while most slots are still free; among equal sizes the lower
    // bucket number goes first.
    std::stable_sort(by_size.begin(), by_size.end(),
                     [&](auto a, auto b) { return bucket_keys[a].size() > bucket_keys[b].size(); });

    // Every slot starts as n, which means empty, because key indices run from 0 to n-1.
    PerfectHash result{hash_key, std::vector<Displacement>(buckets, Displacement{0, 0}),
                       std::vector<std::uint32_t>(n, n)};
    std::vector<std::uint32_t> tried(n);
    for (std::uint32_t bucket : by_size) {
        const auto& members = bucket_keys[bucket];
        bool placed = members.empty();
        for (std::uint32_t d0 = 0; d0 < n && !placed; ++d0) {
            for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
                Displacement d{d0, d1};
                // taken catches two keys of the same bucket that land on one slot, which the order
                // check misses because neither key is stored yet.
                std::set<std::uint32_t> taken;
                bool fits = true;
                for (std::uint32_t k : members) {
                    std::uint32_t slot = displaced_slot(hashes[k], d, n);
                    if (result.order[slot] != n || !taken.insert(slot).second) {
                        fits = false;
                        break;
                    }
                }
                if (!fits)
                    continue;
                for (std::uint32_t k : members)
                    result.order[displaced_slot(hashes[k], d, n)] = k;
                result.displacements[bucket] = d;
                placed = true;
            }
        }
        // A single bucket that fits no pair rejects this whole hash key, and the caller tries the
        // next one.
        if (!placed)
            return std::nullopt;
    }
    return result;
}

} // namespace

std::optional<PerfectHash> build_perfect_hash(std::span<const std::string_view> keys, std::uint64_t first_hash_key,
                                              int attempts)
{
    // Duplicate keys could never get slots of their own, so duplicates and an empty list are
    // refused before any hashing.
    std::set<std::string_view> distinct(keys.begin(), keys.end());
    if (distinct.size() != keys.size() || keys.empty())
        return std::nullopt;
    for (int i = 0; i < attempts; ++i) {
        if (auto found = try_hash_key(keys, first_hash_key + static_cast<std::uint64_t>(i)))
            return found;
    }
    return std::nullopt;
}

} // namespace vx
