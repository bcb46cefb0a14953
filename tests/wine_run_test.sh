#!/usr/bin/env bash
# The Windows tests' launcher, with a stand-in for wine that plays a script of
# starts: "silent:STATUS" ends with STATUS printing nothing, "prints:STATUS"
# prints a line first, "leaves:STATUS" prints and leaves a helper running with
# its output, as wine leaves explorer.exe. Checks how many starts each script
# gets and the status, and that the launcher does not wait for the helper.
set -euo pipefail
launcher=$(cd "$(dirname "$0")/.." && pwd)/cmake/wine-run.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat >"$dir/wine" <<'FAKE'
#!/usr/bin/env bash
# Start n plays word n of $PLAY (the last word again once they run out).
n=$(($(cat "$COUNT" 2>/dev/null || echo 0) + 1))
echo "$n" >"$COUNT"
read -ra plays <<<"$PLAY"
play=${plays[$((n <= ${#plays[@]} ? n - 1 : ${#plays[@]} - 1))]}
[[ $play == prints:* || $play == leaves:* ]] && echo "running $*"
# The helper holds the output until the test lets it go.
[[ $play == leaves:* ]] && { read -r _ <"$HOLD" & }
exit "${play#*:}"
FAKE
chmod +x "$dir/wine"
export HOLD=$dir/hold
mkfifo "$HOLD"

failed=0
# script | starts expected | status expected
while IFS='|' read -r play starts status; do
    export PLAY=$play COUNT=$dir/count
    rm -f "$COUNT"
    set +e
    # Through a pipe, as ctest reads it; a launcher still waiting after a minute
    # waits for the helper.
    timeout 60 "$launcher" "$dir/wine" tests.exe --gtest_filter=X 2>&1 | cat >"$dir/out"
    got=${PIPESTATUS[0]}
    set -e
    if [[ $play == *leaves:* ]]; then
        exec 3<>"$HOLD"  # lets the helper go
        echo >&3
        exec 3>&-
    fi
    if ((got == 124)); then
        echo "FAIL [$play]: the launcher waited for the helper the program left running"
        failed=1
        continue
    fi
    if [[ $(cat "$COUNT") != "$starts" || $got != "$status" ]]; then
        echo "FAIL [$play]: $(cat "$COUNT") starts, status $got; expected $starts, $status"
        cat "$dir/out"
        failed=1
    fi
    # The program's arguments reach it, and what it printed reaches ctest.
    if [[ $play == *prints:* || $play == *leaves:* ]] && ! grep -qx 'running tests.exe --gtest_filter=X' "$dir/out"; then
        echo "FAIL [$play]: the program's output is missing"
        cat "$dir/out"
        failed=1
    fi
done <<'CASES'
prints:0|1|0
silent:0|1|0
prints:1|1|1
prints:139|1|139
silent:1 prints:0|2|0
silent:1 silent:5 prints:0|3|0
silent:1 silent:1 prints:1|3|1
silent:7|3|7
leaves:0|1|0
silent:1 leaves:3|2|3
CASES
exit "$failed"
