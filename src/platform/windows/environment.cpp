#include "platform/environment.h"

#include "platform/windows/win_text.h"

namespace vx {

std::optional<std::string> environment_value(std::string_view name)
{
    // The wide environment: the narrow one is in the ANSI code page.
    return environment_text(utf16_from_utf8(name).c_str());
}

} // namespace vx
