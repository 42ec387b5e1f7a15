// vornelix.exe's normal start on a display of its own, against the stand-in
// WebView2 runtime registered in this test's wine prefix: its windows and
// tray, the page's first call answered, the hidden start, the second start,
// the quit from the tray, a shell that cannot take the icon yet, and
// messages posted to its windows from outside. Its data folders are the test's, under the
// build folder.
#include <windows.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "enforce/extension_files.h"
#include "platform/windows/standin.h"
#include "platform/windows/win_spawn.h"
#include "program/windows/program_runner.h"
#include "shell/windows/tray_window.h"
#include "support/fakes.h"
#include "support/windows_processes.h"
#include "webview/windows/tray_balloon.h"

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

// A window of class `type` that process `pid` made: a top-level one, or
// with HWND_MESSAGE as `parent` a message-only one.
HWND window_of(DWORD pid, const wchar_t* type, const wchar_t* title = nullptr, HWND parent = nullptr)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(parent, window, type, title))) {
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
    void end() const
    {
        if (info_.hProcess && TerminateProcess(info_.hProcess, 99))
            WaitForSingleObject(info_.hProcess, 10'000);
    }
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

// Quits `program` from its tray and waits for its clean end.
testing::AssertionResult quits_from_tray(const Started& program)
{
    if (!quit_from_tray(program.pid()))
        return testing::AssertionFailure() << "the tray's menu did not open";
    auto code = program.wait(30s);
    if (!code)
        return testing::AssertionFailure() << "the program was still running 30 s after the quit";
    if (*code != 0)
        return testing::AssertionFailure() << "the program ended with code " << *code;
    return testing::AssertionSuccess();
}

// The program's data folders, made afresh under the build folder (in the
// sub-folder `profile` when one is named), and what its page posts; the
// stand-in logs the scripts run and the program marks each get_state
// answered.
struct ProgramEnvironment {
    // A drive path: the build folder's bare Unix path is not absolute here.
    std::filesystem::path root = std::filesystem::absolute(std::filesystem::path(VX_BINARY_DIR) / "program-window");
    std::filesystem::path roaming;
    std::filesystem::path local;
    std::filesystem::path data;
    std::filesystem::path scripts = root / "scripts.txt";
    std::filesystem::path marker = root / "get_state.txt";
    std::vector<std::unique_ptr<ScopedVariable>> variables;

    explicit ProgramEnvironment(const std::wstring& page_messages, const std::wstring& profile = {})
        : roaming(root / profile / "roaming")
        , local(root / profile / "local")
        , data(roaming / "com.sarn.quintarello")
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

    // Any process on the desktop may post to the main thread's window: its
    // message only wakes the loop, whatever it carries.
    HWND tasks = window_of(program.pid(), L"VornelixMainThread", nullptr, HWND_MESSAGE);
    ASSERT_TRUE(tasks);
    for (LPARAM value : {static_cast<LPARAM>(0x4141414141), LPARAM{0}})
        EXPECT_TRUE(PostMessageW(tasks, WM_APP + 1, 0x41, value));
    EXPECT_FALSE(program.wait(2s)) << "the program ended on a foreign message";

    EXPECT_TRUE(quits_from_tray(program));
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

    EXPECT_TRUE(quits_from_tray(program));
}

TEST(ProgramWindow, UnderAProfileNamedInTurkishWritesEveryFileAndOpensTheExtensionFolder)
{
    // Letters the ANSI code page can't hold ("Ş"), and some it can.
    ProgramEnvironment folders(LR"({"id":1,"cmd":"set_onboarded","args":{"done":true}})"
                               L"\n"
                               LR"({"id":2,"cmd":"set_strict_mode","args":{"enabled":true}})"
                               L"\n"
                               LR"({"id":3,"cmd":"start_session","args":{"pomodoro":false,"focusMin":25,"breakMin":5}})"
                               L"\n"
                               LR"({"id":4,"cmd":"open_extension_folder","args":{}})",
                               L"Şükrü Gökhan");

    Started program(test::program_path(), {"--minimized"});
    ASSERT_TRUE(program.running());
    ASSERT_TRUE(wait_for(
        [&] { return test::read_text(folders.scripts).contains("window.__VX__&&window.__VX__.settle(4,"); }, 60s))
        << test::read_text(folders.scripts);
    EXPECT_TRUE(test::read_text(folders.scripts).contains("0 window.__VX__&&window.__VX__.settle(4,true,\"null\")"))
        << test::read_text(folders.scripts);

    // The guardian, started for the strict session, announces itself.
    EXPECT_TRUE(wait_for([&] { return !test::read_text(folders.data / "guardian.pid").empty(); }, 30s));
    EXPECT_THAT(test::read_text(folders.data / "settings.json"), testing::HasSubstr(R"("strictMode": true)"));
    EXPECT_THAT(test::read_text(folders.data / "session.json"), testing::HasSubstr(R"("strict":true)"));
    EXPECT_EQ(std::filesystem::file_size(folders.data / "guardian" / "VornelixGuardian.exe"),
              std::filesystem::file_size(test::program_path()));
    for (const auto& [folder, manifest] :
         {std::pair{"extension", &kChromiumManifest}, std::pair{"extension-firefox", &kFirefoxManifest}}) {
        EXPECT_EQ(test::read_text(folders.data / folder / "manifest.json"), manifest->bytes) << folder;
        for (const ExtensionFile& file : kSharedExtensionFiles)
            EXPECT_EQ(test::read_text(folders.data / folder / std::filesystem::path(file.path)), file.bytes)
                << folder << "/" << file.path;
    }

    // Ended alone, either is started again by the other.
    program.end();
    EXPECT_TRUE(test::end_until_none_comes_back([] {
        return test::processes_where([](const PROCESSENTRY32W& entry) {
            const std::wstring_view name = entry.szExeFile;
            return name == L"vornelix.exe" || name == L"VornelixGuardian.exe";
        });
    }));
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

// A shell that refuses every icon, as one that is not up yet: a
// "Shell_TrayWnd" of this process, made after wine's and so found before it,
// that answers every icon request with FALSE. It runs on a thread of its
// own, since a request waits for the answer.
class RefusingShell {
public:
    RefusingShell()
    {
        std::atomic<bool> ready = false;
        thread_ = std::thread([this, &ready] {
            WNDCLASSEXW type{};
            type.cbSize = sizeof type;
            type.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
                if (message == WM_COPYDATA)
                    return FALSE;
                if (message == WM_DESTROY)
                    PostQuitMessage(0);
                return DefWindowProcW(window, message, wparam, lparam);
            };
            type.hInstance = GetModuleHandleW(nullptr);
            type.lpszClassName = L"Shell_TrayWnd";
            RegisterClassExW(&type);
            window_ = CreateWindowExW(0, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
            ready = true;
            MSG message;
            while (window_ && GetMessageW(&message, nullptr, 0, 0) > 0)
                DispatchMessageW(&message);
        });
        while (!ready)
            std::this_thread::sleep_for(10ms);
    }
    ~RefusingShell()
    {
        if (window_)
            PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    RefusingShell(const RefusingShell&) = delete;
    RefusingShell& operator=(const RefusingShell&) = delete;

    // Found by the icon requests of every process.
    bool first() const { return window_ && FindWindowExW(nullptr, nullptr, L"Shell_TrayWnd", nullptr) == window_; }

private:
    std::thread thread_;
    HWND window_ = nullptr;
};

// The shell is up again: it says so to every top-level window, as a
// restarted shell does.
void announce_taskbar(HWND tray)
{
    PostMessageW(tray, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
}

TEST(ProgramWindow, BeforeTheShellTakesTheIconClosingHidesTheWindowAndTheTrayBringsItBack)
{
    ProgramEnvironment folders(kGetState);
    auto shell = std::make_unique<RefusingShell>();
    ASSERT_TRUE(shell->first());

    Started program(test::program_path(), {});
    HWND main = nullptr;
    ASSERT_TRUE(wait_for([&] { return (main = window_of(program.pid(), L"VornelixWindow", L"Vornelix")); }, 60s));
    ASSERT_TRUE(wait_for([&] { return test::read_text(folders.marker).contains("get_state main"); }, 60s));
    HWND tray = window_of(program.pid(), kTrayWindowClass);
    ASSERT_NE(tray, nullptr);

    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(wait_for([&] { return !IsWindowVisible(main); }, 10s));
    EXPECT_FALSE(program.wait(2s)) << "closing the window quit the program";

    shell.reset();
    announce_taskbar(tray);
    PostMessageW(tray, kTrayCallbackMessage, kTrayIconId, MAKELPARAM(WM_LBUTTONUP, 0));
    EXPECT_TRUE(wait_for([&] { return IsWindowVisible(main) != FALSE; }, 10s));

    EXPECT_TRUE(quits_from_tray(program));
}

// A notification of the first moments, before the shell takes the icon:
// the engine's warning that no browser extension is connected, 20 s into
// a focus phase that blocks a site.
TEST(ProgramWindow, ANotificationWaitsForTheIcon)
{
    ProgramEnvironment folders(
        LR"({"id":1,"cmd":"set_onboarded","args":{"done":true}})"
        L"\n"
        LR"({"id":2,"cmd":"add_custom_site","args":{"input":"news.example"}})"
        L"\n"
        LR"({"id":3,"cmd":"start_session","args":{"pomodoro":false,"focusMin":25,"breakMin":5}})");
    auto shell = std::make_unique<RefusingShell>();
    ASSERT_TRUE(shell->first());

    Started program(test::program_path(), {"--minimized"});
    ASSERT_TRUE(wait_for(
        [&] { return test::read_text(folders.scripts).contains("0 window.__VX__&&window.__VX__.settle(3,true,"); },
        60s))
        << test::read_text(folders.scripts);
    HWND tray = window_of(program.pid(), kTrayWindowClass);
    ASSERT_NE(tray, nullptr);
    std::this_thread::sleep_for(25s);
    EXPECT_FALSE(balloon_shown());

    shell.reset();
    announce_taskbar(tray);
    EXPECT_TRUE(wait_for(balloon_shown, 10s));

    EXPECT_TRUE(quits_from_tray(program));
}

// Any process on the desktop can find the tray's window by its class and
// post to it: the balloon message carries nothing the program reads.
TEST(ProgramWindow, AMessagePostedFromOutsideOnlyWakesTheTray)
{
    ProgramEnvironment folders(kGetState);
    Started program(test::program_path(), {"--minimized"});
    ASSERT_TRUE(wait_for([&] { return test::read_text(folders.marker).contains("get_state main"); }, 60s));
    HWND tray = window_of(program.pid(), kTrayWindowClass);
    ASSERT_NE(tray, nullptr);

    for (LPARAM value : {LPARAM(0x4141414141), LPARAM(0), LPARAM(-1)})
        PostMessageW(tray, kShowBalloonMessage, WPARAM(0x4141414141), value);
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(SendMessageTimeoutW(tray, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr))
        << "the tray's window no longer answers";
    EXPECT_FALSE(balloon_shown());

    EXPECT_TRUE(quits_from_tray(program));
}

// Last: the strict session's guardian outlives the test.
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
