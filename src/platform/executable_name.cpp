/*
 * Derives Windows-style image names from paths and typed names, so that programs are matched by
 * the same names on every platform.
 */
#include "platform/executable_name.h"

#include "util/lang.h"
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
    // An empty name stays empty rather than becoming a bare ".exe".
    if (name.empty())
        return name;
    // "firefox" becomes "firefox.exe" while "Steam.EXE" stays as it is; a name shorter than four
    // characters, such as "exe", always gets the suffix.
    if (name.size() < 4 || !ascii_iequals(std::string_view(name).substr(name.size() - 4), ".exe"))
        name += ".exe";
#endif
    return name;
}

std::string typed_image_name(std::string_view typed)
{
#ifdef _WIN32
    return std::string(typed);
#else
    if (typed.empty())
        return {};
    return executable_image_name(typed);
#endif
}

std::string_view typed_image_name_refusal()
{
#ifdef _WIN32
    return localize("Dosya adı .exe ile bitmeli", "The file name must end with .exe");
#else
    return localize("Programın adını yaz", "Type the program's name");
#endif
}

} // namespace vx
