#!/usr/bin/env bash
# The whole difference's promises, side by side with GNU diff in one run:
#   1. a pair whose every line differs: twinlook-cli -U0 prints the whole
#      difference and the Same and Not Exist reports after it, in bounded
#      memory, against diff -U0;
#   2. 300,000 unique lines with 65,536 and 70,000 lines deleted, inserted and
#      moved: the changed lines printed, against GNU diff's;
#   3. 1,000,000 equal lines with one inserted: -U 3 against -U 20000;
#   4. --patch on CR LF pairs (one of SIZE_MIB with 1,000 changes): patch -p0
#      --binary and git apply turn each source into a cmp-equal target;
#   5. SIZE_MIB with 100,000 and with 1,000 scattered changes: -U0 against
#      diff -U0 (and against BASE_CLI, an older twinlook-cli, when given).
#
#   bench/whole_difference.sh [SIZE_MIB]   (default 1024; run from the repo root)
#
# Environment: TWINLOOK_CLI (default build/cli/twinlook-cli), BASE_CLI,
# SECTIONS (default "1 2 3 4 5": which of the above to run), TMPDIR
# (needs about 6 x SIZE_MIB of disk, removed at exit), RUNS (default 3). Times
# are the median wall clock of RUNS runs, the files read once before (in the
# page cache); peaks the largest maximum resident set size (/usr/bin/time).
set -euo pipefail

size_mib=${1:-1024}
cli=$(realpath "${TWINLOOK_CLI:-build/cli/twinlook-cli}")
base=${BASE_CLI:-}
[ -x "$cli" ] || { echo "whole_difference: no twinlook-cli at $cli (build first)" >&2; exit 2; }
for tool in diff patch git awk cmp /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "whole_difference: $tool missing" >&2; exit 2; }
done
tmp=$(mktemp -d "${TMPDIR:-/tmp}/twinlook-whole-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# measure NAME OUT COMMAND...: runs it RUNS times (status 0 or 1 taken),
# prints the median time and the largest peak memory.
measure() {
    local name=$1 out=$2; shift 2
    local times=() peak=0 status seconds kb
    for ((r = 0; r < ${RUNS:-3}; r++)); do
        status=0
        /usr/bin/time -f '%e %M' -o "$tmp/time" "$@" > "$out" || status=$?
        [ "$status" -le 1 ] || { echo "whole_difference: $name exited $status" >&2; exit 2; }
        read -r seconds kb < <(tail -n 1 "$tmp/time")
        times+=("$seconds")
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    seconds=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    printf '  %-34s %8.2f s %9.1f MiB\n' "$name" "$seconds" "$(echo "$peak / 1024" | bc -l)"
    echo "$seconds" > "$tmp/$name.s"
}
changed() { grep -c "^${1:-}[-+]" "$2" | tr -d '\n'; }
gnu_changed() { grep -v '^---\|^+++' "$1" | grep -c '^[-+]' | tr -d '\n'; }

lines=$((size_mib * 1024 * 1024 / 100))
sections=" ${SECTIONS:-1 2 3 4 5} "
want() { [[ "$sections" == *" $1 "* ]]; }

if want 1; then
echo "1. every line differs: $size_mib MiB, $lines lines of 100 bytes"
d="$tmp/all"; mkdir -p "$d/temp"
LC_ALL=C awk -v n="$lines" -v src="$d/all.dat" -v dst="$d/temp/all.dat" 'BEGIN {
    pad = sprintf("%80s", ""); gsub(/ /, "x", pad)
    for (i = 1; i <= n; i++) {
        printf "%s\r\n", substr(sprintf("%012d;%012d;%s", i, 2 * i, pad), 1, 98) > src
        printf "%s\r\n", substr(sprintf("%012d;%012d;%s", i, 2 * i + 1, pad), 1, 98) > dst
    } }'
printf 'same\r\n' > "$d/same.dat"; cp "$d/same.dat" "$d/temp/"; printf 'x\r\n' > "$d/nocopy.dat"
cat "$d/all.dat" "$d/temp/all.dat" > /dev/null
(cd "$d" && measure "twinlook-cli -U0" "$tmp/all.out" "$cli" -U0 all.dat same.dat nocopy.dat)
(cd "$d" && measure "twinlook-cli -U3" "$tmp/all3.out" "$cli" -U3 all.dat same.dat nocopy.dat)
(cd "$d" && measure "diff -U0" "$tmp/all.gnu" diff -U0 all.dat temp/all.dat)
echo "  changed lines: twinlook $(changed '    ' "$tmp/all.out"), GNU diff $(gnu_changed "$tmp/all.gnu")"
echo "  after the hunks: $(grep -c '^Same Files and Lines: 1 Files' "$tmp/all.out") Same report," \
     "$(grep -c '^Not Exist Files in Target Dir.: 1 Files' "$tmp/all.out") Not Exist report"
rm -rf "$d" "$tmp"/all*
fi

if want 2; then
echo "2. 300,000 unique lines, blocks deleted, inserted and moved (changed lines)"
d="$tmp/blocks"; mkdir -p "$d/temp"
LC_ALL=C awk -v dir="$d" 'BEGIN {
    n = 300000; at = 100000
    for (i = 0; i < n; i++) line[i] = sprintf("unique line %d %08x", i, (i * 2654435761) % 4294967296)
    for (i = 0; i < n; i++) print line[i] > (dir "/base.lf")
    for (i = 0; i < n; i++) if (i < at || i >= at + 65536) print line[i] > (dir "/del65536.lf")
    for (i = 0; i < n; i++) if (i < at || i >= at + 70000) print line[i] > (dir "/del70000.lf")
    for (i = 0; i < n; i++) { if (i == at) for (k = 0; k < 70000; k++) print "inserted " k > (dir "/ins70000.lf"); print line[i] > (dir "/ins70000.lf") }
    for (i = 0; i < n; i++) if (i < at || i >= at + 70000) print line[i] > (dir "/mov70000.lf")
    for (i = at; i < at + 70000; i++) print line[i] > (dir "/mov70000.lf")
}'
for shape in del65536 del70000 ins70000 mov70000; do
    sed 's/$/\r/' "$d/base.lf" > "$d/$shape.dat"
    sed 's/$/\r/' "$d/$shape.lf" > "$d/temp/$shape.dat"
    (cd "$d" && "$cli" -U0 "$shape.dat" > "$tmp/$shape.out" || true)
    diff -U0 "$d/base.lf" "$d/$shape.lf" > "$tmp/$shape.gnu" || true
    printf '  %-10s twinlook %7s  GNU diff %7s\n' "$shape" "$(changed '    ' "$tmp/$shape.out")" \
        "$(gnu_changed "$tmp/$shape.gnu")"
done
rm -rf "$d"
fi

if want 3; then
echo "3. 1,000,000 equal lines with one inserted: context costs one more reading"
d="$tmp/context"; mkdir -p "$d/temp"
LC_ALL=C awk -v dir="$d" 'BEGIN { for (i = 0; i < 1000000; i++) {
    printf "line %d\r\n", i > (dir "/c.dat"); printf "line %d\r\n", i > (dir "/temp/c.dat")
    if (i == 500000) printf "inserted\r\n" > (dir "/temp/c.dat") } }'
for u in 3 20000 100000; do
    (cd "$d" && measure "twinlook-cli -U $u" "$tmp/c$u.out" "$cli" -U "$u" c.dat)
done
(cd "$d" && measure "diff -U 20000" "$tmp/cgnu.out" diff -U 20000 c.dat temp/c.dat)
rm -rf "$d"
fi

if want 4; then
echo "4. --patch on CR LF pairs, applied by patch -p0 --binary and git apply"
d="$tmp/patch"; mkdir -p "$d/temp"
every=$((lines / 1000))
LC_ALL=C awk -v n="$lines" -v every="$every" -v src="$d/big.dat" -v dst="$d/temp/big.dat" 'BEGIN {
    pad = sprintf("%80s", ""); gsub(/ /, "x", pad)
    for (i = 1; i <= n; i++) {
        line = substr(sprintf("%012d;%012d;%s", i, (i * 7919) % 1000003, pad), 1, 98)
        printf "%s\r\n", line > src
        if (i % every == int(every / 2)) sub(/;x/, ";CHANGED", line)
        if (i % every != 7) printf "%s\r\n", line > dst
        if (i % every == 11) printf "added %d\r\n", i > dst
    } }'
printf 'a\r\nb\r\nc' > "$d/end.dat"; printf 'a\r\nB\r\nc\r\n' > "$d/temp/end.dat"
printf 'one\r\ntwo\r\n' > "$d/more.dat"; printf 'one\r\ntwo\r\nthree' > "$d/temp/more.dat"
(cd "$d" && measure "twinlook-cli --patch" "$tmp/big.patch" "$cli" --patch big.dat end.dat more.dat)
echo "  patch: $(stat -c %s "$tmp/big.patch") bytes, $(grep -c '^@@ ' "$tmp/big.patch") hunks"
for client in patch git; do
    c="$tmp/apply-$client"; mkdir -p "$c"
    cp "$d"/*.dat "$c/"
    if [ "$client" = patch ]; then
        (cd "$c" && RUNS=1 measure "patch -p0 --binary" /dev/null patch -s -p0 --binary -i "$tmp/big.patch")
    else
        (cd "$c" && git init -q . && RUNS=1 measure "git apply" /dev/null git apply "$tmp/big.patch")
    fi
    for f in big.dat end.dat more.dat; do
        if cmp -s "$c/$f" "$d/temp/$f"; then echo "  $client: $f cmp-equal to its target"
        else echo "  $client: $f DIFFERS from its target"; fi
    done
    rm -rf "$c"
done
rm -rf "$d" "$tmp/big.patch"
fi

if want 5; then
echo "5. $size_mib MiB with scattered changes, -U0"
for changes in 100000 1000; do
    d="$tmp/u$changes"; mkdir -p "$d/temp"
    every=$((lines / changes))
    LC_ALL=C awk -v n="$lines" -v every="$every" -v src="$d/pair.dat" -v dst="$d/temp/pair.dat" 'BEGIN {
        pad = sprintf("%80s", ""); gsub(/ /, "x", pad)
        for (i = 1; i <= n; i++) {
            line = substr(sprintf("%012d;%012d;%s", i, (i * 7919) % 1000003, pad), 1, 98)
            printf "%s\r\n", line > src
            if (i % every == int(every / 2)) sub(/;x/, ";CHANGED", line)
            printf "%s\r\n", line > dst
        } }'
    cat "$d/pair.dat" "$d/temp/pair.dat" > /dev/null
    echo "  $changes changes:"
    (cd "$d" && measure "twinlook-cli -U0" "$tmp/u.out" "$cli" -U0 pair.dat)
    if [ -n "$base" ]; then
        (cd "$d" && measure "older twinlook-cli -U0" "$tmp/ub.out" "$base" -U0 pair.dat)
    fi
    (cd "$d" && measure "diff -U0" "$tmp/u.gnu" diff -U0 pair.dat temp/pair.dat)
    printf '  hunks: twinlook %s, GNU diff %s; twinlook / diff %.3f\n' \
        "$(grep -c '^    @@' "$tmp/u.out")" "$(grep -c '^@@' "$tmp/u.gnu")" \
        "$(echo "$(cat "$tmp/twinlook-cli -U0.s") / $(cat "$tmp/diff -U0.s")" | bc -l)"
    rm -rf "$d" "$tmp"/u.*
done
fi
