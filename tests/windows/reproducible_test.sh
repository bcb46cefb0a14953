#!/usr/bin/env bash
# tavorix.exe, rescale.exe, the installer and the portable archive are the same,
# byte for byte, from two copies of these sources built apart by
# scripts/build-windows: in two folders, under umasks 022 and 077, in two time
# zones, with the files' times of the copies a year apart, one build after the
# other, each compiling everything (no compiler cache).
#   tests/windows/reproducible_test.sh
# Needs the static Qt of scripts/build-qt-windows (it waits for it). Exits 1
# when a file differs, and names it.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/support/required_tool.sh"
source "$root/tests/support/source_copies.sh"
require_tool x86_64-w64-mingw32-g++-posix makensis zip cmake
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
qt=${VISTREL_WINDOWS_QT:-$("$root/scripts/build-qt-windows")} || exit 1

snapshot=$tmp/snapshot
snapshot_sources "$root" "$snapshot"

build() {
    local name=$1 mask=$2 zone=$3 stamp=$4
    (
        umask "$mask"
        export TZ=$zone CCACHE_DISABLE=1 VISTREL_WINDOWS_QT=$qt VISTREL_JOBS=${VISTREL_TEST_JOBS:-$(nproc)}
        unset SOURCE_DATE_EPOCH
        copy_sources "$snapshot" "$tmp/$name" "$stamp"
        "$tmp/$name/scripts/build-windows"
    ) >"$tmp/$name.log" 2>&1 || {
        echo "the build in $name failed:"
        tail -n 30 "$tmp/$name.log"
        return 1
    }
}
build first 022 UTC "2025-01-02 03:04:05" || exit 1
build second 077 Pacific/Kiritimati "2026-06-07 08:09:10" || exit 1

version=$(sed -n 's/^project(Vistrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
failed=0
for file in tavorix.exe rescale.exe "stage/Vistrel-$version/tavorix.exe" \
    "Vistrel-$version-setup.exe" "Vistrel-$version-windows-x64.zip"; do
    a=$tmp/first/build-windows/$file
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
    stamp=$(TZ=UTC x86_64-w64-mingw32-objdump -p "$tmp/first/build-windows/$file" |
        sed -n 's/^Time\/Date[[:space:]]*//p' | head -n1)
    if [[ "$stamp" == "Thu Jan  1 00:00:00 1970" ]]; then
        echo "ok: $file has no link time ($stamp)"
    else
        echo "FAILED: $file carries the time $stamp"
        failed=1
    fi
done
exit $failed
