/*
 * Answers the page's plugin commands by looking up their full name in a fixed table. A handler
 * returns a value or an error text, or returns nullopt when the answer comes later through
 * settle_later. Presses on the view are remembered on its window under one key, so start_dragging
 * can begin a window move from the press still held; remember_presses must have been called on
 * that window and view first. The open dialog keeps a heap copy of the call until the chooser
 * responds.
 */
#include "webview/linux/plugin_commands.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "webview/capabilities.h"
#include "webview/exception_filter.h"
#include "webview/plugins.h"

namespace vx {

namespace {

using Reply = std::optional<CommandResult>;
using Handler = Reply (*)(PluginCall&, const Json& args);

// Acknowledges with null, since listen and unlisten need no native work.
Reply nothing(PluginCall&, const Json&)
{
    return OrderedJson(nullptr);
}

// The url must be a string, be allowed by the opener scope and then launch; each failure becomes
// the reply's error text.
Reply open_url(PluginCall&, const Json& args)
{
    std::string url;
    if (!args.contains("url") || !read_string(&args["url"], url))
        return std::unexpected(std::string("invalid args `url` for command open_url"));
    if (!opener_scope_allows(url))
        return std::unexpected("Not allowed to open url " + url);
    if (auto opened = open_with_default_handler(url); !opened)
        return std::unexpected(opened.error());
    return OrderedJson(nullptr);
}

// The press a drag starts from, while its button is held.
struct HeldPress {
    guint button = 0;
    double x_root = 0;
    double y_root = 0;
    guint32 time = GDK_CURRENT_TIME;
};

constexpr const char* kHeldPressKey = "vx-held-press";

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer window)
{
    // Only a single press is stored, so double- and triple-click events leave the first press in
    // place; setting new data frees the earlier HeldPress through its destroy function.
    if (event->type == GDK_BUTTON_PRESS)
        g_object_set_data_full(G_OBJECT(window), kHeldPressKey,
                               new HeldPress{event->button, event->x_root, event->y_root, event->time},
                               [](gpointer p) { delete static_cast<HeldPress*>(p); });
    return FALSE; // the page gets it all the same
}

gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer window)
{
    auto* held = static_cast<HeldPress*>(g_object_get_data(G_OBJECT(window), kHeldPressKey));
    // Only the release of the stored button clears it, so letting go of another button keeps the
    // drag's press.
    if (held && held->button == event->button)
        g_object_set_data(G_OBJECT(window), kHeldPressKey, nullptr);
    return FALSE;
}

// Moves the window with the pointer from the press that is still held, so
// the spot pressed stays under the pointer. A press already let go (a
// quick click whose call came late) moves nothing.
Reply start_dragging(PluginCall& call, const Json&)
{
    auto* held = static_cast<HeldPress*>(g_object_get_data(G_OBJECT(call.window), kHeldPressKey));
    if (!held)
        return OrderedJson(nullptr);
    // Root coordinates are cut to whole pixels: 120.7 becomes 120.
    gtk_window_begin_move_drag(GTK_WINDOW(call.window), static_cast<gint>(held->button),
                               static_cast<gint>(held->x_root), static_cast<gint>(held->y_root), held->time);
    // The window manager (or GTK's own move) owns the pointer now: the
    // view sees no release.
    g_object_set_data(G_OBJECT(call.window), kHeldPressKey, nullptr);
    return OrderedJson(nullptr);
}

// Malformed parts are skipped rather than rejected: no filters array adds none, an entry without
// an extensions array is dropped, and extensions that are not strings are ignored.
void add_filters(GtkFileChooser* chooser, const Json& args)
{
    if (!args.contains("filters") || !args["filters"].is_array())
        return;
    for (const Json& entry : args["filters"]) {
        if (!entry.is_object() || !entry.contains("extensions") || !entry["extensions"].is_array())
            continue;
        GtkFileFilter* filter = gtk_file_filter_new(); // floating: the chooser takes it
        if (entry.contains("name") && entry["name"].is_string())
            gtk_file_filter_set_name(filter, entry["name"].get<std::string>().c_str());
        for (const Json& ext : entry["extensions"]) {
            if (ext.is_string())
                gtk_file_filter_add_pattern(filter, ("*." + ext.get<std::string>()).c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data)
{
    // Reclaims the PluginCall copied in open_dialog, so it is freed after settling.
    std::unique_ptr<PluginCall> call(static_cast<PluginCall*>(data));
    g_autoptr(GtkNativeDialog) owned = dialog; // the reference taken when it was made
    run_filtered("file dialog", [&] {
        OrderedJson result = nullptr;
        if (response == GTK_RESPONSE_ACCEPT) {
            if (g_autofree gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)))
                result = std::string(file);
        }
        // A cancelled or closed dialog settles with null, an accepted one with the chosen path.
        call->settle_later(result);
    });
}

Reply open_dialog(PluginCall& call, const Json& args)
{
    std::string title = args.contains("title") && args["title"].is_string() ? args["title"].get<std::string>() : "";
    GtkFileChooserNative* chooser
        = gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), GTK_WINDOW(call.window),
                                      GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    add_filters(GTK_FILE_CHOOSER(chooser), args);
    // The copy outlives this call's frame; on_dialog_response owns and deletes it.
    auto* pending = new PluginCall(call);
    g_signal_connect(chooser, "response", G_CALLBACK(on_dialog_response), pending);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    // nullopt tells the caller that the answer comes later through settle_later.
    return std::nullopt;
}

struct PluginCommand {
    std::string_view name;
    Handler handler;
};

// Names are matched exactly and in full, such as "plugin:app|version"; the app entries read the
// version constant or the call's context.
constexpr std::array<PluginCommand, 8> kPluginCommands{{
    {"plugin:event|listen", nothing},
    {"plugin:event|unlisten", nothing},
    {"plugin:app|version", [](PluginCall&, const Json&) -> Reply { return OrderedJson(std::string(kAppVersion)); }},
    {"plugin:app|name", [](PluginCall& call, const Json&) -> Reply { return OrderedJson(call.context.product_name); }},
    {"plugin:app|identifier",
     [](PluginCall& call, const Json&) -> Reply { return OrderedJson(call.context.identifier); }},
    {"plugin:opener|open_url", open_url},
    {"plugin:window|start_dragging", start_dragging},
    {"plugin:dialog|open", open_dialog},
}};

} // namespace

void remember_presses(GtkWidget* window, GtkWidget* view)
{
    // The view must receive press and release events for the held press to be recorded and
    // cleared.
    gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), window);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_release), window);
}

std::optional<CommandResult> run_plugin_command(std::string_view name, PluginCall& call, const Json& args)
{
    auto it = std::find_if(kPluginCommands.begin(), kPluginCommands.end(),
                           [&](const PluginCommand& c) { return c.name == name; });
    if (it != kPluginCommands.end())
        return it->handler(call, args);
    // An unknown name replies with an error that names the command.
    return std::unexpected("command " + std::string(name) + " not found");
}

} // namespace vx
