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

} // namespace vx
