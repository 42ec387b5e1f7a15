#pragma once
// Which plugin commands the page may call in which window. Fixed at build
// time; the program's own commands are not in these tables.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct Capability {
    std::string_view window;                       // exact window label
    std::span<const std::string_view> permissions; // permission sets or single permissions
};

// The two capabilities: `main` and `companion`.
std::span<const Capability> capabilities();

struct CommandGrant {
    std::string_view window;
    // Every grant is for local pages only (the embedded page); none names
    // web views or a scope of its own.
};

struct AllowedCommand {
    std::string name; // "plugin:" + plugin + "|" + command
    std::vector<CommandGrant> grants;
};

// The allowed-command table resolved from the capabilities, ascending by name.
const std::vector<AllowedCommand>& allowed_commands();

// Decides a plugin command sent by the embedded page of `window` (the host
// takes calls from no other page). The refusal is the text the page sees.
// Hosts ask through PluginCommands::admit, not here.
std::expected<void, std::string> check_plugin_command(std::string_view full_name, std::string_view window);

// The opener's global scope: "mailto:*", "tel:*", "http://*", "https://*".
bool opener_scope_allows(std::string_view url);

} // namespace vx
