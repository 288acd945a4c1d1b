#!/usr/bin/env bash
# Installs the benchmark tools, builds the release, and runs both benchmarks:
# the Google Benchmark of comparePair, findDifference on one long line, then the
# whole runs against diff and cmp.
#   bash bench/run.sh [SIZE_MIB]    (default 1024: the size of each large file)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib=${1:-1024}
tools/install-deps.sh --bench
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTWINLOOK_BENCH=ON
cmake --build build -j "$(nproc)" --target compare_pair_bench difference_bench twinlook-cli

echo "== comparePair (Google Benchmark), $((size_mib < 256 ? size_mib : 256)) MiB per large file"
# The comparator's own figure needs no more than 256 MiB a file.
build/bench/compare_pair_bench --size_mib=$((size_mib < 256 ? size_mib : 256))
echo
echo "== findDifference on a ${size_mib} MiB line, differing near its end"
build/bench/difference_bench "$size_mib"
echo
echo "== whole runs (hyperfine)"
bench/compare_tools.sh "$size_mib"
