#!/usr/bin/env bash
# ctest's way into a Windows test program: wine-run.sh WINE PROGRAM [ARGS...]
#
# On a loaded machine wine has failed to start a test program: it ended at once
# with an error status and had printed nothing at all. A program that reached
# its tests always prints (the test framework flushes its banner before the
# first test), so an error with no output is a start that failed, not a test
# that failed: it is started again, up to three times in all. Anything printed
# means the program ran, and its status stands.
set -u
wine=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2 3; do
    "$wine" "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    if ((status == 0)) || [[ -s $log ]] || ((attempt == 3)); then
        break
    fi
    echo "wine-run: $1 ended with status $status before printing anything (start $attempt of 3); starting it again" >&2
done
exit "$status"
