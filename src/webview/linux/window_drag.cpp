#include "webview/window_drag.h"

#include "webview/linux/window_drag.h"

namespace vx {

namespace {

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
    if (event->type == GDK_BUTTON_PRESS)
        g_object_set_data_full(G_OBJECT(window), kHeldPressKey,
                               new HeldPress{event->button, event->x_root, event->y_root, event->time},
                               [](gpointer p) { delete static_cast<HeldPress*>(p); });
    return FALSE; // the page gets it all the same
}

gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer window)
{
    auto* held = static_cast<HeldPress*>(g_object_get_data(G_OBJECT(window), kHeldPressKey));
    if (held && held->button == event->button)
        g_object_set_data(G_OBJECT(window), kHeldPressKey, nullptr);
    return FALSE;
}

} // namespace

void remember_presses(GtkWidget* window, GtkWidget* view)
{
    gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), window);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_release), window);
}

void start_window_drag(NativeWindow native)
{
    auto* window = static_cast<GtkWidget*>(native.handle);
    auto* held = static_cast<HeldPress*>(g_object_get_data(G_OBJECT(window), kHeldPressKey));
    if (!held)
        return;
    gtk_window_begin_move_drag(GTK_WINDOW(window), static_cast<gint>(held->button), static_cast<gint>(held->x_root),
                               static_cast<gint>(held->y_root), held->time);
    // The window manager (or GTK's own move) owns the pointer now: the
    // view sees no release.
    g_object_set_data(G_OBJECT(window), kHeldPressKey, nullptr);
}

} // namespace vx
