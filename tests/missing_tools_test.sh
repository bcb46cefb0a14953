#!/usr/bin/env bash
# ctest on a machine with only what the build needs: every test that needs a
# program the build does not (an X server, a window manager, the Wayland stack,
# wine, the package checkers, ...) is reported skipped, none failed; and with
# VISTREL_REQUIRE_TOOLS=1 each of them fails instead.
#   missing_tools_test.sh BUILD_FOLDER CTEST
# The machine is a PATH of links to the programs of the build's own packages.
# ctest runs on a copy of the build folder's test lists, so that it writes its
# logs beside the copy and not into the build folder an outer ctest runs in.
# Those tests are all but the `unit` ones; each stops at its tool check, so the
# whole check takes a few seconds.
set -euo pipefail
build=$(cd "$1" && pwd)
ctest=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

build_packages=(bash dash coreutils grep sed findutils diffutils mawk gzip tar util-linux
    perl-base dpkg dpkg-dev cmake make gcc g++ cpp gcc-12 g++-12 cpp-12 binutils pkgconf
    pkgconf-bin pkg-config)
mkdir "$tmp/bin"
while read -r program; do
    [[ -f "$program" && -x "$program" ]] && ln -sf "$program" "$tmp/bin/${program##*/}"
done < <(dpkg-query -L "${build_packages[@]}" 2>/dev/null | grep -E '^(/usr)?/s?bin/[^/]+$')
if [[ -e "$tmp/bin/Xvfb" || -e "$tmp/bin/mutter" || ! -e "$tmp/bin/bash" ]]; then
    echo "FAIL the build's programs are not what this test takes them to be" >&2
    exit 1
fi

(cd "$build" && find . -name CTestTestfile.cmake -exec cp --parents {} "$tmp/" \;)
run_ctest() {  # extra environment...
    (cd "$tmp" && env -i HOME="$tmp" PATH="$tmp/bin" "$@" "$ctest" -LE unit -j4 2>&1) || true
}

failed=0
fail() { echo "FAIL $*" >&2; failed=1; }

out=$(run_ctest)
total=$(grep -oP 'tests failed out of \K[0-9]+' <<<"$out" || echo 0)
skipped=$(grep -c '(Skipped)$' <<<"$out" || true)
named=$(grep -c 'SKIPPED: needs ' "$tmp/Testing/Temporary/LastTest.log" || true)
[[ $total -gt 0 ]] || fail "no test ran without the tools"
grep -q ' 0 tests failed out of' <<<"$out" || fail "a test failed without its tool"
[[ $skipped -eq $total ]] || fail "$skipped of $total tests were reported skipped"
[[ $named -eq $total ]] || fail "$named of $total skips named the missing tool"
[[ $failed -eq 0 ]] || echo "$out" >&2

out=$(run_ctest VISTREL_REQUIRE_TOOLS=1)
named=$(grep -c 'FAILED: .* is missing, and VISTREL_REQUIRE_TOOLS=1' \
    "$tmp/Testing/Temporary/LastTest.log" || true)
if ! grep -q "^0% tests passed, $total tests failed out of $total" <<<"$out"; then
    fail "with VISTREL_REQUIRE_TOOLS=1 not every one of the $total tests failed"
    echo "$out" >&2
fi
[[ $named -eq $total ]] ||
    fail "with VISTREL_REQUIRE_TOOLS=1 $named of $total failures named the tool"

[[ $failed -eq 0 ]] && echo "without the test tools: $total tests skipped, each naming its tool;" \
    "with VISTREL_REQUIRE_TOOLS=1 all $total failed"
exit "$failed"
