// The opener hands addresses and folders to the handler the user's classes
// name: here the stand-in program, registered for a scheme of the test's own.

#include <gtest/gtest.h>

#include <windows.h>

#include "platform/windows/standin.h"
#include "platform/windows/win_text.h"
#include "support/fakes.h"
#include "support/windows_pump.h"
#include "webview/opener.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

// Registers `command` as the opener of the URL scheme `name`, and removes it
// again. Through HKEY_CLASSES_ROOT: wine's shell does not read the user's
// own classes, and Windows puts a user's write there into them.
class SchemeHandler {
public:
    // Three registry values make the scheme: a default value for the key, an empty "URL Protocol"
    // value marking it as a URL scheme, and shell\open\command holding the command that is run.
    SchemeHandler(std::wstring name, const std::wstring& command) : key_(std::move(name))
    {
        set(key_, L"", L"URL:test scheme");
        set(key_, L"URL Protocol", L"");
        set(key_ + L"\\shell\\open\\command", L"", command);
    }
    // RegDeleteTreeW removes the key with all its subkeys, so the scheme does not outlive the
    // test.
    ~SchemeHandler() { RegDeleteTreeW(HKEY_CLASSES_ROOT, key_.c_str()); }

private:
    static void set(const std::wstring& key, const wchar_t* name, const std::wstring& value)
    {
        HKEY handle = nullptr;
        // gtest's ASSERT macros can only be used in a function returning void, which set is.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and counts the terminating null, so L"abc" is written as (3 + 1) *
        // 2 = 8 bytes.
        RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    std::wstring key_;
};

TEST(Opener, AnAddressGoesToItsSchemesHandler)
{
    test::TempDir dir;
    auto log = dir / "starts.log";
    test::ScopedVariable log_variable(L"VX_STANDIN_LOG", log.wstring());
    // The process id in the scheme name keeps runs at the same time from sharing one registry key.
    std::wstring scheme = L"vxtest" + std::to_wstring(GetCurrentProcessId());
    SchemeHandler handler(scheme, L"\"" + std::filesystem::path(VX_STANDIN).wstring() + L"\" --exit 0 \"%1\"");

    // The address holds a non-ASCII letter, a query and an ampersand, and all of them must reach
    // the handler unchanged as its last argument.
    std::string address = utf8_from_utf16(scheme) + ":focus/ğ?x=1&y=2";
    auto opened = open_with_default_handler(address);
    ASSERT_TRUE(opened) << opened.error();
    auto starts = test::wait_for_starts(log, 1, 10000);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_FALSE(starts[0].args.empty());
    EXPECT_EQ(starts[0].args.back(), address);
}

struct TitleSearch {
    std::wstring part;
    bool found = false;
};

// A visible top-level window whose title holds `part`.
bool window_titled_with(const std::wstring& part)
{
    TitleSearch search{part};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<TitleSearch*>(data);
            // A title longer than 511 characters is cut, so only its start is searched.
            wchar_t title[512] = {};
            if (IsWindowVisible(window) && GetWindowTextW(window, title, 512) > 0
                && std::wstring(title).find(search->part) != std::wstring::npos)
                search->found = true;
            // Returning FALSE stops EnumWindows as soon as a match is found.
            return !search->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(Opener, AFolderOpensInTheFileManager)
{
    test::TempDir dir;
    // The non-ASCII name checks that wide text reaches the file manager, and the process id keeps
    // the title unique.
    std::filesystem::path folder = dir / ("Klasör " + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directory(folder);
    auto opened = open_folder(folder);
    ASSERT_TRUE(opened) << opened.error();
    // The file manager shows the folder's name in its title, so the test pumps messages until such
    // a window appears.
    EXPECT_TRUE(test::pump_until([&] { return window_titled_with(folder.filename().wstring()); }, 15000ms));
}

TEST(Opener, WhatCannotBeOpenedGivesAnErrorText)
{
    test::TempDir dir;
    test::write_text(dir / "file.txt", "x");
    struct Case {
        std::filesystem::path folder;
        std::string starts_with;
    };
    // A relative path, a file and a missing path must each fail with an error that starts with its
    // prefix.
    const Case cases[] = {
        {"relative\\folder", "not an absolute path: "},
        {dir / "file.txt", "not a folder: "},
        {dir / "missing", "not a folder: "},
    };
    for (const Case& c : cases) {
        auto opened = open_folder(c.folder);
        ASSERT_FALSE(opened) << c.folder;
        EXPECT_TRUE(opened.error().starts_with(c.starts_with)) << opened.error();
    }
    EXPECT_FALSE(open_with_default_handler(""));
    auto missing = open_with_default_handler((dir / "no such file.txt").string());
    ASSERT_FALSE(missing);
    // The error for a missing file has to mention the file's name.
    EXPECT_NE(missing.error().find("no such file.txt"), std::string::npos) << missing.error();
}

} // namespace
} // namespace vx
