// The tray on Windows: an icon in the notification area (Shell_NotifyIconW)
// with the program's menu. A left click's release calls `on_left_click`; a
// right click's release opens the menu. The icon's balloons are the
// program's notifications (webview/windows/tray_balloon.h).

#include <windows.h>

#include <shellapi.h>

#include "platform/windows/error_text.h"
#include "platform/windows/win_text.h"
#include "shell/tray.h"
#include "shell/windows/tray_window.h"
#include "webview/exception_filter.h"
#include "webview/windows/tray_balloon.h"
#include "webview/windows/window_class.h"

namespace vx {

namespace {

// Tips longer than the shell's field are cut.
constexpr std::size_t kTipUnits = 127;

// A menu reads "&" as the mark of a keyboard accelerator; our items have
// none, so a literal ampersand is doubled.
std::wstring menu_label(std::string_view text)
{
    std::wstring label;
    for (wchar_t c : utf16_from_utf8(text)) {
        label += c;
        if (c == L'&')
            label += L'&';
    }
    return label;
}

class NotificationAreaTray final : public Tray {
public:
    explicit NotificationAreaTray(TrayConfig config) : config_(std::move(config)), image_(load_tray_icon()) { }

    ~NotificationAreaTray() override
    {
        if (window_) {
            if (added_) {
                set_balloon_window(nullptr);
                NOTIFYICONDATAW data = icon_data(0);
                Shell_NotifyIconW(NIM_DELETE, &data);
            }
            DestroyWindow(window_);
        }
        if (image_.from_resources)
            DestroyIcon(image_.icon);
    }

    std::expected<void, std::string> create_window()
    {
        if (!register_window_class(kTrayWindowClass, &NotificationAreaTray::window_procedure))
            return std::unexpected(win::last_error_text("tray: registering its window class"));
        HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kTrayWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), this);
        if (!window)
            return std::unexpected(win::last_error_text("tray: creating its window"));
        window_ = window;
        taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
        // Without a taskbar yet the icon comes when the shell announces one.
        add_icon();
        return {};
    }

    void set_item_texts(std::string show, std::string quit) override
    {
        for (auto& item : config_.items) {
            if (item.id == kTrayShowId)
                item.text = show;
            else if (item.id == kTrayQuitId)
                item.text = quit;
        }
    }

    bool shown() const override { return added_; }
    // The shell adds an icon it could not take yet when it announces its
    // taskbar ("TaskbarCreated"); a second start shows the window too.
    bool window_can_come_back() const override { return true; }

    // The shell has every change at once: Shell_NotifyIconW waits for it.
    void flush() override { }

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        auto* tray = window_owner<NotificationAreaTray>(window, message, lparam);
        if (!tray || !tray->window_)
            return DefWindowProcW(window, message, wparam, lparam);
        return tray->handle(message, wparam, lparam);
    }

    NOTIFYICONDATAW icon_data(UINT flags) const
    {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window_;
        data.uID = kTrayIconId;
        data.uFlags = flags;
        return data;
    }

    // Puts the icon in the notification area; false while the shell has no
    // taskbar (it is started later, or restarting).
    bool add_icon()
    {
        NOTIFYICONDATAW data = icon_data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
        data.uCallbackMessage = kTrayCallbackMessage;
        data.hIcon = image_.icon;
        std::wstring tip = cut_to_units(utf16_from_utf8(config_.tooltip), kTipUnits);
        tip.copy(data.szTip, tip.size());
        // An icon left from before a restart of the shell is replaced.
        Shell_NotifyIconW(NIM_DELETE, &data);
        added_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
        set_balloon_window(added_ ? window_ : nullptr);
        return added_;
    }

    void show_menu()
    {
        HMENU menu = CreatePopupMenu();
        if (!menu)
            return;
        for (std::size_t i = 0; i < config_.items.size(); ++i)
            AppendMenuW(menu, MF_STRING, i + 1, menu_label(config_.items[i].text).c_str());
        POINT at{};
        GetCursorPos(&at);
        // The menu closes on a click elsewhere only when our window is in
        // front, and the message after it lets the shell see it closed.
        SetForegroundWindow(window_);
        UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
            menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, window_, nullptr));
        PostMessageW(window_, WM_NULL, 0, 0);
        DestroyMenu(menu);
        if (chosen == 0 || chosen > config_.items.size())
            return;
        std::string id = config_.items[chosen - 1].id;
        run_filtered("tray menu handler", [&] { config_.on_menu_item(id); });
    }

    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (message == kTrayCallbackMessage) {
            switch (LOWORD(lparam)) {
            case WM_LBUTTONUP:
                run_filtered("tray click handler", [&] { config_.on_left_click(); });
                break;
            case WM_RBUTTONUP:
                show_menu();
                break;
            default:
                break;
            }
            return 0;
        }
        if (message == kShowBalloonMessage) {
            show_waiting_balloons(window_, kTrayIconId);
            return 0;
        }
        if (taskbar_created_ != 0 && message == taskbar_created_) {
            add_icon();
            return 0;
        }
        return DefWindowProcW(window_, message, wparam, lparam);
    }

    TrayConfig config_;
    TrayIconImage image_;
    HWND window_ = nullptr;
    UINT taskbar_created_ = 0;
    bool added_ = false;
};

} // namespace

TrayIconImage load_tray_icon()
{
    HICON icon
        = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTrayIconResource), IMAGE_ICON,
                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    if (icon)
        return {icon, true};
    return {LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)), false};
}

std::expected<std::unique_ptr<Tray>, std::string> create_tray(TrayConfig config)
{
    if (auto valid = check_tray_config(config); !valid)
        return std::unexpected(valid.error());
    auto tray = std::make_unique<NotificationAreaTray>(std::move(config));
    if (auto made = tray->create_window(); !made)
        return std::unexpected(made.error());
    return std::unique_ptr<Tray>(std::move(tray));
}

} // namespace vx
