#include "platform/executable_name.h"

#include "util/unicode.h"

namespace vx {

std::string executable_image_name(std::string_view path)
{
#ifdef _WIN32
    constexpr std::string_view separators = "/\\";
#else
    constexpr std::string_view separators = "/";
#endif
    std::size_t cut = path.find_last_of(separators);
    std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
#ifndef _WIN32
    if (name.empty())
        return name;
    if (name.size() < 4 || !ascii_iequals(std::string_view(name).substr(name.size() - 4), ".exe"))
        name += ".exe";
#endif
    return name;
}

} // namespace vx
