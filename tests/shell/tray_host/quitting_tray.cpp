// A process whose tray quit ends it at once, as the program's own quit
// does: prints the tray's bus name, then exits 0 from the quit item's
// handler. Argument: the address of the bus to use.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "shell/linux/status_notifier_tray.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: quitting_tray BUS-ADDRESS\n", stderr);
        return 2;
    }
    std::unique_ptr<vx::StatusNotifierTray> tray;
    vx::TrayConfig config;
    config.items = vx::tray_menu_items();
    config.on_left_click = [] { };
    config.on_menu_item = [&tray](std::string_view id) {
        if (id != vx::kTrayQuitId)
            return;
        tray->flush();
        std::_Exit(0);
    };
    auto created = vx::StatusNotifierTray::create(std::move(config), argv[1]);
    if (!created) {
        std::fprintf(stderr, "quitting_tray: %s\n", created.error().c_str());
        return 1;
    }
    tray = std::move(*created);
    while (tray->state() == vx::TrayState::connecting)
        g_main_context_iteration(nullptr, TRUE);
    if (tray->state() == vx::TrayState::no_bus) {
        std::fputs("quitting_tray: no bus\n", stderr);
        return 1;
    }
    std::printf("%s\n", tray->bus_name().c_str());
    std::fflush(stdout);
    for (;;)
        g_main_context_iteration(nullptr, TRUE);
}
