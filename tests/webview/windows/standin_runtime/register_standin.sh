#!/bin/sh
# Registers the stand-in WebView2 runtime in the tests' wine prefix, where
# the system's loader looks for the installed runtime: the user's client
# registration naming the runtime's versioned folder.
#   register_standin.sh <runtime folder>
set -eu
folder="$(winepath -w "$1")"
wine reg add 'HKCU\Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}' \
  /v EBWebView /t REG_SZ /d "$folder" /f >/dev/null
