#pragma once
// The hidden windows of the desktop pieces (the tray's, the single-instance
// guard's): a class registered once per process, and the object that owns
// each window kept in it from its creation on.

#include <windows.h>

namespace vx {

// Registers the class in this program; true when it is registered, now or
// before.
bool register_window_class(const wchar_t* name, WNDPROC procedure);

// For a window procedure: on WM_NCCREATE keeps the creation parameter as
// the window's owner; returns the owner (null before WM_NCCREATE).
template <class Owner>
Owner* window_owner(HWND window, UINT message, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

} // namespace vx
