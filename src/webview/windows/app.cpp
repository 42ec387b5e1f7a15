// The host's Windows backend: a Win32 window per label (page_window.cpp)
// with a WebView2 web view (web_view.cpp) showing the program's pages from
// its own origin, answered through web-resource-requested
// (page_server.cpp); the page's messages over chrome.webview.postMessage,
// replies and events by script.
#include <windows.h>

#include <shellscalingapi.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/windows/win_text.h"
#include "webview/exception_filter.h"
#include "webview/main_thread.h"
#include "webview/windows/host_window.h"
#include "webview/windows/webview2/handler.h"
#include "webview/windows/webview2_runtime.h"

namespace vx {

namespace {

// The program's own origin. The first web-view interfaces know no custom
// schemes, so the page lives on a host name that never leaves the machine:
// every request to it is answered from the embedded table.
constexpr std::string_view kPageOrigin = "https://vornelix.localhost";
constexpr int kIconResource = 32512;

// Each window follows its monitor's scale; older systems without the
// second per-monitor mode get the first.
void become_dpi_aware()
{
    if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

class WebView2Backend final : public HostBackend {
public:
    explicit WebView2Backend(App::Impl& host) : host_(host)
    {
        // Before the first window of the process, the main thread's own
        // included.
        become_dpi_aware();
        mark_main_thread();
        register_page_window_class();
    }

    ~WebView2Backend() override
    {
        if (environment_)
            environment_->lpVtbl->Release(environment_);
    }

    std::string_view page_origin() const override { return kPageOrigin; }

    // Without a usable runtime: one message, nothing written, a fixed code.
    std::expected<void, int> start() override
    {
        auto runtime = wv2::require_runtime(wv2::runtime_search_from_environment(), wv2::show_message_box);
        if (!runtime)
            return std::unexpected(runtime.error());
        runtime_ = std::move(*runtime);
        // The web view lives in a single-threaded apartment on this thread.
        apartment_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        return {};
    }

    std::expected<std::unique_ptr<HostWindow>, std::string> make_window(const WindowConfig& config) override
    {
        auto record = std::make_unique<WebViewWindow>(config);
        record->host = &host_;
        auto window = make_page_window(*record);
        if (!window)
            return std::unexpected(window.error());
        record->native = NativeWindow{*window};
        return record;
    }

    // The web view comes when the environment is there; windows made before
    // get theirs then.
    void open(HostWindow& window) override
    {
        WebViewWindow& record = webview_window(window);
        if (record.config.visible)
            ShowWindow(record.window, record.config.focus && record.config.focusable ? SW_SHOW : SW_SHOWNOACTIVATE);
        attach_view(record, environment_);
    }

    void windows_made() override
    {
        const std::filesystem::path data = wv2::user_data_folder(host_.app.context().identifier);
        auto* ready = wv2::EnvironmentCompleted::make(
            wv2::kIidEnvironmentCompletedHandler,
            [this, alive = host_.alive](HRESULT result, wv2::ICoreWebView2Environment* created) -> HRESULT {
                if (alive->load())
                    run_filtered("web view environment", [&] { environment_ready(result, created); });
                return S_OK;
            });
        HRESULT asked = data.empty() ? E_FAIL : wv2::create_environment(*runtime_, data, ready);
        wv2::EnvironmentCompleted::drop(ready);
        if (FAILED(asked))
            fail_start(data.empty() ? "no local application data folder"
                                    : "creating the WebView2 environment failed ("
                               + system_error_text(static_cast<DWORD>(asked)) + ")");
    }

    // Ends on the first exit even while other work keeps arriving, which
    // the quit message, looked at only when nothing else waits, would not.
    void run_loop() override
    {
        MSG message;
        while (!host_.quit && GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (SUCCEEDED(apartment_))
            CoUninitialize();
    }

    void quit_loop() override { PostQuitMessage(0); }

    void evaluate(HostWindow& window, const std::string& script) override
    {
        WebViewWindow& record = webview_window(window);
        if (!record.view)
            return; // no page yet to hear it
        auto* done = wv2::ScriptCompleted::make(wv2::kIidExecuteScriptCompletedHandler, {});
        record.view->lpVtbl->ExecuteScript(record.view, utf16_from_utf8(script).c_str(), done);
        wv2::ScriptCompleted::drop(done);
    }

    void show(HostWindow& window) override
    {
        WebViewWindow& record = webview_window(window);
        // A window that never takes the focus (the companion) is shown
        // where it is, behind whatever has the focus now.
        if (!record.config.focusable) {
            ShowWindow(record.window, SW_SHOWNOACTIVATE);
            return;
        }
        ShowWindow(record.window, IsIconic(record.window) ? SW_RESTORE : SW_SHOW);
        SetForegroundWindow(record.window);
    }

    void hide(HostWindow& window) override { ShowWindow(webview_window(window).window, SW_HIDE); }

    void close(HostWindow& window) override
    {
        DestroyWindow(webview_window(window).window); // WM_NCDESTROY drops the record
    }

    void move(HostWindow& window, int x, int y) override
    {
        SetWindowPos(webview_window(window).window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    bool is_visible(const HostWindow& window) const override
    {
        return IsWindowVisible(webview_window(window).window) != FALSE;
    }

    bool is_minimized(const HostWindow& window) const override
    {
        return IsIconic(webview_window(window).window) != FALSE;
    }

    bool is_focused(const HostWindow& window) const override
    {
        return GetForegroundWindow() == webview_window(window).window;
    }

    std::optional<Monitor> primary_monitor() const override;
    std::optional<Icon> default_icon() override;

    // The windows' backgrounds are painted again in the new theme.
    void theme_changed() override
    {
        for (auto& [label, window] : host_.windows)
            InvalidateRect(webview_window(*window).window, nullptr, TRUE);
    }

    void discard(HostWindow& window) override
    {
        WebViewWindow& record = webview_window(window);
        SetWindowLongPtrW(record.window, GWLP_USERDATA, 0);
        record.release_view();
        DestroyWindow(record.window);
    }

private:
    void environment_ready(HRESULT result, wv2::ICoreWebView2Environment* created)
    {
        if (FAILED(result) || !created) {
            fail_start("creating the WebView2 environment failed (" + system_error_text(static_cast<DWORD>(result))
                       + ")");
            return;
        }
        created->lpVtbl->AddRef(created);
        environment_ = created;
        for (auto& [label, window] : host_.windows)
            attach_view(webview_window(*window), environment_);
    }

    // The runtime is there but can't make a web view: the same message as
    // for a damaged runtime, and the same exit.
    void fail_start(const std::string& detail)
    {
        std::fprintf(stderr, "web view: %s\n", detail.c_str());
        wv2::show_message_box(L"Vornelix", wv2::runtime_missing_text({wv2::RuntimeProblem::library_missing, detail}));
        host_.app.exit(wv2::kNoRuntimeExitCode);
    }

    App::Impl& host_;
    std::optional<wv2::LoadedRuntime> runtime_;
    HRESULT apartment_ = E_FAIL;
    wv2::ICoreWebView2Environment* environment_ = nullptr;
};

std::optional<Monitor> WebView2Backend::primary_monitor() const
{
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

// The executable's icon group at the system's icon size.
std::optional<Icon> WebView2Backend::default_icon()
{
    const int width = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;
    const int height = GetSystemMetrics(SM_CYICON) > 0 ? GetSystemMetrics(SM_CYICON) : 32;
    HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                               width, height, LR_DEFAULTCOLOR));
    if (!icon)
        return std::nullopt;
    std::optional<Icon> made;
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
            made = Icon{width, height, std::move(pixels)};
        }
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    return made;
}

} // namespace

std::unique_ptr<HostBackend> make_host_backend(App::Impl& host)
{
    return std::make_unique<WebView2Backend>(host);
}

} // namespace vx
