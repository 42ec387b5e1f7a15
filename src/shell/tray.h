#pragma once
// The tray icon and its menu as the program uses them on every desktop:
// an icon with a tooltip that shows the main window on a left click, and a
// menu of two items. Each platform makes its own (linux/: a
// StatusNotifierItem with a dbusmenu over D-Bus).
//
// The tray lives on the main thread: it is made there, its callbacks come
// there, and its methods are called there.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The menu item ids the program's handlers compare.
inline constexpr std::string_view kTrayShowId = "show";
inline constexpr std::string_view kTrayQuitId = "quit";
inline constexpr std::string_view kTrayTooltip = "Vornelix";

// An image as rows of R, G, B, A bytes, top row first.
struct IconPixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

struct TrayItem {
    std::string id;
    std::string text;
};

// The two items in menu order, with the texts that LANG_EN picks now.
std::vector<TrayItem> tray_menu_items();

struct TrayConfig {
    std::string tooltip{kTrayTooltip};
    IconPixels icon;
    std::vector<TrayItem> items;
    // The primary button released on the icon.
    std::function<void()> on_left_click;
    // A menu item chosen, by its id; called after the desktop has its answer.
    std::function<void(std::string_view id)> on_menu_item;
};

// The configuration's own faults: no items, an empty or repeated id, a
// missing callback. Every platform's tray refuses them with this text.
std::expected<void, std::string> check_tray_config(const TrayConfig& config);

class Tray {
public:
    virtual ~Tray() = default;

    // Renames the items `show` and `quit` (after a language change).
    virtual void set_item_texts(std::string show, std::string quit) = 0;

    // The desktop shows the icon now.
    virtual bool shown() const = 0;

    // Whether a main window hidden now can be brought back through the
    // icon. Where it cannot (a desktop without a tray host), closing the
    // main window quits instead.
    virtual bool window_can_come_back() const = 0;

    // Sends whatever answers to the desktop are still queued: the program
    // ends without destroying its tray, and the quit click's answer must
    // not be lost.
    virtual void flush() = 0;
};

// The platform's tray. Fails only on a configuration error: a desktop that
// cannot show the icon now is none (the program runs on, and the icon
// appears once it can).
std::expected<std::unique_ptr<Tray>, std::string> create_tray(TrayConfig config);

} // namespace vx
