#pragma once
// Runs the default GLib main context until a condition holds, for the
// tests that wait for D-Bus replies and idle callbacks.

#include <glib.h>

namespace vx::test {

// False after five seconds, so a missing reply fails the test instead of
// hanging it.
template <class Pred>
bool spin_until(Pred done)
{
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!done()) {
        if (g_get_monotonic_time() > deadline)
            return false;
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    }
    return true;
}

} // namespace vx::test
