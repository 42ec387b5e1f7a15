// The file dialog: the filters as the dialog takes them, and the system's
// dialog shown and answered as a user would, by typing a name or cancelling.

#include <gtest/gtest.h>

#include <windows.h>

#include <future>

#include "platform/windows/win_text.h"
#include "support/fakes.h"
#include "support/windows_pump.h"
#include "webview/windows/file_dialog.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

TEST(FileDialog, EachFiltersExtensionsBecomeOnePattern)
{
    // clang-format off
    const std::pair<std::vector<std::string>, std::wstring> cases[] = {
        {{"exe"}, L"*.exe"},
        {{"exe", "com"}, L"*.exe;*.com"},
        {{"", "bat"}, L"*.bat"},
        {{}, L""},
    };
    // clang-format on
    for (const auto& [extensions, pattern] : cases)
        EXPECT_EQ(filter_pattern(FileFilter{"Program", extensions}), pattern);
}

// The dialog's top-level window, by the title the test gave it.
HWND find_dialog(const std::wstring& title)
{
    HWND found = nullptr;
    vx::test::pump_until(
        [&] {
            found = FindWindowW(nullptr, title.c_str());
            return found != nullptr && IsWindowVisible(found);
        },
        15s);
    return found;
}

struct ChildSearch {
    std::wstring class_name;
    std::vector<HWND> found;
};

std::vector<HWND> children_of_class(HWND parent, const std::wstring& class_name)
{
    ChildSearch search{class_name, {}};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<ChildSearch*>(data);
            wchar_t name[64];
            if (GetClassNameW(child, name, 64) && search->class_name == name)
                search->found.push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring combo_text(HWND combo)
{
    LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR)
        return {};
    wchar_t text[256] = {};
    SendMessageW(combo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
    return text;
}

TEST(FileDialog, TheChosenFileComesBackAndACancelGivesNone)
{
    test::TempDir dir;
    auto program = dir / "tool.exe";
    test::write_text(program, "MZ");
    // What the page asks for: one filter named "Program" for "exe".
    OpenFileOptions options = open_file_options(
        "vx dialog " + std::to_string(GetCurrentProcessId()),
        parse_json_strict(R"([{"name":"Program","extensions":["exe"]},{"name":"None","extensions":[]}])").value());
    const std::wstring title = utf16_from_utf8(options.title);

    auto chosen = std::async(std::launch::async, [&] {
        std::optional<FileChoice> answer;
        open_file_dialog({}, options, [&](FileChoice choice) { answer = std::move(choice); });
        return answer; // the dialog's own loop has run: the answer is in
    });
    HWND dialog = find_dialog(title);
    ASSERT_NE(dialog, nullptr) << "no dialog titled " << options.title;
    bool filter_shown = false;
    for (HWND combo : children_of_class(dialog, L"ComboBox"))
        filter_shown = filter_shown || combo_text(combo).find(L"Program") != std::wstring::npos;
    EXPECT_TRUE(filter_shown) << "the filter's name is in none of the dialog's lists";
    // The file name field takes the whole path, as a typed one.
    std::vector<HWND> edits = children_of_class(dialog, L"Edit");
    ASSERT_FALSE(edits.empty());
    for (HWND edit : edits)
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(program.wstring().c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(chosen.wait_for(15s), std::future_status::ready);
    auto picked = chosen.get();
    ASSERT_TRUE(picked.has_value());
    ASSERT_TRUE(*picked) << picked->error();
    ASSERT_TRUE(picked->value().has_value());
    const std::string path = *picked->value();
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(utf16_from_utf8(path)), program)) << path;

    auto cancelled = std::async(std::launch::async, [&] { return pick_file(nullptr, options); });
    dialog = find_dialog(title);
    ASSERT_NE(dialog, nullptr);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_EQ(cancelled.wait_for(15s), std::future_status::ready);
    auto none = cancelled.get();
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(none->has_value());
}

} // namespace
} // namespace vx
