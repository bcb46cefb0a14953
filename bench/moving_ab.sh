#!/usr/bin/env bash
# moving_ab.sh [--cpus LIST] [--rates 125,500,1000] [--at X,Y] PROGRAM_A PROGRAM_B [ROUNDS] [SECONDS]
# What two builds of the magnifier cost while the pointer moves through XTest at
# each rate (motions a second), and at rest: the CPU (% of one core, all its
# threads, from /proc/PID/task/*/schedstat), the wake-ups (voluntary context
# switches a second) and the passes a second (its screen reads, counted by
# libpass_counter.so, from PROGRAM_B's build folder or VISTREL_PASS_COUNTER_LIB),
# for the default window and a 1200 x 700 window at x2 interpolated, on the
# X11 backend of a 1920 x 1080 Xvfb of its own. The pointer moves in a 200 x
# 200 square around --at (default 1500,850: beside both windows, so that the
# cost is the passes', not the program's own handling of motion over it; give
# 960,540 for the pointer over the windows). The programs run pinned to
# --cpus (default 12,13; taskset), A and B in alternation (A B, then B A), for
# ROUNDS rounds (default 3) of SECONDS each (default 10); prints every run, the
# medians, B/A, and the load average before and after.
#   bench/moving_ab.sh build-old/app/tavorix build/app/tavorix
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cpus=12,13
rates=125,500,1000
at=1500,850
inside=
while [[ $# -gt 0 ]]; do
    case "$1" in
        --cpus) cpus=$2; shift 2 ;;
        --rates) rates=$2; shift 2 ;;
        --at) at=$2; shift 2 ;;
        --inside) inside=1; shift ;;  # run within the display
        *) break ;;
    esac
done
a=$(realpath "$1") b=$(realpath "$2") rounds=${3:-3} seconds=${4:-10}
counter_lib=${VISTREL_PASS_COUNTER_LIB:-}
for lib in "$(dirname "$b")/libpass_counter.so" "$(dirname "$b")/bench/libpass_counter.so"; do
    [[ -z $counter_lib && -f $lib ]] && counter_lib=$(realpath "$lib")
done
[[ -f $counter_lib ]] || { echo "moving_ab.sh: no libpass_counter.so (build pass_counter)" >&2; exit 1; }

default_window=$'Left=700\nTop=500\n'
large_window=$'Left=10\nTop=10\nWidth=1200\nHeight=700\nMagnification=4\nInterpolate=1\n'

source "$(dirname "${BASH_SOURCE[0]}")/ab_figures.sh"
counters() { thread_counters "$@"; }

passes() { od -An -tu8 -N8 "$1" 2>/dev/null | tr -d ' ' || echo 0; }

# measure PROGRAM SETTINGS RATE: one run (RATE 0: at rest), prints
# "CPU% WAKEUPS/S PASSES/S".
measure() {
    local program=$1 settings=$2 rate=$3 cx=${at%,*} cy=${at#*,}
    local config
    config=$(mktemp -d)
    mkdir -p "$config/Orbanite"
    printf '[General]\n%s' "$settings" >"$config/Orbanite/Tavorix.ini"
    "$here/move_pointer.py" "$cx" "$cy"
    env XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$config" VISTREL_SCREEN=x11 \
        LD_PRELOAD="$counter_lib" VISTREL_PASS_COUNT="$config/passes" \
        taskset -c "$cpus" "$program" 2>/dev/null &
    local pid=$! mover=
    sleep 3
    if ((rate > 0)); then
        "$here/move_pointer.py" --circle "$cx" "$cy" --rate "$rate" &
        mover=$!
        sleep 1
    fi
    local before after n0 n1
    read -r -a before <<<"$(counters "$pid")"
    n0=$(passes "$config/passes")
    sleep "$seconds"
    read -r -a after <<<"$(counters "$pid")"
    n1=$(passes "$config/passes")
    [[ -n $mover ]] && kill "$mover" 2>/dev/null
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    [[ -n $mover ]] && { wait "$mover" 2>/dev/null || true; }
    rm -rf "$config"
    awk -v ns="$((after[0] - before[0]))" -v sw="$((after[1] - before[1]))" \
        -v n="$((${n1:-0} - ${n0:-0}))" -v s="$seconds" \
        'BEGIN { printf "%.3f %.2f %.2f", 100 * ns / 1e9 / s, sw / s, n / s }'
}

if [[ -n $inside ]]; then
    echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    for ((r = 0; r < rounds; r++)); do
        for window in default large; do
            settings=${window}_window
            for rate in 0 ${rates//,/ }; do
                for which in $( ((r % 2 == 0)) && echo "a b" || echo "b a"); do
                    figures=$(measure "${!which}" "${!settings}" "$rate")
                    echo "run $window $rate $which $figures"
                    echo "round $((r + 1)) $window $rate/s $which: $figures" >&2
                done
            done
        done
    done
    echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    exit 0
fi

results=$(mktemp)
trap 'rm -f "$results"' EXIT
"$root/scripts/with-xvfb" --size 1920x1080 "$0" --inside --cpus "$cpus" --rates "$rates" --at "$at" \
    "$a" "$b" "$rounds" "$seconds" >>"$results"

echo
echo "A = $a"
echo "B = $b"
echo "pointer around $at; pinned to CPUs $cpus; medians of $rounds runs of ${seconds} s; CPU in % of one core;"
echo "a pass's CPU = CPU / passes a second"
printf '| window | motions/s | CPU A | CPU B | B/A | wake-ups/s A | B | passes/s A | B | ms a pass A | B | B/A |\n'
printf '|---|---|---|---|---|---|---|---|---|---|---|---|\n'
awk "$awk_median"'
    function ratio(x, y) { return x + 0 > 0 ? sprintf("%.3f", y / x) : "-" }
    function per_pass(c, p) { return p > 0 ? sprintf("%.3f", 10 * c / p) : "-" }
    $1 == "run" {
        key = $2 " " $3
        if (!(key in seen)) { seen[key] = 1; order[++count] = key }
        cpu[key, $4] = cpu[key, $4] " " $5
        wake[key, $4] = wake[key, $4] " " $6
        pass[key, $4] = pass[key, $4] " " $7
    }
    END {
        for (k = 1; k <= count; k++) {
            key = order[k]; split(key, p, " ")
            name = p[1] == "default" ? "default" : "1200x700 x2 interpolated"
            ca = median(cpu[key, "a"]); cb = median(cpu[key, "b"])
            wa = median(wake[key, "a"]); wb = median(wake[key, "b"])
            pa = median(pass[key, "a"]); pb = median(pass[key, "b"])
            printf "| %s | %s | %.3f %% | %.3f %% | %s | %.2f | %.2f | %.2f | %.2f | %s | %s | %s |\n",
                name, p[2] == 0 ? "at rest" : p[2], ca, cb, ratio(ca, cb), wa, wb, pa, pb,
                per_pass(ca, pa), per_pass(cb, pb), ratio(per_pass(ca, pa), per_pass(cb, pb))
        }
    }' "$results"
