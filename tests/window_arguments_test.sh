#!/bin/bash
# twinlook's bad arguments without a display: the reason on standard error
# and status 2, before any window is tried (with a display, a message box
# says it too). Usage: window_arguments_test.sh TWINLOOK
set -u
twinlook=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/d1" "$dir/d2"
: >"$dir/d1/a.dat"
: >"$dir/d2/a.dat"
failed=0
check() { # expected-status expected-stderr-line arguments...
    local status=$1 line=$2
    shift 2
    local err
    err=$(cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$twinlook" "$@" 2>&1 >/dev/null)
    local got=$?
    if [ "$got" != "$status" ] || [ "$(head -n 1 <<<"$err")" != "$line" ]; then
        echo "FAIL: twinlook $*: status $got (want $status), said: $err (want: $line)"
        failed=1
    fi
}
check 2 "twinlook: 'missing': No such file or directory" missing
check 2 "twinlook: 'd2/a.dat': the target must be a folder" d1 d2/a.dat
check 2 "twinlook: the files must be of one folder: 'd1/a.dat' is in '$dir/d1', 'd2/a.dat' in '$dir/d2'" d1/a.dat d2/a.dat
# Good arguments get as far as the display, which is missing.
check 1 "twinlook: no display to open the window on (DISPLAY is not set)" d1 d2
exit $failed
