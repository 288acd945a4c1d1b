#!/usr/bin/env bash
# Makes every screenshot that README.md and docs/ show, from the current
# build, so that none can go stale: run it whenever the window changes.
#   bash tools/screenshots.sh [BUILD_DIR]        (default build)
# The window runs on the demo data copied to a neutral path (/tmp/twinlook,
# as a clone there would be), under Xvfb with openbox on the display in
# TWINLOOK_SCREEN_DISPLAY (default :99; one that is already up is used as it
# is), in English and, for docs/window-ja.png, in Japanese. It writes:
#   data/screenshots/first-run.png   the main window on data/demo after COMPARE
#   docs/chooser.png                 the target chooser
#   docs/difference-window.png       the Difference window of centre.dat
#   docs/window-ja.png               the main window under LANG=ja_JP.UTF-8
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build}" && pwd)
twinlook=$build/app/twinlook
[ -x "$twinlook" ] || { echo "screenshots: no $twinlook: build it first" >&2; exit 2; }
export DISPLAY=${TWINLOOK_SCREEN_DISPLAY:-:99}
neutral=/tmp/twinlook
marker=$neutral/.made-by-screenshots
if [ -e "$neutral" ] && [ ! -e "$marker" ]; then
    echo "screenshots: $neutral is there and not this script's: move it away first" >&2
    exit 2
fi

started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$neutral"
}
trap cleanup EXIT

if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 1600x1000x24 -noreset >/dev/null 2>&1 &
    started+=($!)
    for _ in $(seq 100); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && break
        sleep 0.1
    done
    openbox >/dev/null 2>&1 &
    started+=($!)
    sleep 1
fi

rm -rf "$neutral"
mkdir -p "$neutral/data"
cp -a "$root/data/demo" "$neutral/data/demo"
touch "$marker"

# The id of the window titled $1, once it is there (within 20 s).
window_named() {
    local id=""
    for _ in $(seq 200); do
        # By class and then the exact title: xdotool's --name takes a regular
        # expression, which misses titles that are not ASCII.
        local each
        for each in $(xdotool search --onlyvisible --classname twinlook 2>/dev/null); do
            [ "$(xdotool getwindowname "$each" 2>/dev/null)" = "$1" ] && id=$each
        done
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "screenshots: no window '$1'" >&2; return 1; }
    echo "$id"
}
# The window with its frame, as a user sees it, into $2.
shoot() {
    sleep 0.5 # let it paint
    import -frame -window "$1" "$2"
    echo "screenshots: $2 ($(identify -format '%wx%h' "$2"))"
}
# A click at the twips (x, y) of the window's client area, at 96 dpi.
click_twips() {
    xdotool mousemove --window "$1" $(($2 / 15)) $(($3 / 15)) click --repeat "${4:-1}" 1
}

run_window() { # LANG, the main window's title in it, then what to do with the window's id
    local lang=$1 title=$2
    shift 2
    (cd "$neutral" && LANG=$lang LC_ALL=$lang LANGUAGE= exec "$twinlook" data/demo) &
    local pid=$!
    local id
    id=$(window_named "$title")
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    "$@" "$id"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

english() {
    local id=$1
    # COMPARE has the focus at the start.
    xdotool key --window "$id" Return
    shoot "$id" "$root/data/screenshots/first-run.png"
    # CHANGE TARGET (Command4, at 4560, 2520 in the window) opens the chooser.
    click_twips "$id" 5280 2760
    local chooser
    chooser=$(window_named "Select Target Directory")
    shoot "$chooser" "$root/docs/chooser.png"
    xdotool key --window "$chooser" alt+c
    # The Different pane's first entry (centre.dat), then Enter.
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    click_twips "$id" 600 4080
    xdotool key --window "$id" Return
    local difference
    difference=$(window_named "Difference: centre.dat")
    xdotool windowsize "$difference" 772 480
    shoot "$difference" "$root/docs/difference-window.png"
}

japanese() {
    local id=$1
    xdotool key --window "$id" Return
    shoot "$id" "$root/docs/window-ja.png"
}

run_window C.UTF-8 "Compare Files between two Directories." english
# Qt takes the language from LANG, whether or not the C library has that
# locale.
run_window ja_JP.UTF-8 "2つのディレクトリ間でファイルを比較" japanese
