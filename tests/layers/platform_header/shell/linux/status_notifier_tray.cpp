// A platform header inside a linux/ folder is where it belongs.
#include <gio/gio.h>
#include <unistd.h>
