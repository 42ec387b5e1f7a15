/*
 * Moves a descriptor's data with raw read and write calls until it is all moved, retrying on EINTR
 * and ending reads at a byte cap.
 */
#include "platform/linux/descriptor_io.h"

#include <cerrno>
#include <unistd.h>

namespace vx::posix {

bool write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

ReadEnd read_all(int fd, std::string& out, std::size_t max_bytes)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadEnd::failed;
        if (n == 0)
            return ReadEnd::whole;
        // The cap is checked before appending, so out never holds more than max_bytes; the chunk
        // that would pass it is dropped.
        if (out.size() + static_cast<std::size_t>(n) > max_bytes)
            return ReadEnd::over_limit;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace vx::posix
