#!/usr/bin/env bash
# The real twinlook.exe under Wine on a virtual display, with Qt's windows
# platform: it starts in a fixture directory, where another program holds
# one target open; COMPARE runs, the held file's Difference window says why;
# OPEN FILES shows Windows' dialog and picks files on another drive, after
# which the chooser's drive list opens that drive at the picked folder; EXIT
# ends it with status 0. Then, a copy started in its own folder lists that
# folder; and a run over large files shows its progress in GB.
# The screenshots stay in OUT_DIR.
#   window_test.sh TWINLOOK_EXE OUT_DIR HOLD_FILE_EXE
# TWINLOOK_TEST_DISPLAY (":102") names the display to start Xvfb on; without
# it, Xvfb takes the first free one.
set -euo pipefail
exe=$(realpath "$1")
out=$2
hold=$(realpath "$3")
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
hold_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$hold_pid" ] && kill "$hold_pid" 2>/dev/null || true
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

# The user's Documents, a folder of its own here (Wine links it to the home
# directory), with files of the user's.
docs=$WINEPREFIX/drive_c/users/$(id -un)/Documents
desktop=$(dirname "$docs")/Desktop
[ -L "$docs" ] && rm "$docs"
[ -L "$desktop" ] && rm "$desktop" && mkdir -p "$desktop"
mkdir -p "$docs/temp"
printf 'north\r\n' >"$docs/north.dat"
printf 'north\r\n' >"$docs/temp/north.dat"
printf 'south\r\n' >"$docs/south.dat"
printf 'SOUTH\r\n' >"$docs/temp/south.dat"
printf 'a letter\r\n' >"$docs/letter.txt"

if [ -n "${TWINLOOK_TEST_DISPLAY:-}" ]; then
    Xvfb "$TWINLOOK_TEST_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$TWINLOOK_TEST_DISPLAY
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
else
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    export DISPLAY=:$(cat "$work/display")
fi
# Frames and focus as a desktop gives them.
if command -v openbox >/dev/null; then
    openbox >"$out/openbox.log" 2>&1 &
    wm_pid=$!
    sleep 0.5
fi

title="Compare Files between two Directories."
# start DIR EXE: twinlook.exe started in DIR; sets app_pid and window.
start() {
    # -R: see cmake/wine.cmake
    (cd "$1" && exec setarch -R "$wine" "$2") >>"$out/window.log" 2>&1 &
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
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}
# finish: EXIT by its access key; the process ends with status 0.
finish() {
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key --window "$window" alt+x
    for _ in $(seq 300); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        echo "twinlook.exe is still running after EXIT" >&2
        exit 1
    fi
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    echo "twinlook.exe ended with status $status"
    [ "$status" -eq 0 ] || exit "$status"
}
# The Windows form of a path.
windowsPath() { setarch -R "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
# A point of the main window, from twips of its client area.
at() { echo $(($1 / 15)) $(($2 / 15)); }

# Another program holds lf.dat's copy open, with no sharing.
setarch -R "$wine" "$hold" "$(windowsPath "$work/data/temp/lf.dat")" 120 >"$work/held" \
    2>>"$out/window.log" &
hold_pid=$!
for _ in $(seq 300); do
    grep -q held "$work/held" 2>/dev/null && break
    sleep 0.1
done
grep -q held "$work/held" || { echo "the file could not be held" >&2; exit 1; }

start "$work/data" "$exe"
import -window root "$out/window-start.png"

# COMPARE by its access key, then the reports.
xdotool key --window "$window" alt+c
sleep 2
import -window root "$out/window-compared.png"
# The held file's entry in the Different pane (txtText1 at 240, 3960 twips):
# its tooltip, then its Difference window, which Esc closes.
xdotool mousemove --window "$window" $(at 600 4050)
sleep 3
import -window root "$out/window-held-tooltip.png"
xdotool click --repeat 2 --delay 80 1
sleep 2
import -window root "$out/window-held-difference.png"
xdotool key Escape
sleep 0.5
kill "$hold_pid" 2>/dev/null || true

# OPEN FILES: Windows' own dialog over the main window. Two files of the
# Documents folder, on drive C: (the fixture is on Z:), typed by name.
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --window "$window" alt+o
sleep 3
import -window root "$out/window-open-files.png"
xdotool type --delay 20 "$(windowsPath "$docs")"
xdotool key Return
sleep 1.5
# The folder's path stays in the name box: the names replace it.
xdotool key ctrl+a
xdotool type --delay 20 '"north.dat" "south.dat"'
sleep 0.5
import -window root "$out/window-open-files-typed.png"
xdotool key Return
sleep 2
import -window root "$out/window-opened-on-c.png"

# CHANGE TARGET (Controller frame at 4440, 840 twips; the button at 120, 1680
# in it, 1455 x 495): the chooser, then its drive list opened; then drive Z:
# chosen (the last), and C: again (the first), which opens at the folder
# OPEN FILES picked.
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
xdotool key End
sleep 1
import -window root "$out/window-chooser-drive-z.png"
# The drive list (at 120, 120 twips, 2775 wide) by the mouse: its first entry.
chooser=$(xdotool search --name '^Select Target Directory$' 2>/dev/null | head -n 1 || true)
if [ -n "$chooser" ]; then
    xdotool mousemove --window "$chooser" $(((120 + 2775 / 2) / 15)) $(((120 + 150) / 15)) click 1
    sleep 0.5
    xdotool key Home Return
    sleep 1
fi
import -window root "$out/window-chooser-drive-c.png"
xdotool key alt+c
sleep 1
finish

# Started in its own folder, as from the unpacked zip: a copy outside the
# install folder lists the folder it is in.
mkdir -p "$work/zip"
cp "$exe" "$work/zip/twinlook.exe"
start "$work/zip" "$work/zip/twinlook.exe"
import -window root "$out/window-own-folder.png"
finish

# Two pairs of 4 GiB (sparse, all NUL bytes): the progress window, in GB.
mkdir -p "$work/big/temp"
for f in one two; do
    truncate -s 4G "$work/big/$f.dat" "$work/big/temp/$f.dat"
done
start "$work/big" "$exe"
xdotool key --window "$window" alt+c
sleep 4
import -window root "$out/window-progress.png"
# Cancel, by the progress window's own key.
xdotool key Escape
sleep 2
finish
"$wineserver" -k || true
