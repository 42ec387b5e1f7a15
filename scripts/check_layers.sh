#!/usr/bin/env bash
# Includes point only down the layers: util, then platform, then core, then
# enforce, account, pickers and webview (which know nothing of each other),
# then shell, which assembles them. A file may include its own layer and any
# layer below it; anything else is printed and fails the check.
#
# The shell and the web view hold what every platform shares; a toolkit's or
# an operating system's own headers (GTK, GLib, WebKit, D-Bus, POSIX-only,
# Win32), and our own linux/ and windows/ headers, are included only from
# files in a linux/ or windows/ folder of theirs. The embed/ folder is
# exempt: it is a tool that runs on the build machine, not part of the
# program.
#
# Code for Windows alone lives in windows/ folders, never behind a test of
# _WIN32 in a shared file, so that a shared file reads the same on every
# system (a path there is never a narrow Windows path by accident).
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"

rank() {
  case "$1" in
    util) echo 0 ;;
    platform) echo 1 ;;
    core) echo 2 ;;
    enforce | account | pickers | webview) echo 3 ;;
    shell) echo 4 ;;
    *) echo 5 ;; # the program's entry at the top of src/
  esac
}

bad=0
while IFS= read -r -d '' file; do
  relative="${file#"$src"/}"
  layer="${relative%%/*}"
  [ "$layer" = "$relative" ] && layer=entry
  own="$(rank "$layer")"
  while IFS= read -r included; do
    target="${included%%/*}"
    [ "$target" = "$layer" ] && continue
    if [ "$(rank "$target")" -ge "$own" ]; then
      echo "$relative includes \"$included\": $layer may not depend on $target"
      bad=1
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([a-z_]+\/[^"]+)".*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) -print0)
# Angle-bracket headers that belong to one toolkit or operating system.
platform_header='^(gtk|gdk|gdk-pixbuf|glib|gio|gobject|gmodule|webkit2?|jsc|JavaScriptCore|libnotify|dbus|sys|netinet|arpa|wil|wrl)/'
platform_header+='|^(glib|glib-unix|gmodule|unistd|pthread|fcntl|dlfcn|spawn|dirent|pwd|grp|poll|termios|netdb|semaphore|syslog)\.h$'
platform_header+='|^([Ww]in[A-Za-z0-9_]*|shlobj|shellapi|shlwapi|shobjidl|knownfolders|objbase|combaseapi|ole2|oleauto|commctrl|tlhelp32|psapi|bcrypt|dwmapi|uxtheme|mswsock|ws2tcpip|propkey|appmodel|WebView2[A-Za-z]*)\.h$'
while IFS= read -r -d '' file; do
  relative="${file#"$src"/}"
  case "$relative" in
    shell/* | webview/*) ;;
    *) continue ;;
  esac
  case "/$relative" in
    */linux/* | */windows/* | */embed/*) continue ;;
  esac
  while IFS= read -r included; do
    if [[ "$included" =~ $platform_header ]]; then
      echo "$relative includes <$included>: a platform header outside a linux/ or windows/ folder"
      bad=1
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+<([^>]+)>.*/\1/p' "$file")
  while IFS= read -r included; do
    echo "$relative includes \"$included\": a platform header outside a linux/ or windows/ folder"
    bad=1
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]*\/(linux|windows)\/[^"]+)".*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
while IFS= read -r -d '' file; do
  relative="${file#"$src"/}"
  case "/$relative" in
    */windows/*) continue ;;
  esac
  while IFS= read -r line; do
    echo "$relative:$line: a test of _WIN32 outside a windows/ folder"
    bad=1
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif)\b.*\b_?WIN32\b' "$file" | cut -d: -f1)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) -print0)
exit "$bad"
