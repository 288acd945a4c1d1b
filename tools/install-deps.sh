#!/usr/bin/env bash
# Installs the Debian packages that Twinlook needs, by name, with apt-get.
#   tools/install-deps.sh              build, run and test
#   tools/install-deps.sh --bench      and the whole-run benchmark's hyperfine and strace
#   tools/install-deps.sh --screens    and Xvfb and ImageMagick for screenshots
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    qt6-base-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format clang-tidy # the layout check and the lint tools/test.sh runs
    fonts-liberation fonts-ipafont-gothic # Times New Roman's metric twin; a Japanese gothic
)
for arg in "$@"; do
    case "$arg" in
    --bench) packages+=(hyperfine time diffutils strace) ;;
    --screens) packages+=(xvfb xauth imagemagick x11-utils) ;;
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
