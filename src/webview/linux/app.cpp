#include "webview/app.h"

#include <cassert>
#include <cstdio>
#include <map>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "webview/bridge_script.h"
#include "webview/exception_filter.h"
#include "webview/linux/automation.h"
#include "webview/linux/page_scheme.h"
#include "webview/linux/window_drag.h"
#include "webview/main_thread.h"
#include "webview/opener.h"
#include "webview/page_call_dispatch.h"
#include "webview/page_calls.h"
#include "webview/plugin_commands.h"
#include "webview/updater/updater.h"

namespace vx {

namespace {

// Methods that touch GTK or the window table run on the main thread only.
void assert_on_main()
{
    assert(on_main_thread() && "a main-thread-only method of the web-view application ran on another thread");
}

struct WindowRecord {
    std::string label;
    // Tells the document that sent a call apart from a later one: after a
    // reload, or in a later window under the same label. Each numbers its
    // calls afresh.
    std::uint64_t serial = 0;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    App::Impl* owner = nullptr;
};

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
    GMainLoop* loop = nullptr;
    int exit_code = 0;
    std::optional<std::optional<Icon>> icon; // decoded on first use
    guint icon_source = 0;                   // the idle that gives the windows the icon
    // Replies that come back after the App is gone find this false.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    explicit Impl(App& owner) : app(owner) { }

    WindowRecord* find(std::string_view label) const
    {
        auto it = windows.find(label);
        return it == windows.end() ? nullptr : it->second.get();
    }

    // The window that sent a call, if it still exists.
    WindowRecord* find(std::string_view label, std::uint64_t serial) const
    {
        WindowRecord* record = find(label);
        return record && record->serial == serial ? record : nullptr;
    }

    void evaluate(WindowRecord& record, const std::string& script)
    {
        webkit_web_view_evaluate_javascript(record.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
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
};

namespace {

// ---- web view signals

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* record = static_cast<WindowRecord*>(data);
    // Commands are accepted only from pages of our own scheme.
    if (!is_own_page(webkit_web_view_get_uri(record->view)))
        return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value))
        return;
    g_autofree gchar* text = jsc_value_to_string(value);
    std::string message(text);
    // Handled outside WebKit's signal emission.
    post_to_main([owner = record->owner, label = record->label, serial = record->serial, message = std::move(message),
                  alive = record->owner->alive] {
        if (alive->load())
            owner->handle_message(label, serial, message);
    });
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_page(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Everything else stays out of the web view; a link the user clicked
    // to the web or to mail goes to the desktop's default handler.
    const bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
        || webkit_navigation_action_is_user_gesture(action);
    // A link the desktop can't open leaves the page as it is: nobody waits
    // on a click for an answer.
    if (uri && clicked && opens_outside(uri))
        (void)open_with_default_handler(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* record = static_cast<WindowRecord*>(data);
    WindowEvent event{WindowEventKind::close_requested};
    if (record->owner->on_window_event)
        run_filtered("close handler", [&] { record->owner->on_window_event(record->label, event); });
    return event.prevent_close ? TRUE : FALSE;
}

gboolean on_focus(GtkWidget*, GdkEventFocus* focus, gpointer data)
{
    auto* record = static_cast<WindowRecord*>(data);
    WindowEvent event{WindowEventKind::focus_changed, focus->in != 0};
    if (record->owner->on_window_event)
        run_filtered("focus handler", [&] { record->owner->on_window_event(record->label, event); });
    return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    if (event == WEBKIT_LOAD_COMMITTED) {
        auto* record = static_cast<WindowRecord*>(data);
        record->serial = ++record->owner->next_serial;
    }
}

// The web view and its content manager may outlive the record for a
// moment while the window comes down.
void disconnect_view(WindowRecord* record)
{
    g_signal_handlers_disconnect_by_data(record->view, record);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(record->view), record);
}

void on_destroy(GtkWidget*, gpointer data)
{
    auto* record = static_cast<WindowRecord*>(data);
    disconnect_view(record);
    // The record goes with its window; later requests find nothing.
    auto& windows = record->owner->windows;
    auto it = windows.find(record->label);
    if (it != windows.end() && it->second.get() == record) {
        auto owned = std::move(it->second);
        windows.erase(it);
    }
}

GdkPixbuf* pixbuf_of(const Icon& icon)
{
    auto* copy = new std::vector<std::uint8_t>(icon.rgba);
    return gdk_pixbuf_new_from_data(
        copy->data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4,
        [](guchar*, gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, copy);
}

} // namespace

std::expected<void, std::string> App::Impl::create(const WindowConfig& config)
{
    if (find(config.label))
        return std::unexpected("a window labelled " + config.label + " already exists");
    auto record = std::make_unique<WindowRecord>();
    record->label = config.label;
    record->serial = ++next_serial;
    record->owner = this;

    g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::vx", G_CALLBACK(on_script_message), record.get());
    webkit_user_content_manager_register_script_message_handler(content, "vx");
    std::string bridge(kBridgeScript);
    g_autoptr(WebKitUserScript) script
        = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    if (!config.init_script.empty()) {
        g_autoptr(WebKitUserScript) init
            = webkit_user_script_new(config.init_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, init);
    }

    // Only the main window is ever handed to a WebDriver session.
    const gboolean automated = app.context().automation && config.label == "main" ? TRUE : FALSE;
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, "web-context",
                                              webkit_web_context_get_default(), "is-controlled-by-automation",
                                              automated, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, app.context().devtools);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    // Software drawing, chosen for every desktop: the page's motion is a few
    // small repaints a second, which compositing cannot take off the CPU (the
    // pet's SVG parts get no layers of their own, so they are repainted in the
    // web process either way), while it redraws the whole window on each
    // frame and keeps the web process far larger. Compositing through a
    // software GL (a desktop without a GPU) measured over twice the CPU and
    // about 180 MB more memory for the same home screen.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), record.get());

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    if (config.min_width || config.min_height) {
        GdkGeometry hints{};
        hints.min_width = config.min_width.value_or(0);
        hints.min_height = config.min_height.value_or(0);
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
    gtk_window_set_keep_above(GTK_WINDOW(window), config.always_on_top);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), config.skip_taskbar);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window), config.skip_taskbar);
    gtk_window_set_accept_focus(GTK_WINDOW(window), config.focusable);
    gtk_window_set_focus_on_map(GTK_WINDOW(window), config.focus);
    if (config.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(window);
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
            gtk_widget_set_visual(window, visual);
        gtk_widget_set_app_paintable(window, TRUE);
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    record->window = window;
    record->view = view;

    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), record.get());
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus), record.get());
    g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus), record.get());
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), record.get());
    remember_presses(window, GTK_WIDGET(view));

    std::string uri = scheme_prefix() + "localhost/" + config.url;
    webkit_web_view_load_uri(view, uri.c_str());
    gtk_widget_show(GTK_WIDGET(view));
    if (config.visible)
        gtk_widget_show(window);
    windows.emplace(config.label, std::move(record));
    return {};
}

void App::Impl::handle_message(std::string label, std::uint64_t serial, const std::string& text)
{
    dispatch_page_call(*this, std::move(label), serial, text);
}

App::App(AppContext context) : context_(std::move(context)), impl_(std::make_unique<Impl>(*this))
{
    mark_main_thread();
    register_page_scheme();
    serve_page_assets(impl_.get(), context_.assets);
    if (context_.automation) {
        allow_automation(webkit_web_context_get_default(), context_.product_name, context_.version,
                         [impl = impl_.get(), alive = impl_->alive]() -> WebKitWebView* {
                             WindowRecord* main = alive->load() ? impl->find("main") : nullptr;
                             return main ? main->view : nullptr;
                         });
    }
}

const std::optional<Icon>& App::default_icon() const
{
    assert_on_main();
    if (!impl_->icon)
        impl_->icon = context_.icon_png.empty() ? std::nullopt : decode_png_icon(context_.icon_png);
    return *impl_->icon;
}

App::~App()
{
    impl_->alive->store(false);
    if (impl_->icon_source)
        g_source_remove(impl_->icon_source);
    impl_->updater.cancel();
    impl_->pool.join();
    for (auto& [label, record] : impl_->windows) {
        g_signal_handlers_disconnect_by_data(record->window, record.get());
        disconnect_view(record.get());
        gtk_widget_destroy(record->window);
    }
    impl_->windows.clear();
    stop_serving_page_assets(impl_.get());
    if (impl_->loop)
        g_main_loop_unref(impl_->loop);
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
    for (const WindowConfig& config : context_.windows) {
        if (auto created = impl_->create(config); !created) {
            std::fprintf(stderr, "error while running the application: %s\n", created.error().c_str());
            return 1;
        }
    }
    // The icon waits until nothing else is to be done: the first screen
    // does not need it. Windows made later take it as the default.
    impl_->icon_source = g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
            auto* impl = static_cast<App::Impl*>(data);
            impl->icon_source = 0;
            if (const auto& icon = impl->app.default_icon()) {
                g_autoptr(GdkPixbuf) pixbuf = pixbuf_of(*icon);
                gtk_window_set_default_icon(pixbuf);
                for (auto& [label, record] : impl->windows)
                    gtk_window_set_icon(GTK_WINDOW(record->window), pixbuf);
            }
            return G_SOURCE_REMOVE;
        },
        impl_.get(), nullptr);
    impl_->loop = g_main_loop_new(nullptr, FALSE);
    post_to_main([this] {
        if (!impl_->setup)
            return;
        if (auto ready = impl_->setup(*this); !ready) {
            std::fprintf(stderr, "Failed to setup app: %s\n", ready.error().c_str());
            impl_->exit_code = 1;
            g_main_loop_quit(impl_->loop);
        }
    });
    g_main_loop_run(impl_->loop);
    return impl_->exit_code;
}

void App::exit(int code)
{
    post_to_main([this, code, alive = impl_->alive] {
        if (!alive->load())
            return;
        impl_->exit_code = code;
        if (impl_->loop)
            g_main_loop_quit(impl_->loop);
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
        gtk_window_deiconify(GTK_WINDOW(record->window));
        gtk_widget_show(record->window);
        gtk_window_present(GTK_WINDOW(record->window));
    }
}

void App::hide_window(std::string_view label)
{
    assert_on_main();
    if (WindowRecord* record = impl_->find(label))
        gtk_widget_hide(record->window);
}

void App::destroy_window(std::string_view label)
{
    assert_on_main();
    if (WindowRecord* record = impl_->find(label))
        gtk_widget_destroy(record->window); // on_destroy drops the record
}

void App::move_window(std::string_view label, int x, int y)
{
    assert_on_main();
    WindowRecord* record = impl_->find(label);
    if (!record)
        return;
    // GTK places windows in logical pixels.
    int scale = gtk_widget_get_scale_factor(record->window);
    gtk_window_move(GTK_WINDOW(record->window), x / std::max(scale, 1), y / std::max(scale, 1));
}

std::optional<bool> App::is_visible(std::string_view label) const
{
    assert_on_main();
    WindowRecord* record = impl_->find(label);
    if (!record)
        return std::nullopt;
    return gtk_widget_get_visible(record->window) != 0;
}

std::optional<bool> App::is_minimized(std::string_view label) const
{
    assert_on_main();
    WindowRecord* record = impl_->find(label);
    if (!record)
        return std::nullopt;
    GdkWindow* gdk = gtk_widget_get_window(record->window);
    if (!gdk)
        return false;
    return (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

std::optional<bool> App::is_focused(std::string_view label) const
{
    assert_on_main();
    WindowRecord* record = impl_->find(label);
    if (!record)
        return std::nullopt;
    return gtk_window_has_toplevel_focus(GTK_WINDOW(record->window)) != 0;
}

std::optional<Monitor> App::primary_monitor() const
{
    assert_on_main();
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return std::nullopt;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    return Monitor{area.x * scale, area.y * scale, area.width * scale, area.height * scale, static_cast<double>(scale)};
}

} // namespace vx
