#pragma once
// The page's plugin commands ("plugin:<plugin>|<command>") by name, in a
// table like the core's CommandTable (util/typed_commands.h): each
// registered once, with where it runs and a typed body. The keys name the
// JSON arguments in the order of the body's parameters after PluginCall&,
// and the parameter types say how each is read; a bad argument answers the
// page before the body runs.
//
//     table.add("plugin:opener|open_url", PluginRun::main, {"url"},
//               [](PluginCall& call, std::string url) -> CommandResult { ... });
//
// A host asks `admit` about every plugin command a page sends: that is the
// one place where the capability tables (capabilities.h) are consulted.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/event_sink.h"
#include "util/json.h"
#include "util/typed_commands.h"
#include "webview/config.h"
#include "webview/native_window.h"

namespace vx {

namespace updater {
class Updater;
}

using CommandResult = std::expected<OrderedJson, std::string>;

// Where a plugin command runs: on the main thread, which owns the windows,
// or on the host's pool of blocking workers (it waits on the network or on
// another program).
enum class PluginRun { main, pool };

// What a plugin command's body may use.
struct PluginCall {
    const AppContext& context;
    std::string window;  // the calling window's label
    NativeWindow native; // the calling window; main-thread commands only
    EventSink& events;   // events to every window
    // Settles the call from a later turn of the main loop; does nothing once
    // the application or the calling page is gone. For main-thread commands
    // that answer later (a dialog).
    std::function<void(const CommandResult&)> settle_later;
};

// A body's answer; none when it settles the call later through
// `PluginCall::settle_later`.
using PluginReply = std::optional<CommandResult>;

class PluginCommands : public TypedCommands<PluginCall&, PluginReply, PluginRun> {
public:
    // Decides a plugin command sent by a page of `window`: the capability
    // tables first, then the registry. The refusal is the text the page
    // sees.
    std::expected<const Entry*, std::string> admit(std::string_view name, std::string_view window) const;

    // Runs an admitted command to its end on the calling thread: a main
    // command on the main thread, a pool command on the worker the host
    // chose.
    static PluginReply run(const Entry& entry, PluginCall& call, const Json& args)
    {
        // Errors name the command as the page knows it, after its plugin.
        std::string_view command = entry.name.substr(entry.name.find('|') + 1);
        CommandArgs reader(command, args);
        return entry.body(call, reader);
    }
};

// The app and event commands, which need nothing of the platform.
void register_app_commands(PluginCommands& table);

// Every plugin command of the program: the app and event commands, the
// window drag, the opener, the dialog and the updater
// (program_plugins.cpp). `updater` answers the updater's commands (it is
// not used while the table is made, so any Updater serves a table that is
// only listed) and must outlive the table.
PluginCommands program_plugin_commands(updater::Updater& updater);

} // namespace vx
