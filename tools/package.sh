#!/usr/bin/env bash
# Installs what the package needs (and no more), builds the release without the
# tests, and makes the Debian package build-package/twinlook_<version>_<arch>.deb
# with CPack. The contact line comes from packaging/release.cmake, as for the
# Windows packages. Arguments go to cmake, e.g.
#   bash tools/package.sh "-DTWINLOOK_MAINTAINER=Your Name <you@example.org>"
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --package
# A build of its own: without the tests and benchmarks, so without their packages.
cmake -S . -B build-package -C packaging/release.cmake -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTWINLOOK_BENCH=OFF "$@"
cmake --build build-package -j "$(nproc)"
rm -f build-package/twinlook_*.deb
(cd build-package && cpack -G DEB)
ls build-package/twinlook_*.deb
