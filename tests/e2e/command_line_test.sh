#!/usr/bin/env bash
# The command line as a user meets it, on the display this runs on (Xvfb):
# --help and --version print and end without a window, with or without a
# display; with no display to reach the program says so in one line and ends
# with status 1, never an abort; any other argument is ignored and the window
# comes up, its class (WM_CLASS) the one the desktop entry names.
#   command_line_test.sh PROGRAM DESKTOP_FILE VERSION
set -u
program=$(realpath "$1") desktop=$(realpath "$2") version=$3
support=$(cd "$(dirname "$0")/../support" && pwd)
source "$support/required_tool.sh"
source "$support/wait.sh"
require_tool xdotool xprop
tmp=$(mktemp -d)
chmod 700 "$tmp"
trap 'kill "${pid:-0}" 2>/dev/null; rm -rf "$tmp"' EXIT
cd "$tmp"
ulimit -c 0
export XDG_CONFIG_HOME=$tmp XDG_RUNTIME_DIR=$tmp
passed=0 failed=0
check() {
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}
# Runs the program (at most 30 s: these end by themselves) with env's arguments (unsets first), then --
# and the program's arguments; sets status, out and err.
run() {
    local envs=()
    while [[ $1 != -- ]]; do envs+=("$1"); shift; done
    shift
    status=0
    env "${envs[@]}" timeout 30 "$program" "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
    out=$(cat "$tmp/out") err=$(cat "$tmp/err")
}
visible_windows() { xdotool search --onlyvisible --name '^Vistrel$' 2>/dev/null | wc -l; }

# --help and --version, on the live display and without any.
live=$DISPLAY
for where in "live display" "no display"; do
    if [[ $where == "live display" ]]; then envs=(DISPLAY="$live"); else envs=(-u DISPLAY -u WAYLAND_DISPLAY); fi
    run "${envs[@]}" -- --help
    check "--help ($where): exit 0, not a window (status $status)" test "$status" -eq 0
    check "--help ($where): usage line" grep -q '^Usage: tavorix ' <<<"$out"
    for part in 'Vistrel, a screen magnifier' 'Ctrl+C' 'Ctrl+U' 'Esc ' \
        'Orbanite/Tavorix.ini' 'XDG_CONFIG_HOME' 'VISTREL_SCREEN' 'DISPLAY' '--version' \
        'Report bugs to: https://'; do
        check "--help ($where) tells of $part" grep -qF -- "$part" <<<"$out"
    done
    check "--help ($where): nothing on standard error" test -z "$err"
    for args in "--version" "--unknown --version" "--version --help"; do
        # shellcheck disable=SC2086  # the arguments are words on purpose
        run "${envs[@]}" -- $args
        check "$args ($where): exit 0 (status $status)" test "$status" -eq 0
        check "$args ($where): prints the name and version" \
            test "$(head -n1 <<<"$out")" = "tavorix (Vistrel) $version"
        check "$args ($where): the copyright and the licence" grep -q '^License MIT: ' <<<"$out"
    done
done
check "no window came up for --help or --version" test "$(visible_windows)" -eq 0

# No display to reach: one line on standard error naming the problem, status 1.
free=99
while [[ -e /tmp/.X$free-lock || -e /tmp/.X11-unix/X$free ]]; do free=$((free + 1)); done
cases=(
    "nothing set|-u DISPLAY -u WAYLAND_DISPLAY|DISPLAY"
    "a display nobody serves|-u WAYLAND_DISPLAY DISPLAY=:$free|^tavorix: cannot open display ':$free'\$"
    "a display that is not an X display name|-u WAYLAND_DISPLAY DISPLAY=nonsense|'nonsense'"
    "a Wayland socket that is not there|-u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$tmp/none|wl_display|wayland"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name envline pattern <<<"$entry"
    read -ra envs <<<"$envline"
    before=$failed
    run "${envs[@]}" --
    check "$name: exit status 1 (status $status)" test "$status" -eq 1
    check "$name: one line on standard error ($(wc -l <"$tmp/err") lines)" \
        test "$(wc -l <"$tmp/err")" -eq 1
    check "$name: the line is the program's" grep -q '^tavorix: ' <<<"$err"
    [[ -n $pattern ]] && check "$name: the line says /$pattern/" grep -qE "$pattern" <<<"$err"
    check "$name: nothing on standard output" test -z "$out"
    [[ $failed -eq $before ]] || echo "  said: $err"
done

# Any other argument is ignored: the window comes up as without it.
"$program" --no-such-option extra >"$tmp/run.out" 2>&1 &
pid=$!
window=
program_window() { window=$(xdotool search --onlyvisible --name '^Vistrel$' 2>/dev/null | head -n1); [[ -n $window ]]; }
wait_for 30 "the program's window titled Vistrel" program_window
check "an unknown argument is ignored: the window titled Vistrel comes up" test -n "$window"
if [[ -n $window ]]; then
    wm_class=$(xprop -id "$window" WM_CLASS)
    # WM_CLASS(STRING) = "instance", "class"
    instance=$(sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\1/p' <<<"$wm_class")
    class=$(sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\2/p' <<<"$wm_class")
    startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    check "the desktop entry names a window class" test -n "$startup_class"
    check "WM_CLASS class '$class' is the desktop entry's StartupWMClass '$startup_class'" \
        test "$class" = "$startup_class"
    check "WM_CLASS instance '$instance' is the command '$exec_name'" \
        test "$instance" = "$exec_name"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

echo "$passed passed, $failed failed"
exit $((failed > 0))
