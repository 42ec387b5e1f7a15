/*
 * Converts between filesystem paths and UTF-8 text on Windows, where a path's native form is
 * UTF-16. path_text and exact_path_text decode a path into UTF-8, and path_from_text encodes UTF-8
 * back into UTF-16. Names compare without regard to ASCII case, and both slash kinds count as
 * separators.
 */
#include "platform/path_text.h"

#include "util/unicode.h"

namespace vx {

std::string path_text(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // A high surrogate followed by a low one makes one code point, and the low half is
        // skipped. For example, 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner becomes U+FFFD, so the output is always valid UTF-8.
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    return out;
}

std::string exact_path_text(const std::filesystem::path& path)
{
    return path_text(path);
}

std::filesystem::path path_from_text(std::string_view text)
{
    // A narrow string would be read in the C library's code page, which
    // can't hold most names and throws on them.
    std::wstring wide;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = next_code_point(text, pos);
        // A code point above the basic plane is split into a surrogate pair, the reverse of the
        // joining in path_text.
        if (c >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(c);
        }
    }
    return std::filesystem::path(wide);
}

bool same_path_text(std::string_view a, std::string_view b)
{
    return ascii_iequals(a, b);
}

std::string_view path_separators()
{
    return "/\\";
}

} // namespace vx
