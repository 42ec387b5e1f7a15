#pragma once
// A file the user picked as a program to block, checked the Linux way.

#include <expected>
#include <string>
#include <string_view>

#include "core/services.h"

namespace vx {

// An executable regular file (links followed) is the program itself. A
// ".desktop" launcher stands for the program its Exec line starts (past an
// "env" prefix, looked up in `search_path` when named without a folder; a
// Flatpak launcher's "--command"), shown under the launcher's Name. Anything
// else is refused with a text in the current language.
std::expected<PickedProgram, std::string> resolve_picked_program(const std::string& path, std::string_view search_path);

} // namespace vx
