#!/usr/bin/env bash
# The setup program under Wine, in a prefix of its own: a silent install for
# the current user puts the files, the Start-menu entry and the entry in Apps &
# features in place, the installed programs start, and the silent uninstall
# removes everything it added. The same again with twinlook-cli on PATH.
# Then an install into a folder of /D='s, which later runs offer again, the
# other scope refused, and the Explorer entries, which start twinlook.exe on
# a folder, gone with the uninstall.
#   setup_test.sh SETUP_EXE OUT_DIR
set -euo pipefail
setup=$(realpath "$1")
out=$2
rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
export WINEPREFIX=$out/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Twinlook'
fail() {
    echo "setup test: $*" >&2
    exit 1
}
w() { setarch -R "$wine" "$@" </dev/null; } # -R: see cmake/wine.cmake
# The files of the prefix's C: drive, without what Wine itself changes as it runs.
files() {
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -print | sort)
}
# A registry value, empty when there is none.
value() {
    local text
    text=$(w reg query "$1" /v "$2" 2>/dev/null) || true
    printf '%s\n' "$text" | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# The start folder (working directory) of a shell link (.lnk) file.
start_folder() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 20)[0]
at = 0x4C
if flags & 0x1:  # HasLinkTargetIDList
    at += 2 + struct.unpack_from("<H", data, at)[0]
if flags & 0x2:  # HasLinkInfo
    at += struct.unpack_from("<I", data, at)[0]
unicode = flags & 0x80
width = 2 if unicode else 1
for bit in (0x4, 0x8, 0x10):  # name, relative path, working directory
    if not flags & bit:
        continue
    count = struct.unpack_from("<H", data, at)[0]
    text = data[at + 2:at + 2 + count * width]
    at += 2 + count * width
    if bit == 0x10:
        print(text.decode("utf-16-le" if unicode else "latin-1").rstrip("\x00"))
PY
}

bash "$(dirname "$0")/../../tests/windows/prepare_prefix.sh" "$WINEPREFIX"
files >"$out/before.txt"
path_before=$(value 'HKCU\Environment' Path)

for mode in plain path; do
    args=(/S /CurrentUser)
    [ "$mode" = path ] && args+=(/PATH)
    echo "install ${args[*]}"
    w "$setup" "${args[@]}" || fail "the setup program failed"
    "$wineserver" -w
    location=$(value "$key" InstallLocation)
    [ -n "$location" ] || fail "no entry in Apps & features"
    echo "  installed in $location; Apps & features: $(value "$key" DisplayName) $(value "$key" DisplayVersion)"
    dir=$(w winepath -u "$location" 2>/dev/null)
    for f in twinlook.exe twinlook-cli.exe uninstall.exe README.txt LICENSE.txt \
        licenses/Qt/LGPL-3.0-only.txt licenses/Qt/SOURCE.txt; do
        [ -f "$dir/$f" ] || fail "$f is not installed"
    done
    menu="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Twinlook.lnk"
    [ -f "$menu" ] || fail "no Start-menu entry"
    # The entry starts Twinlook in the user's Documents, not in the install folder.
    start_in=$(start_folder "$menu")
    echo "  the Start-menu entry starts in $start_in"
    [ "$start_in" = "C:\\users\\$(id -un)\\Documents" ] || fail "the Start-menu entry starts in $start_in"
    uninstall=$(value "$key" QuietUninstallString)
    [ -n "$uninstall" ] || fail "no quiet uninstall command"

    # The installed programs start: the command answers, the window runs
    # (offscreen) until it is ended.
    w "$dir/twinlook-cli.exe" --version | head -n 1
    setarch -R "$wine" "$dir/twinlook.exe" -platform offscreen </dev/null >"$out/window-$mode.log" 2>&1 &
    pid=$!
    sleep 5
    kill -0 "$pid" 2>/dev/null || fail "the installed twinlook.exe ended at once: $(cat "$out/window-$mode.log")"
    # Installing over it while it runs: the silent setup fails with status 2
    # and says why in its log, and the installed files stay as they are.
    log="$WINEPREFIX/drive_c/users/$(id -un)/Temp/Twinlook-setup.log"
    rm -f "$log"
    status=0
    w "$setup" "${args[@]}" || status=$?
    [ "$status" -eq 2 ] || fail "installing over a running twinlook.exe gave status $status, not 2"
    grep -q "twinlook.exe is running from" "$log" 2>/dev/null || fail "no word of the running twinlook.exe in $log"
    echo "  over a running twinlook.exe: status $status, \"$(tr -d '\r' <"$log")\""
    "$wineserver" -k || true
    wait "$pid" 2>/dev/null || true

    if [ "$mode" = path ]; then
        case ";$(value 'HKCU\Environment' Path);" in
        *";$location;"*) echo "  on PATH: $location" ;;
        *) fail "twinlook-cli is not on PATH" ;;
        esac
    fi

    echo "uninstall: $uninstall"
    # "C:\...\uninstall.exe" ARGS, as Apps & features runs it.
    program=${uninstall#\"}
    program=${program%%\"*}
    read -r -a options <<<"${uninstall#\"$program\"}"
    w "$program" "${options[@]}" || fail "the uninstaller failed"
    "$wineserver" -w
    [ -z "$(value "$key" DisplayName)" ] || fail "the entry in Apps & features is still there"
    [ "$(value 'HKCU\Environment' Path)" = "$path_before" ] || fail "PATH is not as before"
    files >"$out/after-$mode.txt"
    if ! diff -u "$out/before.txt" "$out/after-$mode.txt" >"$out/left-$mode.txt"; then
        cat "$out/left-$mode.txt"
        fail "the uninstall left files behind"
    fi
    echo "  left behind: nothing"
done

# The default value of a registry key, empty when there is none.
default_value() {
    local text
    text=$(w reg query "$1" /ve 2>/dev/null) || true
    printf '%s\n' "$text" | tr -d '\r' | sed -n 's/^ *([^)]*) *REG_[A-Z_]* *//p'
}
own_key='HKCU\Software\Twinlook'
menu_key='HKCU\Software\Classes\Directory\shell\Twinlook'
sendto="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/SendTo/Twinlook.lnk"
default_dir="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Twinlook"
chosen='C:\Chosen\TwinlookHere'
installed_in() { # the folder Apps & features and the setup's own key name
    [ "$(value "$key" InstallLocation)" = "$1" ] && [ "$(value "$own_key" InstallDir)" = "$1" ]
}

echo "install /S /CurrentUser /D=$chosen"
w "$setup" /S /CurrentUser "/D=$chosen" || fail "the setup program failed with /D="
"$wineserver" -w
installed_in "$chosen" || fail "/D= is not honoured: installed in $(value "$key" InstallLocation)"
[ "$(value "$own_key" InstallMode)" = CurrentUser ] || fail "the scope is not recorded"
chosen_dir=$(w winepath -u "$chosen" 2>/dev/null)
[ -f "$chosen_dir/twinlook.exe" ] || fail "no twinlook.exe in $chosen"
for args in "/S /CurrentUser" "/S"; do
    echo "install $args (again): offered $chosen"
    # shellcheck disable=SC2086 # the arguments are words
    w "$setup" $args || fail "the second setup program failed"
    "$wineserver" -w
    installed_in "$chosen" || fail "the second run installed in $(value "$key" InstallLocation)"
    [ ! -e "$default_dir/twinlook.exe" ] || fail "the second run installed into the default folder"
done

echo "install /S /AllUsers over an install for the current user: refused"
rm -f "$log"
status=0
w "$setup" /S /AllUsers || status=$?
"$wineserver" -w
[ "$status" -eq 2 ] || fail "a second scope gave status $status, not 2"
grep -q "already installed for the current user" "$log" 2>/dev/null ||
    fail "no word of the other scope in $log"
[ -z "$(value 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Twinlook' DisplayName)" ] ||
    fail "a second scope was installed all the same"
echo "  status $status, \"$(tr -d '\r' <"$log")\""

echo "Explorer: $(default_value "$menu_key") -> $(default_value "$menu_key\command")"
[ "$(default_value "$menu_key")" = "Compare with Twinlook" ] || fail "no Compare with Twinlook on folders"
command=$(default_value "$menu_key\command")
[ "$command" = "\"$chosen\\twinlook.exe\" \"%1\"" ] || fail "the Explorer entry runs $command"
[ -f "$sendto" ] || fail "no Send to entry"
# The entry's command as Explorer runs it on a folder, with Qt's offscreen
# platform after it: the window starts on the folder and stays; on a folder
# that is not there it ends at once with status 2.
data='C:\users\Public\Twinlook data'
mkdir -p "$(w winepath -u "$data" 2>/dev/null)"
program=${command#\"}
program=${program%%\"*}
setarch -R "$wine" "$program" "$data" -platform offscreen </dev/null >"$out/explorer.log" 2>&1 &
pid=$!
sleep 5
kill -0 "$pid" 2>/dev/null || fail "twinlook.exe on a folder ended at once: $(cat "$out/explorer.log")"
"$wineserver" -k || true
wait "$pid" 2>/dev/null || true

uninstall=$(value "$key" QuietUninstallString)
echo "uninstall: $uninstall"
program=${uninstall#\"}
program=${program%%\"*}
read -r -a options <<<"${uninstall#\"$program\"}"
w "$program" "${options[@]}" || fail "the uninstaller failed"
"$wineserver" -w
[ -z "$(default_value "$menu_key")" ] || fail "the Explorer entry is still there"
[ -z "$(value "$own_key" InstallDir)" ] || fail "the setup's own key is still there"
[ ! -e "$sendto" ] || fail "the Send to entry is still there"
rm -rf "$(w winepath -u "$data" 2>/dev/null)"
files >"$out/after-chosen.txt"
if ! diff -u "$out/before.txt" "$out/after-chosen.txt" >"$out/left-chosen.txt"; then
    cat "$out/left-chosen.txt"
    fail "the uninstall left files behind"
fi
echo "  left behind: nothing"
"$wineserver" -k || true
