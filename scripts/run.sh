#!/usr/bin/env bash
# Sets up a fresh machine, builds the program and starts it. Without a
# display it starts under a virtual one (Xvfb).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh" native vornelix >/dev/null
exe="$here/build/vornelix"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found, starting under a virtual display (Xvfb)"
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$exe" "$@"
fi
exec "$exe" "$@"
