#!/usr/bin/env bash
# The real twinlook.exe under Wine on a virtual display, with Qt's windows
# platform: it starts in a fixture directory, COMPARE runs, OPEN FILES and
# the chooser open and close, EXIT ends it, and its exit status must be 0.
# The screenshots stay in OUT_DIR.
#   window_test.sh TWINLOOK_EXE OUT_DIR
set -euo pipefail
exe=$(realpath "$1")
out=$2
mkdir -p "$out"
out=$(realpath "$out")
wine=${TWINLOOK_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
# A prefix of its own: one that the widget tests' programs have started
# without a display would have no display for this window either.
bash "$(dirname "$0")/prepare_prefix.sh" "$out/prefix"
export WINEPREFIX=$out/prefix
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LANG=C.UTF-8 LC_ALL=C.UTF-8

work=$(mktemp -d)
xvfb_pid=
app_pid=
wm_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    "$wineserver" -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The fixture: CR LF, CR and LF files, a non-ASCII name, a missing namesake,
# and one pair that differs.
mkdir -p "$work/data/temp"
printf 'one\r\ntwo\r\nthree\r\n' >"$work/data/crlf.dat"
printf 'one\rtwo\rthree\r' >"$work/data/temp/crlf.dat"
printf 'one\rtwo\r' >"$work/data/cr.dat"
printf 'one\rtwo\r' >"$work/data/temp/cr.dat"
printf 'one\ntwo\n' >"$work/data/lf.dat"
printf 'one\nTWO\n' >"$work/data/temp/lf.dat"
printf 'caf\xc3\xa9\r\n' >"$work/data/$(printf '\xc3\xa9t\xc3\xa9').dat"
printf 'caf\xc3\xa9\r\n' >"$work/data/temp/$(printf '\xc3\xa9t\xc3\xa9').dat"
printf 'alone\r\n' >"$work/data/missing.dat"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=:$(cat "$work/display")
# Frames and focus as a desktop gives them.
if command -v openbox >/dev/null; then
    openbox >"$out/openbox.log" 2>&1 &
    wm_pid=$!
    sleep 0.5
fi

title="Compare Files between two Directories."
# -R: see cmake/wine.cmake
(cd "$work/data" && exec setarch -R "$wine" "$exe") >"$out/window.log" 2>&1 &
app_pid=$!
# Wine's first start of a program in a prefix may take a while.
window=
for _ in $(seq 600); do
    window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "twinlook.exe ended before its window showed" >&2; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { echo "no window titled \"$title\"" >&2; exit 1; }
sleep 1
import -window root "$out/window-start.png"

# COMPARE by its access key, then the reports.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --window "$window" alt+c
sleep 2
import -window root "$out/window-compared.png"

# OPEN FILES: the file dialog over the main window; Esc cancels it.
xdotool key --window "$window" alt+o
sleep 3
import -window root "$out/window-open-files.png"
xdotool key Escape
sleep 1

# CHANGE TARGET (Controller frame at 4440, 840 twips; the button at 120, 1680
# in it, 1455 x 495): the chooser, then its drive list opened.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" $(((4440 + 120 + 1455 / 2) / 15)) $(((840 + 1680 + 495 / 2) / 15)) click 1
sleep 2
import -window root "$out/window-chooser.png"
xdotool key Tab
sleep 0.3
xdotool key alt+Down
sleep 1
import -window root "$out/window-chooser-drives.png"
xdotool key Escape
sleep 0.3
xdotool key alt+c
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || true

# EXIT by its access key: the process ends with status 0.
xdotool key --window "$window" alt+x
for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "twinlook.exe is still running after EXIT" >&2
    exit 1
fi
status=0
wait "$app_pid" || status=$?
app_pid=
"$wineserver" -k || true
echo "twinlook.exe ended with status $status"
exit "$status"
