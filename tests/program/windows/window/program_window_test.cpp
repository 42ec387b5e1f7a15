// vornelix.exe's normal start on a display of its own, against the stand-in
// WebView2 runtime registered in this test's wine prefix: its windows and
// tray, the page's first call answered, the hidden start, the second start
// and the quit from the tray. Its data folders are the test's, under the
// build folder.
#include <windows.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/windows/standin.h"
#include "platform/windows/win_spawn.h"
#include "program/windows/program_runner.h"
#include "shell/windows/tray_window.h"
#include "support/fakes.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::ScopedVariable;

// The page's first call, as each of the program's documents posts it.
constexpr wchar_t kGetState[] = LR"({"id":1,"cmd":"get_state","args":{}})";

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A top-level window of class `type` that process `pid` made.
HWND window_of(DWORD pid, const wchar_t* type, const wchar_t* title = nullptr)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, type, title))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == pid)
            return window;
    }
    return nullptr;
}

// The X windows named `title` that the display shows, as xdotool sees
// them; the error when it did not answer. Wine starts a Linux program
// without waiting for it, so the answer is written to a file and ends
// with a line of its own.
std::expected<int, std::string> x_windows_shown(const std::string& title)
{
    const std::filesystem::path unix_answer = std::filesystem::path(VX_BINARY_DIR) / "program-window-xdotool.txt";
    const std::filesystem::path answer = std::filesystem::absolute(unix_answer);
    std::filesystem::remove(answer);
    const std::string script = "xdotool search --onlyvisible --name '^" + title + "$' > '"
        + unix_answer.generic_string() + "'; echo end >> '" + unix_answer.generic_string() + "'";
    std::wstring line = win::command_line("Z:\\bin\\sh", {"-c", script});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return std::unexpected("sh could not start: error " + std::to_string(GetLastError()));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    std::string text;
    if (!wait_for([&] { return (text = test::read_text(answer)).ends_with("end\n"); }, 10s))
        return std::unexpected("xdotool did not answer: " + text);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1;
}

std::string described(const std::expected<int, std::string>& shown)
{
    return shown ? std::to_string(*shown) + " shown" : shown.error();
}

class Started {
public:
    Started(const std::filesystem::path& program, const std::vector<std::string>& args)
    {
        std::wstring line = win::command_line(program, args);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &info_))
            CloseHandle(info_.hThread);
    }
    ~Started()
    {
        if (info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(info_.hProcess, 99);
        if (info_.hProcess)
            CloseHandle(info_.hProcess);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool running() const { return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD pid() const { return info_.dwProcessId; }
    std::optional<DWORD> wait(std::chrono::milliseconds limit) const
    {
        if (!info_.hProcess || WaitForSingleObject(info_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION info_{};
};

// Opens the tray icon's menu in process `pid` and picks its last item, the
// quit, with the keyboard.
bool quit_from_tray(DWORD pid)
{
    HWND tray = window_of(pid, kTrayWindowClass);
    if (!tray)
        return false;
    PostMessageW(tray, kTrayCallbackMessage, kTrayIconId, MAKELPARAM(WM_RBUTTONUP, 0));
    HWND menu = nullptr;
    if (!wait_for([&] { return (menu = window_of(pid, L"#32768")) && IsWindowVisible(menu); }, 15s))
        return false;
    PostMessageW(menu, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    return true;
}

// The program's data folders, made afresh under the build folder, and what
// its page posts; the stand-in logs the scripts run and the program marks
// each get_state answered.
struct ProgramEnvironment {
    // A drive path: the build folder's bare Unix path is not absolute here.
    std::filesystem::path root = std::filesystem::absolute(std::filesystem::path(VX_BINARY_DIR) / "program-window");
    std::filesystem::path roaming = root / "roaming";
    std::filesystem::path local = root / "local";
    std::filesystem::path data = roaming / "com.sarn.quintarello";
    std::filesystem::path scripts = root / "scripts.txt";
    std::filesystem::path marker = root / "get_state.txt";
    std::vector<std::unique_ptr<ScopedVariable>> variables;

    explicit ProgramEnvironment(const std::wstring& page_messages)
    {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(roaming);
        std::filesystem::create_directories(local);
        const std::pair<const wchar_t*, std::wstring> set[] = {
            {L"APPDATA", roaming.wstring()},
            {L"LOCALAPPDATA", local.wstring()},
            {L"VX_STANDIN_PAGE_MESSAGE", page_messages},
            {L"VX_STANDIN_SCRIPT_LOG", scripts.wstring()},
            {L"VORNELIX_TEST_MARKER", marker.wstring()},
        };
        for (const auto& [name, value] : set)
            variables.push_back(std::make_unique<ScopedVariable>(name, value));
    }
};

TEST(ProgramWindow, ShowsItsWindowAndTrayAnswersThePageAndQuitsFromTheTray)
{
    ProgramEnvironment folders(kGetState);

    Started program(test::program_path(), {});
    ASSERT_TRUE(program.running());
    HWND main = nullptr;
    ASSERT_TRUE(wait_for([&] { return (main = window_of(program.pid(), L"VornelixWindow", L"Vornelix")); }, 60s));
    EXPECT_TRUE(wait_for([&] { return IsWindowVisible(main) != FALSE; }, 10s));
    EXPECT_TRUE(wait_for([&] { return x_windows_shown("Vornelix") == 1; }, 10s))
        << described(x_windows_shown("Vornelix"));
    EXPECT_TRUE(wait_for([&] { return window_of(program.pid(), kTrayWindowClass) != nullptr; }, 30s));

    // The page's get_state is answered by script in the main window's view
    // (the stand-in's first).
    ASSERT_TRUE(wait_for([&] { return test::read_text(folders.marker).contains("get_state main"); }, 60s));
    EXPECT_TRUE(wait_for(
        [&] { return test::read_text(folders.scripts).contains("0 window.__VX__&&window.__VX__.settle(1,true,"); },
        10s))
        << test::read_text(folders.scripts);

    ASSERT_TRUE(quit_from_tray(program.pid()));
    auto code = program.wait(30s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);
    EXPECT_THAT(test::read_text(folders.data / "session.json"), testing::HasSubstr(R"("cleanExit":true)"));
}

TEST(ProgramWindow, StartsHiddenWhenMinimizedASecondStartShowsItAndSoDoesTheTrayAfterAClose)
{
    ProgramEnvironment folders(kGetState);

    Started program(test::program_path(), {"--minimized"});
    HWND main = nullptr;
    ASSERT_TRUE(wait_for([&] { return (main = window_of(program.pid(), L"VornelixWindow", L"Vornelix")); }, 60s));
    // Its page runs all the same, out of sight.
    ASSERT_TRUE(wait_for([&] { return test::read_text(folders.marker).contains("get_state main"); }, 60s));
    EXPECT_FALSE(IsWindowVisible(main));
    EXPECT_EQ(x_windows_shown("Vornelix"), 0) << described(x_windows_shown("Vornelix"));

    auto second = test::run_program(test::program_path(), {});
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->code, 0) << second->error_output;
    EXPECT_TRUE(wait_for([&] { return IsWindowVisible(main) != FALSE; }, 10s));
    EXPECT_TRUE(wait_for([&] { return x_windows_shown("Vornelix") == 1; }, 10s));
    EXPECT_TRUE(program.running());

    // Closing hides it to the tray, whose click shows it again.
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(wait_for([&] { return !IsWindowVisible(main); }, 10s));
    EXPECT_TRUE(program.running());
    PostMessageW(window_of(program.pid(), kTrayWindowClass), kTrayCallbackMessage, kTrayIconId,
                 MAKELPARAM(WM_LBUTTONUP, 0));
    EXPECT_TRUE(wait_for([&] { return IsWindowVisible(main) != FALSE; }, 10s));

    ASSERT_TRUE(quit_from_tray(program.pid()));
    auto code = program.wait(30s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);
}

// A visible balloon: wine shows the tray's balloons as balloon tooltips of
// its desktop process.
bool balloon_shown()
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"tooltips_class32", nullptr)))
        if (IsWindowVisible(window))
            return true;
    return false;
}

TEST(ProgramWindow, AStrictSessionRefusesTheQuitWithABalloonAndTheCompanionKeepsOutOfTheFocus)
{
    // Past the first-run screens, in strict mode, a session started.
    ProgramEnvironment folders(
        LR"({"id":1,"cmd":"set_onboarded","args":{"done":true}})"
        L"\n"
        LR"({"id":2,"cmd":"set_strict_mode","args":{"enabled":true}})"
        L"\n"
        LR"({"id":3,"cmd":"start_session","args":{"pomodoro":false,"focusMin":25,"breakMin":5}})");

    // Hidden, the main window leaves the companion to show itself.
    Started program(test::program_path(), {"--minimized"});
    HWND companion = nullptr;
    ASSERT_TRUE(wait_for(
        [&] {
            return (companion = window_of(program.pid(), L"VornelixWindow", L"Vornelix Dino"))
                && IsWindowVisible(companion);
        },
        60s))
        << test::read_text(folders.scripts);
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(companion, GWL_EXSTYLE));
    EXPECT_TRUE(ex_style & WS_EX_TOPMOST);
    EXPECT_TRUE(ex_style & WS_EX_NOACTIVATE);
    EXPECT_NE(GetForegroundWindow(), companion);
    // In the primary monitor's work area, at its bottom right.
    RECT area{}, placed{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    GetWindowRect(companion, &placed);
    EXPECT_GE(placed.left, area.left);
    EXPECT_LE(placed.right, area.right);
    EXPECT_LE(placed.bottom, area.bottom);
    EXPECT_GT(placed.left, (area.left + area.right) / 2);

    ASSERT_TRUE(wait_for(
        [&] { return test::read_text(folders.scripts).contains("0 window.__VX__&&window.__VX__.settle(3,true,"); },
        30s))
        << test::read_text(folders.scripts);
    EXPECT_FALSE(balloon_shown());
    ASSERT_TRUE(quit_from_tray(program.pid()));
    EXPECT_TRUE(wait_for(balloon_shown, 10s));
    EXPECT_FALSE(program.wait(2s)) << "the strict session let the program quit";
    EXPECT_THAT(test::read_text(folders.data / "session.json"),
                testing::Not(testing::HasSubstr(R"("cleanExit":true)")));
}

} // namespace
} // namespace vx
