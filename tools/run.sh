#!/usr/bin/env bash
# Installs what the window needs (and no more), builds it and twinlook-cli
# (build-run/app/twinlook, build-run/cli/twinlook-cli), and opens Twinlook's
# window on a working directory: the demo kept in the repository (data/demo,
# whose temp/ holds copies that give all three reports), or DIR.
#   bash tools/run.sh [DIR [TARGET]]   (TARGET, and any other argument, go to twinlook)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
here=$(pwd)
dir=${1:-$repo/data/demo}
[ -d "$dir" ] || { echo "run.sh: $dir is not a directory" >&2; exit 2; }
dir=$(cd "$dir" && pwd)
# Said before anything is installed, in one line, where Qt would abort.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display to open the window on (DISPLAY is not set)" >&2
    exit 1
fi
cd "$repo"
tools/install-deps.sh --run
# A build of its own: without the tests, so without their packages.
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTWINLOOK_BENCH=OFF
cmake --build build-run -j "$(nproc)" --target twinlook twinlook-cli
# From where it was called, so that a relative TARGET is taken from there
# too: `tools/run.sh A B` compares A with its sibling B.
cd "$here"
exec "$repo/build-run/app/twinlook" "$dir" "${@:2}"
