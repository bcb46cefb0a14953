#!/usr/bin/env bash
# Each folder includes only the folders it builds on: the layers point downward
# and a library includes only what it links.
set -u
cd "$(dirname "$0")/.."
failed=0
check() {  # folder, allowed include roots...
    local folder=$1; shift
    local allowed="^($(IFS='|'; echo "$*"))/"
    while IFS=: read -r file include; do
        if ! [[ $include =~ $allowed ]]; then
            echo "FAIL $file includes \"$include\""
            failed=1
        fi
    done < <(grep -rHoP '#include "\K[^"]+' --include='*.h' --include='*.cpp' "$folder")
}
check core core
check resample core resample
check logic core logic
check settings core logic settings
check platform core settings platform
check about core platform about
check mag core logic settings resample platform about mag
check tools core resample tools
check app core settings platform mag app
exit $failed
