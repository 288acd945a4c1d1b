#!/usr/bin/env bash
# Installs the Debian packages that Twinlook needs, by name, with apt-get.
#   tools/install-deps.sh              build, run and test
#   tools/install-deps.sh --bench      and the whole-run benchmark's hyperfine and strace
#   tools/install-deps.sh --screens    and Xvfb and ImageMagick for screenshots, a window
#                                      manager, xdotool, and the accessibility bus with
#                                      pyatspi to walk the windows as a screen reader does
#   tools/install-deps.sh --windows    and what tools/windows.sh needs: the source of Qt
#                                      (dpkg-dev), the icon and the setup program, the zip,
#                                      and a virtual display for the window under Wine
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    qt6-base-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format clang-tidy # the layout check and the lint tools/test.sh runs
    fonts-liberation fonts-ipafont-gothic # Times New Roman's metric twin; a Japanese gothic
    librsvg2-bin                          # rsvg-convert renders the icon's PNGs from its SVG
    dpkg-dev file                         # cpack's Debian package and its computed Depends
    desktop-file-utils appstream lintian man-db # checks of the installed files and the package
    g++-mingw-w64-x86-64-posix googletest wine64 # the Windows build of the core and the command, its tests under Wine
)
for arg in "$@"; do
    case "$arg" in
    --bench) packages+=(hyperfine time diffutils strace) ;;
    --screens) packages+=(xvfb xauth imagemagick x11-utils openbox xdotool
                          dbus-x11 at-spi2-core python3-pyatspi) ;;
    --windows) packages+=(dpkg-dev ninja-build python3 icoutils nsis zip unzip
                          xvfb xauth imagemagick xdotool openbox) ;;
    *) echo "install-deps: unknown option $arg" >&2; exit 2 ;;
    esac
done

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
