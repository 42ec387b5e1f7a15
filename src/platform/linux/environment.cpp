/*
 * Reads an environment variable by name, giving a copy of its value, or nothing when it is unset.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace vx {

std::optional<std::string> environment_value(std::string_view name)
{
    const char* value = std::getenv(std::string(name).c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace vx
