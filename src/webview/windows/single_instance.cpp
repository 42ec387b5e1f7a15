// The single-instance guard on Windows: a named mutex says that an instance
// runs, and a message-only window of that instance takes a second start's
// arguments and working folder as WM_COPYDATA.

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

constexpr std::size_t kMaxHandOver = 1 << 20;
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

// Sends the hand-over to the running instance's window. False when no such
// window exists (yet).
bool hand_over(const std::wstring& key, const std::vector<std::string>& args, const std::string& cwd)
{
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kSingleInstanceWindowClass, key.c_str());
    if (!window)
        return false;
    // This start was the user's last action, so it may put a window in
    // front; it lends that to the instance, which shows its main window.
    DWORD instance = 0;
    if (GetWindowThreadProcessId(window, &instance) != 0)
        AllowSetForegroundWindow(instance);
    std::string text = dump_compact(OrderedJson{{"args", args}, {"cwd", cwd}});
    COPYDATASTRUCT data{kHandOverTag, static_cast<DWORD>(text.size()), text.data()};
    DWORD_PTR answer = 0;
    // An instance that does not answer in time is alive all the same: a
    // second program beside it would write the same files, so the hand-over
    // counts as made.
    SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                        kSendTimeoutMs, &answer);
    return true;
}

} // namespace

struct SingleInstance::Impl {
    HANDLE mutex = nullptr;
    HWND window = nullptr;
    Handler handler;

    ~Impl()
    {
        if (window)
            DestroyWindow(window);
        if (mutex)
            CloseHandle(mutex);
    }

    void receive(const COPYDATASTRUCT& data)
    {
        if (data.dwData != kHandOverTag || data.cbData > kMaxHandOver || (data.cbData > 0 && !data.lpData))
            return;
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
    }
};

namespace {

LRESULT CALLBACK guard_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* impl = window_owner<SingleInstance::Impl>(window, message, lparam);
    if (message == WM_COPYDATA) {
        if (impl && lparam)
            run_filtered("second start's hand-over",
                         [&] { impl->receive(*reinterpret_cast<const COPYDATASTRUCT*>(lparam)); });
        return TRUE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

SingleInstance::SingleInstance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { }
SingleInstance::~SingleInstance() = default;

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
        if (hand_over(key, args, cwd))
            return {Outcome::handed_over, nullptr};
        if (std::chrono::steady_clock::now() >= give_up_at) {
            // An instance holds the name but never made its window: run
            // without the guard rather than not at all.
            return {Outcome::primary, nullptr};
        }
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
