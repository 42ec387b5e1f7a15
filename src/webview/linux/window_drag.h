#pragma once
// The press a window drag starts from, kept per window.

#include <gtk/gtk.h>

namespace vx {

// Keeps the window's latest pointer press on its web view: a drag the page
// asks for arrives after the press, through the script message handler,
// when GTK no longer has it as its current event.
void remember_presses(GtkWidget* window, GtkWidget* view);

} // namespace vx
