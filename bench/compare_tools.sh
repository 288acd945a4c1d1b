#!/usr/bin/env bash
# Whole runs of twinlook-cli against what a user would run instead, diff -rq
# and a loop of cmp, with cat of the same files as the floor, timed with
# hyperfine on files held in the page cache, in both of the states the cache
# holds them in: as they were written, and as a read from disk leaves them
# (evicted, then read once: see warm below). The kernel is named: the cost
# of reading the first state differs between kernels.
#
#   bench/compare_tools.sh [SIZE_MIB]     (default 1024; run from the repo root)
#
# Workloads, each a working directory and its target directory:
#   (a) one large identical CR LF pair of SIZE_MIB each (rounded down to 8 MiB)
#   (b) 500 small files: 490 identical pairs, 5 differing, 5 without a copy
#   (c) a large pair differing in its last line (same size, so diff -q reads it all)
#   (d) a large pair without any line end (also peak memory of diff and cmp)
#   (e) a large pair differing in its first line (also the bytes twinlook read)
#   (f) a large pair with the same lines, CR LF against CR only
#   (g) the same with lines of 72 bytes (70 and the line end)
#   (h) a pair whose namesake switches from CR LF to CR at half its length
#   (i) SIZE_MIB of CR LF line ends only against the same count of CRs
#   (j) an empty source against a target of SIZE_MIB without a CR
#   (k) 500 pairs of exactly 2 MiB against 500 pairs of 2 MiB - 1, timed
#       against each other (one byte less keeps a pair off the chunked path)
#   (l) 500 identical pairs of 100..400 KiB
# twinlook-cli runs twice: with its default thread count and with --jobs 1.
# Every workload runs ROUNDS rounds (default 5) of RUNS timed runs per tool
# (default 3); a round times every tool in turn, starting one tool later each
# round, so the tools alternate and none always follows the same one. The
# ratio twinlook / tool is taken per round; the median over the rounds is shown,
# for the default and for --jobs 1. The peak memory (/usr/bin/time -v) of one
# default run is shown for every workload.
# Workloads that end within milliseconds, (b), (e) and (j), run ten times as
# many runs a round: their ratios are otherwise within the noise of a start.
# Run under taskset (taskset -c 0,1 bench/compare_tools.sh) to see fewer cores:
# twinlook's default follows the cores it may use.
# Environment: TWINLOOK_CLI (default build/cli/twinlook-cli), ROUNDS, RUNS, TMPDIR,
# STATES (default "written disk": which page-cache states to time, in order).
# At most about 3 x SIZE_MIB of disk is used at once; all of it is removed at exit.
set -euo pipefail

size_mib=${1:-1024}
[ "$size_mib" -ge 8 ] 2>/dev/null || { echo "usage: compare_tools.sh [SIZE_MIB >= 8]" >&2; exit 2; }
rounds=${ROUNDS:-5}
runs=${RUNS:-3}
states=${STATES:-written disk}
here=$(cd "$(dirname "$0")" && pwd) # the table of rounds: median_table.awk
cli=$(realpath "${TWINLOOK_CLI:-build/cli/twinlook-cli}")
[ -x "$cli" ] || { echo "compare_tools: no twinlook-cli at $cli (build first)" >&2; exit 2; }
for tool in hyperfine diff cmp /usr/bin/time strace; do
    command -v "$tool" >/dev/null || { echo "compare_tools: $tool missing (tools/install-deps.sh --bench)" >&2; exit 2; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/twinlook-tools-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
q() { printf '%q' "$1"; }

echo "machine: $(nproc) cores for this run ($(nproc --all) in all), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -r)"
echo "tools: $(hyperfine --version), $(diff --version | head -1), $(cmp --version | head -1)"
echo "size: ${size_mib} MiB per large file; $rounds rounds x $runs runs per tool"
echo "kernel: $(uname -r); page-cache states timed: $states"
echo

# 8 MiB of data-file lines (CR LF), repeated to build the large files.
awk 'BEGIN {
    srand(7); alpha = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,;:-";
    while (n < 8388608) {
        s = sprintf("%08d,%d,%.6f,%s", i++, int(rand() * 1e7), rand(), substr(alpha, 1 + int(rand() * 40), int(rand() * 70)));
        printf "%s\r\n", s; n += length(s) + 2;
    }
}' >"$tmp/chunk"
repeat_chunk() { # repeat_chunk FILTER: SIZE_MIB of the chunk through FILTER
    local i
    for ((i = 0; i < size_mib / 8; i++)); do cat "$tmp/chunk"; done | "$@"
}
# warm FILES...: FILES in the page cache as a read from disk leaves them. A
# file just written in small writes (by tr or awk) is held in small folios,
# and reading it took twice the system time of the same bytes read from disk
# (Linux 6.18, ext4): the figures would say how each file was made.
warm() {
    sync "$@"
    local f
    for f in "$@"; do dd if="$f" iflag=nocache count=0 status=none; done
    cat "$@" >/dev/null
}

# race NAME FILES... -- COMMAND...: times twinlook, diff -rq, the cmp loop and
# cat over FILES, all in the workload directory NAME (work/ and temp/ in it).
race() {
    local name=$1 dir=$tmp/$1
    shift
    local files=()
    while [ "$1" != -- ]; do files+=("$1"); shift; done
    local cdir
    cdir="cd $(q "$dir")"
    local cmds=(
        -n twinlook "$cdir/work && $(q "$cli") --target ../temp"
        -n "jobs 1" "$cdir/work && $(q "$cli") --jobs 1 --target ../temp"
        -n "diff -rq" "$cdir && diff -rq work temp"
        -n "cmp loop" "$cdir && for f in work/*; do cmp -s \"\$f\" \"temp/\${f#work/}\"; done"
        -n cat "$cdir && cat ${files[*]}"
    )
    local state
    for state in $states; do
        if [ "$state" = disk ]; then
            warm "$dir"/work/* "$dir"/temp/*
            echo "  as read from disk:"
        else
            echo "  as written:"
        fi
        race_rounds "$name" "${cmds[@]}"
    done
    (cd "$dir/work" && peak_rss twinlook "$cli" --target ../temp)
}

# race_rounds NAME -n NAME COMMAND...: the rounds of race, in the page-cache
# state the files are in.
race_rounds() {
    local name=$1
    shift
    local cmds=("$@")
    local r i tools=$((${#cmds[@]} / 3)) order
    for ((r = 1; r <= rounds; r++)); do
        # Each round starts with the next tool: the one timed right after cat
        # of the large files ran measurably slower, whichever it was.
        order=()
        for ((i = 0; i < tools; i++)); do
            order+=("${cmds[@]:$((3 * ((i + r - 1) % tools))):3}")
        done
        # -i: twinlook-cli, diff and cmp exit 1 when anything differs or is missing.
        hyperfine --warmup 1 --runs "${race_runs:-$runs}" -i --style none \
            --export-csv "$tmp/$name.$r.csv" "${order[@]}" >/dev/null 2>"$tmp/hyperfine.err" ||
            { cat "$tmp/hyperfine.err" >&2; exit 1; }
    done
    awk -F, -v rounds="$rounds" -v indent='  ' -f "$here/median_table.awk" "$tmp/$name".*.csv
}

# What twinlook-cli found, so that a wrong verdict cannot pass for a fast one.
verdicts() { (cd "$tmp/$1/work" && "$cli" --target ../temp | grep -E '^(Different|Same|Not Exist)' | tr '\n' ' ') || true; echo; }

peak_rss() { # peak_rss LABEL COMMAND...: the peak resident set of one run
    /usr/bin/time -v -o "$tmp/time.txt" "${@:2}" >/dev/null 2>&1 || true
    awk -v tool="$1" '/Maximum resident/ { printf "  peak RSS %-10s %8.1f MiB\n", tool, $NF / 1024 }' "$tmp/time.txt"
}

# (a) and (c) share their source file through a hard link: (c) finds it in
# the state (a) left it in.
mkdir -p "$tmp"/a/{work,temp} "$tmp"/c/{work,temp}
repeat_chunk cat >"$tmp/body"
{ cat "$tmp/body"; printf 'last line, version A\r\n'; } >"$tmp/a/work/big.dat"
{ cat "$tmp/body"; printf 'last line, version B\r\n'; } >"$tmp/c/temp/big.dat"
rm "$tmp/body"
cp "$tmp/a/work/big.dat" "$tmp/a/temp/big.dat"
ln "$tmp/a/work/big.dat" "$tmp/c/work/big.dat"

echo "(a) one large identical pair, 2 x ${size_mib} MiB: $(verdicts a)"
race a work/big.dat temp/big.dat --
echo "(c) a large pair differing in its last line, 2 x ${size_mib} MiB: $(verdicts c)"
race c work/big.dat temp/big.dat --
rm -rf "$tmp/a/temp" "$tmp/c"

# (e) and (f) share (a)'s source file too.
mkdir -p "$tmp"/e/{work,temp} "$tmp"/f/{work,temp}
ln "$tmp/a/work/big.dat" "$tmp/e/work/big.dat"
cp "$tmp/a/work/big.dat" "$tmp/e/temp/big.dat"
printf '#' | dd of="$tmp/e/temp/big.dat" bs=1 seek=3 conv=notrunc status=none
echo "(e) a large pair differing in its first line, 2 x ${size_mib} MiB: $(verdicts e)"
race_runs=$((10 * runs)) race e work/big.dat temp/big.dat --
# The bytes one run read: the sum of what its read and pread calls returned.
(
    cd "$tmp/e/work"
    strace -f -qq -e trace=read,pread64 -e signal=none -o "$tmp/strace.txt" \
        "$cli" --target ../temp >/dev/null || true
    awk -v size="$(stat -c %s big.dat)" '
        / = [0-9]+$/ { n += $NF; calls++ }
        END { printf "  bytes read by twinlook: %d in %d calls (%.4f%% of one file)\n", n, calls, 100 * n / size }
    ' "$tmp/strace.txt"
)
rm -rf "$tmp/e"

ln "$tmp/a/work/big.dat" "$tmp/f/work/big.dat"
tr -d '\n' <"$tmp/a/work/big.dat" >"$tmp/f/temp/big.dat"
echo "(f) a large pair with the same lines, CR LF against CR only, ${size_mib} MiB and less: $(verdicts f)"
race f work/big.dat temp/big.dat --
rm -rf "$tmp/a" "$tmp/f"

# (g) 72-byte lines, CR LF against CR.
mkdir -p "$tmp"/g/{work,temp}
awk -v n=$((size_mib * 1048576 / 72)) 'BEGIN {
    alpha = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,;:-abcdefghijklmnopqrstuvwxyz";
    for (i = 0; i < n; i++) printf "%08d%s\r\n", i, substr(alpha, 1 + i % 23, 62);
}' >"$tmp/g/work/big.dat"
tr -d '\n' <"$tmp/g/work/big.dat" >"$tmp/g/temp/big.dat"
echo "(g) 72-byte lines, CR LF against CR, ${size_mib} MiB and less: $(verdicts g)"
race g work/big.dat temp/big.dat --

# (h) the namesake switches to CR alone at half its length.
mkdir -p "$tmp"/h/{work,temp}
ln "$tmp/g/work/big.dat" "$tmp/h/work/big.dat"
half=$(($(stat -c %s "$tmp/h/work/big.dat") / 2 / 72 * 72))
{ head -c "$half" "$tmp/h/work/big.dat"; tail -c +$((half + 1)) "$tmp/h/work/big.dat" | tr -d '\n'; } >"$tmp/h/temp/big.dat"
echo "(h) a namesake that switches from CR LF to CR at half its length: $(verdicts h)"
race h work/big.dat temp/big.dat --
rm -rf "$tmp/g" "$tmp/h"

# (i) line ends only: CR LF against as many CRs.
mkdir -p "$tmp"/i/{work,temp}
yes $'\r' | head -c $((size_mib * 1048576)) >"$tmp/i/work/big.dat" || true # yes ends by SIGPIPE
head -c $((size_mib * 1048576 / 2)) /dev/zero | tr '\0' '\r' >"$tmp/i/temp/big.dat"
echo "(i) ${size_mib} MiB of CR LF line ends only against as many CRs: $(verdicts i)"
race i work/big.dat temp/big.dat --
rm -rf "$tmp/i"

# (j) an empty source: the target is never read.
mkdir -p "$tmp"/j/{work,temp}
: >"$tmp/j/work/big.dat"
repeat_chunk tr -d '\r' >"$tmp/j/temp/big.dat"
echo "(j) an empty source against ${size_mib} MiB without a CR: $(verdicts j)"
race_runs=$((10 * runs)) race j work/big.dat temp/big.dat --
rm -rf "$tmp/j"

# race_twins A B: twinlook-cli on workload A against the same on B, in
# alternating order; the median of the per-round ratios A / B.
race_twins() {
    local a=$1 b=$2 state
    for state in $states; do
        if [ "$state" = disk ]; then
            warm "$tmp/$a"/work/* "$tmp/$a"/temp/* "$tmp/$b"/work/* "$tmp/$b"/temp/*
            echo "  as read from disk:"
        else
            echo "  as written:"
        fi
        twins_rounds "$a" "$b"
    done
    (cd "$tmp/$a/work" && peak_rss "$a" "$cli" --target ../temp)
    (cd "$tmp/$b/work" && peak_rss "$b" "$cli" --target ../temp)
}

twins_rounds() {
    local a=$1 b=$2 r
    for ((r = 1; r <= rounds; r++)); do
        local first=$a second=$b
        if ((r % 2 == 0)); then first=$b second=$a; fi
        hyperfine --warmup 1 --runs "$runs" -i --style none --export-csv "$tmp/twins.$r.csv" \
            -n "$first" "cd $(q "$tmp/$first/work") && $(q "$cli") --target ../temp" \
            -n "$second" "cd $(q "$tmp/$second/work") && $(q "$cli") --target ../temp" \
            >/dev/null 2>"$tmp/hyperfine.err" || { cat "$tmp/hyperfine.err" >&2; exit 1; }
    done
    awk -F, -v a="$a" -v b="$b" -v rounds="$rounds" '
        function median(x, n,    i, j, t) {
            for (i = 2; i <= n; i++) { t = x[i]; for (j = i - 1; j >= 1 && x[j] > t; j--) x[j + 1] = x[j]; x[j + 1] = t; }
            return n % 2 ? x[(n + 1) / 2] : (x[n / 2] + x[n / 2 + 1]) / 2;
        }
        FNR == 1 { r++; next }
        { gsub(/"/, "", $1); t[$1, r] = $4 }
        END {
            for (i = 1; i <= rounds; i++) { ta[i] = t[a, i]; tb[i] = t[b, i]; q[i] = t[a, i] / t[b, i] }
            printf "  %-10s %10.4f s\n  %-10s %10.4f s\n  %s / %s: %.2f (median of the rounds)\n", a, median(ta, rounds), b, median(tb, rounds), a, b, median(q, rounds);
        }' "$tmp"/twins.*.csv
}

# (k) 500 pairs of exactly 2 MiB, and of one byte less: different files, cut
# from the 8 MiB of lines at different places.
mkdir -p "$tmp"/k2/{work,temp} "$tmp"/k1/{work,temp}
cat "$tmp/chunk" "$tmp/chunk" >"$tmp/chunk2"
for ((i = 0; i < 500; i++)); do
    f=$(printf 'f%03d.dat' "$i")
    dd if="$tmp/chunk2" of="$tmp/k2/work/$f" iflag=skip_bytes,count_bytes \
        skip=$((i * 12289 % 6291456)) count=2097152 status=none
    cp "$tmp/k2/work/$f" "$tmp/k2/temp/$f"
    head -c 2097151 "$tmp/k2/work/$f" >"$tmp/k1/work/$f"
    cp "$tmp/k1/work/$f" "$tmp/k1/temp/$f"
done
rm "$tmp/chunk2"
echo "(k) 500 pairs of 2 MiB (k2) against 500 pairs of 2 MiB - 1 (k1): $(verdicts k2)"
race_twins k2 k1
rm -rf "$tmp/k2" "$tmp/k1"

# (b) 500 small files of 1..64 KiB.
mkdir -p "$tmp"/b/{work,temp}
for ((i = 0; i < 500; i++)); do
    f=$(printf 'f%03d.dat' "$i")
    head -c $((1024 + (i * 7919) % 65536)) "$tmp/chunk" >"$tmp/b/work/$f"
    if ((i % 100 == 50)); then
        continue # no copy in the target
    fi
    cp "$tmp/b/work/$f" "$tmp/b/temp/$f"
    if ((i % 100 == 25)); then # one byte changed half way
        printf '#' | dd of="$tmp/b/temp/$f" bs=1 seek=$((512 + (i * 7919) % 65536 / 2)) conv=notrunc status=none
    fi
done
echo "(b) 500 small files, 1..64 KiB: $(verdicts b)"
race_runs=$((10 * runs)) race b 'work/*' 'temp/*' --
rm -rf "$tmp/b"

# (l) 500 identical pairs of 100..400 KiB, cut from the 8 MiB of lines at
# different places.
mkdir -p "$tmp"/l/{work,temp}
for ((i = 0; i < 500; i++)); do
    f=$(printf 'f%03d.dat' "$i")
    dd if="$tmp/chunk" of="$tmp/l/work/$f" iflag=skip_bytes,count_bytes \
        skip=$((i * 12289 % 4194304)) count=$((102400 + (i * 7919) % 307201)) status=none
    cp "$tmp/l/work/$f" "$tmp/l/temp/$f"
done
echo "(l) 500 pairs of 100..400 KiB: $(verdicts l)"
race l 'work/*' 'temp/*' --
rm -rf "$tmp/l"

# (d) no CR and no LF anywhere: the whole file is one line.
mkdir -p "$tmp"/d/{work,temp}
repeat_chunk tr -d '\r\n' >"$tmp/d/work/big.dat"
cp "$tmp/d/work/big.dat" "$tmp/d/temp/big.dat"
echo "(d) one large pair without any line end, 2 x about ${size_mib} MiB: $(verdicts d)"
race d work/big.dat temp/big.dat --
warm "$tmp"/d/work/big.dat "$tmp"/d/temp/big.dat
(
    cd "$tmp/d"
    peak_rss "diff -rq" diff -rq work temp
    peak_rss cmp cmp work/big.dat temp/big.dat
)
