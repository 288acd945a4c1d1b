#!/bin/bash
# Starts a D-Bus session with the accessibility bus on DISPLAY, Twinlook in
# DIR with its first different entry's Difference window open (COMPARE, then
# Enter on the entry), walks that window with tools/atspi_difference.py, and
# ends what it started.
#   DISPLAY=:N tools/atspi_difference.sh BUILD_DIR DIR
set -euo pipefail
build=$(realpath "$1")
dir=$2
here=$(dirname "$(realpath "$0")")
eval "$(dbus-launch --sh-syntax)"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
sleep 1
cd "$dir"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$build/app/twinlook" &
app=$!
trap 'kill $app $bus $DBUS_SESSION_BUS_PID 2>/dev/null' EXIT
for _ in $(seq 50); do
    w=$(xdotool search --name "Compare Files" 2>/dev/null | head -1) && [ -n "$w" ] && break
    sleep 0.2
done
sleep 1
xdotool windowactivate --sync "$w" >/dev/null 2>&1 || true
xdotool key Return # COMPARE
sleep 1.5
for _ in 1 2 3 4 5 6; do xdotool key Tab; done # to the different pane
xdotool key Return # its first entry
sleep 2
/usr/bin/python3 "$here/atspi_difference.py"
