/*
 * Converts between file system paths and UTF-8 text. On Windows it pairs or splits UTF-16
 * surrogates. Elsewhere it passes the native bytes through, or sanitizes them for display.
 */
#include "platform/path_text.h"

#include "util/unicode.h"

namespace vx {

std::string path_text(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::wstring& wide = path.native();
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // A high surrogate followed by a low one combines into one code point; 0xD83D then 0xDE00
        // gives U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    return out;
#else
    return sanitize_utf8(path.native());
#endif
}

std::string exact_path_text(const std::filesystem::path& path)
{
#ifdef _WIN32
    return path_text(path);
#else
    return path.native();
#endif
}

std::filesystem::path path_from_text(std::string_view text)
{
#ifdef _WIN32
    // A narrow string would be read in the C library's code page, which
    // can't hold most names and throws on them.
    std::wstring wide;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = next_code_point(text, pos);
        // Code points from U+10000 up split into a surrogate pair, the reverse of path_text;
        // U+1F600 gives 0xD83D then 0xDE00.
        if (c >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(c);
        }
    }
    return std::filesystem::path(wide);
#else
    return std::filesystem::path(std::string(text));
#endif
}

bool same_path_text(std::string_view a, std::string_view b)
{
#ifdef _WIN32
    // Only ASCII letters are compared without regard to case; other characters must match byte for
    // byte.
    return ascii_iequals(a, b);
#else
    return a == b;
#endif
}

} // namespace vx
