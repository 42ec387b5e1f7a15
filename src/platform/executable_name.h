#pragma once
// The image name a program is matched by: Windows names ("steam.exe") on
// every platform, so presets and the ".exe" rule work the same everywhere.

#include <string>
#include <string_view>

namespace vx {

// The file name of `path` (its last component; both "/" and "\" separate on
// Windows, "/" elsewhere). Outside Windows ".exe" is appended unless the
// name already ends in it, in any letter case. Empty when the path has no
// file name.
std::string executable_image_name(std::string_view path);

// The image name of a program typed by name. On Windows the text itself
// (it must end in ".exe" to match anything). Elsewhere a program's own name
// ("firefox") gets the ".exe" the process table adds; a name that ends in
// ".exe" stays as it is. Empty for an empty text.
std::string typed_image_name(std::string_view typed);

// Why a typed name can't be a program's image name, in the current language.
std::string_view typed_image_name_refusal();

} // namespace vx
