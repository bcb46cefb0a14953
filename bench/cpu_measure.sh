# Sourced by the CPU benchmarks: measure() runs the magnifier once and reads
# its CPU time from /proc. Needs $program and $seconds set; the pointer starts at
# and moves around ($centre_x, $centre_y), by default (960, 540).
# run_once() is the same run for any program and screen; what it counts and how
# it moves the pointer are the functions below, which a benchmark may define
# again after sourcing this file (bench/rest_ab.sh does).
ticks=$(getconf CLK_TCK)
measure_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Puts the pointer at (x, y), and moves it about 50 times a second around
# (x, y) until killed: through XTest as a mouse moves it (xdotool mousemove
# warps it: no motion events). move_around runs in the background, as the
# process it becomes, so that killing it stops the motion.
point_at() { "$measure_dir/move_pointer.py" "$1" "$2"; }
move_around() { exec "$measure_dir/move_pointer.py" --circle "$1" "$2"; }
# Called once the program runs, before the first counters.
program_started() { :; }
# What is counted of process PID: its CPU time in clock ticks ...
counters() {
    local stat
    read -r -a stat <"/proc/$1/stat"
    echo "$((stat[13] + stat[14]))"
}
# ... and what a run prints of the counts before and after: % of one core.
figures() {
    awk -v u="$(($2 - $1))" -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * u / t / s }'
}

# run_once PROGRAM SETTINGS POINTER X Y ENV...: one run of PROGRAM over
# $seconds, the settings file holding SETTINGS in its [General] section, the
# pointer still or moving around (X, Y); prints its figures. The program has a
# runtime folder of its own unless own_runtime_dir=no (a desktop's session).
run_once() {
    local program=$1 settings=$2 pointer=$3 cx=$4 cy=$5
    shift 5
    local config
    config=$(mktemp -d)
    mkdir -p "$config/Orbanite"
    printf '[General]\n%s' "$settings" >"$config/Orbanite/Tavorix.ini"
    point_at "$cx" "$cy"
    local own=()
    [[ ${own_runtime_dir:-yes} == yes ]] && own=(XDG_RUNTIME_DIR="$config")
    env "$@" XDG_CONFIG_HOME="$config" "${own[@]}" "$program" 2>/dev/null &
    local pid=$! mover=
    program_started "$cx" "$cy"
    sleep 3
    if [[ $pointer == moving ]]; then
        move_around "$cx" "$cy" &
        mover=$!
        sleep 1
    fi
    local before after
    before=$(counters "$pid")
    sleep "$seconds"
    after=$(counters "$pid")
    [[ -n $mover ]] && kill "$mover" 2>/dev/null
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    [[ -n $mover ]] && { wait "$mover" 2>/dev/null || true; }
    rm -rf "$config"
    # shellcheck disable=SC2086  # each count a word of its own
    figures $before $after
}

# measure SETTINGS POINTER ENV...: one run of $program over $seconds, prints the
# % of one core it used. POINTER is still or moving.
measure() {
    local settings=$1 pointer=$2
    shift 2
    run_once "$program" "$settings" "$pointer" "${centre_x:-960}" "${centre_y:-540}" "$@"
}
