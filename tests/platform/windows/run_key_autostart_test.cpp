// The start-up registration in a Run key the test owns.

#include <gtest/gtest.h>

#include "platform/windows/run_key_autostart.h"
#include "support/windows_test_key.h"

namespace vx {
namespace {

using test::TestKey;

std::optional<std::wstring> value_of(const std::wstring& key, const std::wstring& name)
{
    wchar_t data[1024] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    return std::wstring(data);
}

TEST(RunKeyAutostart, EnableDisableRoundTrip)
{
    TestKey key;
    std::wstring run = key.path() + L"\\Run";
    RunKeyAutostart autostart(HKEY_CURRENT_USER, run, L"Vornelix", L"C:\\Program Files\\Vornelix\\vornelix.exe");
    EXPECT_EQ(autostart.is_enabled(), false); // not even the key exists
    EXPECT_TRUE(autostart.disable());         // nothing to remove is no error

    ASSERT_TRUE(autostart.enable());
    EXPECT_EQ(autostart.is_enabled(), true);
    EXPECT_EQ(value_of(run, L"Vornelix"), L"\"C:\\Program Files\\Vornelix\\vornelix.exe\" --minimized");
    ASSERT_TRUE(autostart.enable()); // again: the same value
    EXPECT_EQ(value_of(run, L"Vornelix"), autostart.command());

    key.set_text(L"Run", L"Other", L"other.exe");
    ASSERT_TRUE(autostart.disable());
    EXPECT_EQ(autostart.is_enabled(), false);
    EXPECT_EQ(value_of(run, L"Other"), L"other.exe"); // other entries stay
}

TEST(RunKeyAutostart, ForTheCurrentUserNamesThisProgram)
{
    RunKeyAutostart autostart = RunKeyAutostart::for_current_user(
        {"com.sarn.quintarello", "Vornelix", std::filesystem::path(L"C:\\Program Files\\Vornelix\\vornelix.exe")});
    EXPECT_EQ(autostart.command(), L"\"C:\\Program Files\\Vornelix\\vornelix.exe\" --minimized");
}

TEST(RunKeyAutostart, ARefusedWriteGivesTheSystemsText)
{
    // A key that can't be created under a predefined key opened read-only
    // stands in for a refused registry.
    RunKeyAutostart autostart(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x12345678)), L"Run", L"Vornelix",
                              L"C:\\x.exe");
    auto enabled = autostart.enable();
    ASSERT_FALSE(enabled);
    EXPECT_NE(enabled.error().find("error"), std::string::npos) << enabled.error();
    EXPECT_FALSE(autostart.is_enabled());
}

} // namespace
} // namespace vx
