/*
 * Converts paths to and from text on Linux, where a native path is already a byte string. Only
 * path_text passes it through sanitize_utf8, and comparisons are byte-exact.
 */
#include "platform/path_text.h"

#include "util/unicode.h"

namespace vx {

std::string path_text(const std::filesystem::path& path)
{
    return sanitize_utf8(path.native());
}

std::string exact_path_text(const std::filesystem::path& path)
{
    return path.native();
}

std::filesystem::path path_from_text(std::string_view text)
{
    return std::filesystem::path(std::string(text));
}

bool same_path_text(std::string_view a, std::string_view b)
{
    return a == b;
}

std::string_view path_separators()
{
    return "/";
}

} // namespace vx
