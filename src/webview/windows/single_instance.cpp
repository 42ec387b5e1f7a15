// The single-instance guard on Windows: a named mutex says that an instance
// runs, and a message-only window of that instance takes a second start's
// arguments and working folder as WM_COPYDATA, and an installer's request to
// quit as a registered message.

#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/windows/win_text.h"
#include "util/json.h"
#include "webview/exception_filter.h"
#include "webview/single_instance.h"
#include "webview/windows/single_instance_window.h"
#include "webview/windows/window_class.h"

namespace vx {

namespace {

// How long a second start looks for the window of an instance whose mutex
// exists: the first start makes its window right after its mutex.
constexpr auto kFindWindowFor = std::chrono::seconds(5);
constexpr UINT kSendTimeoutMs = 5000;

std::wstring guard_key(const std::filesystem::path& name)
{
    // Backslashes would name a kernel object namespace.
    std::wstring key = name.wstring();
    for (wchar_t& c : key)
        if (c == L'\\')
            c = L'/';
    return key;
}

// What became of a hand-over. An instance that has not made its window yet
// may still make it; one that did not take the message runs all the same.
enum class HandOver { made, no_window, refused };

HandOver hand_over(const std::wstring& key, const std::vector<std::string>& args, const std::string& cwd)
{
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kSingleInstanceWindowClass, key.c_str());
    if (!window)
        return HandOver::no_window;
    std::string text = dump_compact(OrderedJson{{"args", args}, {"cwd", cwd}});
    // The instance would drop a longer message.
    if (text.size() > kMaxHandOverBytes)
        return HandOver::refused;
    // This start was the user's last action, so it may put a window in
    // front; it lends that to the instance, which shows its main window.
    DWORD instance = 0;
    if (GetWindowThreadProcessId(window, &instance) != 0)
        AllowSetForegroundWindow(instance);
    COPYDATASTRUCT data{kHandOverTag, static_cast<DWORD>(text.size()), text.data()};
    DWORD_PTR answer = FALSE;
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                            kSendTimeoutMs, &answer)
        == 0) {
        // An instance that ended meanwhile leaves the name to this start; a
        // hung one runs all the same.
        return IsWindow(window) ? HandOver::refused : HandOver::no_window;
    }
    return answer == TRUE ? HandOver::made : HandOver::refused;
}

} // namespace

struct SingleInstance::Impl {
    HANDLE mutex = nullptr;
    HWND window = nullptr;
    Handler handler;
    QuitHandler quit_handler;

    ~Impl()
    {
        if (window)
            DestroyWindow(window);
        if (mutex)
            CloseHandle(mutex);
    }

    // The answer is the second start's: TRUE when the message was taken.
    LRESULT receive(const COPYDATASTRUCT& data)
    {
        if (data.dwData != kHandOverTag || data.cbData > kMaxHandOverBytes || (data.cbData > 0 && !data.lpData))
            return FALSE;
        std::string text(static_cast<const char*>(data.lpData), data.cbData);
        // The second start goes on ending while the handler runs.
        ReplyMessage(TRUE);
        std::vector<std::string> args;
        std::string cwd;
        if (auto json = parse_json_strict(text); json && json->is_object()) {
            const Json& value = *json;
            read_string_list(value.contains("args") ? &value["args"] : nullptr, args);
            read_string(value.contains("cwd") ? &value["cwd"] : nullptr, cwd);
        }
        if (handler)
            handler(std::move(args), std::move(cwd));
        return TRUE;
    }

    // The answer goes back only once the quit's steps have run: the
    // installer then just waits for the process to end.
    LRESULT answer_quit_request() const
    {
        if (!quit_handler)
            return kQuitAnswerNotReady;
        switch (quit_handler()) {
        case QuitAnswer::quitting:
            return kQuitAnswerQuitting;
        case QuitAnswer::refused:
            return kQuitAnswerRefused;
        case QuitAnswer::not_ready:
            return kQuitAnswerNotReady;
        }
        return kQuitAnswerNotReady;
    }
};

namespace {

LRESULT CALLBACK guard_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    static const UINT quit_request = RegisterWindowMessageW(kQuitRequestName);
    auto* impl = window_owner<SingleInstance::Impl>(window, message, lparam);
    if (message == quit_request && quit_request != 0) {
        LRESULT answer = kQuitAnswerNotReady;
        if (impl)
            run_filtered("installer's quit request", [&] { answer = impl->answer_quit_request(); });
        return answer;
    }
    if (message == WM_COPYDATA) {
        // A throw before the reply leaves FALSE; after it the reply stands.
        LRESULT taken = FALSE;
        if (impl && lparam)
            run_filtered("second start's hand-over",
                         [&] { taken = impl->receive(*reinterpret_cast<const COPYDATASTRUCT*>(lparam)); });
        return taken;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

SingleInstance::SingleInstance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { }
SingleInstance::~SingleInstance() = default;

void SingleInstance::answer_quit_requests(QuitHandler handler)
{
    impl_->quit_handler = std::move(handler);
}

std::filesystem::path SingleInstance::default_socket_path(std::string_view identifier)
{
    return std::filesystem::path(utf16_from_utf8(identifier));
}

std::pair<SingleInstance::Outcome, std::unique_ptr<SingleInstance>> SingleInstance::acquire(
    const std::filesystem::path& name, const std::vector<std::string>& args, const std::string& cwd, Handler handler)
{
    const std::wstring key = guard_key(name);
    const std::wstring mutex_name = L"Local\\" + key;
    auto impl = std::make_unique<Impl>();
    const auto give_up_at = std::chrono::steady_clock::now() + kFindWindowFor;
    for (;;) {
        impl->mutex = CreateMutexW(nullptr, FALSE, mutex_name.c_str());
        if (!impl->mutex)
            return {Outcome::primary, nullptr}; // no guard can be set up: run without one
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
        CloseHandle(impl->mutex);
        impl->mutex = nullptr;
        const HandOver handed = hand_over(key, args, cwd);
        if (handed == HandOver::made)
            return {Outcome::handed_over, nullptr};
        // Whoever holds the name runs: a start beside it would write the
        // same files.
        if (handed == HandOver::refused || std::chrono::steady_clock::now() >= give_up_at)
            return {Outcome::refused, nullptr};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    impl->handler = std::move(handler);
    if (register_window_class(kSingleInstanceWindowClass, guard_window_procedure)) {
        impl->window = CreateWindowExW(0, kSingleInstanceWindowClass, key.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), impl.get());
    }
    return {Outcome::primary, std::unique_ptr<SingleInstance>(new SingleInstance(std::move(impl)))};
}

} // namespace vx
