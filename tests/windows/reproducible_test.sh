#!/usr/bin/env bash
# tavorix.exe, rescale.exe, the installer and the portable archive are the same,
# byte for byte, from the build folder scripts/build-windows made from this tree
# and from a copy of these sources built apart by scripts/build-windows: in
# another folder, under another umask (077, or 022 where the test runs under
# 077), in another time zone, with the copy's files' times set far from the
# tree's, at another time, compiling everything (no compiler cache). The
# tree's files are taken at the start, so that the tests which run beside the
# copy's build may use the folder.
#   tests/windows/reproducible_test.sh BUILD_FOLDER
# Needs the static Qt of scripts/build-qt-windows (it waits for it). Exits 1
# when a file differs, and names it.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/support/required_tool.sh"
source "$root/tests/support/source_copies.sh"
require_tool x86_64-w64-mingw32-g++-posix makensis zip cmake
[[ $# -eq 1 ]] || { echo "usage: tests/windows/reproducible_test.sh BUILD_FOLDER" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
qt=${VISTREL_WINDOWS_QT:-$("$root/scripts/build-qt-windows")} || exit 1

version=$(sed -n 's/^project(Vistrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
files=(tavorix.exe rescale.exe "stage/Vistrel-$version/tavorix.exe"
    "Vistrel-$version-setup.exe" "Vistrel-$version-windows-x64.zip")
for file in "${files[@]}" source-date-epoch; do
    [[ -f "$build/$file" ]] || { echo "FAILED: no $file in $build (run scripts/build-windows)"; exit 1; }
    mkdir -p "$(dirname "$tmp/first/$file")"
    cp -p "$build/$file" "$tmp/first/$file"
done

# The copy has no git history: it is given the time the tree's files carry (the
# last commit's when the folder was built), as a release tarball's build is
# given its changelog's.
epoch=$(<"$tmp/first/source-date-epoch")
snapshot=$tmp/snapshot
snapshot_sources "$root" "$snapshot"
mask=077
[[ "$(umask)" != 0077 ]] || mask=022
(
    umask "$mask"
    export TZ=Pacific/Kiritimati SOURCE_DATE_EPOCH=$epoch CCACHE_DISABLE=1 VISTREL_WINDOWS_QT=$qt
    export VISTREL_JOBS=${VISTREL_TEST_JOBS:-$(nproc)}
    copy_sources "$snapshot" "$tmp/second" "2025-01-02 03:04:05"
    "$tmp/second/scripts/build-windows"
) >"$tmp/second.log" 2>&1 || {
    echo "the build of the copy failed:"
    tail -n 30 "$tmp/second.log"
    exit 1
}

failed=0
for file in "${files[@]}"; do
    a=$tmp/first/$file
    b=$tmp/second/build-windows/$file
    if cmp -s "$a" "$b"; then
        echo "ok: $file is identical ($(sha256sum "$a" | cut -c1-16)...)"
    else
        echo "FAILED: $file differs"
        cmp "$a" "$b" | head -n 3
        failed=1
    fi
done
# No link time in the programs' headers (1970-01-01 as linked; the sources'
# time once stripped).
for file in tavorix.exe rescale.exe; do
    stamp=$(TZ=UTC x86_64-w64-mingw32-objdump -p "$tmp/first/$file" |
        sed -n 's/^Time\/Date[[:space:]]*//p' | head -n1)
    if [[ "$stamp" == "Thu Jan  1 00:00:00 1970" ]]; then
        echo "ok: $file has no link time ($stamp)"
    else
        echo "FAILED: $file carries the time $stamp"
        failed=1
    fi
done
exit $failed
