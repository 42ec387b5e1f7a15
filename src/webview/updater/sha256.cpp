/*
 * Wraps libsodium's incremental SHA-256: the state lives on the heap so the header needs only a
 * forward declaration, add feeds bytes, and hex_digest finalizes once; sha256_hex is the one-shot
 * form.
 */
#include "webview/updater/sha256.h"

#include <algorithm>

#include <sodium.h>

namespace vx::updater {

Sha256::Sha256() : state_(std::make_unique<crypto_hash_sha256_state>())
{
    crypto_hash_sha256_init(state_.get());
}

Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes)
{
    crypto_hash_sha256_update(state_.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string Sha256::hex_digest()
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(state_.get(), digest);
    // The 32 digest bytes become 64 hex digits plus the terminating NUL that sodium_bin2hex
    // writes.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::string sha256_hex(std::string_view bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.hex_digest();
}

bool is_sha256_hex(std::string_view text)
{
    return text.size() == crypto_hash_sha256_BYTES * 2 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace vx::updater
