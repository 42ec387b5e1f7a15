#pragma once
// The plugin commands the page calls directly ("plugin:<plugin>|<command>")
// on Windows, as a table from name to handler. The caller has already
// checked them against the window's capabilities.

#include <windows.h>

#include <functional>
#include <optional>
#include <string_view>

#include "webview/app.h"

namespace vx {

struct PluginCall {
    const AppContext& context;
    HWND window; // the calling window
    // Settles the call from a later turn of the main loop; does nothing once
    // the application or the calling page is gone.
    std::function<void(const CommandResult&)> settle_later;
};

// The answer, or none when the handler settles the call later through
// `settle_later`. Main thread.
std::optional<CommandResult> run_plugin_command(std::string_view name, PluginCall& call, const Json& args);

} // namespace vx
