#pragma once

namespace vx {

// The normal start: the desktop application with its windows, tray and
// background threads. Returns the exit code when the program can't start
// (a second start hands over and returns 0); once the event loop has run,
// the process ends here with the loop's exit code.
int run_normal(int argc, char** argv);

} // namespace vx
