#!/usr/bin/env bash
# cpu_usage.sh PROGRAM [SECONDS]
# The CPU the running magnifier uses (user + system, % of one core, read from
# /proc/PID/stat over SECONDS, default 20) for four windows: the default window
# and a 1900 x 1000 window at x2, each plain and interpolated; with the pointer
# still over a still screen, the same with every pass done in full
# (VISTREL_NO_DAMAGE=1, the baseline), and with the pointer moving. Needs an X
# server of at least 1920 x 1080, e.g.
#   scripts/with-xvfb --size 1920x1080 bench/cpu_usage.sh build/tavorix 20
set -euo pipefail
program=$1
seconds=${2:-20}
ticks=$(getconf CLK_TCK)

# measure NAME SETTINGS POINTER ENV...: one run, prints the % of one core.
measure() {
    local settings=$1 pointer=$2
    shift 2
    local config
    config=$(mktemp -d)
    mkdir -p "$config/Orbanite"
    printf '[General]\n%s' "$settings" >"$config/Orbanite/Tavorix.ini"
    xdotool mousemove 960 540 2>/dev/null || true
    env "$@" XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$config" "$program" 2>/dev/null &
    local pid=$! mover=
    sleep 3
    if [[ $pointer == moving ]]; then
        # About 50 moves a second, in a circle around the middle of the screen.
        (i=0; while :; do
            xdotool mousemove $((960 + (i % 200) - 100)) $((540 + ((i * 7) % 200) - 100)) \
                2>/dev/null
            i=$((i + 1)); sleep 0.02
        done) &
        mover=$!
    fi
    local before after
    read -r -a before <"/proc/$pid/stat"
    sleep "$seconds"
    read -r -a after <"/proc/$pid/stat"
    [[ -n $mover ]] && kill "$mover" 2>/dev/null
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    rm -rf "$config"
    awk -v u="$(( (after[13] + after[14]) - (before[13] + before[14]) ))" -v t="$ticks" \
        -v s="$seconds" 'BEGIN { printf "%.2f", 100 * u / t / s }'
}

default='Left=700\nTop=500\n'
large='Left=10\nTop=10\nWidth=1900\nHeight=1000\nMagnification=4\n'
printf '| window | still pointer | still, every pass in full | ratio | moving pointer |\n'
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
