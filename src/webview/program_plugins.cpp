/*
 * Builds the program's full plugin command table: the app and event commands, then the opener,
 * window drag and dialog commands, and the updater's last. All three added here run on the main
 * thread; the dialog answers later through `settle_later` instead of returning a result.
 */
#include "webview/capabilities.h"
#include "webview/dialog.h"
#include "webview/opener.h"
#include "webview/plugin_commands.h"
#include "webview/updater/plugin.h"
#include "webview/window_drag.h"

namespace vx {

PluginCommands program_plugin_commands(updater::Updater& updater)
{
    PluginCommands t;
    register_app_commands(t);
    t.add("plugin:opener|open_url", PluginRun::main, {"url"}, [](PluginCall&, std::string url) -> CommandResult {
        // The scope check comes first, so an address outside the opener's scope is refused with
        // its text and never opened.
        if (!opener_scope_allows(url))
            return std::unexpected("Not allowed to open url " + url);
        if (auto opened = open_with_default_handler(url); !opened)
            return std::unexpected(opened.error());
        return OrderedJson(nullptr);
    });
    t.add("plugin:window|start_dragging", PluginRun::main, [](PluginCall& call) -> CommandResult {
        // Answers null even when no press is held and the window does not move.
        start_window_drag(call.native);
        return OrderedJson(nullptr);
    });
    t.add("plugin:dialog|open", PluginRun::main, {"title", "filters"},
          [](PluginCall& call, Json title, Json filters) -> PluginReply {
              // `settle` is copied into the callback because it runs after this body has returned.
              open_file_dialog(call.native, open_file_options(title, filters),
                               [settle = call.settle_later](FileChoice chosen) {
                                   // A failed dialog answers its error text; an empty choice
                                   // answers null.
                                   if (!chosen)
                                       settle(std::unexpected(chosen.error()));
                                   else
                                       settle(*chosen ? OrderedJson(**chosen) : OrderedJson(nullptr));
                               });
              // None tells the host not to settle now; the dialog's callback settles the call.
              return std::nullopt;
          });
    updater::register_updater_commands(t, updater);
    return t;
}

} // namespace vx
