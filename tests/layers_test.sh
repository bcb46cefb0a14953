#!/usr/bin/env bash
# Each folder includes only the folders it builds on: the layers point downward
# and a library includes only what it links. A folder's own files count, not its
# subfolders' (each is a library of its own); every library folder is listed
# here, so that a new one has to say what it builds on.
set -u
cd "$(dirname "$0")/.."
failed=0
checked=()
check() {  # folder, allowed include folders...
    local folder=$1; shift
    checked+=("$folder")
    local allowed="^($(IFS='|'; echo "$*"))/[^/]+$"
    while IFS=: read -r file include; do
        if ! [[ $include =~ $allowed ]]; then
            echo "FAIL $file includes \"$include\""
            failed=1
        fi
    done < <(find "$folder" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
             xargs -0 -r grep -HoP '#include "\K[^"]+')
}
screen=platform/screen
check core core
check resample core resample
check logic core logic
check design core design
check platform core platform
check $screen core $screen
check $screen/x11 core platform $screen $screen/x11
check $screen/portal core platform $screen $screen/portal
check $screen/portal/wayland_protocols  # protocol files and generated code only
check $screen/windows core $screen $screen/windows
check $screen/qt core platform $screen $screen/qt
# The choice includes the backends' headers through the table CMake makes.
check $screen/choice core $screen $screen/choice
check settings core logic platform settings
check about core design about
check mag core logic settings resample platform $screen design about mag
check tools core resample tools
check app core settings platform $screen $screen/choice mag app

# Every folder that builds a library is listed above.
while read -r lists; do
    folder=$(dirname "$lists")
    found=0
    for known in "${checked[@]}"; do [[ $known == "$folder" ]] && found=1; done
    if ((!found)); then
        echo "FAIL $folder builds a library but has no line in $0"
        failed=1
    fi
done < <(find core resample logic design platform settings about mag tools app \
              -name CMakeLists.txt | sort)
exit $failed
