/*
 * Fills the buffer with BCryptGenRandom from the system-preferred generator, with no algorithm
 * handle, and turns any status other than zero (success) into an error text.
 */
#include "util/uuid.h"

#include <windows.h>

#include <bcrypt.h>

namespace vx {

std::expected<void, std::string> random_bytes(std::span<std::byte> out)
{
    NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(out.size()),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status != 0)
        return std::unexpected("BCryptGenRandom failed");
    return {};
}

} // namespace vx
