#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test twice: in the release
# build, and again under AddressSanitizer and UndefinedBehaviorSanitizer; then
# every test without a window a third time, under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINLOOK_SANITIZE=ON -DTWINLOOK_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINLOOK_TSAN=ON -DTWINLOOK_BENCH=OFF
cmake --build build-tsan -j "$jobs"
# ThreadSanitizer cannot map its shadow memory under the wide address
# randomisation of some newer kernels ("unexpected memory mapping"); the tests
# then run with randomisation off for them alone.
tsan=()
probe=$(build-tsan/tests/core_tests --gtest_filter='ThreadBudget.*' 2>&1 || true)
case "$probe" in
*"unexpected memory mapping"*) tsan=(setarch "$(uname -m)" -R) ;;
esac
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    "${tsan[@]}" ctest --test-dir build-tsan --output-on-failure -j "$jobs"
