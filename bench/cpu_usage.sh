#!/usr/bin/env bash
# cpu_usage.sh PROGRAM [SECONDS]
# The CPU the running magnifier uses (user + system, % of one core, read from
# /proc/PID/stat over SECONDS, default 20) for four windows: the default window
# and a 1900 x 1000 window at x2, each plain and interpolated; with the pointer
# still over a still screen, the same with every pass reading the screen
# (VISTREL_NO_DAMAGE=1, the baseline; pixels read the same as the last pass's are
# not zoomed again), and with the pointer moving. The window lies over the area
# read, which is mostly black: bench/cpu_ab.sh --backdrop measures a view that
# changes as the pointer moves. Needs an X server of at least 1920 x 1080, e.g.
#   scripts/with-xvfb --size 1920x1080 bench/cpu_usage.sh build/tavorix 20
set -euo pipefail
program=$1
seconds=${2:-20}

source "$(dirname "$0")/cpu_measure.sh"

default='Left=700\nTop=500\n'
large='Left=10\nTop=10\nWidth=1900\nHeight=1000\nMagnification=4\n'
printf '| window | still pointer | still, every pass reads the screen | ratio | moving pointer |\n'
printf '|---|---|---|---|---|\n'
for window in default large; do
    for mode in plain interpolated; do
        settings="$(printf "${!window}")"$'\n'"Interpolate=$([[ $mode == interpolated ]] && echo 1 || echo 0)"$'\n'
        rest=$(measure "$settings" still)
        full=$(measure "$settings" still VISTREL_NO_DAMAGE=1)
        moving=$(measure "$settings" moving)
        ratio=$(awk -v a="$rest" -v b="$full" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
        name=$([[ $window == default ]] && echo "default" || echo "1900x1000 x2")
        printf '| %s, %s | %s %% | %s %% | %s | %s %% |\n' "$name" "$mode" "$rest" "$full" \
            "$ratio" "$moving"
    done
done
