#!/usr/bin/env bash
# Runs a command (a test program, say) the way a heavily loaded machine runs
# it: stopped for STOP_MS milliseconds every RUN_MS milliseconds (150 and 100
# unless set), so that its timers fire late and its repaints come in bursts.
# A test that waits for time instead of for what it checks fails this way.
#   scripts/run-paused.sh build-test/bin/test_edit_change_repaint
# The command's exit status is this script's.
set -uo pipefail
if [ $# -eq 0 ]; then
    echo "usage: $0 command [arguments...]" >&2
    exit 2
fi
run=$(awk "BEGIN { print ${RUN_MS:-100} / 1000 }")
stop=$(awk "BEGIN { print ${STOP_MS:-150} / 1000 }")
"$@" &
pid=$!
(
    while sleep "$run" && kill -STOP "$pid" 2>/dev/null; do
        sleep "$stop"
        kill -CONT "$pid" 2>/dev/null || break
    done
) &
pauser=$!
wait "$pid"
status=$?
kill "$pauser" 2>/dev/null
wait "$pauser" 2>/dev/null
exit "$status"
