#!/usr/bin/env bash
# wine_rest_ab.sh EXE_A EXE_B [ROUNDS] [SECONDS]
# What two builds of tavorix.exe cost at rest under wine (the pointer and the
# screen still, no window manager, a 1280 x 1024 Xvfb of its own and a wine
# prefix of its own): the CPU (% of one core, the time all threads of the
# program ran, as /proc/PID/task/*/schedstat counts it) and the wake-ups
# (voluntary context switches of all its threads, a second), and the CPU of the
# wine server, which answers most of the program's calls. A and B run in
# alternation (A B, then B A) for ROUNDS rounds (default 3) of SECONDS each
# (default 20), each after 5 s to settle; prints every run, the medians and
# B/A, and the load average before and after.
#   bench/wine_rest_ab.sh old/tavorix.exe build-windows/tavorix.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

if [[ ${1:-} != --inside ]]; then
    [[ $# -ge 2 ]] || { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
    exec "$root/scripts/with-xvfb" --size 1280x1024 "$0" --inside "$(realpath "$1")" \
        "$(realpath "$2")" "${3:-3}" "${4:-20}"
fi
a=$2 b=$3 rounds=$4 seconds=$5

export WINEPREFIX
WINEPREFIX=$(mktemp -d)/prefix
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
# A server of our own in the foreground, so that its counters can be read.
"$wineserver" -f -p &
server=$!
trap '"$wineserver" -k 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$(dirname "$WINEPREFIX")"' EXIT
key='HKCU\Software\Orbanite\Tavorix'

source "$(dirname "${BASH_SOURCE[0]}")/ab_figures.sh"
counters() { thread_counters "$@"; }

# measure EXE: one run, prints "CPU% WAKEUPS/S SERVER_CPU%".
measure() {
    "$wine" reg delete "$key" /f >/dev/null 2>&1 || true
    "$wine" reg add "$key" /v Left /t REG_SZ /d 700 /f >/dev/null 2>&1
    "$wine" reg add "$key" /v Top /t REG_SZ /d 500 /f >/dev/null 2>&1
    "$here/move_pointer.py" 300 300
    "$wine" "$1" >/dev/null 2>&1 &
    local pid=$!
    sleep 5
    local before after server_before server_after
    read -r -a before <<<"$(counters "$pid")"
    read -r -a server_before <<<"$(counters "$server")"
    sleep "$seconds"
    read -r -a after <<<"$(counters "$pid")"
    read -r -a server_after <<<"$(counters "$server")"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v ns="$((after[0] - before[0]))" -v sw="$((after[1] - before[1]))" \
        -v server="$((server_after[0] - server_before[0]))" -v s="$seconds" \
        'BEGIN { printf "%.3f %.2f %.3f", 100 * ns / 1e9 / s, sw / s, 100 * server / 1e9 / s }'
}

results=$(mktemp)
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < rounds; r++)); do
    for which in $( ((r % 2 == 0)) && echo "a b" || echo "b a"); do
        figures=$(measure "${!which}")
        echo "run $which $figures" >>"$results"
        echo "round $((r + 1)) $which: $figures"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "A = $a"
echo "B = $b"
echo "medians of $rounds runs of ${seconds} s at rest; CPU in % of one core, wake-ups a second"
awk "$awk_median"'
    function ratio(x, y) { return x > 0 ? sprintf("%.3f", y / x) : "-" }
    { cpu[$2] = cpu[$2] " " $3; wake[$2] = wake[$2] " " $4; server[$2] = server[$2] " " $5 }
    END {
        printf "| | A | B | B/A |\n|---|---|---|---|\n"
        ca = median(cpu["a"]); cb = median(cpu["b"])
        wa = median(wake["a"]); wb = median(wake["b"])
        sa = median(server["a"]); sb = median(server["b"])
        printf "| tavorix.exe CPU | %.3f %% | %.3f %% | %s |\n", ca, cb, ratio(ca, cb)
        printf "| tavorix.exe wake-ups | %.2f /s | %.2f /s | %s |\n", wa, wb, ratio(wa, wb)
        printf "| wineserver CPU | %.3f %% | %.3f %% | %s |\n", sa, sb, ratio(sa, sb)
    }' "$results"
rm -f "$results"
