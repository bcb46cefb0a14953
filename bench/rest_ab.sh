#!/usr/bin/env bash
# rest_ab.sh [--backends x11,portal] [--tools DIR] PROGRAM_A PROGRAM_B [ROUNDS] [SECONDS]
# What two builds of the magnifier cost at rest and while the pointer moves: the
# CPU (% of one core, the time its threads ran as /proc/PID/task/*/schedstat
# counts it, to the nanosecond) and the wake-ups (voluntary context switches of
# all its threads, per second), for the default window and a 1200 x 700 window
# at x2 interpolated, on the X11 backend (a 1920 x 1080 Xvfb of its own) and on
# the screen-cast portal backend (mutter headless with XWayland and the tests'
# portal, as tests/wayland/with-wayland-stack starts them; mutter's own cost is
# not counted). A and B run in alternation (A B, then B A) for ROUNDS rounds
# (default 3) of SECONDS each (default 20); prints every run, the medians and
# B/A, and the load average before and after each backend.
#   bench/rest_ab.sh old/tavorix build-test/tavorix
# --tools: where wayland_pattern_client and wayland_pw_source are (default: the
# folder of PROGRAM_B). The pointer rests at the middle of the screen, or moves
# about 50 times a second around it (bench/move_pointer.py, through XTest, on
# X11; mutter's remote-desktop pointer through the tests' portal on Wayland).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
backends=x11,portal
tools=
inside=
while [[ $# -gt 0 ]]; do
    case "$1" in
        --backends) backends=$2; shift 2 ;;
        --tools) tools=$2; shift 2 ;;
        --inside) inside=$2; shift 2 ;;  # run within the backend's display
        *) break ;;
    esac
done
a=$(realpath "$1") b=$(realpath "$2") rounds=${3:-3} seconds=${4:-20}
tools=$(realpath "${tools:-$(dirname "$b")}")

default_window=$'Left=700\nTop=500\n'
large_window=$'Left=10\nTop=10\nWidth=1200\nHeight=700\nMagnification=4\nInterpolate=1\n'

source "$here/cpu_measure.sh"

source "$(dirname "${BASH_SOURCE[0]}")/ab_figures.sh"
counters() { thread_counters "$@"; }
# figures NS SWITCHES NS SWITCHES: "CPU% WAKEUPS/S".
figures() {
    awk -v ns="$(($3 - $1))" -v sw="$(($4 - $2))" -v s="$seconds" \
        'BEGIN { printf "%.3f %.2f", 100 * ns / 1e9 / s, sw / s }'
}

# On the portal, the pointer is mutter's, moved through the tests' portal.
if [[ $inside == portal ]]; then
    own_runtime_dir=no
    point_at() {
        dbus-send --session --print-reply=literal --dest=org.freedesktop.portal.Desktop \
            /org/vistrel/TestPortal org.vistrel.TestPortal.MovePointer \
            "double:$1" "double:$2" >/dev/null 2>&1
    }
    # The pointer can be placed once the program has its screen cast.
    program_started() {
        for _ in $(seq 100); do point_at "$1" "$2" && break; sleep 0.1; done
    }
    move_around() {
        exec /usr/bin/python3 - "$1" "$2" <<'EOF'
import sys, time, dbus
cx, cy = int(sys.argv[1]), int(sys.argv[2])
control = dbus.Interface(
    dbus.SessionBus().get_object("org.freedesktop.portal.Desktop", "/org/vistrel/TestPortal"),
    "org.vistrel.TestPortal")
i = 0
while True:
    control.MovePointer(float(cx + i % 200 - 100), float(cy + (i * 7) % 200 - 100))
    i += 1
    time.sleep(0.02)
EOF
    }
fi

# measure PROGRAM SETTINGS POINTER X Y: one run, prints "CPU% WAKEUPS/S".
measure() {
    local env=()
    [[ $inside == x11 ]] && env=(VISTREL_SCREEN=x11)
    run_once "$@" "${env[@]}"
}

if [[ -n $inside ]]; then
    # One backend: every case, A and B in alternation; one line a run.
    if [[ $inside == x11 ]]; then cx=960 cy=540; else cx=640 cy=512; fi
    echo "load before ($inside): $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    for ((r = 0; r < rounds; r++)); do
        for window in default large; do
            settings=${window}_window
            for pointer in still moving; do
                for which in $( ((r % 2 == 0)) && echo "a b" || echo "b a"); do
                    figures=$(measure "${!which}" "${!settings}" "$pointer" "$cx" "$cy")
                    echo "run $inside $window $pointer $which $figures"
                    echo "round $((r + 1)) $inside $window $pointer $which: $figures" >&2
                done
            done
        done
    done
    echo "load after ($inside): $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    exit 0
fi

results=$(mktemp)
trap 'rm -f "$results"' EXIT
self=("$0" --tools "$tools" "$a" "$b" "$rounds" "$seconds")
if [[ ,$backends, == *,x11,* ]]; then
    "$root/scripts/with-xvfb" --size 1920x1080 "${self[0]}" --inside x11 "${self[@]:1}" \
        >>"$results"
fi
if [[ ,$backends, == *,portal,* ]]; then
    "$root/tests/wayland/with-wayland-stack" --mutter --xwayland --portal --mutter \
        --pattern-client "$tools/wayland_pattern_client" --pw-source "$tools/wayland_pw_source" \
        "${self[0]}" --inside portal "${self[@]:1}" >>"$results"
fi

echo
echo "A = $a"
echo "B = $b"
echo "medians of $rounds runs of ${seconds} s; CPU in % of one core, wake-ups a second"
printf '| backend | window | pointer | CPU A | CPU B | B/A | wake-ups A | wake-ups B | B/A |\n'
printf '|---|---|---|---|---|---|---|---|---|\n'
awk "$awk_median"'
    function ratio(x, y) { return x > 0 ? sprintf("%.3f", y / x) : "-" }
    $1 == "run" {
        key = $2 " " $3 " " $4
        if (!(key in seen)) { seen[key] = 1; order[++count] = key }
        cpu[key, $5] = cpu[key, $5] " " $6
        wake[key, $5] = wake[key, $5] " " $7
    }
    END {
        for (k = 1; k <= count; k++) {
            key = order[k]; split(key, p, " ")
            name = p[2] == "default" ? "default" : "1200x700 x2 interpolated"
            ca = median(cpu[key, "a"]); cb = median(cpu[key, "b"])
            wa = median(wake[key, "a"]); wb = median(wake[key, "b"])
            printf "| %s | %s | %s | %.3f %% | %.3f %% | %s | %.2f | %.2f | %s |\n",
                p[1], name, p[3], ca, cb, ratio(ca, cb), wa, wb, ratio(wa, wb)
        }
    }' "$results"
