#pragma once
// The system's error texts for the Windows platform layer's failures. Text
// conversions at the Win32 boundary are in win_text.h.

#include <string>
#include <string_view>

namespace vx::win {

// "<what> failed: <the system's message> (error N)" for `code`.
std::string error_text(std::string_view what, unsigned long code);
// The same for GetLastError().
std::string last_error_text(std::string_view what);

} // namespace vx::win
