#pragma once
// The tray icon and its menu: a StatusNotifierItem with a dbusmenu, over
// D-Bus. Unlike an app indicator it hears a left click on the icon, which
// shows the main window; the menu opens on a right click.
//
// Everything runs on the GLib main context that is the thread's default when
// `Tray::create` is called (the main thread's): the callbacks come there, and
// `set_item_texts` must be called there too.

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

// The same pixels as the tray protocol wants them: A, R, G, B per pixel
// (32-bit ARGB in network byte order, not premultiplied). Empty when the
// image is empty or its byte count doesn't match its size; the tray then
// shows no image.
std::vector<std::uint8_t> rgba_to_sni_argb(const IconPixels& icon);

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
    std::function<void()> on_left_click;
    std::function<void(std::string_view id)> on_menu_item;
    // The D-Bus address to use; empty means the user's session bus.
    std::string bus_address;
};

enum class TrayState {
    connecting,       // the session bus is being opened off the main loop
    no_bus,           // no session bus: the icon can't be shown in this run
    waiting_for_host, // no tray host on the desktop yet; registers when one appears
    registered,       // the host knows the icon
};

class Tray {
public:
    // Fails only on a configuration error (no items, an empty or repeated
    // id, a missing callback). The session bus is opened on a worker thread,
    // so this returns at once in state Connecting. A desktop without a
    // session bus or without a tray host is no error: the program runs on
    // without an icon, and the icon appears once a host starts.
    static std::expected<std::unique_ptr<Tray>, std::string> create(TrayConfig config);
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Renames the items `show` and `quit` (after a language change).
    void set_item_texts(std::string show, std::string quit);

    // Writes out the replies and signals already queued. GDBus sends them
    // from a worker thread, so a process that ends without destroying the
    // tray (the quit does) would drop them, the quit click's reply among them.
    void flush();

    TrayState state() const;
    // The desktop shows the icon: a tray host has taken it.
    bool shown() const { return state() == TrayState::registered; }
    // The well-known D-Bus name the item owns, "org.kde.StatusNotifierItem-<pid>-<n>".
    const std::string& bus_name() const;

    struct Impl;

private:
    explicit Tray(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace vx
