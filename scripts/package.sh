#!/usr/bin/env bash
# Builds a release of Ruvo and its Debian package in build-package/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build-package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUVO_BUILD_TESTS=OFF -DRUVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target ruvo ruvo_manpage
(cd "$build" && cpack -G DEB)
