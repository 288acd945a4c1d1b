#!/usr/bin/env bash
# twinlook-cli -r against diff -rq on a whole tree, side by side in one run:
# 100,000 small files (3 to 12 CR LF lines each) in 5,000 folders (50 x 100),
# and its copy with 3 files changed and 2 missing.
#   - warm: the page cache holds both trees (after a warm-up run of each);
#   - evicted: before every timed run the page cache, dentries and inodes are
#     dropped (sync; echo 3 > /proc/sys/vm/drop_caches), so both read the
#     trees back from disk; needs root, and is left out without it;
#   - peak memory of one run of each (GNU time -v, maximum resident set).
# The ratio is twinlook's mean over diff's, each timed by hyperfine in the
# same run. Both report the same 5 files (checked before timing).
#
#   bench/tree_bench.sh            (run from the repo root, after a build)
#
# Environment: TWINLOOK_CLI (default build/cli/twinlook-cli), OTHER_CLI
# (another build, timed in the same runs as "other"), RUNS (warm
# runs, default 10), DISK_RUNS (evicted runs, default 3), JOBS (--jobs for
# twinlook, default its own), TMPDIR (default /var/tmp: a disk, not a tmpfs,
# for the evicted runs to mean anything). About 800 MB of disk while it runs;
# removed at exit.
set -euo pipefail

runs=${RUNS:-10}
disk_runs=${DISK_RUNS:-3}
cli=$(realpath "${TWINLOOK_CLI:-build/cli/twinlook-cli}")
[ -x "$cli" ] || { echo "tree_bench: no twinlook-cli at $cli (build first)" >&2; exit 2; }
other=""
if [ -n "${OTHER_CLI:-}" ]; then
    other=$(realpath "$OTHER_CLI")
    [ -x "$other" ] || { echo "tree_bench: no twinlook-cli at $other" >&2; exit 2; }
fi
for tool in hyperfine diff jq python3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "tree_bench: $tool missing (tools/install-deps.sh --bench)" >&2; exit 2; }
done
jobs_arg=()
[ -n "${JOBS:-}" ] && jobs_arg=(--jobs="$JOBS")

tmp=$(mktemp -d "${TMPDIR:-/var/tmp}/twinlook-tree-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
src=$tmp/src
tgt=$tmp/tgt

echo "machine: $(nproc) cores for this run, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -r)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "tools: $(hyperfine --version), $(diff --version | head -1)"
echo "tree: $tmp ($(df -T "$tmp" | awk 'NR==2 {print $2}'))"

python3 - "$src" <<'EOF'
import os, random, sys
random.seed(37)
root = sys.argv[1]
for a in range(50):
    for b in range(100):
        d = os.path.join(root, f"s{a:02d}", f"d{b:03d}")
        os.makedirs(d)
        for f in range(20):
            lines = random.randint(3, 12)
            data = "".join(f"{random.random():.6f},{random.randint(0, 9999)}\r\n" for _ in range(lines))
            with open(os.path.join(d, f"f{f:02d}.dat"), "w", newline="") as out:
                out.write(data)
EOF
cp -a "$src" "$tgt"
printf 'extra\r\n' >>"$tgt/s10/d010/f05.dat"          # longer
sed -i '1s/^./9/' "$tgt/s20/d050/f10.dat"            # a changed first line
printf 'changed\r\n' >"$tgt/s49/d099/f19.dat"         # another content
rm "$tgt/s30/d030/f00.dat" "$tgt/s40/d040/f01.dat"    # missing
echo "files: $(find "$src" -type f | wc -l) in $(find "$src" -mindepth 2 -type d | wc -l) folders, $(du -sh "$src" | cut -f1) a side"

twin_cmd="cd $(printf %q "$src") && $(printf %q "$cli") -r --target=$(printf %q "$tgt") ${jobs_arg[*]:-} >/dev/null"
diff_cmd="diff -rq $(printf %q "$src") $(printf %q "$tgt") >/dev/null"
other_cmds=()
if [ -n "$other" ]; then
    other_cmds=(-n other "cd $(printf %q "$src") && $(printf %q "$other") -r --target=$(printf %q "$tgt") ${jobs_arg[*]:-} >/dev/null")
fi

# Both name the same five files.
twin_found=$( (cd "$src" && "$cli" -r --target="$tgt" --format=csv "${jobs_arg[@]}" || true) | awk -F, '$2 == "different" || $2 == "missing" {print $1}' | sort)
diff_found=$( (diff -rq "$src" "$tgt" || true) | sed -e "s|^Files $src/\([^ ]*\) and .*|\1|" -e "s|^Only in $src/\(.*\): \(.*\)|\1/\2|" | sort)
if [ "$twin_found" != "$diff_found" ] || [ "$(echo "$twin_found" | wc -l)" -ne 5 ]; then
    echo "tree_bench: twinlook and diff disagree:" >&2
    diff <(echo "$twin_found") <(echo "$diff_found") >&2 || true
    exit 1
fi
echo "both name: $(echo "$twin_found" | tr '\n' ' ')"
echo

ratio() { # json -> "twinlook mean, diff mean, ratio" (and the other build's)
    jq -r '[.results[] | .mean] | "twinlook \(.[0] * 1000 | floor) ms, diff -rq \(.[1] * 1000 | floor) ms, ratio \(.[0] / .[1] * 100 | floor / 100)" + (if length > 2 then "; other \(.[2] * 1000 | floor) ms, ratio \(.[2] / .[1] * 100 | floor / 100)" else "" end)' "$1"
}

echo "== warm page cache, $runs runs each"
hyperfine --warmup 2 --runs "$runs" -i --export-json "$tmp/warm.json" \
    -n twinlook "$twin_cmd" -n "diff -rq" "$diff_cmd" "${other_cmds[@]}" | grep -E "Time|Range" || true
echo "warm: $(ratio "$tmp/warm.json")"
echo

if [ "$(id -u)" -eq 0 ] && [ -w /proc/sys/vm/drop_caches ]; then
    echo "== evicted before every run (drop_caches 3), $disk_runs runs each"
    hyperfine --runs "$disk_runs" -i --export-json "$tmp/disk.json" \
        --prepare "sync; echo 3 > /proc/sys/vm/drop_caches" \
        -n twinlook "$twin_cmd" -n "diff -rq" "$diff_cmd" "${other_cmds[@]}" | grep -E "Time|Range" || true
    echo "evicted: $(ratio "$tmp/disk.json")"
else
    echo "evicted: left out (needs root to drop the page cache)"
fi
echo

# The peak of one run; 0 as its status (the run's own is 1 where files differ).
peak() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'
    return 0
}
other_peak=""
[ -z "$other" ] || other_peak=", other $(cd "$src" && peak "$other" -r --target="$tgt" "${jobs_arg[@]}") KiB"
echo "peak memory: twinlook $(cd "$src" && peak "$cli" -r --target="$tgt" "${jobs_arg[@]}") KiB," \
    "diff -rq $(peak diff -rq "$src" "$tgt") KiB$other_peak"
