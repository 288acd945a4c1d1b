#!/usr/bin/env bash
# Every difference of a large pair: twinlook-cli --unified=0 against GNU
# diff -U0 on the same two files, side by side in one run, with the hunks each
# printed, the wall time and the peak memory (/usr/bin/time -v).
#
#   bench/unified_bench.sh [SIZE_MIB] [CHANGES]   (default 1024 and 1000; run from the repo root)
#
# The pair: SIZE_MIB of distinct CR LF data lines, and a copy in which CHANGES
# lines spread evenly through it are changed. Both files are read once before
# the timed runs, so that both tools read them from the page cache.
# Environment: TWINLOOK_CLI (default build/cli/twinlook-cli), BASE_CLI (an
# older twinlook-cli, timed in the same run when given), RUNS (default 3, the
# median is shown), TMPDIR. Uses 2 x SIZE_MIB of disk, removed at exit.
set -euo pipefail

size_mib=${1:-1024}
changes=${2:-1000}
runs=${RUNS:-3}
cli=$(realpath "${TWINLOOK_CLI:-build/cli/twinlook-cli}")
[ -x "$cli" ] || { echo "unified_bench: no twinlook-cli at $cli (build first)" >&2; exit 2; }
base=${BASE_CLI:+$(realpath "$BASE_CLI")}
[ -z "$base" ] || [ -x "$base" ] || { echo "unified_bench: no twinlook-cli at $base" >&2; exit 2; }
for tool in diff awk /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "unified_bench: $tool missing" >&2; exit 2; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/twinlook-unified-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/temp"

# Lines of 100 bytes with their CR LF: a record number, a value and padding.
lines=$((size_mib * 1024 * 1024 / 100))
every=$((lines / changes))
LC_ALL=C awk -v n="$lines" -v every="$every" -v src="$tmp/pair.dat" -v dst="$tmp/temp/pair.dat" '
BEGIN {
    pad = sprintf("%80s", ""); gsub(/ /, "x", pad)
    for (i = 1; i <= n; i++) {
        line = sprintf("%012d;%012d;%s", i, (i * 7919) % 1000003, pad)
        line = substr(line, 1, 98)
        printf "%s\r\n", line > src
        if (i % every == int(every / 2)) {
            sub(/;x/, ";CHANGED", line)
        }
        printf "%s\r\n", line > dst
    }
}'
cat "$tmp/pair.dat" "$tmp/temp/pair.dat" > /dev/null
echo "pair: $(stat -c %s "$tmp/pair.dat") bytes each, $lines lines, $changes changed"

# run NAME COMMAND...: runs it RUNS times; prints the median time, the
# largest peak memory and the hunks of the last run's output.
run() {
    local name=$1; shift
    local times=() peak=0 out="$tmp/$name.out"
    for ((r = 0; r < runs; r++)); do
        /usr/bin/time -v -o "$tmp/$name.time" "$@" > "$out" || [ $? -eq 1 ]
        local t rss
        t=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$tmp/$name.time")
        rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$tmp/$name.time")
        times+=("$t")
        [ "$rss" -gt "$peak" ] && peak=$rss
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    local hunks
    hunks=$(grep -c '^ *@@ ' "$out" || true)
    printf '%-22s %8.2f s  %9.1f MiB  %6d hunks\n' "$name" "$median" "$(echo "$peak / 1024" | bc -l)" "$hunks"
    echo "$median" > "$tmp/$name.median"
}

cd "$tmp"
run twinlook-cli-U0 "$cli" --unified=0 pair.dat
if [ -n "$base" ]; then
    run base-twinlook-cli-U0 "$base" --unified=0 pair.dat
    cmp -s twinlook-cli-U0.out base-twinlook-cli-U0.out || echo "unified_bench: the outputs differ" >&2
fi
run "diff-U0" diff -U0 pair.dat temp/pair.dat
ratio=$(echo "$(cat "$tmp/twinlook-cli-U0.median") / $(cat "$tmp/diff-U0.median")" | bc -l)
printf 'twinlook / diff: %.3f\n' "$ratio"
if [ -n "$base" ]; then
    ratio=$(echo "$(cat "$tmp/base-twinlook-cli-U0.median") / $(cat "$tmp/diff-U0.median")" | bc -l)
    printf 'older twinlook / diff: %.3f\n' "$ratio"
fi
