#!/usr/bin/env bash
# The comparison under the rules, side by side in one run:
#  1. a CR LF pair that is identical: twinlook-cli without rules, with every
#     rule on (and the same without --line-ends=all), and cat of both files;
#  2. a pair whose every 1,000th line differs only within the relative
#     tolerance 1e-9, its line lengths kept and changed: twinlook-cli with
#     --relative-tolerance=1e-9, against cat of both files;
#  3. the first 100 MiB of both pairs of 2: twinlook-cli against numdiff with
#     the same tolerance.
# Wall time (hyperfine: the median of RUNS after a warm-up; numdiff runs once)
# and peak memory (/usr/bin/time -v, one run more).
#
#   bench/rules_bench.sh [SIZE_MIB]   (default 1024; run from the repo root)
#
# Environment: TWINLOOK_CLI (default build/cli/twinlook-cli), OTHER_CLI (another
# build: each twinlook-cli command is timed with it too, right after, as
# NAME-other, with the ratio NAME / NAME-other), RUNS (default 3), TMPDIR. Uses about 6.4 x SIZE_MIB of disk, removed at exit. Every file is read once
# before the timed runs, so that all tools read them from the page cache.
set -euo pipefail

size_mib=${1:-1024}
runs=${RUNS:-3}
cli=$(realpath "${TWINLOOK_CLI:-build/cli/twinlook-cli}")
[ -x "$cli" ] || { echo "rules_bench: no twinlook-cli at $cli (build first)" >&2; exit 2; }
other=""
if [ -n "${OTHER_CLI:-}" ]; then
    other=$(realpath "$OTHER_CLI")
    [ -x "$other" ] || { echo "rules_bench: no twinlook-cli at $other" >&2; exit 2; }
fi
for tool in numdiff awk /usr/bin/time bc hyperfine python3; do
    command -v "$tool" >/dev/null || { echo "rules_bench: $tool missing" >&2; exit 2; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/twinlook-rules-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/same/temp" "$tmp/kept/temp" "$tmp/changed/temp" "$tmp/head/temp"
# Not the "head" pair with CR LF itself: only its LF copies are compared.

# Lines of 100 bytes with their CR LF: a record number, a value with twelve
# decimals, padding, a space apart (numdiff's fields). Every 1,000th line of the copies has its value moved in
# the twelfth decimal (relative difference about 1e-11): in "kept" by the last
# digit (same length), in "changed" by one digit more.
lines=$((size_mib * 1024 * 1024 / 100))
LC_ALL=C awk -v n="$lines" -v same="$tmp/same/pair.dat" -v kept="$tmp/kept/temp/pair.dat" \
    -v changed="$tmp/changed/temp/pair.dat" '
BEGIN {
    pad = sprintf("%80s", ""); gsub(/ /, "x", pad)
    for (i = 1; i <= n; i++) {
        value = sprintf("%d.%012d", 1 + i % 97, (i * 7919) % 1000000000000)
        line = substr(sprintf("%012d %s %s", i, value, pad), 1, 98)
        printf "%s\r\n", line > same
        k = line; c = line
        if (i % 1000 == 500) {
            last = substr(value, length(value), 1)
            moved = substr(value, 1, length(value) - 1) (last == "9" ? "8" : last + 1)
            sub(value, moved, k)
            sub(value, value "5", c)
            c = substr(c, 1, 99)
        }
        printf "%s\r\n", k > kept
        printf "%s\r\n", c > changed
    }
}'
cp "$tmp/same/pair.dat" "$tmp/same/temp/pair.dat"
cp "$tmp/same/pair.dat" "$tmp/kept/pair.dat"
cp "$tmp/same/pair.dat" "$tmp/changed/pair.dat"
# The first 100 MiB of the source, and as many lines of the copy.
head_lines=$((100 * 1024 * 1024 / 100))
head -n "$head_lines" "$tmp/same/pair.dat" > "$tmp/head/pair.dat"
head -n "$head_lines" "$tmp/changed/temp/pair.dat" > "$tmp/head/temp/pair.dat"
# numdiff reads the lines as LF-ended: the same files with LF line ends, so
# that both tools see the same lines (twinlook-cli reads them with --line-ends=all).
mkdir -p "$tmp/headlf/temp"
tr -d '\r' < "$tmp/head/pair.dat" > "$tmp/headlf/pair.dat"
tr -d '\r' < "$tmp/head/temp/pair.dat" > "$tmp/headlf/temp/pair.dat"
cat "$tmp"/*/pair.dat "$tmp"/*/temp/pair.dat > /dev/null
echo "pairs: $(stat -c %s "$tmp/same/pair.dat") bytes each, $lines lines; heads of $head_lines lines"

# run NAME DIR COMMAND...: in DIR, timed by hyperfine (RUNS runs after a
# warm-up); the median time and the peak memory of one more run.
run() {
    local name=$1 dir=$2; shift 2
    local status=0 warmup=1
    [ "$runs" -gt 1 ] || warmup=0
    (cd "$dir" && /usr/bin/time -v -o "$tmp/$name.time" "$@" > "$tmp/$name.out") || status=$?
    [ "$status" -le 1 ] || { echo "rules_bench: $name failed ($status)" >&2; cat "$tmp/$name.out" >&2; exit 2; }
    local rss
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$tmp/$name.time")
    if [ "$runs" -gt 1 ]; then
        (cd "$dir" && hyperfine -N -i --style none --runs "$runs" --warmup "$warmup" \
            --export-json "$tmp/$name.json" -- "$(printf '%q ' "$@")" > /dev/null)
        python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' \
            "$tmp/$name.json" > "$tmp/$name.median"
    else
        awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' \
            "$tmp/$name.time" > "$tmp/$name.median"
    fi
    printf '%-40s %8.3f s  %9.1f MiB  exit %d\n' "$name" "$(cat "$tmp/$name.median")" "$(echo "$rss / 1024" | bc -l)" "$status"
}
ratio() {
    printf '%-40s %8.3f\n' "$1 / $2" "$(echo "$(cat "$tmp/$1.median") / $(cat "$tmp/$2.median")" | bc -l)"
}
verdict() {
    printf '%-40s %s\n' "  $1 says" "$(grep -E '^1, pair' "$tmp/$1.out" | head -1)"
}

# tw NAME DIR ARGS...: twinlook-cli ARGS in DIR, and the other build after it.
tw() {
    local name=$1 dir=$2; shift 2
    run "$name" "$dir" "$cli" "$@"
    if [ -n "$other" ]; then
        run "$name-other" "$dir" "$other" "$@"
        ratio "$name" "$name-other"
        cmp -s "$tmp/$name.out" "$tmp/$name-other.out" || echo "  $name: the two builds' reports differ"
    fi
}

echo "load before: $(cat /proc/loadavg)"
every=(--line-ends=all -w -B -i -I '^# generated' --absolute-tolerance=1e-12 --relative-tolerance=1e-9)
echo "1. identical ${size_mib} MiB CR LF pair"
run cat-both "$tmp/same" cat pair.dat temp/pair.dat
tw twinlook-cli "$tmp/same" pair.dat
tw twinlook-cli-every-rule "$tmp/same" "${every[@]}" pair.dat
tw twinlook-cli-every-rule-but-line-ends "$tmp/same" "${every[@]:1}" pair.dat
ratio twinlook-cli-every-rule twinlook-cli
ratio twinlook-cli-every-rule-but-line-ends twinlook-cli

echo "2. every 1,000th line within 1e-9 relative"
run cat-both-kept "$tmp/kept" cat pair.dat temp/pair.dat
tw twinlook-cli-kept-lengths "$tmp/kept" --relative-tolerance=1e-9 pair.dat
verdict twinlook-cli-kept-lengths
ratio twinlook-cli-kept-lengths cat-both-kept
run cat-both-changed "$tmp/changed" cat pair.dat temp/pair.dat
tw twinlook-cli-changed-lengths "$tmp/changed" --relative-tolerance=1e-9 pair.dat
verdict twinlook-cli-changed-lengths
ratio twinlook-cli-changed-lengths cat-both-changed

echo "3. the first 100 MiB of the changed-lengths pair (LF line ends), against numdiff -r 1e-9"
tw twinlook-cli-head "$tmp/headlf" --line-ends=all --relative-tolerance=1e-9 pair.dat
verdict twinlook-cli-head
runs=1 run numdiff-head "$tmp/headlf" numdiff -q -r 1e-9 pair.dat temp/pair.dat
ratio twinlook-cli-head numdiff-head
echo "load after: $(cat /proc/loadavg)"
