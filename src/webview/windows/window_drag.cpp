#include "webview/window_drag.h"

#include <windows.h>

namespace vx {

// The system's own move loop, started as if the press had been on the
// title bar: the web view's child window holds the pointer until it is
// released here. Returns when the button is let go.
void start_window_drag(NativeWindow native)
{
    auto* window = static_cast<HWND>(native.handle);
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if (!window || !(GetAsyncKeyState(button) & 0x8000))
        return; // the press is over: a quick click moves nothing
    POINT at{};
    GetCursorPos(&at);
    ReleaseCapture();
    SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
}

} // namespace vx
