/*
 * Base64 helpers on libsodium's original padded alphabet, plus the configured form of a
 * SigningKey's public key, which is base64 of the key file's whole text.
 */
#include "updater/signing.h"

#include <stdexcept>

#include <sodium.h>

namespace vx::test {

std::string SigningKey::configured_public_key() const
{
    return base64(public_key_);
}

std::string base64(std::string_view bytes)
{
    // A negative result means libsodium could not initialise. Repeated calls are allowed, so each
    // helper can call it first.
    if (sodium_init() < 0)
        throw std::runtime_error("sodium_init failed");
    // The encoded length counts a terminating zero: 3 bytes give 4 characters plus 1, and that
    // zero is cut off below.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating zero
    return out;
}

std::string unbase64(std::string_view text)
{
    // Decoding never yields more bytes than there are characters, so text.size() bounds the
    // output. length gives the real size. With no characters to ignore, any whitespace or line
    // break makes decoding throw.
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL)
        != 0)
        throw std::runtime_error("not base64");
    out.resize(length);
    return out;
}

} // namespace vx::test
