#!/bin/sh
# Creates the wine prefix the Windows tests run in, before any of them starts:
# wine programs started at once on a machine without a prefix race to create
# it and fail. A prefix without its stamp is half made (an interrupted run)
# and is made again.
#   wine_prefix.sh <prefix folder>
set -eu
prefix="$1"
stamp="$prefix/.vx-ready"
[ -f "$stamp" ] && exit 0
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot --init
# wineboot returns before the server has written the registry; wait for it.
wineserver --wait
touch "$stamp"
