#include <gtk/gtk.h>

#include "shell/tray.h"
