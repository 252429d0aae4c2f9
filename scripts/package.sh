#!/usr/bin/env bash
# Builds a release of Ruvo in a fresh build folder (build-package/, or the
# folder given as $1) and makes its Debian package there. Everything the
# install rules install is built: the programs, the manual pages and the rest
# of the default targets, so nothing in the package can be missing or stale.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${1:-build-package}
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUVO_BUILD_TESTS=OFF -DRUVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB)
