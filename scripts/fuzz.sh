#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build folder (the core
# libraries they need and nothing else; the main build is not touched) and
# runs each for a bounded time from its seeds in tests/fuzz/corpus, as many at
# once as the machine has cores for. A crash, a sanitizer's finding or a
# broken property of any target fails the script; the input that did it is
# kept in <build>/findings.
#   RUVO_FUZZ_BUILD    build folder (build-fuzz)
#   RUVO_FUZZ_SECONDS  run time of each target (25)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${RUVO_FUZZ_BUILD:-build-fuzz}
seconds=${RUVO_FUZZ_SECONDS:-25}
subjects=(telnet remote_url transfer_frames settings ctrl_code display_convert)

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRUVO_FUZZ=ON -DRUVO_BUILD_TESTS=OFF -DRUVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target ruvo_fuzzers --parallel "$(nproc)"

findings="$build/findings"
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One target: new inputs go to a scratch folder, never into the seeds.
run() {
    local subject=$1 maxLen=4096
    # Telnet inputs may outgrow libtelnet's subnegotiation buffer (16 KiB).
    if [ "$subject" = telnet ]; then maxLen=32768; fi
    mkdir -p "$work/$subject"
    if "$build/bin/fuzz_$subject" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$maxLen" \
        -artifact_prefix="$findings/$subject-" "$work/$subject" "tests/fuzz/corpus/$subject" \
        >"$work/$subject.log" 2>&1; then
        echo "fuzz_$subject: $(grep -o 'Done [0-9]* runs' "$work/$subject.log" | tail -1)"
    else
        echo "fuzz_$subject FAILED:"
        tail -n 40 "$work/$subject.log"
        return 1
    fi
}
export -f run
export build seconds work findings

parallel=$(nproc)
[ "$parallel" -gt ${#subjects[@]} ] && parallel=${#subjects[@]}
printf '%s\n' "${subjects[@]}" | xargs -P "$parallel" -I{} bash -c 'run {}'
