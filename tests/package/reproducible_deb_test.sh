#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes is the same, byte for byte, from
# two copies of these sources built apart: in two folders, under umasks 022 and
# 077, in two time zones, with the files' times of the copies a year apart, at
# two different times (one build after the other).
#   tests/package/reproducible_deb_test.sh SOURCE_DIR
# Prints what differs (diffoscope's view if it is installed, else the archives'
# listings) and exits 1 when the packages differ.
set -uo pipefail
source "$(dirname "$0")/../support/required_tool.sh"
source "$(dirname "$0")/../support/source_copies.sh"
require_tool cmake cpack dpkg-deb ninja
source_dir=$(cd "$1" && pwd)
jobs=${VISTREL_TEST_JOBS:-$(nproc)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

snapshot=$tmp/snapshot
snapshot_sources "$source_dir" "$snapshot"

# One build of the package: its own umask and time zone, in a subshell.
build_package() {
    local name=$1 mask=$2 zone=$3 stamp=$4
    (
        umask "$mask"
        export TZ=$zone
        unset SOURCE_DATE_EPOCH
        copy_sources "$snapshot" "$tmp/$name/src" "$stamp"
        cmake -S "$tmp/$name/src" -B "$tmp/$name/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DVISTREL_BUILD_TESTS=OFF -DVISTREL_BUILD_BENCH=OFF &&
            cmake --build "$tmp/$name/build" -j"$jobs" &&
            cd "$tmp/$name/build" && cpack -G DEB
    ) >"$tmp/$name.log" 2>&1 || {
        echo "the build in $name failed:"
        tail -n 30 "$tmp/$name.log"
        return 1
    }
}

build_package first 022 UTC "2025-01-02 03:04:05" || exit 1
build_package second 077 Pacific/Kiritimati "2026-06-07 08:09:10" || exit 1
first=$tmp/first/build/vistrel_*_amd64.deb
second=$tmp/second/build/vistrel_*_amd64.deb
# shellcheck disable=SC2086 # one file each, named by the glob
if cmp $first $second; then
    echo "ok: the two packages are identical ($(sha256sum $first | cut -c1-16)...)"
else
    echo "FAILED: the two packages differ"
    if command -v diffoscope >/dev/null; then
        diffoscope $first $second | head -n 80
    else
        diff <(dpkg-deb -c $first) <(dpkg-deb -c $second) | head -n 40
        dpkg-deb -R $first "$tmp/tree.1"
        dpkg-deb -R $second "$tmp/tree.2"
        diff -r "$tmp/tree.1" "$tmp/tree.2" | head -n 20
    fi
    exit 1
fi
# The modes are the usual ones whatever the umask was.
bad_modes=$(dpkg-deb -c $second | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" || $1 ~ /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x"')
if [[ -n "$bad_modes" ]]; then
    echo "FAILED: files with unusual modes:"
    echo "$bad_modes"
    exit 1
fi
echo "ok: folders 0755, files 0644 or 0755 under umask 077"
