/*
 * Decides which plugin commands each window's page may call. Two fixed capabilities list
 * permission names per window label. resolve expands each name through permission_sets into full
 * command names, each with the windows it is granted to. allowed_commands builds that table once,
 * on first use, for check_plugin_command's binary search. opener_scope_allows is a separate prefix
 * check on URLs.
 */
#include "webview/capabilities.h"

#include <algorithm>
#include <map>

namespace vx {

namespace {

constexpr std::string_view kMainPermissions[] = {
    "core:app:default",    "core:event:default",     "core:image:default", "core:menu:default",
    "core:path:default",   "core:resources:default", "core:tray:default",  "core:webview:default",
    "core:window:default", "dialog:default",         "opener:default",     "updater:default",
};

// Unlike main, companion has no dialog, opener or updater set, and only companion gets
// start_dragging.
constexpr std::string_view kCompanionPermissions[] = {
    "core:app:default",    "core:event:default",
    "core:image:default",  "core:menu:default",
    "core:path:default",   "core:resources:default",
    "core:tray:default",   "core:webview:default",
    "core:window:default", "core:window:allow-start-dragging",
};

// Labels are matched exactly, so a window whose label is in neither entry is granted no plugin
// command.
constexpr Capability kCapabilityTable[] = {
    {"main", kMainPermissions},
    {"companion", kCompanionPermissions},
};

// One named permission: the plugin it belongs to and the command names it grants.
struct PermissionSet {
    std::string_view id;
    std::string_view plugin;
    std::vector<std::string_view> commands;
};

// The permission definitions that the capabilities can name. The
// notification and autostart plugins are defined but granted to no window.
const std::vector<PermissionSet>& permission_sets()
{
    // clang-format off
    static const std::vector<PermissionSet> sets = {
        {"core:app:default", "app",
         {"bundle_type", "framework_version", "identifier", "name", "register_listener",
          "remove_listener", "supports_multiple_windows", "version"}},
        {"core:event:default", "event", {"emit", "emit_to", "listen", "unlisten"}},
        {"core:image:default", "image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"core:menu:default", "menu",
         {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
          "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
          "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
          "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
        {"core:path:default", "path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
        {"core:resources:default", "resources", {"close"}},
        {"core:tray:default", "tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
          "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
          "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
        {"core:webview:default", "webview",
         {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"core:window:default", "window",
         {"activity_name", "available_monitors", "current_monitor", "cursor_position",
          "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
          "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
          "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
          "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
          "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
        {"core:window:allow-start-dragging", "window", {"start_dragging"}},
        {"dialog:default", "dialog", {"message", "open", "save"}},
        {"opener:default", "opener", {"open_url", "reveal_item_in_dir"}},
        {"updater:default", "updater", {"check", "download", "download_and_install", "install"}},
        {"notification:default", "notification",
         {"is_permission_granted", "notify", "request_permission"}},
        {"autostart:default", "autostart", {"disable", "enable", "is_enabled"}},
    };
    // clang-format on
    return sets;
}

// A permission that names no set adds nothing. Sets that no capability names, such as notification
// and autostart, never reach the table.
std::vector<AllowedCommand> resolve()
{
    // The ordered map keeps the full names ascending, which the lower_bound in
    // check_plugin_command depends on.
    std::map<std::string, std::vector<CommandGrant>> table;
    for (const auto& capability : kCapabilityTable) {
        for (std::string_view permission : capability.permissions) {
            for (const auto& set : permission_sets()) {
                if (set.id != permission)
                    continue;
                for (std::string_view command : set.commands) {
                    // For example, core:window:allow-start-dragging yields
                    // "plugin:window|start_dragging".
                    auto& grants = table["plugin:" + std::string(set.plugin) + "|" + std::string(command)];
                    // Grants follow the capability table's order, so "plugin:window|is_visible"
                    // lists main and then companion.
                    grants.push_back({capability.window});
                }
            }
        }
    }
    std::vector<AllowedCommand> out;
    for (auto& [name, grants] : table)
        out.push_back({name, std::move(grants)});
    return out;
}

} // namespace

std::span<const Capability> capabilities()
{
    return kCapabilityTable;
}

const std::vector<AllowedCommand>& allowed_commands()
{
    // Built on the first call; the language guards this static's initialization against concurrent
    // first calls.
    static const std::vector<AllowedCommand> table = resolve();
    return table;
}

std::expected<void, std::string> check_plugin_command(std::string_view full_name, std::string_view window)
{
    const auto& table = allowed_commands();
    auto it = std::lower_bound(table.begin(), table.end(), full_name,
                               [](const AllowedCommand& entry, std::string_view name) { return entry.name < name; });
    // An unknown command and a known command not granted to this window get the same refusal.
    if (it != table.end() && it->name == full_name) {
        for (const auto& grant : it->grants) {
            if (grant.window == window)
                return {};
        }
    }
    // For example, the companion window asking for "plugin:dialog|open" is told "Command
    // plugin:dialog|open not allowed by ACL".
    return std::unexpected("Command " + std::string(full_name) + " not allowed by ACL");
}

bool opener_scope_allows(std::string_view url)
{
    for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
        if (url.starts_with(prefix))
            return true;
    }
    return false;
}

} // namespace vx
