#!/usr/bin/env bash
# Fails when a file of src/ includes a folder that comes later in the layer
# order (a lower layer reaching up). Every "folder/File.h" include is checked.
set -euo pipefail
cd "$(dirname "$0")/.."

order=(base port capture settings resources ui edit receive send transfer commtest frame app)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done

status=0
while IFS= read -r file; do
    folder=${file#src/}
    folder=${folder%%/*}
    if [ -z "${rank[$folder]+x}" ]; then
        echo "layer check: $file is in src/$folder, which has no place in the layer order"
        status=1
        continue
    fi
    while IFS= read -r line; do
        target=$(sed -E 's/^[^"]*"([^/"]+)\/.*/\1/' <<<"${line#*:}")
        no=${line%%:*}
        if [ -z "${rank[$target]+x}" ]; then
            echo "layer check: $file:$no includes unknown folder '$target'"
            status=1
        elif [ "${rank[$target]}" -gt "${rank[$folder]}" ]; then
            echo "layer check: $file:$no: $folder includes $target, a later layer"
            status=1
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
exit $status
