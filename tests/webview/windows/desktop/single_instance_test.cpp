// The single-instance guard across real processes: the test program started
// again as a second start (main.cpp's --acquire).

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/windows/win_spawn.h"
#include "platform/windows/win_text.h"
#include "support/windows_pump.h"
#include "util/json.h"
#include "webview/single_instance.h"
#include "webview/windows/desktop/instance_helper.h"
#include "webview/windows/single_instance_window.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

std::filesystem::path this_program()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// A guard name no other run uses.
std::string unique_name(std::string_view what)
{
    static int next = 0;
    return "vx-test-" + std::string(what) + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(next++);
}

class Helper {
public:
    explicit Helper(const std::vector<std::string>& args, const std::string& mode = "--acquire")
    {
        std::vector<std::string> all{mode};
        all.insert(all.end(), args.begin(), args.end());
        std::wstring line = win::command_line(this_program(), all);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(this_program().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &info_)
            != FALSE;
    }
    ~Helper()
    {
        if (!started_)
            return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(info_.hProcess, 1);
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    bool started() const { return started_; }
    // Its exit code, handling this thread's messages meanwhile (the hand-over
    // waits for them); none when it is still running after `limit`.
    std::optional<int> exit_code(std::chrono::milliseconds limit = 20s)
    {
        if (!started_
            || !test::pump_until([&] { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }, limit))
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

struct Received {
    int calls = 0;
    std::vector<std::string> args;
    std::string cwd;
};

std::pair<SingleInstance::Outcome, std::unique_ptr<SingleInstance>> acquire_recording(const std::string& name,
                                                                                      Received& received)
{
    return SingleInstance::acquire(utf16_from_utf8(name), {"first.exe"}, "C:\\first",
                                   [&received](std::vector<std::string> args, std::string cwd) {
                                       ++received.calls;
                                       received.args = std::move(args);
                                       received.cwd = std::move(cwd);
                                   });
}

TEST(SingleInstance, ASecondStartHandsItsArgumentsAndFolderToTheFirst)
{
    std::string name = unique_name("hand-over");
    Received received;
    auto [outcome, guard] = acquire_recording(name, received);
    ASSERT_EQ(outcome, SingleInstance::Outcome::primary);
    ASSERT_NE(guard, nullptr);

    // Text beyond ASCII, spaces and quotes arrive as they were given.
    const std::string folder = "C:\\Users\\Ayşe\\Masaüstü \"x\"";
    Helper second({name, folder, "vornelix.exe", "--minimized", "ğüş İı", ""});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.exit_code(), test::kHandedOver);
    ASSERT_TRUE(test::pump_until([&] { return received.calls == 1; }));
    EXPECT_EQ(received.args, (std::vector<std::string>{"vornelix.exe", "--minimized", "ğüş İı", ""}));
    EXPECT_EQ(received.cwd, folder);

    // A third start finds the same instance.
    Helper third({name, "C:\\", "vornelix.exe"});
    EXPECT_EQ(third.exit_code(), test::kHandedOver);
    ASSERT_TRUE(test::pump_until([&] { return received.calls == 2; }));
    EXPECT_EQ(received.args, (std::vector<std::string>{"vornelix.exe"}));
}

TEST(SingleInstance, TheNameIsFreeAgainOnceTheInstanceIsGone)
{
    std::string name = unique_name("free");
    {
        Received received;
        auto [outcome, guard] = acquire_recording(name, received);
        ASSERT_EQ(outcome, SingleInstance::Outcome::primary);
    }
    // The next start becomes the instance, and hears the one after it.
    Helper next({name, "C:\\", "vornelix.exe"});
    Received received;
    ASSERT_TRUE(test::pump_until([&] {
        return FindWindowExW(HWND_MESSAGE, nullptr, kSingleInstanceWindowClass, utf16_from_utf8(name).c_str())
            != nullptr;
    }));
    auto [outcome, guard] = acquire_recording(name, received);
    EXPECT_EQ(outcome, SingleInstance::Outcome::handed_over);
    EXPECT_EQ(guard, nullptr);
    EXPECT_EQ(next.exit_code(), test::kPrimaryReached);
    EXPECT_EQ(received.calls, 0);
}

// The instance takes a message up to the limit; a longer one is never sent,
// and the second start ends as refused instead of as handed over. The
// instance goes on taking hand-overs.
TEST(SingleInstance, AHandOverPastTheLimitIsRefusedAndTheInstanceGoesOn)
{
    std::string name = unique_name("limit");
    Received received;
    auto [outcome, guard] = acquire_recording(name, received);
    ASSERT_EQ(outcome, SingleInstance::Outcome::primary);

    const std::string cwd = "C:\\";
    const std::size_t framing = dump_compact(OrderedJson{{"args", std::vector<std::string>{""}}, {"cwd", cwd}}).size();
    const std::size_t at_limit = kMaxHandOverBytes - framing;
    // clang-format off
    const std::pair<std::size_t, int> cases[] = {
        {at_limit,     test::kHandedOver},
        {at_limit + 1, test::kRefused},
    };
    // clang-format on
    for (const auto& [length, code] : cases) {
        const int calls_before = received.calls;
        Helper second({name, cwd, std::to_string(length)}, "--acquire-filled");
        EXPECT_EQ(second.exit_code(), code) << length;
        const int calls = code == test::kHandedOver ? calls_before + 1 : calls_before;
        EXPECT_TRUE(test::pump_until([&] { return received.calls == calls; })) << length;
        if (code == test::kHandedOver && received.calls == calls) {
            ASSERT_EQ(received.args.size(), 1u);
            EXPECT_EQ(received.args[0].size(), length);
        }
    }

    Helper next({name, "C:\\next", "vornelix.exe"});
    EXPECT_EQ(next.exit_code(), test::kHandedOver);
    ASSERT_TRUE(test::pump_until([&] { return received.calls == 2; }));
    EXPECT_EQ(received.cwd, "C:\\next");
}

// An instance holds the name but never makes its window (hung before it,
// or not ours): a start must not run beside it unguarded.
TEST(SingleInstance, ANameHeldWithoutAWindowRefusesTheStart)
{
    std::string name = unique_name("no-window");
    HANDLE held = CreateMutexW(nullptr, FALSE, (L"Local\\" + utf16_from_utf8(name)).c_str());
    ASSERT_NE(held, nullptr);
    Helper second({name, "C:\\", "vornelix.exe"});
    EXPECT_EQ(second.exit_code(), test::kRefused);
    CloseHandle(held);
}

TEST(SingleInstance, OfTwoStartsAtOnceOneRunsAndTheOtherHandsOver)
{
    for (int round = 0; round < 3; ++round) {
        std::string name = unique_name("race");
        Helper a({name, "C:\\a", "vornelix.exe"});
        Helper b({name, "C:\\b", "vornelix.exe"});
        std::vector<std::optional<int>> codes{a.exit_code(), b.exit_code()};
        std::ranges::sort(codes);
        EXPECT_EQ(codes, (std::vector<std::optional<int>>{test::kHandedOver, test::kPrimaryReached}))
            << "round " << round;
    }
}

TEST(SingleInstance, AMessageNotOfOursIsIgnoredAndBrokenDataReadsAsEmpty)
{
    std::string name = unique_name("foreign");
    Received received;
    auto [outcome, guard] = acquire_recording(name, received);
    ASSERT_EQ(outcome, SingleInstance::Outcome::primary);
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kSingleInstanceWindowClass, utf16_from_utf8(name).c_str());
    ASSERT_NE(window, nullptr);

    std::string text = R"({"args":["x"],"cwd":"C:\\"})";
    COPYDATASTRUCT foreign{0x1234, static_cast<DWORD>(text.size()), text.data()};
    // The answer tells a second start whether its hand-over was taken.
    EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&foreign)), FALSE);
    EXPECT_EQ(received.calls, 0);

    std::string broken = R"({"args":["x"],"cwd":)";
    COPYDATASTRUCT ours{kHandOverTag, static_cast<DWORD>(broken.size()), broken.data()};
    EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&ours)), TRUE);
    EXPECT_EQ(received.calls, 1); // still a second start: the window comes forward
    EXPECT_TRUE(received.args.empty());
    EXPECT_TRUE(received.cwd.empty());
}

// The installer's quit request gets the quit handler's answer as the
// numbers the installer reads; before a handler is set, as while the
// program is not ready, the answer asks the installer to ask again.
TEST(SingleInstance, AQuitRequestGetsTheQuitHandlersAnswer)
{
    std::string name = unique_name("quit");
    Received received;
    auto [outcome, guard] = acquire_recording(name, received);
    ASSERT_NE(guard, nullptr);
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kSingleInstanceWindowClass, utf16_from_utf8(name).c_str());
    ASSERT_NE(window, nullptr);
    const UINT request = RegisterWindowMessageW(kQuitRequestName);
    EXPECT_EQ(SendMessageW(window, request, 0, 0), kQuitAnswerNotReady);

    using Answer = SingleInstance::QuitAnswer;
    // clang-format off
    const std::pair<Answer, LRESULT> cases[] = {
        {Answer::quitting,  kQuitAnswerQuitting},
        {Answer::refused,   kQuitAnswerRefused},
        {Answer::not_ready, kQuitAnswerNotReady},
    };
    // clang-format on
    for (const auto& [answer, sent] : cases) {
        int asked = 0;
        guard->answer_quit_requests([&asked, answer] {
            ++asked;
            return answer;
        });
        EXPECT_EQ(SendMessageW(window, request, 0, 0), sent);
        EXPECT_EQ(asked, 1);
    }
    EXPECT_EQ(received.calls, 0);
}

} // namespace
} // namespace vx
