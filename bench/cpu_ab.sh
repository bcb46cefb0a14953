#!/usr/bin/env bash
# cpu_ab.sh [--backdrop PROGRAM] [--marker] [--pointer X,Y] [--default] [--still]
#           PROGRAM_A PROGRAM_B [ROUNDS] [SECONDS]
# The CPU two builds of the magnifier use (% of one core, as cpu_usage.sh reads
# it) for the 1900 x 1000 window at x2, interpolated, with the pointer moving:
# A and B in alternation (A B, then B A) for ROUNDS rounds (default 5) of
# SECONDS each (default 20); prints every run, the medians and B/A, and the load
# average before and after. --backdrop paints a picture on the screen first (e.g.
# build/vistrel-backdrop), so the area read changes as the pointer moves;
# --marker shows the pointer marker; --pointer moves the pointer around X,Y
# instead of the middle of a 1920 x 1080 screen; --default measures the default
# window (plain, x2, at 700, 500) instead; --still leaves the pointer still. The
# large window is at (10, 10): on a
# 1920 x 1080 screen it reads mostly itself. Needs an X server of at least
# 1920 x 1080:
#   scripts/with-xvfb --size 1920x1080 bench/cpu_ab.sh old/tavorix build/tavorix
# The default window at rest:
#   scripts/with-xvfb --size 1920x1080 bench/cpu_ab.sh --default --still old/tavorix build/tavorix
# A view that changes as the pointer moves, the window beside the area read:
#   scripts/with-xvfb --size 3840x1080 bench/cpu_ab.sh --backdrop build/vistrel-backdrop \
#       --pointer 2880,540 old/tavorix build/tavorix
set -euo pipefail
backdrop= marker=0 window=large pointer=moving
while [[ $# -gt 0 ]]; do
    case "$1" in
        --backdrop) backdrop=$2; shift 2 ;;
        --marker) marker=1; shift ;;
        --pointer) centre_x=${2%,*} centre_y=${2#*,}; shift 2 ;;
        --default) window=default; shift ;;
        --still) pointer=still; shift ;;
        *) break ;;
    esac
done
a=$1 b=$2 rounds=${3:-5} seconds=${4:-20}
source "$(dirname "$0")/cpu_measure.sh"

[[ -n $backdrop ]] && "$backdrop"
if [[ $window == default ]]; then
    settings=$'Left=700\nTop=500\n'
else
    settings=$'Left=10\nTop=10\nWidth=1900\nHeight=1000\nMagnification=4\nInterpolate=1\n'
fi
settings+="Cursor=$marker"$'\n'
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
runs_a=() runs_b=()
for ((r = 0; r < rounds; r++)); do
    for which in $( ((r % 2 == 0)) && echo "a b" || echo "b a"); do
        program=${!which}
        figure=$(measure "$settings" "$pointer")
        echo "round $((r + 1)) $which: $figure %"
        if [[ $which == a ]]; then runs_a+=("$figure"); else runs_b+=("$figure"); fi
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ma=$(median "${runs_a[@]}") mb=$(median "${runs_b[@]}")
printf '| | A | B | B/A |\n|---|---|---|---|\n'
printf '| median %% of one core | %s | %s | %s |\n' "$ma" "$mb" \
    "$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }')"
