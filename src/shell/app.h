#pragma once

namespace vx {

// The normal start: the desktop application with its windows, tray and
// background threads. Returns the process's exit code.
int run_normal(int argc, char** argv);

} // namespace vx
