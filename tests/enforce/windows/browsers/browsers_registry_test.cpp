// Browsers from registry keys the test writes, in the shape the system
// registers them.

#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "enforce/windows/browsers_registry.h"
#include "platform/windows/win_text.h"
#include "support/fakes.h"
#include "support/windows_test_key.h"

namespace vx {
namespace {

using test::TempDir;
using test::TestKey;
using test::write_text;

// Registry values are written as UTF-16, so the test's paths go in through their wide form.
std::wstring wide(const std::filesystem::path& path)
{
    return path.wstring();
}

// The UTF-8 bytes of a path, copied into a std::string, the form in which the detected browsers
// report their paths.
std::string text(const std::filesystem::path& path)
{
    std::u8string u = path.u8string();
    return std::string(u.begin(), u.end());
}

TEST(BrowsersRegistry, DefaultAndInstalledInHiveOrder)
{
    TempDir dir;
    write_text(dir / "Chrome" / "chrome.exe", "");
    write_text(dir / "Fox" / "firefox.exe", "");
    write_text(dir / "Odd Name" / "odd.exe", "");
    TestKey user_choice;
    TestKey machine;
    TestKey user;
    // Only the ProgId under UserChoice is written; the expected default name "Firefox" differs
    // from the Clients display name "Mozilla Firefox".
    user_choice.set_text(L"", L"ProgId", L"FirefoxURL-308046B0AF4A39CB");

    machine.set_text(L"Google Chrome", L"", L"Google Chrome");
    // Quoted, with spaces around it and an argument after it: only the quoted part is expected as
    // the path.
    machine.set_text(L"Google Chrome\\shell\\open\\command", L"",
                     L"  \"" + wide(dir / "Chrome" / "chrome.exe") + L"\" --profile-directory=Default ");
    machine.set_text(L"Firefox-ABC", L"", L"Mozilla Firefox");
    // Unquoted, followed by " --osint": the text before " --" is expected as the path.
    machine.set_text(L"Firefox-ABC\\shell\\open\\command", L"", wide(dir / "Fox" / "firefox.exe") + L" --osint");
    // No default value: the sub-key's name is the browser's name.
    machine.set_text(L"OddBrowser\\shell\\open\\command", L"", L"\"" + wide(dir / "Odd Name" / "odd.exe"));
    // Removed from disk, and one without a command.
    machine.set_text(L"Gone", L"", L"Gone Browser");
    machine.set_text(L"Gone\\shell\\open\\command", L"", L"\"" + wide(dir / "gone.exe") + L"\"");
    machine.set_text(L"NoCommand", L"", L"No Command");
    // Unquoted with arguments but no " --": taken whole, so it isn't a file.
    machine.set_text(L"Args\\shell\\open\\command", L"", wide(dir / "Fox" / "firefox.exe") + L" -url");
    // The same program under the user's hive, in other letter case.
    std::string upper = text(dir / "Chrome" / "chrome.exe");
    // The same path in upper letters, written as the user-hive program's command.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    user.set_text(L"Chrome User", L"", L"Chrome (user)");
    user.set_text(L"Chrome User\\shell\\open\\command", L"", L"\"" + utf16_from_utf8(upper) + L"\"");

    BrowserKeys keys;
    keys.user_choice = user_choice.path();
    // Hives are read in this order; the middle key is never created and must simply yield nothing.
    keys.clients = {{HKEY_CURRENT_USER, machine.path()},
                    {HKEY_CURRENT_USER, machine.path() + L"\\absent"},
                    {HKEY_CURRENT_USER, user.path()}};
    BrowserList list = detect_browsers(keys);
    EXPECT_EQ(list.defaultProgId, "FirefoxURL-308046B0AF4A39CB");
    EXPECT_EQ(list.defaultName, "Firefox");
    // Three: Chrome, Firefox and OddBrowser; Gone, NoCommand, Args and the user-hive Chrome are
    // left out.
    ASSERT_EQ(list.installed.size(), 3u);
    std::map<std::string, std::string> by_name;
    for (const auto& browser : list.installed)
        by_name[browser.name] = browser.path;
    EXPECT_EQ(by_name["Google Chrome"], text(dir / "Chrome" / "chrome.exe"));
    EXPECT_EQ(by_name["Mozilla Firefox"], text(dir / "Fox" / "firefox.exe"));
    EXPECT_EQ(by_name["OddBrowser"], text(dir / "Odd Name" / "odd.exe"));
    // The user-hive entry names the machine Chrome's file in other letter case, so only the
    // earlier hive's name stays.
    EXPECT_FALSE(by_name.contains("Chrome (user)"));
}

TEST(BrowsersRegistry, NothingRegisteredGivesEmptyFields)
{
    TestKey empty;
    BrowserKeys keys;
    // Both paths lie under an empty key and don't exist, so every field keeps its default.
    keys.user_choice = empty.path() + L"\\UserChoice";
    keys.clients = {{HKEY_CURRENT_USER, empty.path() + L"\\Clients"}};
    BrowserList list = detect_browsers(keys);
    EXPECT_EQ(list, BrowserList{});
}

} // namespace
} // namespace vx
