#!/usr/bin/env bash
# cpu_usage.sh PROGRAM [SECONDS]
# Runs the magnifier at its default window with a still pointer, once plain and
# once interpolated, and prints the CPU it used (user + system, % of one core)
# over SECONDS (default 20), read from /proc/PID/stat. Needs an X server.
set -euo pipefail
program=$1
seconds=${2:-20}
ticks=$(getconf CLK_TCK)
for mode in plain interpolated; do
    config=$(mktemp -d)
    mkdir -p "$config/Orbanite"
    printf '[General]\nLeft=700\nTop=500\nInterpolate=%s\n' \
        "$([[ $mode == interpolated ]] && echo 1 || echo 0)" >"$config/Orbanite/Tavorix.ini"
    xdotool mousemove 300 300 2>/dev/null || true
    XDG_CONFIG_HOME=$config XDG_RUNTIME_DIR=$config "$program" &
    pid=$!
    sleep 3
    read -r -a before <"/proc/$pid/stat"
    sleep "$seconds"
    read -r -a after <"/proc/$pid/stat"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    used=$(( (after[13] + after[14]) - (before[13] + before[14]) ))
    echo "$mode: $(awk -v u="$used" -v t="$ticks" -v s="$seconds" \
        'BEGIN { printf "%.2f", 100 * u / t / s }')% of one core over ${seconds} s"
    rm -rf "$config"
done
