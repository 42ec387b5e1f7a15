/*
 * Fills the whole span with getrandom, calling it again after short reads and after signal
 * interruptions. Any other failure returns the errno text.
 */
#include "util/uuid.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace vx {

std::expected<void, std::string> random_bytes(std::span<std::byte> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::unexpected(std::string("getrandom: ") + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace vx
