/*
 * Parses minisign public key and signature files and verifies bytes with libsodium. Text is split
 * into lines, each base64 line is decoded strictly, and its binary form is split into a two-byte
 * algorithm, an eight-byte key id and the key or signature. verify_signature checks the key id,
 * then the signature over the data or, for the prehashed kind, over its BLAKE2b hash, then the
 * global signature over the signature and trusted comment; any failed step ends it with its
 * reason.
 */
#include "webview/updater/minisign.h"

#include <cstring>
#include <optional>
#include <vector>

#include <sodium.h>

namespace vx::updater {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool sodium_ready()
{
    // sodium_init runs once, through the static's one-time initialization; a negative result makes
    // every later call here fail.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text)
{
    if (!sodium_ready())
        return std::nullopt;
    // Four base64 characters give at most three bytes; a 56-character line gets room for 42 plus 3
    // bytes.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // end must reach the end of the text, so characters after valid base64 reject the line rather
    // than being dropped.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string_view strip_cr(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// The lines of a small text file; a final newline ends the last line.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // "a\nb\n" gives two lines and "a\n\nb" three, the middle one empty; a trailing \r is
        // removed from each, so CRLF files read like LF ones.
        auto nl = text.find('\n');
        lines.push_back(strip_cr(text.substr(0, nl)));
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

} // namespace

std::expected<PublicKey, std::string> parse_public_key(std::string_view text)
{
    auto lines = lines_of(text);
    std::string_view line;
    // A key file is either an untrusted comment line followed by the key line, or the key line
    // alone.
    if (lines.size() == 2 && lines[0].starts_with(kUntrustedPrefix))
        line = lines[1];
    else if (lines.size() == 1)
        line = lines[0];
    else
        return std::unexpected(std::string("the public key is not a minisign key file"));
    auto bytes = decode_base64(line);
    // 42 bytes: two of algorithm, eight of key id, 32 of Ed25519 public key.
    if (!bytes || bytes->size() != 2 + 8 + 32)
        return std::unexpected(std::string("the public key is not valid base64 of a minisign key"));
    if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return std::unexpected(std::string("the public key is not an Ed25519 minisign key"));
    PublicKey key;
    std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
    std::memcpy(key.key.data(), bytes->data() + 10, 32);
    return key;
}

std::expected<PublicKey, std::string> parse_configured_public_key(std::string_view base64_of_file)
{
    // The configured key is base64 of the whole key file, so it is decoded twice: here to the
    // file's text, then its key line.
    auto file = decode_base64(base64_of_file);
    if (!file)
        return std::unexpected(std::string("the configured public key is not valid base64"));
    return parse_public_key(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

std::expected<Signature, std::string> parse_signature(std::string_view text)
{
    auto lines = lines_of(text);
    // Exactly four lines: untrusted comment, signature, trusted comment, global signature; a
    // missing final newline still gives four, an extra blank line gives five.
    if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
        return std::unexpected(std::string("the signature is not a minisign signature file"));
    auto main = decode_base64(lines[1]);
    // 74 bytes: two of algorithm, eight of key id, 64 of signature.
    if (!main || main->size() != 2 + 8 + 64)
        return std::unexpected(std::string("the signature line is not valid base64 of a minisign signature"));
    Signature signature;
    if ((*main)[0] == 'E' && (*main)[1] == 'd')
        signature.algorithm = SignatureAlgorithm::ed25519;
    else if ((*main)[0] == 'E' && (*main)[1] == 'D')
        signature.algorithm = SignatureAlgorithm::ed25519_prehashed;
    else
        return std::unexpected(std::string("the signature's algorithm is not supported"));
    std::memcpy(signature.key_id.data(), main->data() + 2, 8);
    std::memcpy(signature.signature.data(), main->data() + 10, 64);
    // Kept without its prefix, exactly the text the global signature covers.
    signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    auto global = decode_base64(lines[3]);
    if (!global || global->size() != 64)
        return std::unexpected(std::string("the global signature is not valid base64 of a signature"));
    std::memcpy(signature.global_signature.data(), global->data(), 64);
    return signature;
}

std::expected<void, std::string> verify_signature(const PublicKey& key, const Signature& signature,
                                                  std::span<const std::uint8_t> data)
{
    if (!sodium_ready())
        return std::unexpected(std::string("the signature library could not be started"));
    // A different key id fails here, before any signature is checked.
    if (signature.key_id != key.key_id)
        return std::unexpected(std::string("the signature was made with another key"));

    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    std::span<const std::uint8_t> signed_bytes = data;
    // The prehashed kind is verified over the 64-byte BLAKE2b hash of the data,
    // crypto_generichash_BYTES_MAX being 64, instead of the data itself.
    if (signature.algorithm == SignatureAlgorithm::ed25519_prehashed) {
        crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
        signed_bytes = hash;
    }
    if (crypto_sign_verify_detached(signature.signature.data(), signed_bytes.data(), signed_bytes.size(),
                                    key.key.data())
        != 0)
        return std::unexpected(std::string("the signature does not match the file"));

    // The global signature covers the 64 signature bytes followed by the trusted comment, so a
    // changed comment fails even when the file's signature matched.
    std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data())
        != 0)
        return std::unexpected(std::string("the trusted comment does not match its signature"));
    return {};
}

} // namespace vx::updater
