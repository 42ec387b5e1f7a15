/*
 * Checks preferred_display_backends against environments built by hand. It should return "x11,*"
 * only when some sign of Wayland is present together with an X display and no user choice, and no
 * value otherwise.
 */
#include <gtest/gtest.h>

#include "shell/linux/display_backend.h"

namespace vx {
namespace {

TEST(DisplayBackend, X11OnAWaylandSessionThatOffersIt)
{
    struct Case {
        const char* what;
        DisplayEnvironment env;
        std::optional<std::string> want;
    };
    // Going by the case labels, each environment lists the Wayland socket, the session type, the X
    // display and the user's own choice, in that order. Either the socket or the session type
    // alone counts as a sign of Wayland.
    const Case cases[] = {
        {"Wayland with XWayland", {"wayland-0", "wayland", ":0", ""}, "x11,*"},
        {"Wayland socket without the session type", {"wayland-1", "", ":1", ""}, "x11,*"},
        {"session type without the socket variable", {"", "wayland", ":0", ""}, "x11,*"},
        {"pure Wayland: no X server", {"wayland-0", "wayland", "", ""}, std::nullopt},
        {"an X11 session", {"", "x11", ":0", ""}, std::nullopt},
        {"no session type, X only (Xvfb)", {"", "", ":99", ""}, std::nullopt},
        {"the user chose Wayland", {"wayland-0", "wayland", ":0", "wayland"}, std::nullopt},
        {"the user chose X11 already", {"wayland-0", "wayland", ":0", "x11"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preferred_display_backends(c.env), c.want) << c.what;
}

} // namespace
} // namespace vx
