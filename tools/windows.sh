#!/usr/bin/env bash
# The whole Windows side, on this Debian machine:
#   bash tools/windows.sh [BUILD_DIR]      (default build-windows)
# builds Qt for Windows from Debian's own qt6-base source (the host Qt's
# version) into a cache outside the clone, unless the cache already holds it
# for the same version and options; cross-builds twinlook.exe,
# twinlook-cli.exe and their tests into BUILD_DIR with mingw-w64; runs the
# tests under Wine; makes the zip and the setup program and tries the setup
# program under Wine. Each step prints its time; a failed step names its log.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)
logs=$build/logs
mkdir -p "$logs"
jobs=${TWINLOOK_JOBS:-$(nproc)}
# Qt's build is long and one-off: it may take a few more cores than ours.
qt_jobs=${TWINLOOK_QT_JOBS:-$jobs}
export LANG=C.UTF-8 LC_ALL=C.UTF-8

started=$SECONDS
# step NAME COMMAND...: runs COMMAND with its output in logs/NAME.log.
step() {
    local name=$1
    shift
    local log=$logs/$name.log t0=$SECONDS
    printf 'windows: %-10s ...' "$name"
    if "$@" >"$log" 2>&1; then
        printf ' %4d s\n' $((SECONDS - t0))
    else
        printf ' FAILED after %d s\n' $((SECONDS - t0))
        echo "windows: step '$name' failed; its log is $log; its end:" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}

step deps tools/install-deps.sh --windows

# --- Qt for Windows ---------------------------------------------------------
qt_source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
qt_version=${qt_source_version%%+*}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/twinlook
qt_toolchain=$root/cmake/mingw-w64-x86_64.cmake
# Only what Twinlook links: Core, Gui, Widgets and Test, the windows and
# offscreen platform plugins and the Windows styles, with Qt's bundled
# libraries. The +dfsg source has no wintab.h, hence no tablet events; with
# Direct2D off, DirectWrite 3 must be off too, or every program fails to link.
qt_options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DINPUT_opengl=no -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_directwrite3=OFF
)
qt_key=$(printf '%s\n' "$qt_source_version" "${qt_options[@]}" | cat - "$qt_toolchain" | sha256sum | cut -c1-16)
qt_prefix=$cache/qt-$qt_version-mingw-static
qt_stamp=$qt_prefix/twinlook-build-key

# A deb-src entry beside each Debian deb one, where there is none.
add_deb_src() {
    if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        grep -q 'debian' "$f" || continue
        sed 's/^Types: deb$/Types: deb-src/' "$f" |
            "${sudo[@]}" tee "/etc/apt/sources.list.d/twinlook-src-$(basename "$f")" >/dev/null
    done
    if [ -s /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list |
            "${sudo[@]}" tee /etc/apt/sources.list.d/twinlook-src.list >/dev/null
    fi
    "${sudo[@]}" apt-get update -q
}

qt_fetch() {
    if [ "$(cat "$cache/src/version" 2>/dev/null)" = "$qt_source_version" ]; then
        echo "the source of $qt_source_version is there already"
        return 0
    fi
    add_deb_src
    rm -rf "$cache/src"
    mkdir -p "$cache/src"
    (cd "$cache/src" && apt-get source -q "qt6-base=$qt_source_version")
    echo "$qt_source_version" >"$cache/src/version"
}

qt_configure() {
    local src
    src=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    rm -rf "$cache/qt-build" "$qt_prefix"
    cmake -S "$src" -B "$cache/qt-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        "${qt_options[@]}"
}

qt_install() {
    cmake --install "$cache/qt-build"
    # Where its source comes from, for the licence note in the zip.
    echo "$qt_source_version" >"$qt_prefix/debian-source-version"
    echo "$qt_key" >"$qt_stamp"
    rm -rf "$cache/qt-build"
}

if [ "$(cat "$qt_stamp" 2>/dev/null)" = "$qt_key" ]; then
    echo "windows: Qt $qt_version for Windows from the cache $qt_prefix"
else
    echo "windows: building Qt $qt_source_version for Windows into $qt_prefix"
    step qt-source qt_fetch
    step qt-config qt_configure
    step qt-build cmake --build "$cache/qt-build" -j "$qt_jobs"
    step qt-install qt_install
fi
[ "${TWINLOOK_QT_ONLY:-}" = 1 ] && exit 0
