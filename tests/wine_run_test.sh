#!/usr/bin/env bash
# The Windows tests' launcher, with a stand-in for wine that plays a script of
# starts: "silent:STATUS" ends with STATUS printing nothing, "prints:STATUS"
# prints a line first. Checks how many starts each script gets and the status.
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
[[ $play == prints:* ]] && echo "running $*"
exit "${play#*:}"
FAKE
chmod +x "$dir/wine"

failed=0
# script | starts expected | status expected
while IFS='|' read -r play starts status; do
    export PLAY=$play COUNT=$dir/count
    rm -f "$COUNT"
    set +e
    "$launcher" "$dir/wine" tests.exe --gtest_filter=X >"$dir/out" 2>&1
    got=$?
    set -e
    if [[ $(cat "$COUNT") != "$starts" || $got != "$status" ]]; then
        echo "FAIL [$play]: $(cat "$COUNT") starts, status $got; expected $starts, $status"
        cat "$dir/out"
        failed=1
    fi
    # The program's arguments reach it, and what it printed reaches ctest.
    if [[ $play == *prints:* ]] && ! grep -qx 'running tests.exe --gtest_filter=X' "$dir/out"; then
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
CASES
exit "$failed"
