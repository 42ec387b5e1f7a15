#pragma once
// Whole reads and writes on an open descriptor, for the file functions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::posix {

// Writes all of `text`, going on after interruptions; false on an error.
bool write_all(int fd, std::string_view text);

// How a whole read ended.
enum class ReadEnd { whole, failed, over_limit };

// Reads the open descriptor to its end into `out`, stopping before it
// would hold more than `max_bytes`.
ReadEnd read_all(int fd, std::string& out, std::size_t max_bytes = SIZE_MAX);

} // namespace vx::posix
