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

bool same_path_text(std::string_view a, std::string_view b)
{
#ifdef _WIN32
    return ascii_iequals(a, b);
#else
    return a == b;
#endif
}

} // namespace vx
