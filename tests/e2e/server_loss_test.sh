#!/usr/bin/env bash
# The X server going away under the running program: it saves the settings and
# ends with a short message and an ordinary exit status, not a crash.
set -u
program=$1
support=$(cd "$(dirname "$0")/../support" && pwd)
source "$support/required_tool.sh"
source "$support/wait.sh"
require_tool Xvfb xdotool xclip
tmp=$(mktemp -d)
trap 'kill "${xvfb:-0}" 2>/dev/null; kill "${pid:-0}" 2>/dev/null; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -screen 0 800x600x24 -noreset -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
wait_for 30 "Xvfb telling its display number" test -s "$tmp/display" || exit 1
export DISPLAY=":$(head -n1 "$tmp/display")" XDG_CONFIG_HOME=$tmp XDG_RUNTIME_DIR=$tmp
"$program" 2>"$tmp/err" &
pid=$!
program_window() { window=$(xdotool search --onlyvisible --name '^Vistrel$' 2>/dev/null | head -n1); [[ -n $window ]]; }
wait_for 30 "the program's window titled Vistrel" program_window || exit 1
# A setting changed ("i" ticks "Interpolate"), then Ctrl+U: the keys are taken in
# turn, so once the copy is on the clipboard the change has been made.
xdotool windowfocus --sync "$window" key i key ctrl+u 2>/dev/null
copied() { xclip -selection clipboard -t image/png -o >/dev/null 2>&1; }
wait_for 30 "the program's copy on the clipboard, after the change" copied || exit 1
kill "$xvfb"
status=0
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_for 30 "the program ending after the server went away" ended
wait "$pid" || status=$?
passed=0 failed=0
check() {
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}
check "it ended" test "$(kill -0 "$pid" 2>/dev/null && echo running)" = ""
check "an ordinary exit, not a signal (status $status)" test "$status" -ge 1 -a "$status" -lt 128
check "no crash report" bash -c "! grep -qiE 'segmentation|core dumped|abort|backtrace' '$tmp/err'"
check "a short message ($(wc -l <"$tmp/err") lines)" test "$(wc -l <"$tmp/err")" -le 2
settings=$tmp/Orbanite/Tavorix.ini
check "the session's change was saved" grep -qx 'Interpolate=1' "$settings"
check "all eight values were saved" test "$(grep -cE '^(OnTop|Interpolate|Cursor|Left|Top|Width|Height|Magnification)=' "$settings" 2>/dev/null)" = 8
cat "$tmp/err"
echo "$passed passed, $failed failed"
exit $((failed > 0))
