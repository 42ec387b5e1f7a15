/*
 * An image name is the part after the last slash or backslash, and a typed name is kept exactly as
 * written.
 */
#include "platform/executable_name.h"

#include "util/lang.h"

namespace vx {

std::string executable_image_name(std::string_view path)
{
    std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string typed_image_name(std::string_view typed)
{
    return std::string(typed);
}

std::string_view typed_image_name_refusal()
{
    return localize("Dosya adı .exe ile bitmeli", "The file name must end with .exe");
}

} // namespace vx
