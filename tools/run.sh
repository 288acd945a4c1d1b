#!/usr/bin/env bash
# Installs what is needed, builds, and opens Twinlook's window in the directory
# it was called from (the working directory whose ".dat" files it lists).
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target twinlook
bin=$(pwd)/build/app/twinlook
cd "$here"
exec "$bin" "$@"
