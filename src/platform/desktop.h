#pragma once
// The desktop services that commands reach through the shell: the start-up
// registration, the main window, the tray's texts, the companion window and
// the opener. The shell gives the real ones; tests use doubles.

#include <expected>
#include <string>
#include <vector>

namespace vx {

class Desktop {
public:
    virtual ~Desktop() = default;

    // The per-user start-up entry (launch argument "--minimized"). Errors
    // are the service's own descriptions, shown to the user unchanged.
    virtual std::expected<bool, std::string> autostart_enabled() = 0;
    virtual std::expected<void, std::string> enable_autostart() = 0;
    virtual std::expected<void, std::string> disable_autostart() = 0;

    // Shows, restores and focuses the main window; nothing when it is gone.
    virtual void show_main_window() = 0;
    // Renames the tray menu's two items; nothing when the tray is not set up.
    virtual void set_tray_texts(const std::string& show, const std::string& quit) = 0;
    // Brings the companion window in line with the settings, on a thread of
    // its own; returns at once.
    virtual void spawn_companion_sync() = 0;

    // Opens a folder or an address with the desktop's default handler.
    virtual std::expected<void, std::string> open_with_default(const std::string& target) = 0;
    // Starts a program by its path without waiting for it; the error is the
    // system's text for the failed start.
    virtual std::expected<void, std::string> start_program(const std::string& path,
                                                           const std::vector<std::string>& args)
        = 0;
};

} // namespace vx
