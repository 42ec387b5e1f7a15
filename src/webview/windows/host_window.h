#pragma once
// The Windows backend's windows, each a Win32 window with a WebView2
// controller and view, and what the backend's files give each other: the
// window class and its messages (page_window.cpp), the web view's set-up
// (web_view.cpp) and the answers to the page's requests (page_server.cpp).

#include <windows.h>

#include <expected>
#include <string>

#include "webview/host.h"
#include "webview/windows/webview2/webview2.h"

namespace vx {

struct WebViewWindow final : HostWindow {
    using HostWindow::HostWindow;
    ~WebViewWindow() override { release_view(); }

    // Closes the view and lets it go; the window stays.
    void release_view();

    App::Impl* host = nullptr;
    HWND window = nullptr;
    wv2::ICoreWebView2Controller* controller = nullptr;
    wv2::ICoreWebView2* view = nullptr; // none until the runtime has made it
};

inline WebViewWindow& webview_window(HostWindow& window)
{
    return static_cast<WebViewWindow&>(window);
}

inline const WebViewWindow& webview_window(const HostWindow& window)
{
    return static_cast<const WebViewWindow&>(window);
}

// Once a process, before its first window.
void register_page_window_class();
// The record's window, not yet shown.
std::expected<HWND, std::string> make_page_window(WebViewWindow& record);

// Asks for the window's web view, set up when the runtime has made it.
void attach_view(WebViewWindow& record, wv2::ICoreWebView2Environment* environment);

// A request of the page for an address of ours: the asset of its path, or
// 404 when nothing answers.
void answer_page_request(const App::Impl& host, wv2::ICoreWebView2Environment* environment,
                         wv2::ICoreWebView2WebResourceRequestedEventArgs* args);

} // namespace vx
