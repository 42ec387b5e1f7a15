#include "webview/plugin_commands.h"

#include "webview/capabilities.h"

namespace vx {

std::expected<const PluginCommands::Entry*, std::string> PluginCommands::admit(std::string_view name,
                                                                               std::string_view window) const
{
    if (auto allowed = check_plugin_command(name, window); !allowed)
        return std::unexpected(allowed.error());
    // Granted but not made: the page never calls it.
    const Entry* entry = find(name);
    if (!entry)
        return std::unexpected("command " + std::string(name) + " not found");
    return entry;
}

void register_app_commands(PluginCommands& t)
{
    // Events reach every window whether it listens or not: the page keeps
    // its own listeners.
    t.add("plugin:event|listen", PluginRun::main, [](PluginCall&) -> CommandResult { return OrderedJson(nullptr); });
    t.add("plugin:event|unlisten", PluginRun::main, [](PluginCall&) -> CommandResult { return OrderedJson(nullptr); });
    t.add("plugin:app|version", PluginRun::main,
          [](PluginCall&) -> CommandResult { return OrderedJson(std::string(kAppVersion)); });
    t.add("plugin:app|name", PluginRun::main,
          [](PluginCall& call) -> CommandResult { return OrderedJson(call.context.product_name); });
    t.add("plugin:app|identifier", PluginRun::main,
          [](PluginCall& call) -> CommandResult { return OrderedJson(call.context.identifier); });
}

} // namespace vx
