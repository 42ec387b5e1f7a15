#pragma once
// How a file picked as a program is checked on this platform, for
// Services::resolve_picked_program.

#include <expected>
#include <functional>
#include <string>

#include "core/services.h"

namespace vx {

using PickedProgramCheck = std::function<std::expected<PickedProgram, std::string>(const std::string& path)>;

// Linux: an executable file or a ".desktop" launcher, found along the
// user's PATH (linux/picked_program.h). Windows: none, the file's own name
// is taken as it is.
PickedProgramCheck picked_program_check();

} // namespace vx
