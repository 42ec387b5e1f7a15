#!/bin/sh
# Runs a Windows test program under wine on a virtual display of its own, in
# the wine prefix given. Under wine a window needs a display, and wine's
# desktop process (which holds the notification area) stays on the display
# of the program that started it: the prefix's server ends with the run, so
# the next run starts its desktop on its own display.
#   on_wine_display.sh PREFIX PROGRAM [ARGUMENT...]
set -u
export WINEPREFIX="$1"
shift
# A server left by an interrupted run would keep its desktop on a display
# that is gone; the tests of this prefix take turns, so none is in use.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
exec xvfb-run -a -s "-screen 0 1280x800x24" sh -c 'wine "$@"; code=$?; wineserver -k; wineserver -w; exit $code' sh "$@"
