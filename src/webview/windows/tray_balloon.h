#pragma once
// Notifications on Windows are balloons of the program's own icon in the
// notification area: a balloon has no window of its own, it belongs to an
// icon. The tray says where its icon is; the notifier queues each balloon
// and wakes the icon's window, whose thread shows it, so no caller waits on
// the shell.

#include <windows.h>

#include <shellapi.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Posted to the icon's window when balloons wait for it. It carries
// nothing: the balloons stay in this process's queue, so a message that
// any process on the desktop may post only makes the window show what
// waits.
inline constexpr UINT kShowBalloonMessage = WM_APP + 0x5a;

// Balloons asked for while the icon is not in the notification area (the
// shell is not up yet, or restarting) wait for it, at most this many: the
// oldest give way, as the newest tell what holds now.
inline constexpr std::size_t kWaitingBalloons = 8;

struct Balloon {
    std::string title;
    std::string body;
    friend bool operator==(const Balloon&, const Balloon&) = default;
};

// Where balloons go from now on: the window of the icon. The tray calls it
// when its icon is in the notification area, and with null when the icon
// goes. Balloons that wait are shown as soon as there is a window.
void set_balloon_window(HWND window);

// The waiting balloons, oldest first, taken out of the queue: none unless
// `window` is where balloons go now.
std::vector<Balloon> take_waiting_balloons(HWND window);

// For the icon window's procedure on kShowBalloonMessage: shows the
// waiting balloons on that icon, in order.
void show_waiting_balloons(HWND window, UINT icon_id);

// The balloon's fields of the icon (window, id): title and body cut to the
// shell's limits, no icon and no sound of its own.
NOTIFYICONDATAW balloon_data(HWND window, UINT icon_id, std::string_view title, std::string_view body);

// `text` cut to at most `units` UTF-16 code units, never between the two
// halves of a surrogate pair.
std::wstring cut_to_units(std::wstring text, std::size_t units);

} // namespace vx
