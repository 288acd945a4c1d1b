#!/usr/bin/env bash
# Two builds of twinlook-cli side by side on the workloads where line-end
# styles differ, with the identical pair, the small pairs and the empty
# source beside them: every file as a read from disk leaves it in the page
# cache, the builds timed in alternation with hyperfine against cat of both
# files (diff -rq for the small pairs, cmp for the empty source), with their
# default threads, --jobs 1, and their default on two cores.
#
#   bench/compare_builds.sh OLD_CLI NEW_CLI [SIZE_MIB]   (default 1024)
#
# Also the futex and pread calls of one run of each on each large pair
# (strace -f -c; a traced run waits more than an untraced one), and the peak
# memory. Environment: RUNS (default 11), TWO_CORES (default "0,1": the
# cores for the two-core runs), TMPDIR.
set -euo pipefail

old=$(realpath "$1")
new=$(realpath "$2")
size_mib=${3:-1024}
runs=${RUNS:-11}
two=${TWO_CORES:-0,1}
for tool in hyperfine strace /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "compare_builds: $tool missing (tools/install-deps.sh --bench)" >&2; exit 2; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/twinlook-builds-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
echo "kernel $(uname -r); $(nproc) cores for the default; two cores: $two; $runs runs each; files as read from disk"
echo "old: $old"
echo "new: $new"

mkdir -p "$tmp"/{id,crlf_cr,switch,ends,small,empty}/{work,temp}
awk -v n=$((size_mib * 1048576 / 72)) 'BEGIN {
    alpha = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,;:-abcdefghijklmnopqrstuvwxyz";
    for (i = 0; i < n; i++) printf "%08d%s\r\n", i, substr(alpha, 1 + i % 23, 62);
}' >"$tmp/id/work/big.dat"
cp "$tmp/id/work/big.dat" "$tmp/id/temp/big.dat"
ln "$tmp/id/work/big.dat" "$tmp/crlf_cr/work/big.dat"
tr -d '\n' <"$tmp/id/work/big.dat" >"$tmp/crlf_cr/temp/big.dat"
ln "$tmp/id/work/big.dat" "$tmp/switch/work/big.dat"
half=$(($(stat -c %s "$tmp/id/work/big.dat") / 2 / 72 * 72))
{ head -c "$half" "$tmp/id/work/big.dat"; tail -c +$((half + 1)) "$tmp/id/work/big.dat" | tr -d '\n'; } >"$tmp/switch/temp/big.dat"
yes $'\r' | head -c $((size_mib / 4 * 1048576)) >"$tmp/ends/work/big.dat" || true # yes ends by SIGPIPE
head -c $((size_mib / 8 * 1048576)) /dev/zero | tr '\0' '\r' >"$tmp/ends/temp/big.dat"
: >"$tmp/empty/work/big.dat"
tr -d '\r' <"$tmp/id/work/big.dat" >"$tmp/empty/temp/big.dat"
head -c 8388608 "$tmp/id/work/big.dat" >"$tmp/chunk"
for ((i = 0; i < 500; i++)); do
    f=$(printf 'f%03d.dat' "$i")
    head -c $((1024 + (i * 7919) % 65536)) "$tmp/chunk" >"$tmp/small/work/$f"
    if ((i % 100 == 50)); then
        continue
    fi
    cp "$tmp/small/work/$f" "$tmp/small/temp/$f"
    if ((i % 100 == 25)); then
        printf '#' | dd of="$tmp/small/temp/$f" bs=1 seek=$((512 + (i * 7919) % 65536 / 2)) conv=notrunc status=none
    fi
done
# As a read from disk leaves them (see warm in compare_tools.sh).
files=("$tmp"/*/work/* "$tmp"/*/temp/*)
sync "${files[@]}"
for f in "${files[@]}"; do dd if="$f" iflag=nocache count=0 status=none; done
cat "${files[@]}" >/dev/null

q() { printf '%q' "$1"; }
# times NAME FLOOR_NAME FLOOR_COMMAND: both builds three ways and the floor.
times() {
    local dir=$tmp/$1 cd
    cd="cd $(q "$dir/work") &&"
    hyperfine --warmup 2 --runs "$runs" -i --style none --export-json "$tmp/h.json" \
        -n "old" "$cd $(q "$old") --target ../temp" -n "new" "$cd $(q "$new") --target ../temp" \
        -n "old --jobs 1" "$cd $(q "$old") --jobs 1 --target ../temp" \
        -n "new --jobs 1" "$cd $(q "$new") --jobs 1 --target ../temp" \
        -n "old, 2 cores" "$cd taskset -c $two $(q "$old") --target ../temp" \
        -n "new, 2 cores" "$cd taskset -c $two $(q "$new") --target ../temp" \
        -n "$2" "$cd $3" >/dev/null 2>"$tmp/err" || { cat "$tmp/err" >&2; exit 1; }
    python3 - "$tmp/h.json" "$2" <<'PY'
import json, sys
rs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
floor = rs[sys.argv[2]]["median"]
for name, r in rs.items():
    print("  %-14s %9.2f ms  user %7.1f  sys %7.1f  %5.2f x %s" % (
        name, r["median"] * 1e3, r["user"] * 1e3, r["system"] * 1e3, r["median"] / floor, sys.argv[2]))
PY
}
calls() { # calls NAME: futex and pread64 of one run of each build, and peak memory
    local b
    for b in old new; do
        local cli=$old
        [ $b = old ] || cli=$new
        (cd "$tmp/$1/work" && strace -f -c -o "$tmp/strace.txt" "$cli" --target ../temp >/dev/null || true)
        (cd "$tmp/$1/work" && /usr/bin/time -f %M -o "$tmp/rss.txt" "$cli" --target ../temp >/dev/null || true)
        awk -v b=$b -v rss="$(tail -1 "$tmp/rss.txt")" '
            $NF == "futex" { f = $4 } $NF == "pread64" { p = $4 }
            END { printf "  %s: %s futex, %s pread64 (traced); peak RSS %.1f MiB\n", b, f + 0, p + 0, rss / 1024 }' "$tmp/strace.txt"
    done
}

for w in id crlf_cr switch ends; do
    case $w in
    id) echo "identical CR LF pair, ${size_mib} MiB each:" ;;
    crlf_cr) echo "CR LF against the same lines with CR (72-byte lines):" ;;
    switch) echo "the same, switching to CR at half the file:" ;;
    ends) echo "$((size_mib / 4)) MiB of CR LF line ends against $((size_mib / 8)) MiB of CRs:" ;;
    esac
    times $w cat "cat big.dat ../temp/big.dat"
    calls $w
done
echo "500 pairs of 1..64 KiB (5 differ, 5 without a copy):"
times small "diff -rq" "cd .. && diff -rq work temp"
calls small
echo "an empty source against ${size_mib} MiB without a CR:"
times empty cmp "cmp big.dat ../temp/big.dat"
calls empty
