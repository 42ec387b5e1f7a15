/*
 * Registers a window class that sets only its name, procedure and this module's instance. A class
 * that already exists counts as success, so repeated calls are harmless.
 */
#include "webview/windows/window_class.h"

namespace vx {

bool register_window_class(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = name;
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace vx
