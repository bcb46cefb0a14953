#!/usr/bin/env bash
# The Windows program, its installer and its portable archive, under wine:
#   tests/windows/installer_test.sh [BUILD_FOLDER]
# BUILD_FOLDER is what scripts/build-windows made (build-windows/ by default).
# Runs on a virtual X display of its own, with a wine prefix and a wine server of
# its own, all removed at the end:
#   - tavorix.exe, a window program, still answers --version and --help (wine
#     hands a window program its caller's standard handles, as a pipe or a
#     console, so the program's own way to the console of a cmd.exe, which
#     Windows starts it without, is not reached here);
#   - its window opens, and Esc (sent to the window under the pointer, as there
#     is no window manager) ends it, having saved its settings in the registry;
#   - the installer installs silently for all users: the files in Program Files,
#     the Start-menu entry, the uninstaller in Add/Remove Programs; the program
#     installed runs; the uninstaller that entry names removes every file, the
#     entry and the key;
#   - the portable archive holds the programs and the licences and runs from
#     its own folder; its rescale.exe enlarges a picture.
# Prints the start times it measures; ends with a "N passed, N failed" line and
# exits 1 if a check failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

if [[ "${1:-}" != --on-display ]]; then
    build=$(cd "${1:-$root/build-windows}" && pwd) || exit 1
    exec "$root/scripts/with-xvfb" --size 1024x768 "$0" --on-display "$build"
fi
build=$2
version=$(sed -n 's/^project(Vistrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=Vistrel-$version
setup=$build/$name-setup.exe
zip=$build/$name-windows-x64.zip

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
tmp=$(mktemp -d)
# No messages of wine's own, no offer to install Mono or Gecko.
export WINEPREFIX=$tmp/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1

passed=0
failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what"
        failed=$((failed + 1))
    fi
}
# What a Windows program printed, without the carriage returns.
run() { "$wine" "$@" 2>/dev/null | tr -d '\r'; }
now_ms() { date +%s%3N; }
# The wine server ends a few seconds after its last program: then every
# program, the uninstaller's copy of itself among them, has ended.
wait_for_wine() { "$wineserver" -w; }

exe=$build/tavorix.exe
prints_version() { [[ "$(run "$1" --version)" == "tavorix $version" ]]; }
prints_usage() { [[ "$(run "$1" --help | head -1)" == "Usage: tavorix [--help | --version]" ]]; }
winepath_of() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# The resources Explorer reads: types 3 and 14 (the icon and its sizes), 16
# (the version details) and 24 (the manifest); and the versions they give.
resource_types() {
    x86_64-w64-mingw32-objdump -p "$1" | sed -n '/The .rsrc Resource Directory section/,$p' |
        sed -n 's/^[0-9a-f]\{3\}   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' | tr '\n' ' '
}
version_detail() {
    /usr/bin/python3 - "$1" "$2" <<'PYTHON'
import sys
data = open(sys.argv[1], "rb").read()
key = (sys.argv[2] + "\0").encode("utf-16-le")
at = data.find(key)
if at >= 0:
    at += len(key)
    while data[at:at + 2] == b"\0\0":  # the value starts on a 4-byte boundary
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    print(data[at:end].decode("utf-16-le"))
PYTHON
}
has_resources() {
    local types
    types=" $(resource_types "$exe")"
    [[ "$types" == *" 3 "* && "$types" == *" e "* && "$types" == *" 10 "* && "$types" == *" 18 "* ]] || {
        echo "resource types:$types"
        return 1
    }
    [[ "$(version_detail "$exe" ProductVersion)" == "$version" &&
        "$(version_detail "$exe" FileVersion)" == "$version" &&
        "$(version_detail "$exe" OriginalFilename)" == tavorix.exe ]]
}
check "tavorix.exe carries its icon, version details and manifest" has_resources
check "tavorix.exe --version prints its version" prints_version "$exe"
check "tavorix.exe --help prints the usage" prints_usage "$exe"
starts=()
for _ in 1 2 3 4 5; do
    start=$(now_ms)
    run "$exe" --version >/dev/null
    starts+=($(($(now_ms) - start)))
done
echo "time: tavorix.exe --version, median of 5: $(printf '%s\n' "${starts[@]}" | sort -n | sed -n 3p) ms" \
    "(all: ${starts[*]} ms)"

# The window: shown, then ended by Esc with the pointer over it. Appends the
# time from the start to the window's showing to window_starts.
window_starts=()
window_opens_and_esc_ends_it() {
    local start pid window="" status
    start=$(now_ms)
    "$wine" "$exe" >"$tmp/window.log" 2>&1 &
    pid=$!
    for _ in $(seq 600); do
        window=$(xdotool search --onlyvisible --name '^Vistrel$' 2>/dev/null | head -1)
        [[ -n "$window" ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z "$window" ]]; then
        echo "no window named Vistrel; the program said:"
        cat "$tmp/window.log"
        kill "$pid" 2>/dev/null
        return 1
    fi
    window_starts+=($(($(now_ms) - start)))
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    sleep 1
    xdotool key Escape
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "still running 20 s after Esc"
        kill "$pid"
        return 1
    fi
    wait "$pid"
    status=$?
    [[ $status -eq 0 ]] || { echo "exit status $status"; return 1; }
}
check "the window opens and Esc ends the program" window_opens_and_esc_ends_it
# The first start in a new wine prefix also starts wine's own services; four
# more give the time a user sees.
for _ in 1 2 3 4; do window_opens_and_esc_ends_it >/dev/null || break; done
echo "time: tavorix.exe's window visible, median of ${#window_starts[@]}:" \
    "$(printf '%s\n' "${window_starts[@]}" | sort -n | sed -n "$(((${#window_starts[@]} + 1) / 2))p") ms" \
    "(all: ${window_starts[*]} ms)"
settings_saved() { "$wine" reg query 'HKCU\Software\Orbanite\Tavorix' >/dev/null 2>&1; }
check "the program saved its settings in the registry" settings_saved

# The installer, silent, then the uninstaller its registry entry names.
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vistrel'
program_files=$WINEPREFIX/drive_c/Program\ Files/Vistrel
shortcut=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Vistrel.lnk
value() { run reg query "$key" /v "$1" | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
installs() {
    "$wine" "$setup" /S >/dev/null 2>&1 || { echo "the installer failed"; return 1; }
    wait_for_wine
    local file
    for file in tavorix.exe rescale.exe uninstall.exe LICENSE.txt licenses/README.txt \
        licenses/Qt/LGPL-3.0-only.txt licenses/Qt/GPL-3.0-only.txt licenses/Qt/debian-copyright.txt; do
        [[ -f "$program_files/$file" ]] || { echo "no $file in Program Files"; return 1; }
    done
    [[ -f "$shortcut" ]] || { echo "no Start-menu entry"; return 1; }
}
registered() {
    [[ "$(value DisplayName)" == Vistrel && "$(value DisplayVersion)" == "$version" &&
        "$(value UninstallString)" == '"C:\Program Files\Vistrel\uninstall.exe"' &&
        "$(value QuietUninstallString)" == '"C:\Program Files\Vistrel\uninstall.exe" /S' ]] || {
        echo "the uninstall key holds:"
        run reg query "$key"
        return 1
    }
}
check "the installer installs the files and the Start-menu entry silently" installs
check "the uninstaller is registered in Add/Remove Programs" registered
check "the installed tavorix.exe prints its version" \
    prints_version 'C:\Program Files\Vistrel\tavorix.exe'
uninstalls() {
    local uninstaller
    uninstaller=$(value UninstallString | tr -d '"')
    [[ -n "$uninstaller" ]] || { echo "no uninstaller registered"; return 1; }
    "$wine" "$uninstaller" /S >/dev/null 2>&1 || { echo "the uninstaller failed"; return 1; }
    wait_for_wine
    if [[ -e "$program_files" ]]; then
        echo "left behind:"
        find "$program_files"
        return 1
    fi
    [[ ! -e "$shortcut" ]] || { echo "the Start-menu entry is left"; return 1; }
    ! "$wine" reg query "$key" >/dev/null 2>&1 || { echo "the uninstall key is left"; return 1; }
}
check "the silent uninstall leaves no file, no entry and no key" uninstalls

# The portable archive.
unzip -q "$zip" -d "$tmp/portable"
portable=$tmp/portable/$name
holds_the_files() {
    local file
    for file in tavorix.exe rescale.exe LICENSE.txt licenses/README.txt \
        licenses/Qt/LGPL-3.0-only.txt licenses/Qt/debian-copyright.txt; do
        [[ -f "$portable/$file" ]] || { echo "no $file in the archive"; return 1; }
    done
}
# A 2x1 picture, black and white, three times as large: 6x3, with the white
# half on the right.
rescale_enlarges() {
    printf 'P6\n2 1\n255\n\0\0\0\377\377\377' >"$tmp/in.ppm"
    "$wine" "$portable/rescale.exe" "$(winepath_of "$tmp/in.ppm")" \
        "$(winepath_of "$tmp/out.ppm")" 6 3 >/dev/null 2>&1 || { echo "rescale failed"; return 1; }
    [[ "$(head -c 11 "$tmp/out.ppm" | tr '\n' ' ')" == "P6 6 3 255 " ]] || {
        echo "not a 6x3 picture"
        return 1
    }
    local left right
    left=$(od -An -tu1 -j11 -N1 "$tmp/out.ppm" | tr -d ' ')
    right=$(od -An -tu1 -j$((11 + 5 * 3)) -N1 "$tmp/out.ppm" | tr -d ' ')
    ((left < 64 && right > 191)) || { echo "corners $left and $right"; return 1; }
}
check "the portable archive holds the programs and the licences" holds_the_files
check "the portable tavorix.exe prints its version" prints_version "$portable/tavorix.exe"
check "the portable rescale.exe enlarges a picture" rescale_enlarges

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
