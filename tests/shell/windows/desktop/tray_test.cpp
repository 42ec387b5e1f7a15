// The tray on wine's notification area: the icon added, its clicks and menu
// driven through the icon's callback messages as the shell sends them, and
// the program's notifications shown as the icon's balloons.

#include <gmock/gmock.h>

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <atomic>
#include <thread>

#include "shell/tray.h"
#include "shell/windows/tray_window.h"
#include "support/windows_pump.h"
#include "util/lang.h"
#include "webview/notification.h"
#include "webview/windows/tray_balloon.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::pump_until;

struct Heard {
    int left_clicks = 0;
    std::vector<std::string> items;
};

TrayConfig config_into(Heard& heard)
{
    TrayConfig config;
    config.items = tray_menu_items();
    config.on_left_click = [&heard] { ++heard.left_clicks; };
    config.on_menu_item = [&heard](std::string_view id) { heard.items.emplace_back(id); };
    return config;
}

// The tray's window in this process.
HWND tray_window()
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, kTrayWindowClass, nullptr))) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid == GetCurrentProcessId())
            return window;
    }
    return nullptr;
}

void send_icon_event(UINT mouse_message)
{
    PostMessageW(tray_window(), kTrayCallbackMessage, kTrayIconId, MAKELPARAM(mouse_message, 0));
}

// Opens the menu with a right click, reads its items and picks the one at
// `pick` (none when negative: the menu is closed without a choice).
std::vector<std::wstring> use_menu(int pick)
{
    std::vector<std::wstring> texts;
    std::atomic<bool> done = false;
    std::thread user([&] {
        HWND menu_window = nullptr;
        for (int i = 0; i < 500 && !menu_window; ++i) {
            menu_window = FindWindowW(L"#32768", nullptr);
            if (!menu_window || !IsWindowVisible(menu_window))
                menu_window = nullptr, std::this_thread::sleep_for(20ms);
        }
        if (menu_window) {
            auto menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                wchar_t text[128] = {};
                GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
                texts.emplace_back(text);
            }
            for (int i = 0; i <= pick; ++i)
                PostMessageW(menu_window, WM_KEYDOWN, VK_DOWN, 0);
            PostMessageW(menu_window, WM_KEYDOWN, pick < 0 ? VK_ESCAPE : VK_RETURN, 0);
        }
        done = true;
    });
    send_icon_event(WM_RBUTTONUP);
    pump_until([&] { return done.load(); }, 15s);
    user.join();
    test::pump_for(200ms);
    return texts;
}

TEST(WindowsTray, AConfigurationErrorIsRefused)
{
    Heard heard;
    struct Case {
        const char* what;
        std::function<void(TrayConfig&)> spoil;
    };
    const Case cases[] = {
        {"no items", [](TrayConfig& c) { c.items.clear(); }},
        {"an empty id", [](TrayConfig& c) { c.items[0].id = ""; }},
        {"an id twice", [](TrayConfig& c) { c.items[1].id = c.items[0].id; }},
        {"no click handler", [](TrayConfig& c) { c.on_left_click = nullptr; }},
        {"no menu handler", [](TrayConfig& c) { c.on_menu_item = nullptr; }},
    };
    for (const Case& c : cases) {
        TrayConfig config = config_into(heard);
        c.spoil(config);
        EXPECT_FALSE(create_tray(std::move(config))) << c.what;
        EXPECT_EQ(tray_window(), nullptr) << c.what;
    }
}

TEST(WindowsTray, TheIconIsInTheNotificationAreaUntilTheTrayGoes)
{
    Heard heard;
    auto tray = create_tray(config_into(heard));
    ASSERT_TRUE(tray) << tray.error();
    EXPECT_TRUE((*tray)->shown());
    HWND window = tray_window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));

    // The shell knows the icon: a change to it is taken.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kTrayIconId;
    data.uFlags = NIF_TIP;
    wcscpy(data.szTip, L"Vornelix");
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));

    tray->reset();
    EXPECT_EQ(tray_window(), nullptr);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
}

TEST(WindowsTray, TheIconIsTheProgramsIconGroupAtTheNotificationAreasSize)
{
    TrayIconImage image = load_tray_icon();
    ASSERT_NE(image.icon, nullptr);
    EXPECT_TRUE(image.from_resources);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(image.icon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(SM_CXSMICON));
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(image.icon);
}

TEST(WindowsTray, TheIconComesBackWhenTheShellStartsAgain)
{
    Heard heard;
    auto tray = create_tray(config_into(heard));
    ASSERT_TRUE(tray) << tray.error();
    HWND window = tray_window();
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kTrayIconId;
    // A restarted shell has lost the icon, and says so to every top-level window.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    PostMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    test::pump_for(300ms);
    EXPECT_TRUE((*tray)->shown());
    data.uFlags = NIF_TIP;
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
}

TEST(WindowsTray, OnlyALeftButtonsReleaseCountsAsAClick)
{
    Heard heard;
    auto tray = create_tray(config_into(heard));
    ASSERT_TRUE(tray) << tray.error();
    for (UINT other : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_MOUSEMOVE, WM_MBUTTONUP, WM_MBUTTONDOWN, WM_RBUTTONDOWN})
        send_icon_event(other);
    test::pump_for(300ms);
    EXPECT_EQ(heard.left_clicks, 0);
    EXPECT_TRUE(heard.items.empty());
    send_icon_event(WM_LBUTTONUP);
    EXPECT_TRUE(pump_until([&] { return heard.left_clicks == 1; }));
    test::pump_for(200ms);
    EXPECT_EQ(heard.left_clicks, 1);
}

TEST(WindowsTray, TheRightClickMenuNamesItsItemsAndReportsTheOneChosen)
{
    LANG_EN = false;
    Heard heard;
    auto tray = create_tray(config_into(heard));
    ASSERT_TRUE(tray) << tray.error();

    EXPECT_THAT(use_menu(1), testing::ElementsAre(L"Aç", L"Çık"));
    EXPECT_THAT(heard.items, testing::ElementsAre("quit"));

    // Renamed after a change of language; an ampersand is shown as itself.
    (*tray)->set_item_texts("Open", "Quit & close");
    EXPECT_THAT(use_menu(0), testing::ElementsAre(L"Open", L"Quit && close"));
    EXPECT_THAT(heard.items, testing::ElementsAre("quit", "show"));

    use_menu(-1); // closed without a choice
    EXPECT_EQ(heard.items.size(), 2u);
    EXPECT_EQ(heard.left_clicks, 0);
}

// The balloon wine's notification area shows: a balloon tooltip window of
// the shell's process.
HWND visible_balloon()
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"tooltips_class32", nullptr))) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid != GetCurrentProcessId() && IsWindowVisible(window)
            && (GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON))
            return window;
    }
    return nullptr;
}

TEST(WindowsTray, ANotificationIsABalloonOfTheIcon)
{
    Heard heard;
    auto notifier = make_desktop_notifier();
    auto tray = create_tray(config_into(heard));
    ASSERT_TRUE(tray) << tray.error();
    // From another thread, as the engine and the watcher send theirs.
    std::thread([&] { notifier->show("Quor oturumu bitti", "Engeller kaldırıldı. Tebrikler!"); }).join();
    EXPECT_TRUE(pump_until([] { return visible_balloon() != nullptr; }, 15s));
}

// The engine and the watcher start before the tray: what they tell in the
// first moments waits for the icon.
TEST(WindowsTray, ANotificationWaitsForTheIcon)
{
    // An earlier balloon goes with its icon.
    ASSERT_TRUE(pump_until([] { return visible_balloon() == nullptr; }, 15s));
    auto notifier = make_desktop_notifier();
    notifier->show("Quor oturumu bitti", "Engeller kaldırıldı. Tebrikler!");
    test::pump_for(200ms);
    EXPECT_EQ(visible_balloon(), nullptr);
    Heard heard;
    auto tray = create_tray(config_into(heard));
    ASSERT_TRUE(tray) << tray.error();
    EXPECT_TRUE(pump_until([] { return visible_balloon() != nullptr; }, 15s));
}

// A restarted shell has lost the icon until it says "TaskbarCreated": a
// balloon it refuses meanwhile waits for the icon to be added again.
TEST(WindowsTray, ABalloonTheShellRefusesWaitsForTheIconToComeBack)
{
    ASSERT_TRUE(pump_until([] { return visible_balloon() == nullptr; }, 15s));
    Heard heard;
    auto tray = create_tray(config_into(heard));
    ASSERT_TRUE(tray) << tray.error();
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = tray_window();
    data.uID = kTrayIconId;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));

    auto notifier = make_desktop_notifier();
    notifier->show("Quor oturumu bitti", "Engeller kaldırıldı. Tebrikler!");
    test::pump_for(500ms);
    EXPECT_EQ(visible_balloon(), nullptr);

    PostMessageW(tray_window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(pump_until([] { return visible_balloon() != nullptr; }, 15s));
}

} // namespace
} // namespace vx
