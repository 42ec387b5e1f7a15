/*
 * Converts text between the program's UTF-8 and Win32's UTF-16, checks UTF-16 for unpaired
 * surrogates, and reads system messages and environment variables as UTF-8. The converters put
 * U+FFFD where a surrogate pair is broken, while environment_text gives none for such text.
 */
#include "platform/windows/win_text.h"

#include <windows.h>

#include "util/unicode.h"

namespace vx {

std::wstring utf16_from_utf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = next_code_point(text, pos);
        // Code points above U+FFFF become a pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D
        // and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

std::string utf8_from_utf16(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Going through char16_t keeps each unit in 0..0xFFFF whatever the signedness or width of
        // wchar_t.
        char32_t unit = static_cast<char16_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A lone low surrogate, or a high one with no low one after it, reaches here and becomes
        // U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDFFF)
            unit = 0xFFFD;
        append_utf8(out, unit);
    }
    return out;
}

bool is_valid_utf16(std::wstring_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned unit = static_cast<char16_t>(text[i]);
        // A low surrogate is valid only right after a high one, which the ++i below steps past.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size())
                return false;
            unsigned next = static_cast<char16_t>(text[i + 1]);
            if (next < 0xDC00 || next > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

std::string utf8_from_utf16_buffer(const wchar_t* buffer, std::size_t units)
{
    std::size_t length = 0;
    // Stops at units even without a NUL, so a full buffer is not read past its end.
    while (length < units && buffer[length] != L'\0')
        ++length;
    return utf8_from_utf16(std::wstring_view(buffer, length));
}

std::string system_error_text(unsigned long code)
{
    wchar_t* text = nullptr;
    DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text)
        message = utf8_from_utf16(std::wstring_view(text, length));
    if (text)
        LocalFree(text);
    while (!message.empty()
           && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    std::string number = "error " + std::to_string(code);
    // With no system message for the code, only "error N" is returned.
    return message.empty() ? number : message + " (" + number + ")";
}

std::optional<std::string> environment_text(const wchar_t* name)
{
    // Clearing the last error lets a zero from the second call be told apart from an empty value.
    SetLastError(ERROR_SUCCESS);
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0)
        return std::nullopt;
    std::wstring buffer(needed, L'\0');
    SetLastError(ERROR_SUCCESS);
    DWORD written = GetEnvironmentVariableW(name, buffer.data(), needed);
    // written not below needed means the value grew between the calls and the buffer holds no
    // complete copy.
    if (written >= needed || (written == 0 && GetLastError() != ERROR_SUCCESS))
        return std::nullopt;
    buffer.resize(written);
    if (!is_valid_utf16(buffer))
        return std::nullopt;
    return utf8_from_utf16(buffer);
}

} // namespace vx
