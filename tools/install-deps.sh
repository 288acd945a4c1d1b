#!/usr/bin/env bash
# Installs the Debian packages that Twinlook needs, by name, with apt-get.
#   tools/install-deps.sh              all that tools/test.sh needs: build, run, test, the
#                                      checks and the Windows build
#   tools/install-deps.sh --run        only what the window needs to build and run (tools/run.sh)
#   tools/install-deps.sh --package    only what the release build and its Debian package
#                                      need (tools/package.sh)
#   tools/install-deps.sh --windows    only what tools/windows.sh needs: the window's build,
#                                      the cross compiler, Wine, Qt's source and the setup program
#   tools/install-deps.sh --bench      only what the benchmarks need (bench/run.sh): the core's
#                                      build, Google Benchmark, hyperfine, GNU time and strace
#   tools/install-deps.sh --screens    and Xvfb and ImageMagick for screenshots, a window
#                                      manager, xdotool, and the accessibility bus with
#                                      pyatspi to walk the windows as a screen reader does
#   tools/install-deps.sh --list ...   prints the packages of the other options, one a line,
#                                      and installs nothing
# Several of --run, --package, --windows and --bench install what each needs.
set -euo pipefail

# The packages, one list for each purpose. ---------------------------------
# The window, built and run (tools/run.sh).
run_packages=(
    build-essential cmake pkg-config
    qt6-base-dev libgl-dev
    fonts-liberation fonts-ipafont-gothic # Times New Roman's metric twin; a Japanese gothic
    fonts-dejavu-core                     # the fixed and sans fonts; IPA's \ is a yen sign
    librsvg2-bin                          # rsvg-convert renders the icon's PNGs from its SVG
    libdtl-dev                            # the diff (header-only) that aligns the whole difference
    libpcre2-dev                          # the -I patterns (PCRE2, with JIT)
    libuchardet-dev                       # finds the encoding a file's lines are shown in
    qt6-l10n-tools qt6-tools-dev          # lrelease compiles the window's translations; lupdate
)
# The Debian package from the release build (tools/package.sh).
package_packages=(
    dpkg-dev file # cpack's Debian package and its computed Depends
)
# The tests and the checks of tools/test.sh.
test_packages=(
    git
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format clang-tidy # the layout check and the lint tools/test.sh runs
    desktop-file-utils appstream lintian man-db # checks of the installed files and the package
    unicode-data            # the character database the table of unseen characters is checked against
    bash-completion         # the check of twinlook-cli's completion
    python3 jq gnumeric     # the reports read by Python, jq and a spreadsheet (ssconvert)
    clang-14 libfuzzer-14-dev libclang-rt-14-dev # the fuzz targets (fuzz/, tools/fuzz.sh)
    stress-ng               # load beside the suite when it is checked for stability
    zsh fish                # the tests of its zsh and fish completions
    python3                 # the test that runs the docs' examples
    diffutils patch         # GNU diff judges the hunks; GNU patch applies --patch (git applies it too)
    numdiff                 # judges the verdicts under numeric tolerances
)
# The Windows side (tools/windows.sh): the cross build, its tests under Wine,
# Qt for Windows from Debian's source, the icon, the zip and the setup program,
# and the real window under Wine on a virtual display.
windows_packages=(
    g++-mingw-w64-x86-64-posix googletest wine64
    dpkg-dev ninja-build python3     # apt-get source qt6-base; Qt's build; its licence notes
    icoutils nsis zip unzip          # the .ico; the setup program; the zip
    xvfb xauth imagemagick xdotool openbox # the real window, driven and screenshotted
)
# The benchmarks (bench/run.sh): the core and twinlook-cli, without the window.
bench_packages=(
    build-essential cmake libbenchmark-dev
    hyperfine time diffutils strace
    jq python3 util-linux stress-ng # bench/tree_bench.sh: the tree and hyperfine's ratio; bench/cold_tools.sh: the evicter, fincore, the CPU load
)
screens_packages=(
    xvfb xauth imagemagick x11-utils openbox xdotool
    dbus-x11 at-spi2-core python3-pyatspi
)
# ---------------------------------------------------------------------------

purposes=()
extra=()
list=false
for arg in "$@"; do
    case "$arg" in
    --list) list=true ;;
    --run) purposes+=("${run_packages[@]}") ;;
    --package) purposes+=("${run_packages[@]}" "${package_packages[@]}") ;;
    --windows) purposes+=("${run_packages[@]}" "${windows_packages[@]}") ;;
    --bench) purposes+=("${bench_packages[@]}") ;;
    --screens) extra+=("${screens_packages[@]}") ;;
    *) echo "install-deps: unknown option $arg" >&2; exit 2 ;;
    esac
done
if [ ${#purposes[@]} -eq 0 ]; then
    purposes=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}"
        "${windows_packages[@]}")
fi
# Each name once, in the order first given.
packages=()
declare -A seen=()
for p in "${purposes[@]}" "${extra[@]}"; do
    [ -n "${seen[$p]:-}" ] || packages+=("$p")
    seen[$p]=1
done
if $list; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
