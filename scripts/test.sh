#!/usr/bin/env bash
# Checks the layer order and the formatting, builds Ruvo with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors) and runs every test; then
# builds the fuzz targets with clang in their own folder and runs each for a
# bounded time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-layers.sh
scripts/check-format.sh
build=${RUVO_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRUVO_SANITIZE=ON -DRUVO_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300)
scripts/fuzz.sh
