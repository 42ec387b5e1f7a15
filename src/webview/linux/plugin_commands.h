#pragma once
// The plugin commands the page calls directly ("plugin:<plugin>|<command>"),
// as a table from name to handler. The caller has already checked them
// against the window's capabilities. The updater's commands are not here:
// they run on a worker (webview/updater/plugin.h).

#include <functional>
#include <optional>
#include <string_view>

#include <gtk/gtk.h>

#include "webview/app.h"

namespace vx {

struct PluginCall {
    const AppContext& context;
    GtkWidget* window; // the calling window
    // Settles the call from a later turn of the main loop; does nothing once
    // the application or the calling page is gone.
    std::function<void(const CommandResult&)> settle_later;
};

// Keeps the window's latest pointer press on its web view: a drag the page
// asks for arrives after the press, through the script message handler,
// when GTK no longer has it as its current event.
void remember_presses(GtkWidget* window, GtkWidget* view);

// The answer, or none when the handler settles the call later through
// `settle_later`. Main thread.
std::optional<CommandResult> run_plugin_command(std::string_view name, PluginCall& call, const Json& args);

} // namespace vx
