#!/usr/bin/env bash
# Creates a Wine prefix for Twinlook's tests, once: without a display, without
# the Mono and Gecko installers, and with the settings the tests need.
#   prepare_prefix.sh PREFIX [FONT_DIR]
# FONT_DIR, a folder of fonts for Qt's offscreen platform, goes into the
# prefix's own environment: Wine hands no QT_* variable on to a program.
set -euo pipefail
export WINEPREFIX=$1
fonts=${2:-}
wine=${TWINLOOK_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY

log=$WINEPREFIX.log
w() { setarch -R "$wine" "$@" </dev/null >>"$log" 2>&1; } # -R: see cmake/wine.cmake
# wineboot's own status says little (it may end before its helpers do): the
# registry file shows whether the prefix is there, and a second try follows.
for _ in 1 2; do
    [ -f "$WINEPREFIX/system.reg" ] && break
    w wineboot -i || echo "wineboot ended with status $?" >>"$log"
    "$wineserver" -w || true
done
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Wine could not create $WINEPREFIX; its output:" >&2
    cat "$log" >&2
    exit 1
fi
# Drive C: gets a label, as a Windows system drive has one, so that the drive
# list shows one too (Wine keeps a drive's label in this file at its root).
printf 'System' >"$WINEPREFIX/drive_c/.windows-label"
[ -f "$WINEPREFIX/twinlook-prepared" ] && exit 0

# Wine marks names that start with a dot as hidden; Windows does not, and the
# tests expect Windows.
w reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f
if [ -n "$fonts" ]; then
    w reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "Z:${fonts//\//\\}" /f
fi
# Windows' font names drawn with the metric twins that Debian has, so that a
# real window looks as on Windows; without them Wine draws Tahoma, its dialog
# font, with a Japanese gothic, whose backslash is a yen sign.
while IFS='=' read -r from to; do
    w reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$from" /d "$to" /f
done <<'FONTS'
Times New Roman=Liberation Serif
Courier New=Liberation Mono
Arial=Liberation Sans
MS Sans Serif=Liberation Sans
Microsoft Sans Serif=Liberation Sans
MS Shell Dlg=Liberation Sans
MS Shell Dlg 2=Liberation Sans
Tahoma=Liberation Sans
Segoe UI=Liberation Sans
MS PGothic=IPAPGothic
ＭＳ Ｐゴシック=IPAPGothic
MS UI Gothic=IPAPGothic
FONTS
"$wineserver" -w
touch "$WINEPREFIX/twinlook-prepared"
