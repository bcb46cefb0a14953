#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes is the same, byte for byte, from
# the build folder this test belongs to and from a copy of these sources built
# apart: in another folder, by another generator (Ninja) without the tests, under
# another umask (077, or 022 where the first is 077), in another time zone, with
# the copy's files' times set far from the tree's, at another time, and with no
# compiler cache. The first package costs no build (the folder is built
# already), so the test compiles the program once.
#   tests/package/reproducible_deb_test.sh SOURCE_DIR BUILD_DIR
# Prints what differs (diffoscope's view if it is installed, else the archives'
# listings) and exits 1 when the packages differ.
set -uo pipefail
source "$(dirname "$0")/../support/required_tool.sh"
source "$(dirname "$0")/../support/source_copies.sh"
require_tool cmake cpack dpkg-deb ninja
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
jobs=${VISTREL_TEST_JOBS:-$(nproc)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The copy has no git history: it is given the time the tree's package carries
# (the last commit's), as a release tarball's build is by its changelog.
epoch=$("$source_dir/packaging/source-date-epoch") || exit 1
# The copy is configured as the folder was (its build type, compiler and the
# program's options), but without the tests and benchmarks.
mapfile -t options < <(sed -nE 's/^((CMAKE_BUILD_TYPE|CMAKE_CXX_COMPILER|CMAKE_CXX_FLAGS(_[A-Z]+)?|VISTREL_[A-Z0-9_]+):[A-Z]+=.*)$/-D\1/p' \
    "$build_dir/CMakeCache.txt")
snapshot=$tmp/snapshot
snapshot_sources "$source_dir" "$snapshot"

# The tree's own package, in UTC; its program as the run built it.
first_mask=022
[[ "$(umask)" != 0077 ]] || first_mask=077
(
    umask "$first_mask"
    export TZ=UTC
    cd "$build_dir" && cpack -G DEB -B "$tmp/first"
) >"$tmp/first.log" 2>&1 || {
    echo "cpack in $build_dir failed:"
    tail -n 30 "$tmp/first.log"
    exit 1
}
second_mask=077
[[ "$first_mask" != 077 ]] || second_mask=022
(
    umask "$second_mask"
    export TZ=Pacific/Kiritimati SOURCE_DATE_EPOCH=$epoch CCACHE_DISABLE=1
    copy_sources "$snapshot" "$tmp/second/src" "2025-01-02 03:04:05"
    cmake -S "$tmp/second/src" -B "$tmp/second/build" -G Ninja "${options[@]}" \
        -DVISTREL_BUILD_TESTS=OFF -DVISTREL_BUILD_BENCH=OFF &&
        cmake --build "$tmp/second/build" -j"$jobs" &&
        cd "$tmp/second/build" && cpack -G DEB
) >"$tmp/second.log" 2>&1 || {
    echo "the build of the copy failed:"
    tail -n 30 "$tmp/second.log"
    exit 1
}
first=$tmp/first/vistrel_*_amd64.deb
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
# The modes are the usual ones whatever the umask was (the packages are the
# same bytes, so the one read here stands for both).
# shellcheck disable=SC2086
bad_modes=$(dpkg-deb -c $second | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" || $1 ~ /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x"')
if [[ -n "$bad_modes" ]]; then
    echo "FAILED: files with unusual modes:"
    echo "$bad_modes"
    exit 1
fi
echo "ok: folders 0755, files 0644 or 0755 under umasks 022 and 077"
