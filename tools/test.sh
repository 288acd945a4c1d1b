#!/usr/bin/env bash
# Installs what is needed, checks the layout, builds, and runs every test
# twice: in the release build, and again under AddressSanitizer and
# UndefinedBehaviorSanitizer; checks what the release build installs and its
# Debian package in between; then every test without a window a third time,
# under ThreadSanitizer; every fuzz target for 20 seconds, all at once, from
# its corpus in fuzz/ (tools/fuzz.sh). Then clang-tidy over our sources, a build of the core
# and twinlook-cli alone, with Qt and GoogleTest kept out of reach, and the
# whole Windows side (tools/windows.sh): Qt for Windows from Debian's source,
# twinlook.exe and twinlook-cli.exe, their tests under Wine, the zip and the
# setup program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# Layout first: it fails in a second, before any build.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# What the release tree installs and packages.
tools/check-install.sh build

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINLOOK_SANITIZE=ON -DTWINLOOK_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINLOOK_TSAN=ON -DTWINLOOK_GUI=OFF \
    -DTWINLOOK_BENCH=OFF
cmake --build build-tsan -j "$jobs"
# Without the window: Qt's own locks are not instrumented, so ThreadSanitizer
# would report races there that are none. It cannot map its shadow memory
# under the wide address randomisation of some newer kernels ("unexpected
# memory mapping"); the tests then run with randomisation off for them alone.
tsan=()
probe=$(build-tsan/tests/core_tests --gtest_filter='WorkerPool.*' 2>&1 || true)
case "$probe" in
*"unexpected memory mapping"*) tsan=(setarch "$(uname -m)" -R) ;;
esac
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    "${tsan[@]}" ctest --test-dir build-tsan --output-on-failure -j "$jobs"

# The fuzz targets, a short run each from the corpus kept in fuzz/corpus/:
# tools/fuzz.sh TARGET SECONDS runs one for longer.
JOBS=$jobs tools/fuzz.sh all 20

# Our sources only, with the release build's compile commands (.clang-tidy
# says which checks).
run-clang-tidy -p build -j "$jobs" -quiet "$(pwd)/(core|selection|cli|ui|app|tests|bench)/.*\.cpp$" \
    >build/clang-tidy.log 2>&1 || { cat build/clang-tidy.log; exit 1; }

# The core and the command build on their own: asking for Qt or GoogleTest
# would stop this configure.
cmake -S . -B build-core -DCMAKE_BUILD_TYPE=Release -DTWINLOOK_GUI=OFF -DBUILD_TESTING=OFF \
    -DTWINLOOK_BENCH=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
cmake --build build-core -j "$jobs"

# Everything for Windows: Qt for Windows (built once into a cache), both
# programs and their tests under Wine, the real window, the zip and the setup
# program.
tools/windows.sh build-windows
