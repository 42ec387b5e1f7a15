// The host's GTK backend: a GTK window per label with a WebKit web view
// showing the program's pages from its own scheme (page_scheme.cpp); the
// page's messages through a script message handler, replies and events by
// script.
#include <algorithm>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "webview/bridge_script.h"
#include "webview/exception_filter.h"
#include "webview/host.h"
#include "webview/linux/automation.h"
#include "webview/linux/page_scheme.h"
#include "webview/linux/window_drag.h"
#include "webview/main_thread.h"
#include "webview/opener.h"

namespace vx {

namespace {

// The backend's record of a window: the GTK window, its web view and the host. Its own address is
// the user data of every signal connected in make_window, so the C callbacks reach their window.
struct GtkHostWindow final : HostWindow {
    using HostWindow::HostWindow;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    App::Impl* host = nullptr;
};

GtkHostWindow& gtk(HostWindow& window)
{
    // Valid because every record in the host's table was made by this backend's make_window.
    return static_cast<GtkHostWindow&>(window);
}

const GtkHostWindow& gtk(const HostWindow& window)
{
    return static_cast<const GtkHostWindow&>(window);
}

// ---- web view signals

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* record = static_cast<GtkHostWindow*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value))
        return;
    g_autofree gchar* text = jsc_value_to_string(value);
    // The view's current address decides whether the page is ours; before any load it can be null,
    // and the empty text is then refused by is_own_page.
    const char* source = webkit_web_view_get_uri(record->view);
    // page_message takes its own std::string copy before g_autofree frees the text.
    record->host->page_message(*record, source ? source : "", text);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    // Other decisions, such as responses, keep WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* record = static_cast<GtkHostWindow*>(data);
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Only a navigation to one of our pages is allowed; a request for a new window is refused even
    // for our own pages.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && record->host->is_own_page(uri)) {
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
    auto* record = static_cast<GtkHostWindow*>(data);
    WindowEvent event{WindowEventKind::close_requested};
    record->host->window_event(*record, event);
    // TRUE stops GTK from destroying the window; a close handler sets prevent_close through
    // window_event.
    return event.prevent_close ? TRUE : FALSE;
}

gboolean on_focus(GtkWidget*, GdkEventFocus* focus, gpointer data)
{
    auto* record = static_cast<GtkHostWindow*>(data);
    WindowEvent event{WindowEventKind::focus_changed, focus->in != 0};
    record->host->window_event(*record, event);
    return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    // Only the commit starts a new page serial; the other load steps leave the shown page's calls
    // answerable.
    if (event == WEBKIT_LOAD_COMMITTED) {
        auto* record = static_cast<GtkHostWindow*>(data);
        record->host->page_committed(*record);
    }
}

// The web view and its content manager may outlive the record for a
// moment while the window comes down.
void disconnect_view(GtkHostWindow& record)
{
    // Handlers on both the view and its content manager carry the record as data, so both sets
    // must go before the record is freed.
    g_signal_handlers_disconnect_by_data(record.view, &record);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(record.view), &record);
}

void on_destroy(GtkWidget*, gpointer data)
{
    auto* record = static_cast<GtkHostWindow*>(data);
    // Disconnected first, because window_gone frees this record while the view may still emit
    // signals as it comes down.
    disconnect_view(*record);
    record->host->window_gone(*record); // later requests find nothing
}

GdkPixbuf* pixbuf_of(const Icon& icon)
{
    // gdk_pixbuf_new_from_data keeps a pointer, not a copy, so this heap copy of the pixels lives
    // until the destroy notify deletes it; rows are width * 4 bytes of 8-bit RGBA, 128 for a
    // 32-pixel icon.
    auto* copy = new std::vector<std::uint8_t>(icon.rgba);
    return gdk_pixbuf_new_from_data(
        copy->data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4,
        [](guchar*, gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, copy);
}

class GtkBackend final : public HostBackend {
public:
    explicit GtkBackend(App::Impl& host) : host_(host), origin_(scheme_prefix() + "localhost")
    {
        const AppContext& context = host.app.context();
        mark_main_thread();
        register_page_scheme();
        // The assets are served under this backend's pointer until the destructor stops them.
        serve_page_assets(this, context.assets);
        if (context.automation) {
            allow_automation(webkit_web_context_get_default(), context.product_name, context.version,
                             [this, alive = host.alive]() -> WebKitWebView* {
                                 HostWindow* main = alive->load() ? host_.find("main") : nullptr;
                                 return main ? gtk(*main).view : nullptr;
                             });
        }
    }

    ~GtkBackend() override
    {
        // A pending icon idle still holds this pointer, so it is removed before the backend goes.
        if (icon_source_)
            g_source_remove(icon_source_);
        stop_serving_page_assets(this);
        if (loop_)
            g_main_loop_unref(loop_);
    }

    std::string_view page_origin() const override { return origin_; }

    std::expected<std::unique_ptr<HostWindow>, std::string> make_window(const WindowConfig& config) override;

    void open(HostWindow& window) override
    {
        GtkHostWindow& record = gtk(window);
        // The page is the configured path under the program's origin; the view is always shown,
        // the window only when configured visible.
        webkit_web_view_load_uri(record.view, host_.page_address(record.config.url).c_str());
        gtk_widget_show(GTK_WIDGET(record.view));
        if (record.config.visible)
            gtk_widget_show(record.window);
    }

    // The icon waits until nothing else is to be done: the first screen
    // does not need it. Windows made later take it as the default.
    void windows_made() override
    {
        icon_source_ = g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer data) -> gboolean {
                auto* backend = static_cast<GtkBackend*>(data);
                // Zeroed on entry, since returning G_SOURCE_REMOVE removes the source, so the
                // destructor does not remove it a second time.
                backend->icon_source_ = 0;
                // default_icon goes through the App, which asks the backend only once and keeps
                // the answer.
                if (const auto& icon = backend->host_.app.default_icon()) {
                    // g_autoptr drops this reference at the end of the block; the default and each
                    // window hold their own.
                    g_autoptr(GdkPixbuf) pixbuf = pixbuf_of(*icon);
                    gtk_window_set_default_icon(pixbuf);
                    for (auto& [label, window] : backend->host_.windows)
                        gtk_window_set_icon(GTK_WINDOW(gtk(*window).window), pixbuf);
                }
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
    }

    void run_loop() override
    {
        // The loop exists only once run_loop has started; a quit_loop before then finds nothing to
        // quit.
        loop_ = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(loop_);
    }

    void quit_loop() override
    {
        if (loop_)
            g_main_loop_quit(loop_);
    }

    void evaluate(HostWindow& window, const std::string& script) override
    {
        // Fire and forget: no cancellable and no callback, so the script's result and any error
        // are ignored; -1 marks the script as NUL-terminated.
        webkit_web_view_evaluate_javascript(gtk(window).view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
    }

    void show(HostWindow& window) override
    {
        GtkWindow* shown = GTK_WINDOW(gtk(window).window);
        // Unminimises, maps and then presents, which raises and focuses the window.
        gtk_window_deiconify(shown);
        gtk_widget_show(GTK_WIDGET(shown));
        gtk_window_present(shown);
    }

    void hide(HostWindow& window) override { gtk_widget_hide(gtk(window).window); }

    void close(HostWindow& window) override
    {
        // The record is freed within this call, so window must not be used after it.
        gtk_widget_destroy(gtk(window).window); // on_destroy drops the record
    }

    void move(HostWindow& window, int x, int y) override
    {
        // GTK places windows in logical pixels.
        GtkWidget* moved = gtk(window).window;
        // Callers pass physical pixels: at scale 2, x 1920 becomes 960. The max keeps a factor
        // below 1 from dividing by zero.
        const int scale = std::max(gtk_widget_get_scale_factor(moved), 1);
        gtk_window_move(GTK_WINDOW(moved), x / scale, y / scale);
    }

    bool is_visible(const HostWindow& window) const override { return gtk_widget_get_visible(gtk(window).window); }

    bool is_minimized(const HostWindow& window) const override
    {
        GdkWindow* gdk = gtk_widget_get_window(gtk(window).window);
        // A window that was never realized has no GdkWindow and counts as not minimized.
        return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    }

    bool is_focused(const HostWindow& window) const override
    {
        return gtk_window_has_toplevel_focus(GTK_WINDOW(gtk(window).window)) != 0;
    }

    std::optional<Monitor> primary_monitor() const override;

    std::optional<Icon> default_icon() override
    {
        const AppContext& context = host_.app.context();
        // No PNG in the context means no icon; otherwise whatever decode_png_icon gives.
        return context.icon_png.empty() ? std::nullopt : decode_png_icon(context.icon_png);
    }

    void discard(HostWindow& window) override
    {
        GtkHostWindow& record = gtk(window);
        // The window's handlers go first so gtk_widget_destroy does not reach on_destroy and
        // window_gone, which would erase from the table ~App is looping over.
        g_signal_handlers_disconnect_by_data(record.window, &record);
        disconnect_view(record);
        gtk_widget_destroy(record.window);
    }

private:
    App::Impl& host_;
    std::string origin_;
    GMainLoop* loop_ = nullptr;
    guint icon_source_ = 0; // the idle that gives the windows the icon
};

std::expected<std::unique_ptr<HostWindow>, std::string> GtkBackend::make_window(const WindowConfig& config)
{
    // Made first so its address can be the signal data; it leaves as a unique_ptr, so that address
    // stays the same.
    auto record = std::make_unique<GtkHostWindow>(config);
    record->host = &host_;
    const AppContext& context = host_.app.context();

    // The view takes its own reference through the property below; g_autoptr drops this one when
    // make_window returns.
    g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
    // The vx detail matches the handler name registered on the next line.
    g_signal_connect(content, "script-message-received::vx", G_CALLBACK(on_script_message), record.get());
    webkit_user_content_manager_register_script_message_handler(content, "vx");
    std::string bridge(kBridgeScript);
    // The bridge goes into the top frame only, at document start, ahead of the page's own scripts;
    // the configured init script is added after it.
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
    const gboolean automated = context.automation && config.label == "main" ? TRUE : FALSE;
    // Every view shares the default web context, the same one automation was allowed on in the
    // constructor.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, "web-context",
                                              webkit_web_context_get_default(), "is-controlled-by-automation",
                                              automated, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, context.devtools);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    // Software drawing, chosen for every desktop: the page's motion is a few
    // small repaints a second, which compositing cannot take off the CPU (the
    // pet's SVG parts get no layers of their own, so they are repainted in the
    // web process either way), while it redraws the whole window on each
    // frame and keeps the web process far larger. Compositing through a
    // software GL (a desktop without a GPU) measured over twice the CPU and
    // about 180 MB more memory for the same home screen.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), record.get());
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), record.get());

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    if (config.min_width || config.min_height) {
        GdkGeometry hints{};
        // Hints are set only when a minimum is configured; the side left unset gets 0.
        hints.min_width = config.min_width.value_or(0);
        hints.min_height = config.min_height.value_or(0);
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
    gtk_window_set_keep_above(GTK_WINDOW(window), config.always_on_top);
    // skip_taskbar hides the window from both the taskbar and the pager.
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), config.skip_taskbar);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window), config.skip_taskbar);
    gtk_window_set_accept_focus(GTK_WINDOW(window), config.focusable);
    gtk_window_set_focus_on_map(GTK_WINDOW(window), config.focus);
    if (config.transparent) {
        // A transparent window takes an RGBA visual when the screen has one, paints its own
        // background and gets a clear view background, so the desktop shows through.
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
    record->native = NativeWindow{window};

    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), record.get());
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus), record.get());
    g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus), record.get());
    // destroy fires however the window goes, by the desktop or by close(), and on_destroy then
    // drops the record.
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), record.get());
    remember_presses(window, GTK_WIDGET(view));
    return record;
}

std::optional<Monitor> GtkBackend::primary_monitor() const
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // Without a primary monitor the first one is used; with no monitor at all the answer is none.
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return std::nullopt;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    // The work area is in logical pixels and is scaled to physical ones, the unit move() takes:
    // 1920×1040 at scale 2 gives 3840×2080.
    return Monitor{area.x * scale, area.y * scale, area.width * scale, area.height * scale, static_cast<double>(scale)};
}

} // namespace

std::unique_ptr<HostBackend> make_host_backend(App::Impl& host)
{
    return std::make_unique<GtkBackend>(host);
}

} // namespace vx
