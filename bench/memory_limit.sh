#!/usr/bin/env bash
# twinlook-cli under limits of address space (ulimit -v): at every limit
# where --jobs=1 gives its report, more threads must give the same report and
# the same status, every time. Three pairs of SIZE_MIB each: identical, the
# same lines with CR LF against CR, and one differing in its last line.
#
#   bench/memory_limit.sh [SIZE_MIB] [LIMITS_MIB...]
#       (default 1024; 32 48 64 96 128 192 256)
#
# Environment: TWINLOOK_CLI (default build/cli/twinlook-cli), REPEAT (runs of
# each limit and thread count, default 5), JOBS (default "8 64 1024 default";
# "default" gives no --jobs), TMPDIR (the pairs take 6 times SIZE_MIB there).
set -euo pipefail

size_mib=${1:-1024}
shift || true
limits=("$@")
[ ${#limits[@]} -gt 0 ] || limits=(32 48 64 96 128 192 256)
repeat=${REPEAT:-5}
cli=$(realpath "${TWINLOOK_CLI:-build/cli/twinlook-cli}")
[ -x "$cli" ] || { echo "memory_limit: no twinlook-cli at $cli (build first)" >&2; exit 2; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/twinlook-memory-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp"/work "$tmp"/temp
awk -v n=$((size_mib * 1048576 / 72)) 'BEGIN {
    for (i = 0; i < n; i++) printf "%08d line of the same text, padded out to seventy bytes..........\r\n", i;
}' >"$tmp/work/a.dat"
cp "$tmp/work/a.dat" "$tmp/temp/a.dat"
ln "$tmp/work/a.dat" "$tmp/work/b.dat"
tr -d '\n' <"$tmp/work/a.dat" >"$tmp/temp/b.dat"
ln "$tmp/work/a.dat" "$tmp/work/c.dat"
cp "$tmp/work/a.dat" "$tmp/temp/c.dat"
printf '#' | dd of="$tmp/temp/c.dat" bs=1 seek=$(($(stat -c %s "$tmp/temp/c.dat") - 5)) conv=notrunc status=none

# run LIMIT_MIB JOBS: the report and the status, and the first line of
# standard error.
run() {
    local status=0
    local jobs=(--jobs="$2")
    [ "$2" != default ] || jobs=()
    (cd "$tmp/work" && ulimit -v $(($1 * 1024)) && exec "$cli" "${jobs[@]}" --target ../temp) \
        >"$tmp/out" 2>"$tmp/err" || status=$?
    echo "$status $(md5sum <"$tmp/out" | cut -c1-12) $(head -1 "$tmp/err")"
}

echo "twinlook-cli: $cli; $(uname -r); three pairs of ${size_mib} MiB; $repeat runs each"
bad=0
for limit in "${limits[@]}"; do
    want=$(run "$limit" 1)
    echo "ulimit -v $((limit * 1024)) (${limit} MiB): --jobs=1 gives: $want"
    for jobs in ${JOBS:-8 64 1024 default}; do
        same=0
        for ((r = 0; r < repeat; r++)); do
            got=$(run "$limit" "$jobs")
            if [ "$got" = "$want" ]; then
                same=$((same + 1))
            else
                echo "  --jobs=$jobs: $got"
            fi
        done
        echo "  --jobs=$jobs: $same of $repeat the same"
        [ "$same" -eq "$repeat" ] || bad=1
    done
done
exit $bad
