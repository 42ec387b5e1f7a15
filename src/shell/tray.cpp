/*
 * Builds the tray's two menu items in the current language and checks a tray configuration before
 * any platform tray is made. Items must be present, ids must be non-empty and unique, and both
 * handlers must be set.
 */
#include "shell/tray.h"

#include <set>

#include "util/lang.h"

namespace vx {

std::vector<TrayItem> tray_menu_items()
{
    return {
        {std::string(kTrayShowId), std::string(localize("Aç", "Open"))},
        {std::string(kTrayQuitId), std::string(localize("Çık", "Quit"))},
    };
}

std::expected<void, std::string> check_tray_config(const TrayConfig& config)
{
    if (config.items.empty())
        return std::unexpected(std::string("tray: the menu has no items"));
    // The views point into config.items, which outlives the loop. insert's second member is false
    // on a repeated id.
    std::set<std::string_view> ids;
    for (const auto& item : config.items)
        if (item.id.empty() || !ids.insert(item.id).second)
            return std::unexpected(fill("tray: the menu item id \"{}\" is empty or repeated", {item.id}));
    if (!config.on_left_click || !config.on_menu_item)
        return std::unexpected(std::string("tray: a handler is missing"));
    return {};
}

} // namespace vx
