#pragma once
// The tray on Linux desktops: the icon item (status_notifier_item.h) and
// its menu (dbus_menu.h) on a D-Bus connection of the tray's own, under
// the name "org.kde.StatusNotifierItem-<pid>-<n>", registered with the
// desktop's StatusNotifierWatcher whenever one is there. Unlike an app
// indicator it hears a left click on the icon; the menu opens on a right
// click.
//
// Everything runs on the GLib main context that is the thread's default
// when `create` is called (the main thread's).

#include <expected>
#include <memory>
#include <string>

#include "shell/tray.h"

namespace vx {

enum class TrayState {
    connecting,       // the bus is being opened off the main loop
    no_bus,           // no session bus: the icon can't be shown in this run
    waiting_for_host, // no tray host on the desktop yet; registers when one appears
    registered,       // the host knows the icon
};

class StatusNotifierTray final : public Tray {
public:
    // Opens the bus at `bus_address` (empty: the user's session bus) on a
    // worker thread, so this returns at once in state `connecting`. A
    // desktop without a session bus or without a tray host is no error:
    // the program runs on without an icon, and the icon appears once a
    // host starts.
    static std::expected<std::unique_ptr<StatusNotifierTray>, std::string> create(TrayConfig config,
                                                                                  std::string bus_address = {});
    ~StatusNotifierTray() override;

    void set_item_texts(std::string show, std::string quit) override;
    bool shown() const override { return state() == TrayState::registered; }
    // A desktop without a tray host now mostly never gets one (stock GNOME).
    bool window_can_come_back() const override { return shown(); }
    void flush() override;

    TrayState state() const;
    // The well-known D-Bus name the item owns.
    const std::string& bus_name() const;

    struct Impl;

private:
    explicit StatusNotifierTray(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace vx
