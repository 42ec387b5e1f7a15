/*
 * Chooses which GDK display backends this process may use. preferred_display_backends decides from
 * four environment values alone, and prefer_display_backend reads them from the environment and
 * applies the result.
 */
#include "shell/linux/display_backend.h"

#include <cstdlib>

#include <gdk/gdk.h>

namespace vx {

std::optional<std::string> preferred_display_backends(const DisplayEnvironment& env)
{
    if (!env.gdk_backend.empty())
        return std::nullopt;
    // Example: WAYLAND_DISPLAY set and DISPLAY=":0", with no GDK_BACKEND, gives "x11,*". Without
    // DISPLAY the result is nothing.
    bool wayland = !env.wayland_display.empty() || env.session_type == "wayland";
    if (!wayland || env.x_display.empty())
        return std::nullopt;
    // Wayland stays possible should the X server refuse us.
    return "x11,*";
}

void prefer_display_backend()
{
    auto text = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string_view(value ? value : "");
    };
    // Static, so the environment is read and the choice computed only on the first call.
    static const std::optional<std::string> backends = preferred_display_backends({
        .wayland_display = text("WAYLAND_DISPLAY"),
        .session_type = text("XDG_SESSION_TYPE"),
        .x_display = text("DISPLAY"),
        .gdk_backend = text("GDK_BACKEND"),
    });
    if (backends)
        gdk_set_allowed_backends(backends->c_str());
}

} // namespace vx
