#pragma once
// The web-view application: windows by label, each a native window with a
// web view showing the embedded page from the program's own address;
// commands from the page with their replies, events to every window, and
// the plugins (single instance, opener, dialog, notification, autostart,
// updater). One host (webview/host.cpp) over a backend per toolkit
// (linux/: GTK and WebKitGTK, windows/: Win32 and WebView2).

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_sink.h"
#include "util/json.h"
#include "webview/config.h"

namespace vx {

using CommandResult = std::expected<OrderedJson, std::string>;
// A program command from the page: window label, command name, arguments
// (always an object). The error text reaches the page unchanged.
using CommandHandler = std::function<CommandResult(std::string_view window, std::string_view name, const Json& args)>;
// Commands that take long run on the blocking pool instead of the main thread.
using PoolPredicate = std::function<bool(std::string_view name)>;

enum class WindowEventKind { close_requested, focus_changed };

struct WindowEvent {
    WindowEventKind kind;
    bool focused = false;       // focus_changed: the new focus state
    bool prevent_close = false; // close_requested: set to keep the window
};

using WindowEventHandler = std::function<void(std::string_view window, WindowEvent& event)>;
// A second start of the program: its arguments and working folder.
using SecondInstanceHandler = std::function<void(std::vector<std::string> args, std::string cwd)>;

struct Monitor {
    int x = 0, y = 0, width = 0, height = 0; // work area, physical pixels
    double scale = 1.0;
};

class HostBackend;

class App final : public EventSink {
public:
    struct Impl;
    using BackendFactory = std::function<std::unique_ptr<HostBackend>(Impl&)>;

    // Call on the thread that will run the loop, after the toolkit's start
    // (gtk_init).
    explicit App(AppContext context);
    // Over a backend of the caller's (a test's).
    App(AppContext context, const BackendFactory& backend);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Set before run().
    void set_command_handler(CommandHandler handler, PoolPredicate on_pool);
    void set_window_event_handler(WindowEventHandler handler);
    // Runs once on the main thread when the loop is ready, after the
    // configured windows exist; an error ends the start.
    void set_setup(std::function<std::expected<void, std::string>(App&)> setup);

    // Creates the configured windows, runs the loop until exit(); returns
    // the exit code.
    int run();

    // Any thread.
    void exit(int code);
    void emit(std::string_view event, const OrderedJson& payload) override;
    // Creates a window from any thread; refuses a label already in use.
    void create_window(WindowConfig config, std::function<void(std::expected<void, std::string>)> done = {});

    // Main thread only. Unknown labels are ignored (false for questions).
    bool has_window(std::string_view label) const;
    // The settings' theme ("system", "light", "dark"): on Windows a window
    // that is not transparent shows its background until the page paints
    // ("system" until this is called); GTK's windows keep the desktop's.
    void set_theme(std::string_view theme);
    void show_window(std::string_view label); // shows, unminimises, focuses
    void hide_window(std::string_view label);
    void destroy_window(std::string_view label);
    void move_window(std::string_view label, int x, int y);
    std::optional<bool> is_visible(std::string_view label) const;
    std::optional<bool> is_minimized(std::string_view label) const;
    std::optional<bool> is_focused(std::string_view label) const;
    std::optional<Monitor> primary_monitor() const;

    const AppContext& context() const { return context_; }
    // Main thread only. The context's icon, decoded at the first call; none
    // when there is none or it is not a readable PNG. The windows get it
    // when the loop is first idle after they were created.
    const std::optional<Icon>& default_icon() const;

private:
    AppContext context_;
    std::unique_ptr<Impl> impl_;
};

} // namespace vx
