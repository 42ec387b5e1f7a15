#pragma once
// Runs one of the tray's callbacks from a GDBus handler: no exception may
// unwind through GLib's C frames.

#include <cstdio>
#include <exception>

namespace vx {

template <class F>
void run_tray_handler(const char* what, F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tray: the %s handler failed: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "tray: the %s handler failed\n", what);
    }
}

} // namespace vx
