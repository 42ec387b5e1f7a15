// The balloon of a notification: what the shell is given. Balloons shown on
// a real icon are in the tray's tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "webview/notification.h"
#include "webview/windows/tray_balloon.h"

namespace vx {
namespace {

TEST(TrayBalloon, TitleAndBodyAreCutToTheShellsFieldsWithoutSplittingACharacter)
{
    const std::string pet = "\xF0\x9F\xA6\x96"; // one character, two UTF-16 units
    struct Case {
        std::string title;
        std::string body;
        std::wstring want_title;
        std::wstring want_body;
    };
    // clang-format off
    const Case cases[] = {
        {"Sıkı mod açık", "Quor oturumu sürerken uygulama kapatılamaz.",
         L"Sıkı mod açık", L"Quor oturumu sürerken uygulama kapatılamaz."},
        {std::string(63, 't'), std::string(255, 'b'), std::wstring(63, L't'), std::wstring(255, L'b')},
        {std::string(64, 't'), std::string(256, 'b'), std::wstring(63, L't'), std::wstring(255, L'b')},
        // The pair that would straddle the limit goes whole.
        {std::string(62, 't') + pet, std::string(254, 'b') + pet, std::wstring(62, L't'), std::wstring(254, L'b')},
        {std::string(61, 't') + pet, std::string(253, 'b') + pet,
         std::wstring(61, L't') + L"\U0001F996", std::wstring(253, L'b') + L"\U0001F996"},
        {"", "", L"", L""},
    };
    // clang-format on
    HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1234));
    for (const Case& c : cases) {
        NOTIFYICONDATAW data = balloon_data(window, 7, c.title, c.body);
        EXPECT_EQ(data.cbSize, sizeof data);
        EXPECT_EQ(data.hWnd, window);
        EXPECT_EQ(data.uID, 7u);
        EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_INFO)); // the icon and its tip stay as they are
        EXPECT_EQ(data.dwInfoFlags, static_cast<DWORD>(NIIF_NONE | NIIF_NOSOUND));
        EXPECT_EQ(std::wstring(data.szInfoTitle), c.want_title) << c.title.size();
        EXPECT_EQ(std::wstring(data.szInfo), c.want_body) << c.body.size();
    }
}

// Balloons wait in the process for the icon's window, the newest few; the
// message that wakes the window carries nothing.
TEST(TrayBalloon, WithoutATrayIconNotificationsWaitTheNewestFirst)
{
    set_balloon_window(nullptr);
    auto notifier = make_desktop_notifier();
    for (std::size_t i = 0; i < kWaitingBalloons + 2; ++i)
        notifier->show("title " + std::to_string(i), "body");
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, kShowBalloonMessage, kShowBalloonMessage, PM_NOREMOVE));

    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(take_waiting_balloons(window).empty()) << "taken only where balloons go";
    set_balloon_window(window);
    ASSERT_TRUE(PeekMessageW(&message, window, kShowBalloonMessage, kShowBalloonMessage, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 0);
    std::vector<std::string> titles;
    for (const Balloon& balloon : take_waiting_balloons(window))
        titles.push_back(balloon.title);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"title 2", "title 3", "title 4", "title 5", "title 6", "title 7", "title 8",
                                        "title 9"}));
    EXPECT_TRUE(take_waiting_balloons(window).empty());

    // With a window, each one wakes it.
    notifier->show("now", "body");
    EXPECT_TRUE(PeekMessageW(&message, window, kShowBalloonMessage, kShowBalloonMessage, PM_REMOVE));
    EXPECT_EQ(take_waiting_balloons(window), (std::vector<Balloon>{{"now", "body"}}));
    set_balloon_window(nullptr);
    DestroyWindow(window);
}

} // namespace
} // namespace vx
