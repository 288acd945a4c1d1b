#!/usr/bin/env bash
# The whole Windows side, on this Debian machine:
#   bash tools/windows.sh [BUILD_DIR]      (default build-windows)
# builds Qt for Windows from Debian's own qt6-base source (the host Qt's
# version) into a cache outside the clone, unless the cache already holds it
# for the same version and options, and PCRE2 from Debian's pcre2 source the
# same way, and uchardet from Debian's uchardet source; cross-builds twinlook.exe,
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
# A subshell outside any condition, so that a failing command inside a
# function ends the step too.
step() {
    local step_name=$1
    shift
    local log=$logs/$step_name.log t0=$SECONDS status=0
    printf 'windows: %-12s ...' "$step_name"
    set +e
    (
        set -e
        "$@"
    ) >"$log" 2>&1
    status=$?
    set -e
    if [ "$status" -eq 0 ]; then
        printf ' %4d s\n' $((SECONDS - t0))
    else
        printf ' FAILED after %d s\n' $((SECONDS - t0))
        echo "windows: step '$step_name' failed; its log is $log; its end:" >&2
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
# libraries; no image format plugins (the icon is PNG, which Gui reads itself). The +dfsg source has no wintab.h, hence no tablet events; with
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
    -DFEATURE_direct2d=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_jpeg=OFF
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

# Debian's source of PACKAGE at VERSION into DIR of the cache, unless DIR
# holds it already.
fetch_source() {
    local package=$1 version=$2 dir=$3
    if [ "$(cat "$dir/version" 2>/dev/null)" = "$version" ]; then
        echo "the source of $package $version is there already"
        return 0
    fi
    add_deb_src
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get source -q "$package=$version")
    echo "$version" >"$dir/version"
}

qt_fetch() {
    fetch_source qt6-base "$qt_source_version" "$cache/src"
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

# The licences that the zip and the setup program carry for the Qt linked
# into twinlook.exe: Qt's own (LGPL-3.0, and the GPL-3.0 it builds on), those
# of the libraries bundled in it, and where its exact source is.
qt_licences() {
    local src out=$qt_prefix/twinlook-licenses
    src=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    rm -rf "$out"
    mkdir -p "$out/Qt"
    cp "$src/LICENSES/LGPL-3.0-only.txt" "$src/LICENSES/GPL-3.0-only.txt" "$out/Qt/"
    # The third-party code that a Windows build of Core, Gui and Widgets
    # compiles in, each with the licence files its attribution names.
    local lib
    for lib in zlib pcre2 freetype harfbuzz-ng libpng libjpeg double-conversion md4c easing \
        sha1 sha3 md4 md5 rfc6234 blake2 tinycbor pixman icc; do
        [ -f "$src/src/3rdparty/$lib/qt_attribution.json" ] || continue
        mkdir -p "$out/$lib"
        python3 - "$src/src/3rdparty/$lib" "$out/$lib" <<'PY'
import json, os, shutil, sys
src, out = sys.argv[1], sys.argv[2]
# Qt's attribution files hold line breaks inside strings.
data = json.loads(open(os.path.join(src, "qt_attribution.json")).read(), strict=False)
# What it is, its licence and copyright, and the licence files it names
# (public-domain code names none).
with open(os.path.join(out, "NOTICE.txt"), "w", newline="\r\n") as notice:
    for entry in data if isinstance(data, list) else [data]:
        notice.write("%s\nLicense: %s\n%s\n\n" % (entry["Name"], entry["License"],
                                                  entry.get("Copyright", "")))
        for key in ("LicenseFile", "LicenseFiles"):
            files = entry.get(key, [])
            for name in files if isinstance(files, list) else [files]:
                shutil.copy(os.path.join(src, name), os.path.join(out, os.path.basename(name)))
PY
    done
    cat >"$out/Qt/SOURCE.txt" <<TXT
The Qt libraries linked into twinlook.exe are Qt $qt_version (Core, Gui,
Widgets and their Windows plugins), under the GNU Lesser General Public
License version 3 (LGPL-3.0-only.txt beside this file).

They were built, unchanged, from Debian's source package qt6-base, version
$qt_source_version, as "apt-get source qt6-base=$qt_source_version" fetches it
on Debian 12; Debian's snapshot archive keeps that exact version. The build
options are those in tools/windows.sh of Twinlook's source; with the same
source and options, "bash tools/windows.sh" relinks twinlook.exe against a Qt
you have changed.
TXT
}

qt_install() {
    cmake --install "$cache/qt-build"
    qt_licences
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
[ -d "$qt_prefix/twinlook-licenses" ] || step qt-licences qt_licences
[ "${TWINLOOK_QT_ONLY:-}" = 1 ] && exit 0

# --- Libraries for Windows that Debian builds only for Linux -----------------
# static_library NAME LABEL DEV_PACKAGE OPTIONS...: Debian's source package
# NAME at the version of the host's DEV_PACKAGE, built static with CMake and
# Qt's toolchain into $cache/NAME-VERSION-mingw-static, with its licence texts
# (by NAME_licences) under twinlook-licenses/NAME for the package, unless the
# cache holds it for the same version, options and toolchain. Sets
# library_prefix.
static_library() {
    local name=$1 label=$2 dev=$3
    shift 3
    local source_version version key
    source_version=$(dpkg-query -W -f='${source:Version}' "$dev")
    version=${source_version%%-*}
    key=$(printf '%s\n' "$source_version" "$@" | cat - "$qt_toolchain" | sha256sum | cut -c1-16)
    library_prefix=$cache/$name-$version-mingw-static
    if [ "$(cat "$library_prefix/twinlook-build-key" 2>/dev/null)" = "$key" ]; then
        echo "windows: $label $version for Windows from the cache $library_prefix"
        return 0
    fi
    echo "windows: building $label $source_version for Windows into $library_prefix"
    step "$name-source" fetch_source "$name" "$source_version" "$cache/$name-src"
    step "$name-build" static_library_build "$name" "$version" "$source_version" "$key" \
        "$library_prefix" "$@"
}

static_library_build() { # NAME VERSION SOURCE_VERSION KEY PREFIX OPTIONS...
    local name=$1 version=$2 source_version=$3 key=$4 prefix=$5
    shift 5
    local src work=$cache/$name-build
    src=$(find "$cache/$name-src" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n 1)
    rm -rf "$work" "$prefix"
    cmake -S "$src" -B "$work" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    cmake --build "$work" -j "$jobs"
    cmake --install "$work"
    # Its licence goes into the package beside Qt's.
    mkdir -p "$prefix/twinlook-licenses/$name"
    "${name}_licences" "$src" "$prefix/twinlook-licenses/$name" "$version" "$source_version"
    echo "$key" >"$prefix/twinlook-build-key"
    rm -rf "$work"
}

# --- PCRE2 for Windows ---------------------------------------------------------
# The -I patterns' library, from Debian's own pcre2 source (the host's
# version), built static with its JIT into the same cache, unless it is there
# for the same version and options.
pcre2_licences() { # SRC OUT VERSION SOURCE_VERSION
    cp "$1/LICENCE" "$2/LICENCE.txt"
}
static_library pcre2 PCRE2 libpcre2-dev \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
    -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
    -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBEDIT=OFF \
    -DPCRE2_SUPPORT_LIBREADLINE=OFF
pcre2_prefix=$library_prefix

# --- uchardet for Windows -----------------------------------------------------
# The Difference window's encoding detector, from Debian's own uchardet
# source (the host's version), built static without its command into the
# same cache, unless it is there for the same version and options. Its
# licences: the Mozilla Public License 1.1 it is taken under (of its three),
# Debian's notice of it, and where its exact source is, as that licence asks
# of a program built with it.
uchardet_licences() { # SRC OUT VERSION SOURCE_VERSION
    cp "$1/COPYING" "$2/MPL-1.1.txt"
    cp "$1/debian/copyright" "$2/NOTICE.txt"
    cat >"$2/SOURCE.txt" <<TXT
The encoding detector linked into twinlook.exe is uchardet $3, under
the Mozilla Public License version 1.1 (MPL-1.1.txt beside this file; it may
also be used under the GNU GPL 2 or later or the GNU LGPL 2.1 or later, as
NOTICE.txt says).

It was built, unchanged, from Debian's source package uchardet, version
$4, as "apt-get source uchardet=$4" fetches it
on Debian 12; Debian's snapshot archive keeps that exact version. The build
options are those in tools/windows.sh of Twinlook's source.
TXT
}
static_library uchardet uchardet libuchardet-dev \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_BINARY=OFF
uchardet_prefix=$library_prefix

# --- Twinlook for Windows ----------------------------------------------------
# The contact line as the Linux package has it (packaging/release.cmake).
step configure cmake -S "$root" -B "$build" -G Ninja -C "$root/packaging/release.cmake" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DTWINLOOK_QT_PREFIX="$qt_prefix" -DTWINLOOK_PCRE2_PREFIX="$pcre2_prefix" \
    -DTWINLOOK_UCHARDET_PREFIX="$uchardet_prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
step build cmake --build "$build" -j "$jobs"

# One Wine server for the whole test run: each test is a process of its own,
# and a server that stays saves each of them its start.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
wineserver=/usr/lib/wine/wineserver
run_tests() {
    "$wineserver" -p
    # Wine's own helper processes start with the first program and stay as
    # long as the server does: started here, they hold no test's output open.
    setarch -R /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 # -R: see cmake/wine.cmake
    local status=0
    ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
    "$wineserver" -k || true
    return "$status"
}
step test run_tests
echo "windows: the real window's screenshots are in $build/screenshots"

# --- The zip and the setup program ---------------------------------------------
version=$(sed -n 's/^project(Twinlook VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=twinlook-$version-windows-x64
stage=$build/package/$name
package() {
    rm -rf "$build/package" "$build/$name.zip" "$build/twinlook-$version-setup-x64.exe"
    cmake --install "$build" --prefix "$stage" --strip
    (cd "$build/package" && zip -q -r -X "$build/$name.zip" "$name")
    # What the uninstaller removes: exactly what was installed, deepest first.
    (cd "$stage" && find . -type f | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
     cd "$stage" && find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|') \
        >"$build/package/uninstall-files.nsh"
    # Apps & features links only to addresses that whoever packages set
    # (packaging/release.cmake); none is made up.
    local links=() homepage contact
    homepage=$(sed -n 's/^TWINLOOK_HOMEPAGE:STRING=//p' "$build/CMakeCache.txt")
    contact=$(sed -n 's/^TWINLOOK_CONTACT:STRING=//p' "$build/CMakeCache.txt")
    [ -n "$homepage" ] && links+=(-DURL_INFO_ABOUT="$homepage")
    case $contact in
    http://* | https://*) links+=(-DHELP_LINK="$contact") ;;
    *@*) links+=(-DHELP_LINK="mailto:$contact") ;;
    esac
    local display_version
    display_version=$(sed -n 's/^TWINLOOK_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
    makensis -V2 -DVERSION="$version" -DDISPLAY_VERSION="${display_version:-$version}" \
        -DSTAGE="$stage" -DICON="$build/icons/twinlook.ico" "${links[@]}" -DOUTFILE="$build/twinlook-$version-setup-x64.exe" \
        "$root/packaging/windows/twinlook.nsi"
    unzip -l "$build/$name.zip"
}
step package package
step setup-test bash "$root/packaging/windows/setup_test.sh" "$build/twinlook-$version-setup-x64.exe" \
    "$build/setup-test"
echo "windows: $build/$name.zip and $build/twinlook-$version-setup-x64.exe"
echo "windows: done in $((SECONDS - started)) s"
