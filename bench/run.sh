#!/usr/bin/env bash
# Installs the benchmark tools, builds the release, and runs both benchmarks:
# the Google Benchmark of comparePair, findDifference on one long line, then the
# whole runs against diff and cmp.
#   bash bench/run.sh [SIZE_MIB]    (default 1024: the size of each large file)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mib=${1:-1024}
tools/install-deps.sh --bench
# A build of its own, without the window and the tests, so without their packages.
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTWINLOOK_BENCH=ON -DTWINLOOK_GUI=OFF \
    -DBUILD_TESTING=OFF
cmake --build build-bench -j "$(nproc)" --target compare_pair_bench difference_bench twinlook-cli
export TWINLOOK_CLI=build-bench/cli/twinlook-cli

echo "== comparePair (Google Benchmark), $((size_mib < 256 ? size_mib : 256)) MiB per large file"
# The comparator's own figure needs no more than 256 MiB a file.
build-bench/bench/compare_pair_bench --size_mib=$((size_mib < 256 ? size_mib : 256))
echo
echo "== findDifference on a ${size_mib} MiB line, differing near its end"
build-bench/bench/difference_bench "$size_mib"
echo
echo "== whole runs (hyperfine)"
bench/compare_tools.sh "$size_mib"
