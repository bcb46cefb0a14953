#!/usr/bin/env bash
# ctest's way into a Windows test program: wine-run.sh WINE PROGRAM [ARGS...]
#
# Wine starts its own helpers as a program needs them (explorer.exe for the
# desktop, services.exe and the services it starts), and hands them the
# program's standard error. They live on after the program, as long as any
# program of the prefix uses the desktop or the server runs. Had the program
# written into a pipe, whoever reads that pipe (ctest) would wait for them: the
# test would seem to hang at its exit after it passed. So the program writes
# into a file, which is shown as it grows and is done with when the program ends.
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
    : >"$log"
    "$wine" "$@" >"$log" 2>&1 </dev/null &
    program=$!
    # Follows the file until the program has ended, then shows the rest.
    tail -n +1 -s 0.1 --pid="$program" -f "$log"
    wait "$program"
    status=$?
    if ((status == 0)) || [[ -s $log ]] || ((attempt == 3)); then
        break
    fi
    echo "wine-run: $1 ended with status $status before printing anything (start $attempt of 3); starting it again" >&2
done
exit "$status"
