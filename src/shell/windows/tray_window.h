#pragma once
// The window behind the tray icon on Windows: a hidden top-level window (it
// hears the shell's "TaskbarCreated" broadcast, which message-only windows
// do not) that owns the icon and takes its callback messages.

#include <windows.h>

namespace vx {

inline constexpr const wchar_t* kTrayWindowClass = L"VornelixTray";
inline constexpr UINT kTrayIconId = 1;
// The icon's callback: LOWORD(lParam) is the mouse message over the icon.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;
// The icon group the program's resources carry.
inline constexpr WORD kTrayIconResource = 32512;

struct TrayIconImage {
    HICON icon = nullptr;
    bool from_resources = false; // to be destroyed; else the system's shared icon
};

// The program's icon group at the notification area's size; the system's
// application icon when the program carries none.
TrayIconImage load_tray_icon();

} // namespace vx
