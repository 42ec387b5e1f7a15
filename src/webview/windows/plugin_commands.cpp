/*
 * Answers the page's direct plugin commands from a fixed table searched by exact name. Each
 * handler returns its result at once from the call's context and arguments. A name that is not in
 * the table comes back as an error result naming the command, not as an empty answer.
 */
#include "webview/windows/plugin_commands.h"

#include <algorithm>
#include <array>
#include <string>

namespace vx {

namespace {

using Reply = std::optional<CommandResult>;
using Handler = Reply (*)(PluginCall&, const Json& args);

// Listening is the page's own bookkeeping: events reach every window.
Reply nothing(PluginCall&, const Json&)
{
    // Listening and unlistening both succeed with null and keep no state here.
    return OrderedJson(nullptr);
}

struct PluginCommand {
    std::string_view name;
    Handler handler;
};

constexpr std::array<PluginCommand, 5> kPluginCommands{{
    {"plugin:event|listen", nothing},
    {"plugin:event|unlisten", nothing},
    {"plugin:app|version", [](PluginCall&, const Json&) -> Reply { return OrderedJson(std::string(kAppVersion)); }},
    {"plugin:app|name", [](PluginCall& call, const Json&) -> Reply { return OrderedJson(call.context.product_name); }},
    {"plugin:app|identifier",
     [](PluginCall& call, const Json&) -> Reply { return OrderedJson(call.context.identifier); }},
}};

} // namespace

std::optional<CommandResult> run_plugin_command(std::string_view name, PluginCall& call, const Json& args)
{
    // This is a linear search for an exact match. With five entries, each call compares at most
    // five names.
    auto it = std::find_if(kPluginCommands.begin(), kPluginCommands.end(),
                           [&](const PluginCommand& c) { return c.name == name; });
    if (it != kPluginCommands.end())
        return it->handler(call, args);
    return std::unexpected("command " + std::string(name) + " not found");
}

} // namespace vx
