#include "shell/setup_order.h"

#include <algorithm>

namespace vx {

std::expected<void, std::string> run_setup(SetupSteps& steps, std::span<const std::string> args)
{
    if (auto state = steps.start_state(); !state)
        return state;
    steps.start_bridge_listener();
    steps.register_core();
    steps.spawn_sync();
    steps.start_watcher();
    steps.start_engine();
    steps.announce_recovered_session();

    if (auto tray = steps.create_tray(); !tray)
        return tray;

    // The configuration creates the main window visible.
    if (std::ranges::find(args, "--minimized") != args.end())
        steps.hide_main_window();

    // A missing registration is repaired; one the setting doesn't want is
    // left for the setting's own command to remove, and one that cannot be
    // read is left as it is.
    if (steps.launch_at_startup_wanted()) {
        auto registered = steps.autostart_registered();
        if (registered && !*registered)
            steps.register_autostart();
    }

    steps.sync_companion();
    return {};
}

} // namespace vx
