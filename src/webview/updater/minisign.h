#pragma once
// The minisign formats: a public key file and a signature file, and the
// check of a signature over bytes in memory (Ed25519 through libsodium).
//
// Public key file: an "untrusted comment:" line, then base64 of "Ed", the
// 8-byte key id and the 32-byte key. Signature file: an "untrusted
// comment:" line; base64 of the algorithm ("Ed": the file itself is signed,
// "ED": its BLAKE2b-512 hash is), the key id and the 64-byte signature; a
// "trusted comment:" line; base64 of the global signature over the
// signature and the trusted comment's text.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace vx::updater {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
    KeyId key_id{};
    std::array<std::uint8_t, 32> key{};
};

enum class SignatureAlgorithm { ed25519, ed25519_prehashed };

struct Signature {
    SignatureAlgorithm algorithm = SignatureAlgorithm::ed25519_prehashed;
    KeyId key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment; // the text after "trusted comment: "
    std::array<std::uint8_t, 64> global_signature{};
};

// The key file's text, or only its base64 line.
std::expected<PublicKey, std::string> parse_public_key(std::string_view text);
// The configured key: base64 of the whole key file.
std::expected<PublicKey, std::string> parse_configured_public_key(std::string_view base64_of_file);

std::expected<Signature, std::string> parse_signature(std::string_view text);

// Checks the key id, the signature over `data` and the global signature
// over the trusted comment.
std::expected<void, std::string> verify_signature(const PublicKey& key, const Signature& signature,
                                                  std::span<const std::uint8_t> data);

} // namespace vx::updater
