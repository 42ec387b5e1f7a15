/*
 * Gives a Windows-style image name from a path's last component, adding ".exe" when it is missing.
 */
#include "platform/executable_name.h"

#include "util/lang.h"
#include "util/unicode.h"

namespace vx {

std::string executable_image_name(std::string_view path)
{
    std::size_t cut = path.find_last_of('/');
    std::string name(cut == std::string_view::npos ? path : path.substr(cut + 1));
    // A path ending in '/' gives an empty name, which gets no suffix.
    if (name.empty())
        return name;
    // The suffix check ignores case: "tool.EXE" stays as it is, while "tool" becomes "tool.exe".
    if (name.size() < 4 || !ascii_iequals(std::string_view(name).substr(name.size() - 4), ".exe"))
        name += ".exe";
    return name;
}

std::string typed_image_name(std::string_view typed)
{
    if (typed.empty())
        return {};
    return executable_image_name(typed);
}

std::string_view typed_image_name_refusal()
{
    return localize("Programın adını yaz", "Type the program's name");
}

} // namespace vx
