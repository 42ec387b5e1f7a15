// The companion's drag: the window follows the pointer from a press still
// held, through the system's move loop; a press already let go moves
// nothing. The pointer is X's: xdotool presses and moves it on this
// display, started through a shell that wine does not wait for.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/windows/win_spawn.h"
#include "support/windows_pump.h"
#include "webview/window_drag.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

LRESULT CALLBACK plain_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

// A borderless window as the companion's, at (200, 200).
HWND make_window()
{
    WNDCLASSW type{};
    type.lpfnWndProc = plain_proc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"VxDragTest";
    RegisterClassW(&type);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, type.lpszClassName, L"drag", WS_POPUP | WS_VISIBLE, 200, 200, 200, 232,
                                  nullptr, nullptr, type.hInstance, nullptr);
    test::pump_for(300ms);
    return window;
}

void xdotool(const std::string& script)
{
    std::wstring line = win::command_line("Z:\\bin\\sh", {"-c", script});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(
        CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

bool button_held()
{
    return (GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000) != 0;
}

TEST(WindowDrag, TheWindowFollowsAHeldPressAndAQuickClickMovesNothing)
{
    HWND window = make_window();
    ASSERT_NE(window, nullptr);

    // Pressed and let go before the call: nothing moves.
    xdotool("xdotool mousemove 300 300 click 1");
    test::pump_for(1s);
    start_window_drag(NativeWindow{window});
    RECT at{};
    GetWindowRect(window, &at);
    EXPECT_EQ(at.left, 200);
    EXPECT_EQ(at.top, 200);

    // Held: the move loop follows the pointer until it is let go.
    xdotool("xdotool mousemove 300 300 mousedown 1; sleep 1; xdotool mousemove 360 340; sleep 0.5; "
            "xdotool mousemove 380 350; sleep 0.5; xdotool mouseup 1");
    ASSERT_TRUE(test::pump_until(button_held, 10s));
    // The window keeps the spot under the pointer from where the call
    // found it, however late it came.
    POINT from{};
    GetCursorPos(&from);
    start_window_drag(NativeWindow{window}); // returns when the button is let go
    test::pump_for(300ms);
    GetWindowRect(window, &at);
    EXPECT_EQ(at.left, 200 + 380 - from.x);
    EXPECT_EQ(at.top, 200 + 350 - from.y);
    EXPECT_NE(at.left, 200); // it did move
    DestroyWindow(window);
}

} // namespace
} // namespace vx
