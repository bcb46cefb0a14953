#!/usr/bin/env bash
# The Debian source package (packaging/debian/), built by
# packaging/build-debian-package, that is `dpkg-buildpackage -us -uc`, with no
# network, twice: in two folders, under umasks 022 and 077, in two time zones;
# the first runs the unit tests at build time, the second does not
# (DEB_BUILD_OPTIONS=nocheck). Checks that both builds pass, that the first ran
# the tests, that the source package and the binaries are the same bytes from
# both, and that lintian --pedantic says nothing on the .changes, the .dsc and
# the binaries beyond the overrides packaging/debian/ gives with their reasons.
#   tests/package/debian_source_test.sh
# With VISTREL_PACKAGE_COMPILER_CACHE set to a folder (scripts/test sets it to
# its cache), the compilers run through ccache with their cache there, and the
# two builds are made in folders of fixed names below it, one run at a time: a
# later run then compiles only what changed. ccache is kept exact here: it
# hashes the absolute paths and the build folder (no base folder), so the two
# builds, in different folders, never share an object, and each object is what
# the compiler made for that folder.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/support/required_tool.sh"
source "$root/tests/support/source_copies.sh"
require_tool dpkg-buildpackage dpkg-checkbuilddeps dh dh_auto_configure lintian xz cmake
jobs=${VISTREL_TEST_JOBS:-$(nproc)}
compiler_cache=${VISTREL_PACKAGE_COMPILER_CACHE:-}
if [[ -n "$compiler_cache" ]]; then
    require_tool ccache
    [[ -d /usr/lib/ccache ]] || { echo "no /usr/lib/ccache (ccache's compiler names)"; exit 1; }
    mkdir -p "$compiler_cache"
    exec 8>"$compiler_cache/debian-source-builds.lock"
    flock 8
    tmp=$compiler_cache/debian-source-builds
    rm -rf "$tmp" && mkdir -p "$tmp"
    export PATH=/usr/lib/ccache:$PATH CCACHE_DIR=$compiler_cache/ccache-debian-source
    unset CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_SLOPPINESS
else
    tmp=$(mktemp -d)
fi
trap 'rm -rf "$tmp"' EXIT
passed=0 failed=0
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

# Without a network where this machine lets the test make a namespace of its
# own (as root); elsewhere the build simply does not ask for one.
offline=()
if unshare --net true 2>/dev/null; then offline=(unshare --net); fi

snapshot=$tmp/snapshot
snapshot_sources "$root" "$snapshot"

build() {
    local name=$1 mask=$2 zone=$3 options=$4
    (
        umask "$mask"
        export TZ=$zone DEB_BUILD_OPTIONS="parallel=$jobs $options"
        unset SOURCE_DATE_EPOCH
        "${offline[@]}" "$snapshot/packaging/build-debian-package" "$tmp/$name"
    ) >"$tmp/$name.log" 2>&1 || {
        echo "the build in $name failed:"
        tail -n 40 "$tmp/$name.log"
        return 1
    }
}
check "dpkg-buildpackage -us -uc passes${offline:+ with no network}, the tests run" \
    build first 022 UTC ""
check "the build ran the unit tests, and all passed" \
    grep -qE '100% tests passed, 0 tests failed out of [1-9]' "$tmp/first.log"
check "a second build passes (umask 077, nocheck)" build second 077 Pacific/Kiritimati nocheck

same_bytes() {
    local file differ=0
    for file in vistrel_1.2-1.dsc vistrel_1.2.orig.tar.xz vistrel_1.2-1.debian.tar.xz \
        vistrel_1.2-1_amd64.deb vistrel-dbgsym_1.2-1_amd64.deb; do
        [[ -f "$tmp/first/$file" ]] || { echo "no $file"; return 1; }
        if cmp -s "$tmp/first/$file" "$tmp/second/$file"; then
            echo "    same: $(sha256sum "$tmp/first/$file" | cut -c1-16)...  $file"
        else
            echo "    differ: $file"
            differ=1
        fi
    done
    return $differ
}
check "the two builds' source package and binaries are identical" same_bytes

# Every tag counts, pedantic and experimental ones included; the overrides in
# packaging/debian/ hide theirs, and an override that is not used any more is
# itself reported.
lintian_clean() {
    local status
    lintian --pedantic --display-experimental --display-level '>=pedantic' \
        "$tmp/first"/vistrel_1.2-1_amd64.changes >"$tmp/lintian.log" 2>&1
    status=$?
    cat "$tmp/lintian.log"
    ((status <= 1)) || { echo "lintian failed (status $status)"; return 1; }
    ! grep -qE '^[EWIPX]: ' "$tmp/lintian.log"
}
check "lintian --pedantic is clean on the .changes, the .dsc and the binaries" lintian_clean

echo "$passed passed, $failed failed"
exit $((failed > 0))
