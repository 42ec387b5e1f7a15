/*
 * Joins a caller's label with the system's message for a Windows error code, giving the Windows
 * layer's failure text.
 */
#include "platform/windows/error_text.h"

#include <windows.h>

#include "platform/windows/win_text.h"

namespace vx::win {

std::string error_text(std::string_view what, unsigned long code)
{
    return std::string(what) + " failed: " + system_error_text(code);
}

std::string last_error_text(std::string_view what)
{
    return error_text(what, GetLastError());
}

} // namespace vx::win
