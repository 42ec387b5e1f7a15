#pragma once
// Text at the Win32 boundary: the API speaks UTF-16, the program UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Invalid UTF-8 sequences become U+FFFD.
std::wstring utf16_from_utf8(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf8_from_utf16(std::wstring_view text);
// False when the text holds an unpaired surrogate.
bool is_valid_utf16(std::wstring_view text);
// The text of a fixed buffer: up to its first NUL, or all of it.
std::string utf8_from_utf16_buffer(const wchar_t* buffer, std::size_t units);

// The system's description of an error code, with the code itself.
std::string system_error_text(unsigned long code);

// An environment variable as UTF-8; none when it is missing or not valid
// Unicode.
std::optional<std::string> environment_text(const wchar_t* name);

} // namespace vx
