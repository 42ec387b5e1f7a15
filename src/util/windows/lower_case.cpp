/*
 * Lowercases UTF-8 text in three steps: it converts the text to UTF-16, maps it with LCMapStringEx
 * under the invariant locale, and converts it back. Each Win32 call runs twice, first with no
 * buffer to learn the length and then to fill a buffer of exactly that size.
 */
#include "util/unicode.h"

#include <windows.h>

namespace vx {

std::string to_lower(std::string_view text)
{
    // Empty input returns here, so no conversion is ever asked to handle a zero-length string.
    if (text.empty())
        return {};
    // The length is passed explicitly, so no terminator is counted and none ends up in the result.
    int wide_size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), wide_size);
    int lower_size = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), wide_size, nullptr, 0, nullptr,
                                   nullptr, 0);
    std::wstring lower(static_cast<std::size_t>(lower_size), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), wide_size, lower.data(), lower_size, nullptr,
                  nullptr, 0);
    int out_size = WideCharToMultiByte(CP_UTF8, 0, lower.data(), lower_size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(out_size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, lower.data(), lower_size, out.data(), out_size, nullptr, nullptr);
    return out;
}

} // namespace vx
