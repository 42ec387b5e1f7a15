/*
 * Makes random version-4 UUIDs. uuid_v4_bytes fills sixteen bytes from random_bytes and sets the
 * version and variant bits, and hex_of prints them in lowercase, with or without the hyphens. A
 * failure of the random source reaches the caller as its error text, and no UUID text is made.
 */
#include "util/uuid.h"

#include <array>

namespace vx {

static std::expected<std::array<unsigned char, 16>, std::string> uuid_v4_bytes()
{
    std::array<unsigned char, 16> bytes{};
    if (auto ok = random_bytes(std::as_writable_bytes(std::span(bytes))); !ok)
        return std::unexpected(ok.error());
    // The high nibble of byte 6 becomes 4, the version; 0xa7, for example, becomes 0x47.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become binary 10, so that byte always prints as 8, 9, a or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    return bytes;
}

static std::string hex_of(std::span<const unsigned char> bytes, bool hyphens)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A hyphen goes before bytes 4, 6, 8 and 10, which splits the 32 digits 8-4-4-4-12.
        if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10))
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

std::expected<std::string, std::string> uuid_v4_hex()
{
    auto bytes = uuid_v4_bytes();
    if (!bytes)
        return std::unexpected(bytes.error());
    return hex_of(*bytes, false);
}

std::expected<std::string, std::string> uuid_v4_hyphenated()
{
    auto bytes = uuid_v4_bytes();
    if (!bytes)
        return std::unexpected(bytes.error());
    return hex_of(*bytes, true);
}

} // namespace vx
