#!/usr/bin/env bash
# Installs the Debian packages that Twinlook needs, by name, with apt-get.
#   tools/install-deps.sh              all that tools/test.sh needs: build, run, test, the
#                                      checks and the Windows build
#   tools/install-deps.sh --run        only what the window needs to build and run (tools/run.sh)
#   tools/install-deps.sh --windows    only what tools/windows.sh needs: the window's build,
#                                      the cross compiler, Wine, Qt's source and the setup program
#   tools/install-deps.sh --bench      and the whole-run benchmark's hyperfine and strace
#   tools/install-deps.sh --screens    and Xvfb and ImageMagick for screenshots, a window
#                                      manager, xdotool, and the accessibility bus with
#                                      pyatspi to walk the windows as a screen reader does
set -euo pipefail

# The packages, one list for each purpose. ---------------------------------
# The window, built and run (tools/run.sh).
run_packages=(
    build-essential cmake pkg-config
    qt6-base-dev libgl-dev
    fonts-liberation fonts-ipafont-gothic # Times New Roman's metric twin; a Japanese gothic
    librsvg2-bin                          # rsvg-convert renders the icon's PNGs from its SVG
    libdtl-dev                            # the diff (header-only) that aligns the whole difference
)
# The tests and the checks of tools/test.sh.
test_packages=(
    git
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format clang-tidy # the layout check and the lint tools/test.sh runs
    dpkg-dev file           # cpack's Debian package and its computed Depends
    desktop-file-utils appstream lintian man-db # checks of the installed files and the package
    unicode-data            # the character database the table of unseen characters is checked against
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
bench_packages=(hyperfine time diffutils strace)
screens_packages=(
    xvfb xauth imagemagick x11-utils openbox xdotool
    dbus-x11 at-spi2-core python3-pyatspi
)
# ---------------------------------------------------------------------------

run_only=false
windows_only=false
extra=()
for arg in "$@"; do
    case "$arg" in
    --run) run_only=true ;;
    --windows) windows_only=true ;;
    --bench) extra+=("${bench_packages[@]}") ;;
    --screens) extra+=("${screens_packages[@]}") ;;
    *) echo "install-deps: unknown option $arg" >&2; exit 2 ;;
    esac
done
if $run_only; then
    packages=("${run_packages[@]}" "${extra[@]}")
elif $windows_only; then
    packages=("${run_packages[@]}" "${windows_packages[@]}" "${extra[@]}")
else
    packages=("${run_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}" "${extra[@]}")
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
