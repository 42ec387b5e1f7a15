#pragma once
// The window system, readied for this process before the web-view
// application is made (linux/: the display backend, then GTK; windows/:
// the process's window station, which must be one a person sees).

namespace vx {

// False when no display can be opened; the toolkit may take its own
// arguments out of argc and argv.
bool start_toolkit(int& argc, char**& argv);

} // namespace vx
