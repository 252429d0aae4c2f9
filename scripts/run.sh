#!/usr/bin/env bash
# Builds Ruvo and starts it in the current directory (where Ruvo.ini is kept).
set -euo pipefail
here=$(pwd)
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --parallel "$(nproc)" --target ruvo
cd "$here"
exec "$top/build/bin/ruvo" "$@"
