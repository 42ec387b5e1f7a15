/*
 * Converts between UTF-8 and the Win32 API's UTF-16 and builds error messages from system codes.
 * widen repairs the UTF-8 first and lets MultiByteToWideChar convert it; narrow decodes surrogate
 * pairs itself and encodes each code point with append_utf8.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

#include "util/unicode.h"

namespace vx::win {

std::wstring widen(std::string_view text)
{
    if (text.empty())
        return {};
    std::string valid = sanitize_utf8(text);
    // The first pass, with no buffer, returns the number of UTF-16 units needed; the second fills
    // a string of exactly that size.
    int size = MultiByteToWideChar(CP_UTF8, 0, valid.data(), static_cast<int>(valid.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, valid.data(), static_cast<int>(valid.size()), wide.data(), size);
    return wide;
}

std::string narrow(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    return out;
}

std::string error_text(std::string_view what, unsigned long code)
{
    wchar_t* message = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                      | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text(what);
    text += " failed";
    if (length > 0 && message) {
        std::wstring_view body(message, length);
        // System messages end in a line break and often a full stop; trimming them lets ": " and
        // the error number follow cleanly.
        while (!body.empty() && (body.back() == L'\r' || body.back() == L'\n' || body.back() == L' ' || body.back() == L'.'))
            body.remove_suffix(1);
        text += ": " + narrow(body);
    }
    if (message)
        LocalFree(message);
    text += " (error " + std::to_string(code) + ")";
    return text;
}

std::string last_error_text(std::string_view what)
{
    return error_text(what, GetLastError());
}

} // namespace vx::win
