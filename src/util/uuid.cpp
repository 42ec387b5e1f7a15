#include "util/uuid.h"

#include <array>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

namespace vx {

std::expected<void, std::string> random_bytes(std::span<std::byte> out)
{
#ifdef _WIN32
    NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(out.size()),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status != 0)
        return std::unexpected("BCryptGenRandom failed");
#else
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::unexpected(std::string("getrandom: ") + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
#endif
    return {};
}

static std::expected<std::array<unsigned char, 16>, std::string> uuid_v4_bytes()
{
    std::array<unsigned char, 16> bytes{};
    if (auto ok = random_bytes(std::as_writable_bytes(std::span(bytes))); !ok)
        return std::unexpected(ok.error());
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    return bytes;
}

static std::string hex_of(std::span<const unsigned char> bytes, bool hyphens)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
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
