#pragma once
// The process's environment variables, read the way the system stores them.

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The variable `name` (ASCII) as text that path_from_text reads: UTF-8 on
// Windows (none when it is not valid Unicode), the bytes themselves
// elsewhere; none when it is not set.
std::optional<std::string> environment_value(std::string_view name);

} // namespace vx
