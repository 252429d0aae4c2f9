#!/usr/bin/env bash
# Fails when a file of src/ includes a folder that comes later in the layer
# order (a lower layer reaching up). Every "folder/File.h" include is checked.
# The folders listed in core_only (the command-line program) stand beside the
# top of the order but may include only the core libraries: a folder that
# builds a ruvo_core library, and there no header of its GUI library, and no
# Qt header at all.
set -euo pipefail
cd "$(dirname "$0")/.."

order=(base port capture settings resources ui edit receive send transfer commtest frame app cli)
core_only=(cli)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
declare -A only_core
for folder in "${core_only[@]}"; do only_core[$folder]=1; done

# The sources named inside ruvo_add_gui_library( ... ) of a folder.
gui_sources() {
    awk '/ruvo_add_gui_library\(/ {gui = 1} gui {print} gui && /\)/ {gui = 0}' \
        "src/$1/CMakeLists.txt" | grep -oE '[A-Za-z0-9_]+\.cpp' || true
}

status=0
while IFS= read -r file; do
    folder=${file#src/}
    folder=${folder%%/*}
    if [ -z "${rank[$folder]+x}" ]; then
        echo "layer check: $file is in src/$folder, which has no place in the layer order"
        status=1
        continue
    fi
    if [ -n "${only_core[$folder]+x}" ]; then
        while IFS= read -r line; do
            echo "layer check: $file:${line%%:*}: $folder includes Qt"
            status=1
        done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" || true)
    fi
    while IFS= read -r line; do
        included=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${line#*:}")
        target=${included%%/*}
        no=${line%%:*}
        if [ -z "${rank[$target]+x}" ]; then
            echo "layer check: $file:$no includes unknown folder '$target'"
            status=1
        elif [ -n "${only_core[$folder]+x}" ] && [ "$target" != "$folder" ]; then
            header=$(basename "$included" .h)
            if ! grep -q 'ruvo_add_core_library(' "src/$target/CMakeLists.txt"; then
                echo "layer check: $file:$no: $folder includes $target, which has no core library"
                status=1
            elif gui_sources "$target" | grep -qx "$header.cpp"; then
                echo "layer check: $file:$no: $folder includes $included of a GUI library"
                status=1
            fi
        elif [ "${rank[$target]}" -gt "${rank[$folder]}" ]; then
            echo "layer check: $file:$no: $folder includes $target, a later layer"
            status=1
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
exit $status
