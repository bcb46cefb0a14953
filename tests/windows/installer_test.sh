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
#   - the installer, silent, over an older version (1.1, made here from the same
#     files and one more): no file of the old version stays; the files, the
#     Start-menu entry, the desktop shortcut asked for, App Paths and the
#     Add/Remove Programs entry with its values read back; the program installed
#     runs; a downgrade is refused (exit code 4);
#   - while the installed tavorix.exe runs, the installer and the uninstaller,
#     silent, end with exit code 3 and change nothing; the uninstaller, with its
#     window, asks to close the program, and Cancel ends it with 3;
#   - the installer with its window, its pages passed with Enter: exit code 0,
#     and its finish page starts the program (through explorer.exe, as the user);
#   - the uninstaller that entry names removes every file, the entries and the
#     keys, and leaves the user's settings;
#   - the portable archive holds the programs and the licences and runs from
#     its own folder; its rescale.exe enlarges a picture.
# Prints the start times it measures; ends with a "N passed, N failed" line and
# exits 1 if a check failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/support/wait.sh"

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

exe=$build/tavorix.exe
prints_version() { [[ "$(run "$1" --version | head -n1)" == "tavorix (Vistrel) $version" ]]; }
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
# rescale.exe: its version details and manifest.
rescale_has_resources() {
    local rescale=$build/rescale.exe types
    types=" $(resource_types "$rescale")"
    [[ "$types" == *" 10 "* && "$types" == *" 18 "* ]] || {
        echo "resource types:$types"
        return 1
    }
    [[ "$(version_detail "$rescale" ProductVersion)" == "$version" &&
        "$(version_detail "$rescale" OriginalFilename)" == rescale.exe ]] &&
        grep -qa '<longPathAware[^>]*>true</longPathAware>' "$rescale"
}
check "rescale.exe carries its version details and manifest (long paths)" rescale_has_resources
# The manifest, as Windows reads it before the first window.
declares_dpi_and_long_paths() {
    grep -qa '<dpiAwareness[^>]*>PerMonitorV2,PerMonitor</dpiAwareness>' "$exe" &&
        grep -qa '<dpiAware[^>]*>true/pm</dpiAware>' "$exe" &&
        grep -qa '<longPathAware[^>]*>true</longPathAware>' "$exe"
}
check "tavorix.exe's manifest declares PerMonitorV2 DPI awareness and long paths" \
    declares_dpi_and_long_paths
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
program_window() { xdotool search --onlyvisible --name '^Vistrel$' 2>/dev/null | head -1; }
has_program_window() { [[ -n "$(program_window)" ]]; }
pointer_over() { [[ "$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')" == "$1" ]]; }
# Moves the pointer over the program's window and presses Esc; waits until the
# window is gone.
esc_ends_the_window() {
    local window X Y WIDTH HEIGHT
    window=$(program_window)
    [[ -n "$window" ]] || { echo "no window named Vistrel"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    wait_for 10 "the pointer over the window" pointer_over "$window" || return 1
    xdotool key Escape
    wait_for 20 "the window gone after Esc" bash -c "! xdotool search --onlyvisible --name '^Vistrel\$' >/dev/null 2>&1"
}
started_or_ended() { has_program_window || ! kill -0 "$1" 2>/dev/null; }
window_opens_and_esc_ends_it() {
    local start pid status exe_path=${1:-$exe}
    start=$(now_ms)
    "$wine" "$exe_path" >"$tmp/window.log" 2>&1 &
    pid=$!
    wait_for 60 "a window named Vistrel" started_or_ended "$pid"
    if ! has_program_window; then
        echo "no window named Vistrel; the program said:"
        cat "$tmp/window.log"
        kill "$pid" 2>/dev/null
        return 1
    fi
    window_starts+=($(($(now_ms) - start)))
    esc_ends_the_window || { kill "$pid"; return 1; }
    wait_for 20 "the program's end after Esc" bash -c "! kill -0 $pid 2>/dev/null" || {
        kill "$pid"
        return 1
    }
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

# The installer and the uninstaller. An older version to upgrade from: the same
# files and one more, packed by the same script as 1.1.
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vistrel'
app_paths='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\tavorix.exe'
program_files=$WINEPREFIX/drive_c/Program\ Files/Vistrel
shortcut=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Vistrel.lnk
desktop_shortcut=$WINEPREFIX/drive_c/users/Public/Desktop/Vistrel.lnk
installed='C:\Program Files\Vistrel'
reg_value() { run reg query "$1" /v "$2" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
value() { reg_value "$key" "$1"; }
default_value() { run reg query "$1" /ve | sed -n 's/^ *(Default) *REG_[A-Z_]* *//p'; }
old_setup=$tmp/Vistrel-1.1-setup.exe
mkdir -p "$tmp/old"
cp -r "$build/stage/$name" "$tmp/old/Vistrel-1.1"
echo "A file only the older version has." >"$tmp/old/Vistrel-1.1/old-notes.txt"
"$root/packaging/windows/make-installer" "$tmp/old/Vistrel-1.1" 1.1 "$build/app/tavorix.ico" \
    "$old_setup" >/dev/null

# Runs a Windows program; sets status to its exit code. run_and_wait also waits
# for every program it started (an uninstaller's copy of itself among them):
# only while no other program runs.
status=
run_for_status() {
    "$wine" "$@" >/dev/null 2>&1
    status=$?
}
run_and_wait() {
    run_for_status "$@"
    "$wineserver" -w
}
installed_files=(tavorix.exe rescale.exe uninstall.exe LICENSE.txt licenses/README.txt
    licenses/Qt/LGPL-3.0-only.txt licenses/Qt/GPL-3.0-only.txt licenses/Qt/debian-copyright.txt)
holds_the_installed_files() {
    local file
    for file in "${installed_files[@]}"; do
        [[ -f "$program_files/$file" ]] || { echo "no $file in Program Files"; return 1; }
    done
}

installs_the_old_version() {
    run_and_wait "$old_setup" /S
    [[ $status -eq 0 ]] || { echo "exit code $status"; return 1; }
    [[ -f "$program_files/old-notes.txt" && "$(value DisplayVersion)" == 1.1 ]]
}
check "the older version (1.1) installs" installs_the_old_version
upgrades() {
    run_and_wait "$setup" /S /DESKTOPSHORTCUT
    [[ $status -eq 0 ]] || { echo "exit code $status"; return 1; }
    holds_the_installed_files || return 1
    [[ ! -e "$program_files/old-notes.txt" ]] || { echo "1.1's old-notes.txt is left"; return 1; }
    [[ -f "$shortcut" ]] || { echo "no Start-menu entry"; return 1; }
    [[ -f "$desktop_shortcut" ]] || { echo "no desktop shortcut"; return 1; }
}
installed_on=$(date +%Y%m%d)
check "installing $version over 1.1 (silent) leaves no file of 1.1" upgrades
# The day of the install: the day it started, or the next if it ran past midnight.
[[ "$(value InstallDate)" == "$(date +%Y%m%d)" ]] && installed_on=$(date +%Y%m%d)
registered() {
    local expected=(
        "DisplayName|Vistrel" "DisplayVersion|$version" "Publisher|The Vistrel developers"
        "VersionMajor|0x${version%%.*}" "VersionMinor|0x${version#*.}"
        "URLInfoAbout|https://www.example.org/vistrel"
        "HelpLink|https://www.example.org/vistrel/issues"
        "InstallDate|$installed_on" "InstallLocation|$installed"
        "DisplayIcon|$installed\\tavorix.exe,0"
        "UninstallString|\"$installed\\uninstall.exe\""
        "QuietUninstallString|\"$installed\\uninstall.exe\" /S"
        "NoModify|0x1" "NoRepair|0x1")
    local pair name want got bad=0
    for pair in "${expected[@]}"; do
        name=${pair%%|*}
        want=${pair#*|}
        got=$(value "$name")
        [[ "$got" == "$want" ]] || { echo "$name is '$got', not '$want'"; bad=1; }
    done
    [[ "$(value EstimatedSize)" =~ ^0x[0-9a-f]+$ ]] || { echo "EstimatedSize: $(value EstimatedSize)"; bad=1; }
    return $bad
}
check "Add/Remove Programs holds the usual values" registered
app_path_registered() {
    [[ "$(default_value "$app_paths")" == "$installed\\tavorix.exe" &&
        "$(reg_value "$app_paths" Path)" == "$installed" ]] || {
        echo "App Paths holds:"
        run reg query "$app_paths"
        return 1
    }
}
check "App Paths names tavorix.exe and its folder" app_path_registered
check "the installed tavorix.exe prints its version" prints_version "$installed\\tavorix.exe"
refuses_downgrade() {
    run_and_wait "$old_setup" /S
    [[ $status -eq 4 ]] || { echo "exit code $status, not 4"; return 1; }
    [[ "$(value DisplayVersion)" == "$version" && ! -e "$program_files/old-notes.txt" ]] &&
        holds_the_installed_files
}
check "a silent downgrade to 1.1 is refused (exit code 4), $version stays" refuses_downgrade
old_question() { xdotool search --onlyvisible --name '^Vistrel 1\.1 Setup ?$' 2>/dev/null | head -1; }
has_old_question() { [[ -n "$(old_question)" ]]; }
asks_before_downgrade() {
    local pid box X Y WIDTH HEIGHT
    "$wine" "$old_setup" >/dev/null 2>&1 &
    pid=$!
    wait_for 60 "the question before a downgrade" has_old_question || { kill "$pid"; return 1; }
    box=$(old_question)
    eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 10))
    wait_for 10 "the pointer over the question" pointer_over "$box" || { kill "$pid"; return 1; }
    xdotool key n  # No
    wait "$pid"
    status=$?
    [[ $status -eq 4 ]] || { echo "exit code $status, not 4"; return 1; }
    [[ "$(value DisplayVersion)" == "$version" ]] && holds_the_installed_files
}
check "a downgrade with the installer's window asks first; No keeps $version (exit code 4)" \
    asks_before_downgrade

# While the installed program runs. The uninstaller runs in its folder
# (_?=, the last argument, without quotes: wine joins the two halves with a
# space) so that its own exit code is seen; otherwise it hands over to a copy
# of itself and ends at once.
in_place=('_?=C:\Program' 'Files\Vistrel')
"$wine" "$installed\\tavorix.exe" >"$tmp/running.log" 2>&1 &
running=$!
check "the installed program's window opens" wait_for 60 "the installed program's window" has_program_window
refuses_while_running() {
    run_for_status "$@"
    [[ $status -eq 3 ]] || { echo "exit code $status, not 3"; return 1; }
    holds_the_installed_files && [[ "$(value DisplayVersion)" == "$version" ]]
}
check "a silent install while it runs ends with exit code 3 and changes nothing" \
    refuses_while_running "$setup" /S
check "a silent uninstall while it runs ends with exit code 3 and changes nothing" \
    refuses_while_running "$program_files/uninstall.exe" /S "${in_place[@]}"
message_box() { xdotool search --onlyvisible --name "^Vistrel $version Uninstall\$" 2>/dev/null | head -1; }
has_message_box() { [[ -n "$(message_box)" ]]; }
asks_to_close() {
    local pid box X Y WIDTH HEIGHT
    "$wine" "$program_files/uninstall.exe" "${in_place[@]}" >/dev/null 2>&1 &
    pid=$!
    wait_for 60 "the uninstaller's question" has_message_box || { kill "$pid"; return 1; }
    box=$(message_box)
    eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 10))
    wait_for 10 "the pointer over the question" pointer_over "$box" || { kill "$pid"; return 1; }
    xdotool key Escape  # Cancel
    wait "$pid"
    status=$?
    [[ $status -eq 3 ]] || { echo "exit code $status, not 3"; return 1; }
    holds_the_installed_files
}
check "the uninstaller with its window asks to close the program; Cancel ends it with 3" asks_to_close
check "the program, still running, ends with Esc" esc_ends_the_window
wait "$running"

# The installer with its window: a click on the button at the place of "Next"
# passes each page (licence: "I Agree", components, folder: "Install",
# progress, finish: "Finish", with "Start Vistrel" ticked). Keys would go to the
# licence's text box, which has the focus.
setup_window() { xdotool search --onlyvisible --name "^Vistrel $version Setup ?\$" 2>/dev/null | head -1; }
next_until_done() {
    kill -0 "$1" 2>/dev/null || return 0
    local window X Y WIDTH HEIGHT
    window=$(setup_window)
    [[ -n "$window" ]] || return 1
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    # The button left of Cancel, at the bottom right (96 dpi).
    xdotool mousemove $((X + WIDTH - 136)) $((Y + HEIGHT - 21))
    pointer_over "$window" && xdotool click 1
    return 1
}
installs_interactively() {
    local pid
    "$wine" "$setup" >/dev/null 2>&1 &
    pid=$!
    wait_for 240 "the installer's pages passed" next_until_done "$pid" || { kill "$pid"; return 1; }
    wait "$pid"
    status=$?
    [[ $status -eq 0 ]] || { echo "exit code $status"; return 1; }
    holds_the_installed_files
}
check "the installer with its window ends with exit code 0" installs_interactively
check "its finish page started the program" wait_for 60 "the program's window" has_program_window
check "that program ends with Esc" esc_ends_the_window
"$wineserver" -w

uninstalls() {
    local uninstaller
    uninstaller=$(value UninstallString | tr -d '"')
    [[ -n "$uninstaller" ]] || { echo "no uninstaller registered"; return 1; }
    run_and_wait "$uninstaller" /S
    [[ $status -eq 0 ]] || { echo "the uninstaller failed (exit code $status)"; return 1; }
    if [[ -e "$program_files" ]]; then
        echo "left behind:"
        find "$program_files"
        return 1
    fi
    [[ ! -e "$shortcut" ]] || { echo "the Start-menu entry is left"; return 1; }
    [[ ! -e "$desktop_shortcut" ]] || { echo "the desktop shortcut is left"; return 1; }
    ! "$wine" reg query "$key" >/dev/null 2>&1 || { echo "the uninstall key is left"; return 1; }
    ! "$wine" reg query "$app_paths" >/dev/null 2>&1 || { echo "the App Paths key is left"; return 1; }
}
check "the silent uninstall leaves no file, no entry and no key" uninstalls
check "the user's settings stay after the uninstall" settings_saved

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
