#pragma once
// SHA-256 (libsodium) as lower-case hex: what the elevated install step
// compares its own copy of a package with.

#include <memory>
#include <string>
#include <string_view>

struct crypto_hash_sha256_state;

namespace vx::updater {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(std::string_view bytes);
    // The digest of everything added; the hash is finished after it.
    std::string hex_digest();

private:
    std::unique_ptr<crypto_hash_sha256_state> state_;
};

std::string sha256_hex(std::string_view bytes);

// Exactly 64 lower-case hex digits.
bool is_sha256_hex(std::string_view text);

} // namespace vx::updater
