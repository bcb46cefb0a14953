#!/usr/bin/env bash
# The X server going away under the running program: it saves the settings and
# ends with a short message and an ordinary exit status, not a crash.
set -u
program=$1
tmp=$(mktemp -d)
trap 'kill "${xvfb:-0}" 2>/dev/null; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -screen 0 800x600x24 -noreset -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s "$tmp/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$tmp/display")" XDG_CONFIG_HOME=$tmp XDG_RUNTIME_DIR=$tmp
"$program" 2>"$tmp/err" &
pid=$!
# Wait until its window is up and a few passes have run, then change a setting.
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vistrel$' 2>/dev/null | head -n1)
sleep 0.5
xdotool windowfocus --sync "$window" key i 2>/dev/null
sleep 0.5
kill "$xvfb"
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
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
