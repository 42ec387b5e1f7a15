#pragma once
// The web-view host that every toolkit shares (App::Impl): the windows by
// label with the serial of the page each shows, the page's calls with their
// replies, events, the worker pool, the plugins and the program's pages. A
// toolkit's backend (linux/: GTK and WebKitGTK; windows/: Win32 and
// WebView2) holds only its own calls: it makes the native windows with their
// views, runs the loop, and tells the host what happens to them. Everything
// here runs on the main thread unless it says otherwise.

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/thread_pool.hpp>

#include "webview/app.h"
#include "webview/native_window.h"
#include "webview/plugin_commands.h"
#include "webview/updater/updater.h"

namespace vx {

// A window of the host; each backend's record derives from it.
struct HostWindow {
    explicit HostWindow(WindowConfig made_from) : config(std::move(made_from)) { }
    virtual ~HostWindow() = default;
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    const std::string& label() const { return config.label; }

    WindowConfig config;
    // The page now shown: a call's reply reaches only the page that sent
    // the call, not the next page of the window (a reload, a navigation) nor
    // a later window under the same label. Each page numbers its calls
    // afresh.
    std::uint64_t serial = 0;
    NativeWindow native; // for the plugins that act on the window
};

// A toolkit's calls. The host calls them on the main thread.
class HostBackend {
public:
    virtual ~HostBackend() = default;

    // The program's pages are this origin followed by a path.
    virtual std::string_view page_origin() const = 0;
    // Before the configured windows are made; an exit code ends the start.
    virtual std::expected<void, int> start() { return {}; }
    // A native window with its view, not yet shown, its page not yet asked
    // for.
    virtual std::expected<std::unique_ptr<HostWindow>, std::string> make_window(const WindowConfig& config) = 0;
    // The window is in the host's table: it loads its page and shows itself
    // when its configuration says so.
    virtual void open(HostWindow& window) = 0;
    // The configured windows are there; the loop runs next.
    virtual void windows_made() { }
    // Runs the loop until quit_loop().
    virtual void run_loop() = 0;
    virtual void quit_loop() = 0;

    virtual void evaluate(HostWindow& window, const std::string& script) = 0;
    virtual void show(HostWindow& window) = 0; // shows, unminimises, focuses
    virtual void hide(HostWindow& window) = 0;
    // Destroys the window, which then reports itself gone.
    virtual void close(HostWindow& window) = 0;
    virtual void move(HostWindow& window, int x, int y) = 0; // physical pixels
    virtual bool is_visible(const HostWindow& window) const = 0;
    virtual bool is_minimized(const HostWindow& window) const = 0;
    virtual bool is_focused(const HostWindow& window) const = 0;
    virtual std::optional<Monitor> primary_monitor() const = 0;
    virtual std::optional<Icon> default_icon() = 0;
    // The host's theme changed.
    virtual void theme_changed() { }
    // The application is going: the window goes and reports nothing.
    virtual void discard(HostWindow& window) = 0;
};

// This system's backend (linux/ or windows/).
std::unique_ptr<HostBackend> make_host_backend(App::Impl& host);

struct App::Impl {
    explicit Impl(App& owner) : app(owner) { }

    HostWindow* find(std::string_view label) const;
    // The window whose page sent a call, if it still shows that page.
    HostWindow* find(std::string_view label, std::uint64_t serial) const;

    std::expected<void, std::string> create(const WindowConfig& config);
    // Answers call `id` of the page `serial` of window `label`, if that page
    // is still there. The id is a number chosen by the page.
    void settle(std::string_view label, std::uint64_t serial, std::int64_t id, const CommandResult& result);
    // Any thread: settles on the main thread.
    void reply_later(std::string label, std::uint64_t serial, std::int64_t id, CommandResult result);
    // A message of the page `serial` of window `label`: a call to read,
    // admit and run, on the pool or here.
    void dispatch(const std::string& label, std::uint64_t serial, const std::string& text);
    // Ends the loop with `code`; the first request wins.
    void end_loop(int code);

    // The program's page at `path` (a path inside the embedded assets).
    std::string page_address(std::string_view path) const;
    bool is_own_page(std::string_view uri) const;
    // The path of one of our addresses, without its query or fragment.
    std::string page_path(std::string_view uri) const;

    // From the backends.
    // A new page has committed in the window: calls of the page before
    // it get no answer from now on.
    void page_committed(HostWindow& window);
    // A message posted by the window's page from the address `source`;
    // pages that are not ours are not heard. Handled outside the toolkit's
    // callback.
    void page_message(HostWindow& window, std::string_view source, std::string text);
    void window_event(HostWindow& window, WindowEvent& event);
    // The native window is gone: its record goes with it.
    void window_gone(HostWindow& window);

    App& app;
    CommandHandler handler;
    PoolPredicate on_pool;
    WindowEventHandler on_window_event;
    std::function<std::expected<void, std::string>(App&)> setup;
    std::map<std::string, std::unique_ptr<HostWindow>, std::less<>> windows;
    std::uint64_t next_serial = 0;
    boost::asio::thread_pool pool{4};
    updater::Updater updater{updater::program_updater_settings(app.context().updater)};
    const PluginCommands plugins = program_plugin_commands(updater);
    std::string theme = "system"; // the settings' theme, see App::set_theme
    int exit_code = 0;
    // Set by the first exit: the loop ends even while other work keeps
    // arriving.
    bool quit = false;
    std::optional<std::optional<Icon>> icon; // made on first use
    // Callbacks and replies that come after the App is gone find this false.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<HostBackend> backend;
};

} // namespace vx
