#!/usr/bin/env bash
# Whole runs of twinlook-cli against cat, cmp and diff -rq on files that are
# in memory and on files that are not: each workload in three states, timed
# with hyperfine, side by side in one run.
#
#   bench/cold_tools.sh [SIZE_MIB]     (default 1024; run from the repo root)
#
# States (STATES, default "cached disk load"):
#   cached  the files in the page cache as a read from disk leaves them
#           (evicted once, then read with cat);
#   disk    every file evicted from the page cache before each timed run
#           (posix_fadvise(POSIX_FADV_DONTNEED) on each file after a sync:
#           no root needed, and only these files leave the cache);
#   load    evicted before each run as in disk, with a competing load running
#           from before the first run to after the last: LOAD_READERS
#           (default 3) loops of dd reading another file of SIZE_MIB with
#           O_DIRECT, so that every one of their reads reaches the device,
#           and LOAD_CPU (default 0) stress-ng CPU workers.
# Workloads, each a working directory and its target directory:
#   (a) one identical CR LF pair of SIZE_MIB each
#   (c) a pair of SIZE_MIB differing in its last line (the source is (a)'s)
#   (b) 500 pairs of 1..64 KiB: 490 identical, 5 differing, 5 without a copy
# Tools: twinlook-cli with its default threads and with --jobs 1, cat of both
# files, cmp (for (b) a loop of cmp -s) and diff -rq. Every workload and state
# runs ROUNDS rounds (default 5) of RUNS runs a tool (default 3; ten times as
# many for (b) cached); a round starts one tool later than the one before. The
# ratio twinlook / tool is taken per round and its median shown, with the load
# average before and after the rounds, and the device's read requests of one
# run of each tool (sectors and requests from /sys/block/DEV/stat: KiB per
# request, and the milliseconds requests spent queued or in service).
# Environment: TWINLOOK_CLI (default build/cli/twinlook-cli), OTHER_CLI
# (another build, timed as one more tool "other" with its default threads),
# WORKLOADS (default "a c b"), ROUNDS, RUNS, STATES, LOAD_READERS, LOAD_CPU,
# TMPDIR (about 4 x SIZE_MIB of disk, all of it removed at exit), DEV (the
# block device under TMPDIR, found by itself).
set -euo pipefail

size_mib=${1:-1024}
[ "$size_mib" -ge 8 ] 2>/dev/null || { echo "usage: cold_tools.sh [SIZE_MIB >= 8]" >&2; exit 2; }
rounds=${ROUNDS:-5}
runs=${RUNS:-3}
states=${STATES:-cached disk load}
workloads=${WORKLOADS:-a c b}
readers=${LOAD_READERS:-3}
cpu_load=${LOAD_CPU:-0}
here=$(cd "$(dirname "$0")" && pwd) # the table of rounds: median_table.awk
cli=$(realpath "${TWINLOOK_CLI:-build/cli/twinlook-cli}")
[ -x "$cli" ] || { echo "cold_tools: no twinlook-cli at $cli (build first)" >&2; exit 2; }
other=""
if [ -n "${OTHER_CLI:-}" ]; then
    other=$(realpath "$OTHER_CLI")
    [ -x "$other" ] || { echo "cold_tools: no twinlook-cli at $other" >&2; exit 2; }
fi
for tool in hyperfine diff cmp python3 dd; do
    command -v "$tool" >/dev/null || { echo "cold_tools: $tool missing (tools/install-deps.sh --bench)" >&2; exit 2; }
done
if [ "$cpu_load" -gt 0 ]; then
    command -v stress-ng >/dev/null || { echo "cold_tools: stress-ng missing (tools/install-deps.sh --bench)" >&2; exit 2; }
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/twinlook-cold-XXXXXX")
load_pids=()
stop_load() {
    local p
    for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${load_pids[@]}"; do wait "$p" 2>/dev/null || true; done
    load_pids=()
}
trap 'stop_load; rm -rf "$tmp"' EXIT
q() { printf '%q' "$1"; }

# The block device that holds tmp, for its request counters.
dev=${DEV:-}
if [ -z "$dev" ]; then
    dev=$(basename "$(df --output=source "$tmp" | tail -1)")
    [ -e "/sys/block/$dev/stat" ] || dev=$(basename "$(readlink -f "/sys/class/block/$dev/..")")
fi
[ -e "/sys/block/$dev/stat" ] || dev=

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(free -g | awk '/Mem:/ {print $2}') GiB"
queue=""
if [ -n "$dev" ]; then
    queue=" (read_ahead_kb $(cat "/sys/block/$dev/queue/read_ahead_kb"), max_sectors_kb $(cat "/sys/block/$dev/queue/max_sectors_kb"), scheduler $(sed 's/.*\[\(.*\)\].*/\1/' "/sys/block/$dev/queue/scheduler"))"
fi
echo "kernel: $(uname -r); file system: $(df --output=fstype "$tmp" | tail -1) on ${dev:-?}$queue"
echo "tools: $(hyperfine --version), $(diff --version | head -1), $(cmp --version | head -1)"
echo "size: ${size_mib} MiB per large file; $rounds rounds x $runs runs per tool; states: $states"
echo "load state: $readers O_DIRECT dd readers, $cpu_load stress-ng CPU workers"
echo

# The evicter: one process for any number of files (a dd each would take a
# second for the 1000 files of (b)).
cat >"$tmp/evict.py" <<'EOF'
import os, sys
os.sync()
for name in sys.argv[1:]:
    fd = os.open(name, os.O_RDONLY)
    try:
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)
EOF
evict() { python3 "$tmp/evict.py" "$@"; }
# Pages of the files still in memory after evict (fincore, when there).
resident() {
    if command -v fincore >/dev/null; then
        fincore --bytes --noheadings --output RES "$@" | awk '{ n += $1 } END { printf "%d", n }'
    else
        echo "?"
    fi
}

start_load() {
    local i
    for ((i = 0; i < readers; i++)); do
        (while :; do dd if="$tmp/load.dat" of=/dev/null bs=1M iflag=direct status=none; done) &
        load_pids+=($!)
    done
    if [ "$cpu_load" -gt 0 ]; then
        stress-ng --cpu "$cpu_load" -q &
        load_pids+=($!)
    fi
    sleep 2 # the load under way before the first run
}

# requests LABEL STATE FILES -- COMMAND: the device's reads of one run.
requests() {
    local label=$1 state=$2
    shift 2
    local files=()
    while [ "$1" != -- ]; do files+=("$1"); shift; done
    shift
    [ -n "$dev" ] || return 0
    [ "$state" = cached ] || evict "${files[@]}"
    local r0 s0 t0 r1 s1 t1 rest
    read -r r0 _ s0 t0 rest <"/sys/block/$dev/stat"
    bash -c "$*" >/dev/null 2>&1 || true
    read -r r1 _ s1 t1 rest <"/sys/block/$dev/stat"
    awk -v l="$label" -v r=$((r1 - r0)) -v s=$((s1 - s0)) -v t=$((t1 - t0)) 'BEGIN {
        printf "    %-10s %7.0f MiB read in %6d requests, %6.0f KiB a request, %6d ms in requests\n",
            l, s / 2048, r, r ? s / 2 / r : 0, t }'
}

# race NAME FILES... -- -n LABEL COMMAND ...: the rounds of every state.
race() {
    local name=$1 dir=$tmp/$1
    shift
    local files=()
    while [ "$1" != -- ]; do files+=("$dir/$1"); shift; done
    shift
    local cmds=("$@") state
    for state in $states; do
        local prepare=() load_note=""
        if [ "$state" = cached ]; then
            prepare=(--warmup 1)
            evict "${files[@]}"
            cat "${files[@]}" >/dev/null
        else
            prepare=(--prepare "python3 $(q "$tmp/evict.py") $(printf '%q ' "${files[@]}")")
            evict "${files[@]}"
            load_note=", $(resident "${files[@]}") bytes of them in memory after an eviction"
        fi
        [ "$state" = load ] && start_load
        echo "  state $state: load average $(cut -d' ' -f1-3 /proc/loadavg) before$load_note"
        local state_runs=$runs
        [ "$state" = cached ] && state_runs=${cached_runs:-$runs}
        rounds_of "$name.$state" "$state_runs" "${prepare[@]}" -- "${cmds[@]}"
        local i
        for ((i = 0; i < ${#cmds[@]}; i += 3)); do
            requests "${cmds[i + 1]}" "$state" "${files[@]}" -- "cd $(q "$dir") && ${cmds[i + 2]}"
        done
        echo "    load average $(cut -d' ' -f1-3 /proc/loadavg) after"
        if [ "$state" = load ]; then stop_load; fi
    done
}

# rounds_of TAG RUNS PREPARE... -- -n LABEL COMMAND ...
rounds_of() {
    local tag=$1 n=$2
    shift 2
    local prepare=()
    while [ "$1" != -- ]; do prepare+=("$1"); shift; done
    shift
    local cmds=("$@")
    local tools=$((${#cmds[@]} / 3)) r i order
    for ((r = 1; r <= rounds; r++)); do
        order=()
        for ((i = 0; i < tools; i++)); do
            local k=$((3 * ((i + r - 1) % tools)))
            order+=(-n "${cmds[k + 1]}" "cd $(q "$tmp/${tag%%.*}") && ${cmds[k + 2]}")
        done
        # -i: twinlook-cli, diff and cmp exit 1 when anything differs or is missing.
        hyperfine --runs "$n" -i --style none "${prepare[@]}" \
            --export-csv "$tmp/$tag.$r.csv" "${order[@]}" >/dev/null 2>"$tmp/hyperfine.err" ||
            { cat "$tmp/hyperfine.err" >&2; exit 1; }
    done
    awk -F, -v rounds="$rounds" -v indent='    ' -f "$here/median_table.awk" "$tmp/$tag".*.csv
}

# What twinlook-cli found, so that a wrong verdict cannot pass for a fast one.
verdicts() { (cd "$tmp/$1/work" && "$cli" --target ../temp | grep -E '^(Different|Same|Not Exist)' | tr '\n' ' ') || true; echo; }

# 8 MiB of data-file lines (CR LF), repeated to build the large files.
awk 'BEGIN {
    srand(7); alpha = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,;:-";
    while (n < 8388608) {
        s = sprintf("%08d,%d,%.6f,%s", i++, int(rand() * 1e7), rand(), substr(alpha, 1 + int(rand() * 40), int(rand() * 70)));
        printf "%s\r\n", s; n += length(s) + 2;
    }
}' >"$tmp/chunk"
repeat_chunk() { local i; for ((i = 0; i < size_mib / 8; i++)); do cat "$tmp/chunk"; done; }

mkdir -p "$tmp"/a/{work,temp} "$tmp"/c/{work,temp} "$tmp"/b/{work,temp}
repeat_chunk >"$tmp/load.dat"
{ cat "$tmp/load.dat"; printf 'last line, version A\r\n'; } >"$tmp/a/work/big.dat"
{ cat "$tmp/load.dat"; printf 'last line, version B\r\n'; } >"$tmp/c/temp/big.dat"
cp "$tmp/a/work/big.dat" "$tmp/a/temp/big.dat"
ln "$tmp/a/work/big.dat" "$tmp/c/work/big.dat"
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
sync

run_cmds=(
    -n twinlook "cd work && $(q "$cli") --target ../temp"
    -n "jobs 1" "cd work && $(q "$cli") --jobs 1 --target ../temp"
    -n "diff -rq" "diff -rq work temp"
)
[ -z "$other" ] || run_cmds+=(-n other "cd work && $(q "$other") --target ../temp")
wanted() { [[ " $workloads " == *" $1 "* ]]; }

if wanted a; then
    echo "(a) one identical pair, 2 x ${size_mib} MiB: $(verdicts a)"
    race a work/big.dat temp/big.dat -- "${run_cmds[@]}" \
        -n cmp "cmp work/big.dat temp/big.dat" -n cat "cat work/big.dat temp/big.dat"
fi
if wanted c; then
    echo "(c) a pair differing in its last line, 2 x ${size_mib} MiB: $(verdicts c)"
    race c work/big.dat temp/big.dat -- "${run_cmds[@]}" \
        -n cmp "cmp work/big.dat temp/big.dat" -n cat "cat work/big.dat temp/big.dat"
fi
wanted b || exit 0
echo "(b) 500 pairs of 1..64 KiB: $(verdicts b)"
(
    cd "$tmp/b"
    files=(work/* temp/*)
    cached_runs=$((10 * runs)) race b "${files[@]}" -- "${run_cmds[@]}" \
        -n "cmp loop" "for f in work/*; do cmp -s \"\$f\" \"temp/\${f#work/}\"; done" \
        -n cat "cat work/* temp/*"
)
