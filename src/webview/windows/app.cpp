// The web-view application on Windows: a Win32 window per label, each with
// a WebView2 web view showing the embedded page from the program's own
// origin, answered through web-resource-requested; commands from the page
// over chrome.webview.postMessage, replies and events by script.
#include "webview/app.h"

#include <windows.h>

#include <shellscalingapi.h>
#include <shlwapi.h>

#include <cassert>
#include <cstdio>
#include <map>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "platform/windows/win_text.h"
#include "webview/assets.h"
#include "webview/bridge_script.h"
#include "webview/exception_filter.h"
#include "webview/main_thread.h"
#include "webview/page_call_dispatch.h"
#include "webview/page_calls.h"
#include "webview/plugin_commands.h"
#include "webview/updater/plugin.h"
#include "webview/updater/updater.h"
#include "webview/windows/webview2/handler.h"
#include "webview/windows/webview2_runtime.h"

namespace vx {

namespace {

// The program's own origin. The first web-view interfaces know no custom
// schemes, so the page lives on a host name that never leaves the machine:
// every request to it is answered from the embedded table.
constexpr std::wstring_view kPageOrigin = L"https://vornelix.localhost";
constexpr wchar_t kWindowClass[] = L"VornelixWindow";
constexpr int kIconResource = 32512;

void assert_on_main()
{
    assert(on_main_thread() && "a main-thread-only method of the web-view application ran on another thread");
}

// A document of our origin: the origin followed by a path, nothing else.
bool is_own_page(std::wstring_view uri)
{
    return uri.size() > kPageOrigin.size() && uri.starts_with(kPageOrigin) && uri[kPageOrigin.size()] == L'/';
}

// The path of one of our addresses, without its query or fragment.
std::string page_path(std::wstring_view uri)
{
    std::wstring_view path = uri.substr(kPageOrigin.size());
    path = path.substr(0, path.find_first_of(L"?#"));
    return utf8_from_utf16(path);
}

} // namespace

// A window of ours; outside the anonymous namespace since App::Impl, which
// has linkage, holds them.
struct WindowRecord {
    std::string label;
    // Tells the document that sent a call apart from a later one: after a
    // reload, or in a later window under the same label.
    std::uint64_t serial = 0;
    WindowConfig config;
    HWND window = nullptr;
    wv2::ICoreWebView2Controller* controller = nullptr;
    wv2::ICoreWebView2* view = nullptr;
    App::Impl* owner = nullptr;
};

namespace {

int dpi_of(HWND window)
{
    UINT dpi = window ? GetDpiForWindow(window) : GetDpiForSystem();
    return dpi ? static_cast<int>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// The outer size of a window whose client area is `width` x `height`
// logical pixels at `dpi`.
SIZE outer_size(int width, int height, DWORD style, DWORD ex_style, int dpi)
{
    RECT rect{0, 0, MulDiv(width, dpi, USER_DEFAULT_SCREEN_DPI), MulDiv(height, dpi, USER_DEFAULT_SCREEN_DPI)};
    AdjustWindowRectExForDpi(&rect, style, FALSE, ex_style, static_cast<UINT>(dpi));
    return {rect.right - rect.left, rect.bottom - rect.top};
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

} // namespace

struct App::Impl {
    App& app;
    CommandHandler handler;
    PoolPredicate on_pool;
    WindowEventHandler on_window_event;
    std::function<std::expected<void, std::string>(App&)> setup;
    std::map<std::string, std::unique_ptr<WindowRecord>, std::less<>> windows;
    std::uint64_t next_serial = 0;
    boost::asio::thread_pool pool{4};
    updater::Updater updater{updater::program_updater_settings(app.context().updater)};
    const PluginCommands plugins = program_plugin_commands(updater);
    std::optional<wv2::LoadedRuntime> runtime;
    wv2::ICoreWebView2Environment* environment = nullptr;
    int exit_code = 0;
    // Set by exit(): the loop ends even while other work keeps arriving,
    // which the quit message, looked at only when nothing else waits, would
    // not.
    bool quit = false;
    std::optional<std::optional<Icon>> icon; // read on first use
    // Callbacks that come after the App is gone find this false.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    explicit Impl(App& owner) : app(owner) { }

    WindowRecord* find(std::string_view label) const
    {
        auto it = windows.find(label);
        return it == windows.end() ? nullptr : it->second.get();
    }

    // The window that sent a call, if it still shows the same document.
    WindowRecord* find(std::string_view label, std::uint64_t serial) const
    {
        WindowRecord* record = find(label);
        return record && record->serial == serial ? record : nullptr;
    }

    void evaluate(WindowRecord& record, const std::string& script)
    {
        if (!record.view)
            return; // no page yet to hear it
        auto* done = wv2::ScriptCompleted::make(wv2::kIidExecuteScriptCompletedHandler, {});
        record.view->lpVtbl->ExecuteScript(record.view, utf16_from_utf8(script).c_str(), done);
        wv2::ScriptCompleted::drop(done);
    }

    // Main thread. The id is a number chosen by the page; the value is
    // JSON text wrapped once more as a JSON string.
    void settle(std::string_view label, std::uint64_t serial, std::int64_t id, const CommandResult& result)
    {
        WindowRecord* record = find(label, serial);
        if (!record)
            return;
        evaluate(*record, settle_script(id, result));
    }

    void reply_later(std::string label, std::uint64_t serial, std::int64_t id, CommandResult result)
    {
        post_to_main([alive = alive, this, label = std::move(label), serial, id, result = std::move(result)] {
            if (alive->load())
                settle(label, serial, id, result);
        });
    }

    void handle_message(std::string label, std::uint64_t serial, const std::string& text);
    std::expected<void, std::string> create(const WindowConfig& config);
    void attach_view(WindowRecord& record);
    void set_up_view(WindowRecord& record, wv2::ICoreWebView2Controller* controller);
    void answer_request(wv2::ICoreWebView2WebResourceRequestedEventArgs* args);
    void environment_ready(HRESULT result, wv2::ICoreWebView2Environment* created);
    void fail_start(const std::string& detail);
    void drop_view(WindowRecord& record);
    void window_gone(WindowRecord* record);
    LRESULT on_message(WindowRecord& record, UINT message, WPARAM wparam, LPARAM lparam);
};

namespace {

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTW*>(lparam);
        // The record knows its window from its first message on.
        static_cast<WindowRecord*>(created->lpCreateParams)->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* record = reinterpret_cast<WindowRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!record)
        return DefWindowProcW(window, message, wparam, lparam);
    LRESULT result = 0;
    run_filtered("window message", [&] { result = record->owner->on_message(*record, message, wparam, lparam); });
    return result;
}

void register_window_class()
{
    static const bool registered = [] {
        WNDCLASSEXW type{sizeof(WNDCLASSEXW)};
        type.lpfnWndProc = window_proc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = kWindowClass;
        type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The program's icon group, where the executable has one.
        type.hIcon = static_cast<HICON>(LoadImageW(type.hInstance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
        type.hIconSm = static_cast<HICON>(LoadImageW(type.hInstance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        RegisterClassExW(&type);
        return true;
    }();
    (void)registered;
}

// Each window follows its monitor's scale; older systems without the
// second per-monitor mode get the first.
void become_dpi_aware()
{
    if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

} // namespace

LRESULT App::Impl::on_message(WindowRecord& record, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CLOSE: {
        WindowEvent event{WindowEventKind::close_requested};
        if (on_window_event)
            run_filtered("close handler", [&] { on_window_event(record.label, event); });
        if (!event.prevent_close)
            DestroyWindow(record.window);
        return 0;
    }
    case WM_ACTIVATE: {
        const LRESULT result = DefWindowProcW(record.window, message, wparam, lparam);
        const bool active = LOWORD(wparam) != WA_INACTIVE;
        // The keyboard goes on to the page, not to the frame around it.
        if (active && record.controller)
            record.controller->lpVtbl->MoveFocus(record.controller, wv2::move_focus_programmatic);
        WindowEvent event{WindowEventKind::focus_changed, active};
        if (on_window_event)
            run_filtered("focus handler", [&] { on_window_event(record.label, event); });
        return result;
    }
    case WM_SIZE:
        if (record.controller) {
            RECT bounds;
            GetClientRect(record.window, &bounds);
            record.controller->lpVtbl->put_Bounds(record.controller, bounds);
        }
        return 0;
    case WM_MOVE:
        if (record.controller)
            record.controller->lpVtbl->NotifyParentWindowPositionChanged(record.controller);
        return 0;
    case WM_SHOWWINDOW:
        if (record.controller)
            record.controller->lpVtbl->put_IsVisible(record.controller, wparam ? TRUE : FALSE);
        break;
    case WM_GETMINMAXINFO:
        if (record.config.min_width || record.config.min_height) {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            SIZE least
                = outer_size(record.config.min_width.value_or(0), record.config.min_height.value_or(0),
                             static_cast<DWORD>(GetWindowLongPtrW(record.window, GWL_STYLE)),
                             static_cast<DWORD>(GetWindowLongPtrW(record.window, GWL_EXSTYLE)), dpi_of(record.window));
            limits->ptMinTrackSize = {least.cx, least.cy};
        }
        return 0;
    case WM_DPICHANGED: {
        // The system's suggestion keeps the window's logical size.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(record.window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(record.window, GWLP_USERDATA, 0);
        window_gone(&record);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(record.window, message, wparam, lparam);
}

std::expected<void, std::string> App::Impl::create(const WindowConfig& config)
{
    if (find(config.label))
        return std::unexpected("a window labelled " + config.label + " already exists");
    auto record = std::make_unique<WindowRecord>();
    record->label = config.label;
    record->serial = ++next_serial;
    record->config = config;
    record->owner = this;

    DWORD style = config.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    if (!config.resizable)
        style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
    DWORD ex_style = 0;
    if (config.always_on_top)
        ex_style |= WS_EX_TOPMOST;
    if (config.skip_taskbar)
        ex_style |= WS_EX_TOOLWINDOW;
    if (!config.focusable)
        ex_style |= WS_EX_NOACTIVATE;
    // Sized for the system's scale; a window that opens on another monitor
    // is resized by WM_DPICHANGED.
    SIZE size = outer_size(config.width, config.height, style, ex_style, dpi_of(nullptr));
    HWND window
        = CreateWindowExW(ex_style, kWindowClass, utf16_from_utf8(config.title).c_str(), style, CW_USEDEFAULT,
                          CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), record.get());
    if (!window)
        return std::unexpected("the window " + config.label
                               + " could not be created: " + system_error_text(GetLastError()));
    record->window = window;
    WindowRecord& made = *record;
    windows.emplace(config.label, std::move(record));
    if (config.visible)
        ShowWindow(window, config.focus && config.focusable ? SW_SHOW : SW_SHOWNOACTIVATE);
    attach_view(made);
    return {};
}

// The web view comes when the environment is there; windows made before
// get theirs then.
void App::Impl::attach_view(WindowRecord& record)
{
    if (!environment || record.controller)
        return;
    auto* done = wv2::ControllerCompleted::make(
        wv2::kIidControllerCompletedHandler,
        [this, alive = alive, label = record.label,
         window = record.window](HRESULT result, wv2::ICoreWebView2Controller* controller) -> HRESULT {
            if (!alive->load())
                return S_OK;
            WindowRecord* target = find(label);
            if (!target || target->window != window)
                return S_OK; // the window went meanwhile
            if (FAILED(result) || !controller) {
                std::fprintf(stderr, "web view: the window %s got no web view (0x%08lx)\n", label.c_str(),
                             static_cast<unsigned long>(result));
                return S_OK;
            }
            run_filtered("web view set-up", [&] { set_up_view(*target, controller); });
            return S_OK;
        });
    HRESULT result = environment->lpVtbl->CreateCoreWebView2Controller(environment, record.window, done);
    wv2::ControllerCompleted::drop(done);
    if (FAILED(result))
        std::fprintf(stderr, "web view: the window %s got no web view (0x%08lx)\n", record.label.c_str(),
                     static_cast<unsigned long>(result));
}

void App::Impl::set_up_view(WindowRecord& record, wv2::ICoreWebView2Controller* controller)
{
    using namespace wv2;
    controller->lpVtbl->AddRef(controller);
    record.controller = controller;
    ICoreWebView2* view = nullptr;
    if (FAILED(controller->lpVtbl->get_CoreWebView2(controller, &view)) || !view)
        return;
    record.view = view;

    if (record.config.transparent) {
        ICoreWebView2Controller2* second = nullptr;
        if (SUCCEEDED(
                controller->lpVtbl->QueryInterface(controller, kIidController2, reinterpret_cast<void**>(&second)))) {
            second->lpVtbl->put_DefaultBackgroundColor(second, Color{0, 0, 0, 0});
            second->lpVtbl->controller.Release(reinterpret_cast<ICoreWebView2Controller*>(second));
        }
    }
    ICoreWebView2Settings* settings = nullptr;
    if (SUCCEEDED(view->lpVtbl->get_Settings(view, &settings)) && settings) {
        settings->lpVtbl->put_IsWebMessageEnabled(settings, TRUE);
        settings->lpVtbl->put_AreDevToolsEnabled(settings, app.context().devtools ? TRUE : FALSE);
        settings->lpVtbl->put_IsZoomControlEnabled(settings, FALSE);
        // The page talks to us through messages only.
        settings->lpVtbl->put_AreHostObjectsAllowed(settings, FALSE);
        settings->lpVtbl->Release(settings);
    }

    const std::string label = record.label;
    EventRegistrationToken token{};
    auto* starting = NavigationStarting::make(
        kIidNavigationStartingHandler,
        [this, alive = alive, label](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
            CoString uri;
            args->lpVtbl->get_Uri(args, uri.put());
            if (is_own_page(uri.view())) {
                if (WindowRecord* target = alive->load() ? find(label) : nullptr)
                    target->serial = ++next_serial;
                return S_OK;
            }
            // Everything else stays out of the web view.
            args->lpVtbl->put_Cancel(args, TRUE);
            return S_OK;
        });
    view->lpVtbl->add_NavigationStarting(view, starting, &token);
    NavigationStarting::drop(starting);

    auto* completed = NavigationCompleted::make(
        kIidNavigationCompletedHandler,
        [label](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
            BOOL success = TRUE;
            args->lpVtbl->get_IsSuccess(args, &success);
            if (!success) {
                int status = 0;
                args->lpVtbl->get_WebErrorStatus(args, &status);
                std::fprintf(stderr, "web view: the page of %s did not load (status %d)\n", label.c_str(), status);
            }
            return S_OK;
        });
    view->lpVtbl->add_NavigationCompleted(view, completed, &token);
    NavigationCompleted::drop(completed);

    // No window of the runtime's own ever opens.
    auto* new_window = NewWindowRequested::make(
        kIidNewWindowRequestedHandler, [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
            args->lpVtbl->put_Handled(args, TRUE);
            return S_OK;
        });
    view->lpVtbl->add_NewWindowRequested(view, new_window, &token);
    NewWindowRequested::drop(new_window);

    auto* message = WebMessageReceived::make(
        kIidWebMessageReceivedHandler,
        [this, alive = alive, label](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
            WindowRecord* target = alive->load() ? find(label) : nullptr;
            if (!target)
                return S_OK;
            // Commands are accepted only from documents of our own origin.
            CoString source;
            if (FAILED(args->lpVtbl->get_Source(args, source.put())) || !is_own_page(source.view()))
                return S_OK;
            CoString text;
            if (FAILED(args->lpVtbl->TryGetWebMessageAsString(args, text.put())))
                return S_OK;
            // Handled outside the runtime's callback.
            post_to_main([this, alive, label, serial = target->serial, text = utf8_from_utf16(text.view())] {
                if (alive->load())
                    handle_message(label, serial, text);
            });
            return S_OK;
        });
    view->lpVtbl->add_WebMessageReceived(view, message, &token);
    WebMessageReceived::drop(message);

    auto* resource = WebResourceRequested::make(
        kIidWebResourceRequestedHandler,
        [this, alive = alive](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
            if (alive->load())
                run_filtered("page request", [&] { answer_request(args); });
            return S_OK;
        });
    view->lpVtbl->add_WebResourceRequested(view, resource, &token);
    WebResourceRequested::drop(resource);
    view->lpVtbl->AddWebResourceRequestedFilter(view, (std::wstring(kPageOrigin) + L"/*").c_str(),
                                                web_resource_context_all);

    // A renderer that died leaves a blank window: the page loads again.
    auto* failed = ProcessFailed::make(
        kIidProcessFailedHandler,
        [this, alive = alive, label](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
            ProcessFailedKind kind = browser_process_exited;
            args->lpVtbl->get_ProcessFailedKind(args, &kind);
            std::fprintf(stderr, "web view: a process of %s failed (kind %d)\n", label.c_str(), static_cast<int>(kind));
            WindowRecord* target = alive->load() ? find(label) : nullptr;
            if (target && target->view && kind == render_process_exited) {
                std::wstring start = std::wstring(kPageOrigin) + L"/" + utf16_from_utf8(target->config.url);
                target->view->lpVtbl->Navigate(target->view, start.c_str());
            }
            return S_OK;
        });
    view->lpVtbl->add_ProcessFailed(view, failed, &token);
    ProcessFailed::drop(failed);

    auto add_script = [&](std::string_view script) {
        auto* added
            = AddedScriptCompleted::make(kIidAddScriptCompletedHandler, [label](HRESULT result, LPCWSTR) -> HRESULT {
                  if (FAILED(result))
                      std::fprintf(stderr,
                                   "web view: a start script of %s was refused "
                                   "(0x%08lx)\n",
                                   label.c_str(), static_cast<unsigned long>(result));
                  return S_OK;
              });
        view->lpVtbl->AddScriptToExecuteOnDocumentCreated(view, utf16_from_utf8(script).c_str(), added);
        AddedScriptCompleted::drop(added);
    };
    add_script(kBridgeScript);
    if (!record.config.init_script.empty())
        add_script(record.config.init_script);

    RECT bounds;
    GetClientRect(record.window, &bounds);
    controller->lpVtbl->put_Bounds(controller, bounds);
    controller->lpVtbl->put_IsVisible(controller, IsWindowVisible(record.window));
    std::wstring start = std::wstring(kPageOrigin) + L"/" + utf16_from_utf8(record.config.url);
    view->lpVtbl->Navigate(view, start.c_str());
    if (GetForegroundWindow() == record.window)
        controller->lpVtbl->MoveFocus(controller, move_focus_programmatic);
}

// A request to our origin: the asset of its path under the table's lookup
// rules, or 404 when nothing answers. Nothing of ours goes to the network.
void App::Impl::answer_request(wv2::ICoreWebView2WebResourceRequestedEventArgs* args)
{
    using namespace wv2;
    ICoreWebView2WebResourceRequest* request = nullptr;
    if (FAILED(args->lpVtbl->get_Request(args, &request)) || !request)
        return;
    CoString uri;
    request->lpVtbl->get_Uri(request, uri.put());
    request->lpVtbl->Release(request);
    if (!is_own_page(uri.view()) || !environment)
        return;
    std::string path = page_path(uri.view());
    std::optional<ServedAsset> asset;
    if (app.context().assets)
        asset = serve_asset(*app.context().assets, path.empty() ? "/" : path);
    IStream* content = nullptr;
    std::wstring headers;
    if (asset) {
        content = SHCreateMemStream(reinterpret_cast<const BYTE*>(asset->bytes.data()),
                                    static_cast<UINT>(asset->bytes.size()));
        headers = L"Content-Type: " + utf16_from_utf8(asset->content_type);
    }
    ICoreWebView2WebResourceResponse* response = nullptr;
    HRESULT made = environment->lpVtbl->CreateWebResourceResponse(
        environment, content, asset ? 200 : 404, asset ? L"OK" : L"Not Found", headers.c_str(), &response);
    if (content)
        content->Release();
    if (SUCCEEDED(made) && response) {
        args->lpVtbl->put_Response(args, response);
        response->lpVtbl->Release(response);
    }
}

void App::Impl::handle_message(std::string label, std::uint64_t serial, const std::string& text)
{
    dispatch_page_call(*this, std::move(label), serial, text);
}

void App::Impl::environment_ready(HRESULT result, wv2::ICoreWebView2Environment* created)
{
    if (FAILED(result) || !created) {
        fail_start("creating the WebView2 environment failed (" + system_error_text(static_cast<DWORD>(result)) + ")");
        return;
    }
    created->lpVtbl->AddRef(created);
    environment = created;
    for (auto& [label, record] : windows)
        attach_view(*record);
}

// The runtime is there but can't make a web view: the same message as for a
// damaged runtime, and the same exit.
void App::Impl::fail_start(const std::string& detail)
{
    wv2::show_message_box(L"Vornelix", wv2::runtime_missing_text({wv2::RuntimeProblem::library_missing, detail}));
    app.exit(wv2::kNoRuntimeExitCode);
}

void App::Impl::drop_view(WindowRecord& record)
{
    if (record.view)
        record.view->lpVtbl->Release(record.view);
    if (record.controller) {
        record.controller->lpVtbl->Close(record.controller);
        record.controller->lpVtbl->Release(record.controller);
    }
    record.view = nullptr;
    record.controller = nullptr;
}

// The record goes with its window; later requests find nothing.
void App::Impl::window_gone(WindowRecord* record)
{
    auto it = windows.find(record->label);
    if (it == windows.end() || it->second.get() != record)
        return;
    auto owned = std::move(it->second);
    windows.erase(it);
    drop_view(*owned);
}

App::App(AppContext context) : context_(std::move(context)), impl_(std::make_unique<Impl>(*this))
{
    // Before the first window of the process, the main thread's own included.
    become_dpi_aware();
    mark_main_thread();
    register_window_class();
}

App::~App()
{
    impl_->alive->store(false);
    impl_->updater.cancel();
    impl_->pool.join();
    for (auto& [label, record] : impl_->windows) {
        SetWindowLongPtrW(record->window, GWLP_USERDATA, 0);
        impl_->drop_view(*record);
        DestroyWindow(record->window);
    }
    impl_->windows.clear();
    if (impl_->environment)
        impl_->environment->lpVtbl->Release(impl_->environment);
}

const std::optional<Icon>& App::default_icon() const
{
    assert_on_main();
    if (impl_->icon)
        return *impl_->icon;
    impl_->icon.emplace();
    const int width = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;
    const int height = GetSystemMetrics(SM_CYICON) > 0 ? GetSystemMetrics(SM_CYICON) : 32;
    HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                               width, height, LR_DEFAULTCOLOR));
    if (!icon)
        return *impl_->icon;
    ICONINFO info{};
    if (GetIconInfo(icon, &info) && info.hbmColor) {
        BITMAPINFO format{};
        format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        auto read = [&](HBITMAP bitmap, std::vector<std::uint8_t>& out) {
            out.assign(static_cast<std::size_t>(width) * height * 4, 0);
            return GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), out.data(), &format, DIB_RGB_COLORS)
                == height;
        };
        std::vector<std::uint8_t> pixels, mask;
        bool ok = read(info.hbmColor, pixels);
        bool any_alpha = false;
        for (std::size_t i = 3; ok && i < pixels.size() && !any_alpha; i += 4)
            any_alpha = pixels[i] != 0;
        if (ok && !any_alpha)
            ok = info.hbmMask && read(info.hbmMask, mask);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        if (ok) {
            icon_pixels_to_rgba(pixels, mask);
            impl_->icon->emplace(Icon{width, height, std::move(pixels)});
        }
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    return *impl_->icon;
}

void App::set_command_handler(CommandHandler handler, PoolPredicate on_pool)
{
    impl_->handler = std::move(handler);
    impl_->on_pool = std::move(on_pool);
}

void App::set_window_event_handler(WindowEventHandler handler)
{
    impl_->on_window_event = std::move(handler);
}

void App::set_setup(std::function<std::expected<void, std::string>(App&)> setup)
{
    impl_->setup = std::move(setup);
}

int App::run()
{
    // Without a usable runtime: one message, nothing written, a fixed code.
    auto runtime = wv2::require_runtime(wv2::runtime_search_from_environment(), wv2::show_message_box);
    if (!runtime)
        return runtime.error();
    impl_->runtime = std::move(*runtime);
    // The web view lives in a single-threaded apartment on this thread.
    const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    for (const WindowConfig& config : context_.windows) {
        if (auto created = impl_->create(config); !created) {
            std::fprintf(stderr, "error while running the application: %s\n", created.error().c_str());
            return 1;
        }
    }
    const std::filesystem::path data = wv2::user_data_folder(context_.identifier);
    auto* ready = wv2::EnvironmentCompleted::make(
        wv2::kIidEnvironmentCompletedHandler,
        [impl = impl_.get(), alive = impl_->alive](HRESULT result, wv2::ICoreWebView2Environment* created) -> HRESULT {
            if (alive->load())
                run_filtered("web view environment", [&] { impl->environment_ready(result, created); });
            return S_OK;
        });
    HRESULT asked = data.empty() ? E_FAIL : wv2::create_environment(*impl_->runtime, data, ready);
    wv2::EnvironmentCompleted::drop(ready);
    if (FAILED(asked))
        impl_->fail_start(data.empty() ? "no local application data folder"
                                       : "creating the WebView2 environment failed ("
                                  + system_error_text(static_cast<DWORD>(asked)) + ")");

    post_to_main([this] {
        if (!impl_->setup)
            return;
        if (auto done = impl_->setup(*this); !done) {
            std::fprintf(stderr, "Failed to setup app: %s\n", done.error().c_str());
            exit(1);
        }
    });
    MSG message;
    while (!impl_->quit && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (SUCCEEDED(apartment))
        CoUninitialize();
    return impl_->exit_code;
}

void App::exit(int code)
{
    post_to_main([this, code, alive = impl_->alive] {
        if (!alive->load())
            return;
        if (impl_->quit)
            return; // the first request wins
        impl_->exit_code = code;
        impl_->quit = true;
        PostQuitMessage(0);
    });
}

void App::emit(std::string_view event, const OrderedJson& payload)
{
    std::string script = dispatch_script(event, payload);
    post_to_main([this, script = std::move(script), alive = impl_->alive] {
        if (!alive->load())
            return;
        for (auto& [label, record] : impl_->windows)
            impl_->evaluate(*record, script);
    });
}

void App::create_window(WindowConfig config, std::function<void(std::expected<void, std::string>)> done)
{
    post_to_main([this, config = std::move(config), done = std::move(done), alive = impl_->alive] {
        if (!alive->load())
            return;
        auto created = impl_->create(config);
        if (done)
            done(std::move(created));
    });
}

bool App::has_window(std::string_view label) const
{
    assert_on_main();
    return impl_->find(label) != nullptr;
}

void App::show_window(std::string_view label)
{
    assert_on_main();
    if (WindowRecord* record = impl_->find(label)) {
        // A window that never takes the focus (the companion) is shown
        // where it is, behind whatever has the focus now.
        if (!record->config.focusable) {
            ShowWindow(record->window, SW_SHOWNOACTIVATE);
            return;
        }
        ShowWindow(record->window, IsIconic(record->window) ? SW_RESTORE : SW_SHOW);
        SetForegroundWindow(record->window);
    }
}

void App::hide_window(std::string_view label)
{
    assert_on_main();
    if (WindowRecord* record = impl_->find(label))
        ShowWindow(record->window, SW_HIDE);
}

void App::destroy_window(std::string_view label)
{
    assert_on_main();
    if (WindowRecord* record = impl_->find(label))
        DestroyWindow(record->window); // WM_NCDESTROY drops the record
}

void App::move_window(std::string_view label, int x, int y)
{
    assert_on_main();
    if (WindowRecord* record = impl_->find(label))
        SetWindowPos(record->window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<bool> App::is_visible(std::string_view label) const
{
    assert_on_main();
    WindowRecord* record = impl_->find(label);
    if (!record)
        return std::nullopt;
    return IsWindowVisible(record->window) != FALSE;
}

std::optional<bool> App::is_minimized(std::string_view label) const
{
    assert_on_main();
    WindowRecord* record = impl_->find(label);
    if (!record)
        return std::nullopt;
    return IsIconic(record->window) != FALSE;
}

std::optional<bool> App::is_focused(std::string_view label) const
{
    assert_on_main();
    WindowRecord* record = impl_->find(label);
    if (!record)
        return std::nullopt;
    return GetForegroundWindow() == record->window;
}

std::optional<Monitor> App::primary_monitor() const
{
    assert_on_main();
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{sizeof(MONITORINFO)};
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return std::nullopt;
    UINT dpi_x = USER_DEFAULT_SCREEN_DPI, dpi_y = USER_DEFAULT_SCREEN_DPI;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)))
        dpi_x = USER_DEFAULT_SCREEN_DPI;
    const RECT& area = info.rcWork;
    return Monitor{area.left, area.top, area.right - area.left, area.bottom - area.top,
                   static_cast<double>(dpi_x) / USER_DEFAULT_SCREEN_DPI};
}

} // namespace vx
