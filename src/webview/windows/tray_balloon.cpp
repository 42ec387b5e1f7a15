#include "webview/windows/tray_balloon.h"

#include <memory>
#include <mutex>

#include "platform/windows/win_text.h"
#include "webview/notification.h"

namespace vx {

namespace {

struct Balloon {
    std::string title;
    std::string body;
};

struct BalloonIcon {
    std::mutex lock;
    HWND window = nullptr;
};

BalloonIcon& balloon_icon()
{
    static BalloonIcon icon;
    return icon;
}

bool is_high_surrogate(wchar_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

template <std::size_t N>
void copy_cut(wchar_t (&field)[N], std::wstring_view text)
{
    std::wstring cut = cut_to_units(std::wstring(text), N - 1);
    cut.copy(field, cut.size());
    field[cut.size()] = L'\0';
}

class BalloonNotifier final : public Notifier {
public:
    void show(const std::string& title, const std::string& body) override
    {
        BalloonIcon& icon = balloon_icon();
        std::scoped_lock hold(icon.lock);
        if (!icon.window)
            return; // no icon in the notification area: dropped
        auto balloon = std::make_unique<Balloon>(Balloon{title, body});
        if (PostMessageW(icon.window, kShowBalloonMessage, 0, reinterpret_cast<LPARAM>(balloon.get())))
            balloon.release(); // the window's thread owns it now
    }
};

} // namespace

std::wstring cut_to_units(std::wstring text, std::size_t units)
{
    if (text.size() <= units)
        return text;
    if (units > 0 && is_high_surrogate(text[units - 1]))
        --units;
    text.resize(units);
    return text;
}

NOTIFYICONDATAW balloon_data(HWND window, UINT icon_id, std::string_view title, std::string_view body)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = icon_id;
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_NONE | NIIF_NOSOUND;
    copy_cut(data.szInfoTitle, utf16_from_utf8(title));
    copy_cut(data.szInfo, utf16_from_utf8(body));
    return data;
}

void set_balloon_window(HWND window)
{
    BalloonIcon& icon = balloon_icon();
    std::scoped_lock hold(icon.lock);
    icon.window = window;
}

void drop_posted_balloons(HWND window)
{
    MSG message;
    while (PeekMessageW(&message, window, kShowBalloonMessage, kShowBalloonMessage, PM_REMOVE))
        delete reinterpret_cast<Balloon*>(message.lParam);
}

bool show_posted_balloon(HWND window, UINT icon_id, LPARAM posted)
{
    std::unique_ptr<Balloon> balloon(reinterpret_cast<Balloon*>(posted));
    if (!balloon)
        return false;
    NOTIFYICONDATAW data = balloon_data(window, icon_id, balloon->title, balloon->body);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

std::unique_ptr<Notifier> make_desktop_notifier()
{
    return std::make_unique<BalloonNotifier>();
}

} // namespace vx
