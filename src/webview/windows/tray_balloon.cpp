/*
 * Queues notification balloons in one process-wide record, shared by any thread that shows a
 * notification and by the thread of the tray icon's window. A show adds to the queue under its
 * lock and posts a wake message when a window is set. The window's procedure then takes the whole
 * queue and hands each balloon to the shell outside the lock. Balloons the shell refuses go back
 * to the front of the queue and wait for the next wake, from a new balloon or from
 * set_balloon_window.
 */
#include "webview/windows/tray_balloon.h"

#include <deque>
#include <iterator>
#include <memory>
#include <mutex>

#include "platform/windows/win_text.h"
#include "webview/notification.h"

namespace vx {

namespace {

struct BalloonIcon {
    std::mutex lock;
    HWND window = nullptr;
    std::deque<Balloon> waiting;
};

BalloonIcon& balloon_icon()
{
    // The record is built on first use. C++ makes that first initialisation thread-safe.
    static BalloonIcon icon;
    return icon;
}

// With the lock held.
void wake(const BalloonIcon& icon)
{
    // The message is posted, not sent, so a notifying thread never waits on the window's thread.
    // No window or an empty queue posts nothing.
    if (icon.window && !icon.waiting.empty())
        PostMessageW(icon.window, kShowBalloonMessage, 0, 0);
}

bool is_high_surrogate(wchar_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

template <std::size_t N>
void copy_cut(wchar_t (&field)[N], std::wstring_view text)
{
    // N - 1 keeps room for the terminator. For a 64-unit title field, a title keeps at most 63
    // units.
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
        icon.waiting.push_back(Balloon{title, body});
        // The newest balloon stays: a ninth waiting balloon pushes the oldest out.
        if (icon.waiting.size() > kWaitingBalloons)
            icon.waiting.pop_front();
        wake(icon);
    }
};

// Puts balloons taken out of the queue back before the ones asked for
// since, without waking the window: they wait for the icon.
template <class Iterator>
void put_back(Iterator first, Iterator last)
{
    BalloonIcon& icon = balloon_icon();
    std::scoped_lock hold(icon.lock);
    icon.waiting.insert(icon.waiting.begin(), first, last);
    // Trimming drops from the front, so balloons put back go first. For example, three put back
    // ahead of seven newer ones make ten, and the two oldest put-back balloons are dropped.
    while (icon.waiting.size() > kWaitingBalloons)
        icon.waiting.pop_front();
}

} // namespace

std::wstring cut_to_units(std::wstring text, std::size_t units)
{
    if (text.size() <= units)
        return text;
    // Take "a😀", which is 3 units: 'a', then a high and a low surrogate. Cut to 2 units, the last
    // kept unit would be the high half, so the cut moves to 1 and gives "a".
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
    // NIF_INFO alone changes only the balloon fields, not the icon's image or tip.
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
    wake(icon);
}

std::vector<Balloon> take_waiting_balloons(HWND window)
{
    BalloonIcon& icon = balloon_icon();
    std::scoped_lock hold(icon.lock);
    // A window that is no longer the current one, including one passed after
    // set_balloon_window(nullptr), gets nothing, and the queue is kept for the current window.
    if (!window || icon.window != window)
        return {};
    // The balloons are moved out under the lock, so the shell calls that follow run without
    // holding it.
    std::vector<Balloon> taken(std::make_move_iterator(icon.waiting.begin()),
                               std::make_move_iterator(icon.waiting.end()));
    icon.waiting.clear();
    return taken;
}

void show_waiting_balloons(HWND window, UINT icon_id)
{
    std::vector<Balloon> balloons = take_waiting_balloons(window);
    for (auto balloon = balloons.begin(); balloon != balloons.end(); ++balloon) {
        NOTIFYICONDATAW data = balloon_data(window, icon_id, balloon->title, balloon->body);
        // NIM_MODIFY needs the icon to exist already; the balloon rides on that icon.
        if (!Shell_NotifyIconW(NIM_MODIFY, &data)) {
            // The shell has lost the icon (it is restarting): this balloon
            // and the ones after it wait for the icon to be added again.
            put_back(std::make_move_iterator(balloon), std::make_move_iterator(balloons.end()));
            return;
        }
    }
}

std::unique_ptr<Notifier> make_desktop_notifier()
{
    return std::make_unique<BalloonNotifier>();
}

} // namespace vx
