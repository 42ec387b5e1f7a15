/*
 * Picks the display backend before GTK starts, then reports GTK's start without aborting.
 */
#include "shell/toolkit.h"

#include <gtk/gtk.h>

#include "shell/linux/display_backend.h"

namespace vx {

bool start_toolkit(int& argc, char**& argv)
{
    prefer_display_backend();
    return gtk_init_check(&argc, &argv);
}

} // namespace vx
