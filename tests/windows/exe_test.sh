#!/usr/bin/env bash
# What a Windows program carries: its subsystem, only DLLs that Windows itself
# has, a version resource naming it and its version, the manifest's settings,
# and for the window the icon at every size from 16 to 256 pixels.
#   exe_test.sh EXE gui|console VERSION
set -euo pipefail
exe=$1
kind=$2
version=$3
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
failures=0
check() { # check DESCRIPTION COMMAND...
    if "${@:2}" >/dev/null 2>&1; then
        echo "ok: $1"
    else
        echo "FAILED: $1" >&2
        failures=$((failures + 1))
    fi
}
headers=$("$objdump" -p "$exe")

case "$kind" in
gui) check "the GUI subsystem" grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" ;;
console) check "the console subsystem" grep -q 'Subsystem.*(Windows CUI)' <<<"$headers" ;;
esac

# System DLLs only: no Qt, no C++ runtime, no threads library beside it.
dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z')
echo "imports: $(tr '\n' ' ' <<<"$dlls")"
foreign=$(grep -Ev '^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|uxtheme|dwmapi|imm32|winmm|ws2_32|netapi32|userenv|version|wtsapi32|shlwapi|shcore|mpr|authz|winspool(\.drv)?|d3d9|d3d11|dxgi|dwrite|msvcrt|setupapi|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$dlls" || true)
check "no DLL but the system's${foreign:+ (not: $foreign)}" test -z "$foreign"

strings16() { wrestool -x --raw -t "$1" "$exe" | iconv -f utf-16le -t utf-8 2>/dev/null | tr -c '[:print:]' ' '; }
info=$(strings16 16)
check "a version resource of Twinlook $version" grep -Eq "ProductName +Twinlook .*ProductVersion +$version" <<<"$info"
check "its file name in the version resource" grep -q "OriginalFilename *$(basename "$exe")" <<<"$info"
check "the MIT licence in the version resource" grep -q "MIT License" <<<"$info"

manifest=$(wrestool -x --raw -t 24 "$exe")
check "a manifest: per-monitor DPI aware" grep -q '<dpiAwareness[^>]*>PerMonitorV2<' <<<"$manifest"
check "a manifest: long-path aware" grep -q '<longPathAware[^>]*>true<' <<<"$manifest"
check "a manifest: common controls 6" grep -q 'Microsoft.Windows.Common-Controls.*version="6.0.0.0"' <<<"$manifest"

if [ "$kind" = gui ]; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    wrestool -x --type=group_icon -o "$tmp/icon.ico" "$exe"
    sizes=$(icotool -l "$tmp/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')
    check "the icon at 16 to 256 px (has: $sizes)" test "$sizes" = "16 24 32 48 64 128 256 "
fi
[ "$failures" -eq 0 ]
