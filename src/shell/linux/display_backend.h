#pragma once
// Which of the toolkit's display backends the program asks for. The
// companion window places itself in the screen's corner and stays above
// other windows; a Wayland compositor ignores both requests from a client,
// while the X11 backend (XWayland on a Wayland session) honours them.

#include <optional>
#include <string>
#include <string_view>

namespace vx {

struct DisplayEnvironment {
    std::string_view wayland_display; // WAYLAND_DISPLAY
    std::string_view session_type;    // XDG_SESSION_TYPE
    std::string_view x_display;       // DISPLAY
    std::string_view gdk_backend;     // GDK_BACKEND, the user's own choice
};

// The backend list for gdk_set_allowed_backends: X11 first on a Wayland
// session that has an X server (XWayland) to offer, unless the user chose
// a backend. None: the toolkit's own choice.
std::optional<std::string> preferred_display_backends(const DisplayEnvironment& env);

// Applies that choice to this process only (the programs it starts keep
// their own); called before the toolkit is initialised.
void prefer_display_backend();

} // namespace vx
