#pragma once
// Notifications on Windows are balloons of the program's own icon in the
// notification area: a balloon has no window of its own, it belongs to an
// icon. The tray says where its icon is; the notifier posts each balloon to
// the icon's window, whose thread shows it, so no caller waits on the shell.

#include <windows.h>

#include <shellapi.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

// Posted by the notifier to the icon's window; its LPARAM owns the balloon
// and is handed to `show_posted_balloon`.
inline constexpr UINT kShowBalloonMessage = WM_APP + 0x5a;

// Where balloons go from now on: the window of the icon. The tray calls it
// when its icon is in the notification area, and with null when the icon
// goes; balloons asked for meanwhile are dropped.
void set_balloon_window(HWND window);

// For the icon window's procedure on kShowBalloonMessage: shows the balloon
// on that icon and frees it. False when the shell refused it.
bool show_posted_balloon(HWND window, UINT icon_id, LPARAM balloon);

// Frees the balloons still queued for `window`, from its own thread before
// it is destroyed (a posted message to a destroyed window is discarded).
void drop_posted_balloons(HWND window);

// The balloon's fields of the icon (window, id): title and body cut to the
// shell's limits, no icon and no sound of its own.
NOTIFYICONDATAW balloon_data(HWND window, UINT icon_id, std::string_view title, std::string_view body);

// `text` cut to at most `units` UTF-16 code units, never between the two
// halves of a surrogate pair.
std::wstring cut_to_units(std::wstring text, std::size_t units);

} // namespace vx
