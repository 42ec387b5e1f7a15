// The windows that hold the page: their class, their styles from the
// configuration, and their messages (close, focus, size, scale, the
// background until the page paints).
#include <windows.h>

#include <dwmapi.h>

#include <cstdio>

#include "platform/windows/win_text.h"
#include "webview/exception_filter.h"
#include "webview/page_theme.h"
#include "webview/windows/host_window.h"

namespace vx {

namespace {

constexpr wchar_t kWindowClass[] = L"VornelixWindow";
constexpr int kIconResource = 32512;

int dpi_of(HWND window)
{
    UINT dpi = window ? GetDpiForWindow(window) : GetDpiForSystem();
    return dpi ? static_cast<int>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// The outer size of a window whose client area is `width` x `height`
// logical pixels at `dpi`.
SIZE outer_size(int width, int height, DWORD style, DWORD ex_style, int dpi)
{
    RECT rect{0, 0, MulDiv(width, dpi, USER_DEFAULT_SCREEN_DPI), MulDiv(height, dpi, USER_DEFAULT_SCREEN_DPI)};
    AdjustWindowRectExForDpi(&rect, style, FALSE, ex_style, static_cast<UINT>(dpi));
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The user's choice of light or dark apps; light where none is stored.
bool system_prefers_dark()
{
    DWORD light = 1;
    DWORD size = sizeof light;
    RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                 L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    return light == 0;
}

// A window whose page has a transparent background: the desktop composes
// it with what lies beneath by its pixels' alpha, as the web view draws
// them. Blur-behind over an empty region asks for exactly that and blurs
// nothing. A layered window could not do it: a colour key cuts the pet's
// smoothed edges, one alpha fades all of it, and UpdateLayeredWindow takes
// only a bitmap the program draws itself, never the web view's surface.
void compose_with_desktop(HWND window, const std::string& label)
{
    HRGN nothing = CreateRectRgn(0, 0, -1, -1);
    DWM_BLURBEHIND blur{};
    blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
    blur.fEnable = TRUE;
    blur.hRgnBlur = nothing;
    const HRESULT result = DwmEnableBlurBehindWindow(window, &blur);
    DeleteObject(nothing);
    if (FAILED(result))
        std::fprintf(stderr, "web view: the window %s is not see-through (0x%08lx)\n", label.c_str(),
                     static_cast<unsigned long>(result));
}

LRESULT on_message(WebViewWindow& record, UINT message, WPARAM wparam, LPARAM lparam)
{
    App::Impl& host = *record.host;
    switch (message) {
    case WM_CLOSE: {
        // The handler may close the window itself, and its record with it.
        const HWND window = record.window;
        WindowEvent event{WindowEventKind::close_requested};
        host.window_event(record, event);
        if (!event.prevent_close && IsWindow(window))
            DestroyWindow(window);
        return 0;
    }
    case WM_ACTIVATE: {
        const LRESULT result = DefWindowProcW(record.window, message, wparam, lparam);
        const bool active = LOWORD(wparam) != WA_INACTIVE;
        // The keyboard goes on to the page, not to the frame around it.
        if (active && record.controller)
            record.controller->lpVtbl->MoveFocus(record.controller, wv2::move_focus_programmatic);
        WindowEvent event{WindowEventKind::focus_changed, active};
        host.window_event(record, event);
        return result;
    }
    case WM_ERASEBKGND: {
        if (record.config.transparent)
            break; // no brush: nothing is painted under the page
        const Rgb colour = page_background(host.theme, system_prefers_dark());
        HBRUSH brush = CreateSolidBrush(RGB(colour.red, colour.green, colour.blue));
        RECT area;
        GetClientRect(record.window, &area);
        FillRect(reinterpret_cast<HDC>(wparam), &area, brush);
        DeleteObject(brush);
        return 1;
    }
    case WM_SIZE:
        if (record.controller) {
            RECT bounds;
            GetClientRect(record.window, &bounds);
            record.controller->lpVtbl->put_Bounds(record.controller, bounds);
        }
        return 0;
    case WM_MOVE:
        if (record.controller)
            record.controller->lpVtbl->NotifyParentWindowPositionChanged(record.controller);
        return 0;
    case WM_SHOWWINDOW:
        if (record.controller)
            record.controller->lpVtbl->put_IsVisible(record.controller, wparam ? TRUE : FALSE);
        break;
    case WM_GETMINMAXINFO:
        if (record.config.min_width || record.config.min_height) {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            SIZE least
                = outer_size(record.config.min_width.value_or(0), record.config.min_height.value_or(0),
                             static_cast<DWORD>(GetWindowLongPtrW(record.window, GWL_STYLE)),
                             static_cast<DWORD>(GetWindowLongPtrW(record.window, GWL_EXSTYLE)), dpi_of(record.window));
            limits->ptMinTrackSize = {least.cx, least.cy};
        }
        return 0;
    case WM_DPICHANGED: {
        // The system's suggestion keeps the window's logical size.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(record.window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(record.window, GWLP_USERDATA, 0);
        host.window_gone(record); // the record goes with its window
        return 0;
    default:
        break;
    }
    return DefWindowProcW(record.window, message, wparam, lparam);
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTW*>(lparam);
        // The record knows its window from its first message on.
        static_cast<WebViewWindow*>(created->lpCreateParams)->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* record = reinterpret_cast<WebViewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!record)
        return DefWindowProcW(window, message, wparam, lparam);
    LRESULT result = 0;
    run_filtered("window message", [&] { result = on_message(*record, message, wparam, lparam); });
    return result;
}

} // namespace

void register_page_window_class()
{
    static const bool registered = [] {
        WNDCLASSEXW type{sizeof(WNDCLASSEXW)};
        type.lpfnWndProc = window_proc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = kWindowClass;
        type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The program's icon group, where the executable has one.
        type.hIcon = static_cast<HICON>(LoadImageW(type.hInstance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
        type.hIconSm = static_cast<HICON>(LoadImageW(type.hInstance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        RegisterClassExW(&type);
        return true;
    }();
    (void)registered;
}

std::expected<HWND, std::string> make_page_window(WebViewWindow& record)
{
    const WindowConfig& config = record.config;
    DWORD style = config.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    if (!config.resizable)
        style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
    DWORD ex_style = 0;
    if (config.always_on_top)
        ex_style |= WS_EX_TOPMOST;
    if (config.skip_taskbar)
        ex_style |= WS_EX_TOOLWINDOW;
    if (!config.focusable)
        ex_style |= WS_EX_NOACTIVATE;
    // Sized for the system's scale; a window that opens on another monitor
    // is resized by WM_DPICHANGED.
    SIZE size = outer_size(config.width, config.height, style, ex_style, dpi_of(nullptr));
    HWND window
        = CreateWindowExW(ex_style, kWindowClass, utf16_from_utf8(config.title).c_str(), style, CW_USEDEFAULT,
                          CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), &record);
    if (!window)
        return std::unexpected("the window " + config.label
                               + " could not be created: " + system_error_text(GetLastError()));
    if (config.transparent)
        compose_with_desktop(window, config.label);
    return window;
}

} // namespace vx
