#!/usr/bin/env bash
# Installs what is needed, builds the release, and makes the Debian package
# build/twinlook_<version>_<arch>.deb with CPack. Arguments go to cmake, e.g.
#   bash tools/package.sh -DTWINLOOK_CONTACT=you@example.org \
#       "-DTWINLOOK_MAINTAINER=Your Name <you@example.org>"
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j "$(nproc)"
rm -f build/twinlook_*.deb
(cd build && cpack -G DEB)
ls build/twinlook_*.deb
