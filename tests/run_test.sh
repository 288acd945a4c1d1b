#!/bin/sh
# Runs one test program (with the command that starts it, Wine for the Windows
# build) and fails it when the program ended before GoogleTest had finished:
# GoogleTest creates the premature-exit file as it starts and removes it only
# at its normal end, so an exit with status 0 in the middle of a test, which
# would otherwise pass, leaves the file behind. The file is named relative to
# the working directory, which a Windows program under Wine reads as well.
marker=$(mktemp premature-exit.XXXXXX) || exit 1
rm -f "$marker"
TEST_PREMATURE_EXIT_FILE=$marker "$@"
status=$?
if [ -e "$marker" ]; then
    rm -f "$marker"
    echo "run_test.sh: the test program ended (status $status) before its tests had finished" >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
