#pragma once
// UTF-8 text to and from the UTF-16 of the Win32 API, and the system's
// error texts. Internal to the Windows platform layer.

#include <string>
#include <string_view>

namespace vx::win {

// Invalid UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view text);

// "<what> failed: <the system's message> (error N)" for `code`.
std::string error_text(std::string_view what, unsigned long code);
// The same for GetLastError().
std::string last_error_text(std::string_view what);

} // namespace vx::win
