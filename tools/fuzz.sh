#!/usr/bin/env bash
# Runs the fuzz targets of fuzz/ (libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer), building them first in build-fuzz with clang.
#
#   tools/fuzz.sh TARGET SECONDS     one target, e.g. fuzz_report 600
#   tools/fuzz.sh all SECONDS        every target at once, each for SECONDS
#   tools/fuzz.sh list               the targets' names
#
# Each starts from its corpus in fuzz/corpus/TARGET (kept in the repository,
# left as it is) and works in a copy; inputs that crash it or fail one of its
# checks are kept in build-fuzz/artifacts/TARGET/ and the run fails. Prints
# how many inputs each target ran. JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(fuzz_compare_pair fuzz_whole_difference fuzz_name_order fuzz_report fuzz_cli_arguments)
usage() {
    echo "usage: tools/fuzz.sh TARGET|all SECONDS, or tools/fuzz.sh list (targets: ${targets[*]})" >&2
    exit 2
}
[ $# -ge 1 ] || usage
if [ "$1" = list ]; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi
[ $# -eq 2 ] || usage
case "$2" in '' | *[!0-9]*) usage ;; esac
seconds=$2
if [ "$1" = all ]; then
    run=("${targets[@]}")
else
    printf '%s\n' "${targets[@]}" | grep -qx -- "$1" || usage
    run=("$1")
fi

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_COMPILER=clang-14 -DTWINLOOK_FUZZ=ON -DTWINLOOK_GUI=OFF -DBUILD_TESTING=OFF \
    -DTWINLOOK_BENCH=OFF >build-fuzz.log 2>&1 || { cat build-fuzz.log; exit 1; }
cmake --build build-fuzz -j "${JOBS:-4}" --target "${run[@]}" >>build-fuzz.log 2>&1 ||
    { cat build-fuzz.log; exit 1; }
rm -f build-fuzz.log

# The files the targets write go to memory where there is a memory file system.
work=$(mktemp -d "${TMPDIR:-/tmp}/twinlook-fuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
scratch=/dev/shm
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch=$work

fuzz_one() {
    local target=$1 corpus=$work/$1
    mkdir -p "$corpus" "$work/tmp-$1" "build-fuzz/artifacts/$1"
    [ ! -d "fuzz/corpus/$target" ] || cp -r "fuzz/corpus/$target/." "$corpus/"
    TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -timeout=25 -rss_limit_mb=4096 -artifact_prefix="build-fuzz/artifacts/$target/" \
        "$corpus" >"$work/$target.log" 2>&1
}

pids=()
for target in "${run[@]}"; do
    fuzz_one "$target" &
    pids+=($!)
done
failed=0
for i in "${!run[@]}"; do
    target=${run[$i]}
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
        echo "$target: ${runs:-?} inputs in ${seconds} s, nothing found"
    else
        failed=1
        echo "$target: FAILED; the input is in build-fuzz/artifacts/$target/" >&2
        grep -E 'fuzz check failed|ERROR:|SUMMARY:|Test unit written' "$work/$target.log" >&2 ||
            tail -30 "$work/$target.log" >&2
    fi
done
exit $failed
