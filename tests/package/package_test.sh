#!/usr/bin/env bash
# The Debian package, made from the build by CPack: its control fields and
# files, lintian without errors, and a real installation with dpkg into a
# scratch root (the machine's own packages are never touched), whose
# program then starts under a virtual display and answers get_state.
#   package_test.sh BUILD_DIR
set -euo pipefail
build_dir="$1"

if [ -z "${VX_PACKAGE_TEST_INNER:-}" ]; then
  export VX_PACKAGE_TEST_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package test: $*" >&2
  [ -f "$work/out.log" ] && cat "$work/out.log" >&2
  exit 1
}

(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$(ls "$work"/out/vornelix_*_amd64.deb)" || fail "no package made"
[ "$(basename "$deb")" = "vornelix_0.3.1_amd64.deb" ] || fail "unexpected file name $(basename "$deb")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vornelix ] || fail "Package is $(field Package)"
[ "$(field Version)" = 0.3.1 ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends="$(field Depends)"
for lib in libc6 libstdc++6 libgtk-3-0 libwebkit2gtk-4.1-0 libcurl4 libsodium23 libsecret-1-0 libnotify4 libicu72; do
  tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -Fqx "$lib" || fail "Depends lacks $lib: $depends"
done
# libcurl is opened at run time; the protocol lists the client sets came in 7.85.
tr ',' '\n' <<<"$depends" | sed 's/^ *//' | grep -Eqx 'libcurl4(t64)? \(>= 7\.85\)' \
  || fail "Depends does not ask for libcurl 7.85 or later: $depends"

# Files, owned by root, the program executable.
listing="$(dpkg-deb -c "$deb")"
expect_file() {
  grep -Eq "^$2 root/root +[0-9]+ [0-9-]+ [0-9:]+ \./$1\$" <<<"$listing" || fail "no $1 ($2) in: $listing"
}
expect_file usr/bin/vornelix -rwxr-xr-x
expect_file usr/share/applications/com.sarn.quintarello.desktop -rw-r--r--
for size in 32 128 256; do
  expect_file "usr/share/icons/hicolor/${size}x${size}/apps/com.sarn.quintarello.png" -rw-r--r--
done
expect_file usr/share/doc/vornelix/copyright -rw-r--r--
expect_file usr/share/doc/vornelix/changelog.gz -rw-r--r--
expect_file usr/share/man/man1/vornelix.1.gz -rw-r--r--

dpkg-deb -x "$deb" "$work/tree"
desktop="$work/tree/usr/share/applications/com.sarn.quintarello.desktop"
grep -qx 'Exec=/usr/bin/vornelix' "$desktop" || fail "the menu entry does not start /usr/bin/vornelix"
grep -qx 'Icon=com.sarn.quintarello' "$desktop" || fail "the menu entry has another icon"
grep -qx 'Name=Vornelix' "$desktop" || fail "the menu entry has another name"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "the menu entry is not valid"
fi
for size in 32 128 256; do
  got="$(identify -format '%m %wx%h' "$work/tree/usr/share/icons/hicolor/${size}x${size}/apps/com.sarn.quintarello.png")"
  [ "$got" = "PNG ${size}x${size}" ] || fail "the ${size} px icon is $got"
done

if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian found errors"; }
fi

# A real installation into a scratch root.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --log=/dev/null --force-not-root --force-depends --install "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }
grep -q '^Status: install ok installed' "$root/var/lib/dpkg/status" || fail "dpkg does not list the package as installed"
grep -qx '/usr/bin/vornelix' "$root/var/lib/dpkg/info/vornelix.list" || fail "dpkg's list lacks the program"
cmp -s "$work/tree/usr/bin/vornelix" "$root/usr/bin/vornelix" || fail "the installed program differs from the package's"

# The installed program starts and its page answers get_state.
home="$work/home"
mkdir -p "$home"/{home,data,config,cache,state,runtime}
chmod 700 "$home/runtime"
export HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
export XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime"
export VORNELIX_TEST_MARKER="$home/marker"
"$root/usr/bin/vornelix" >"$work/out.log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  grep -q '^get_state main$' "$VORNELIX_TEST_MARKER" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the installed program ended early"
  sleep 0.1
done
grep -q '^get_state main$' "$VORNELIX_TEST_MARKER" 2>/dev/null || fail "the installed program's page did not answer get_state in 30 s"
echo "package test: fields, files, menu entry and icons checked, lintian clean, installed into a scratch root, started and answered get_state"
