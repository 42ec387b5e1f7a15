// The balloon of a notification: what the shell is given. Balloons shown on
// a real icon are in the tray's tests.

#include <gtest/gtest.h>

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

TEST(TrayBalloon, WithoutATrayIconANotificationIsDropped)
{
    set_balloon_window(nullptr);
    make_desktop_notifier()->show("title", "body"); // nothing to show it on; no failure
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, kShowBalloonMessage, kShowBalloonMessage, PM_NOREMOVE));
}

} // namespace
} // namespace vx
