# Sourced by the CPU benchmarks: measure() runs the magnifier once and reads
# its CPU time from /proc. Needs $program and $seconds set; the pointer starts at
# and moves around ($centre_x, $centre_y), by default (960, 540).
ticks=$(getconf CLK_TCK)

# measure SETTINGS POINTER ENV...: one run of $program over $seconds, prints the
# % of one core it used. POINTER is still or moving.
measure() {
    local settings=$1 pointer=$2
    shift 2
    local config
    config=$(mktemp -d)
    mkdir -p "$config/Orbanite"
    printf '[General]\n%s' "$settings" >"$config/Orbanite/Tavorix.ini"
    local cx=${centre_x:-960} cy=${centre_y:-540}
    local mover_script
    mover_script="$(dirname "${BASH_SOURCE[0]}")/move_pointer.py"
    "$mover_script" "$cx" "$cy"
    env "$@" XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$config" "$program" 2>/dev/null &
    local pid=$! mover=
    sleep 3
    if [[ $pointer == moving ]]; then
        # About 50 moves a second around the middle of the screen, through XTest
        # as a mouse moves it (xdotool mousemove warps it: no motion events).
        "$mover_script" --circle "$cx" "$cy" &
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
