#!/usr/bin/env bash
# End-to-end checks of the rescale tool: output bytes, its error messages and exit codes.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
passed=0 failed=0
check() {  # check NAME COMMAND...
    local name=$1; shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

# 4x1 grey image 0,0,255,255 enlarged to 7x1 with Triangle: 0 0 0 128 255 255 255.
printf 'P6\n# a comment\n4 1\n255\n' > "$dir/edge.ppm"
printf '\0\0\0\0\0\0\377\377\377\377\377\377' >> "$dir/edge.ppm"
"$tool" "$dir/edge.ppm" "$dir/out.ppm" 7 1 --filter 1
check "exit 0" test $? -eq 0
got=$(tail -c 21 "$dir/out.ppm" | od -An -tu1 | tr -s ' \n' ' ')
check "triangle bytes" test "$got" = " 0 0 0 0 0 0 0 0 0 128 128 128 255 255 255 255 255 255 255 255 255 "
check "header" test "$(head -c 11 "$dir/out.ppm" | tr '\n' ' ')" = "P6 7 1 255 "
"$tool" "$dir/edge.ppm" "$dir/ref.ppm" 7 1 --filter 1 --reference
check "reference path gives the same file" cmp -s "$dir/out.ppm" "$dir/ref.ppm"

out=$("$tool" "$dir/edge.ppm" "$dir/out.ppm" 7 1 --repeat 5)
check "repeat prints the median last" grep -Eq 'median [0-9.]+ ms$' <<<"$(tail -n1 <<<"$out")"

expect_error() {  # expect_error NAME MESSAGE ARGS...
    local name=$1 message=$2; shift 2
    local err rc
    err=$("$tool" "$@" 2>&1 >/dev/null)
    rc=$?
    check "$name: non-zero exit" test $rc -ne 0
    check "$name: message" grep -qF -- "$message" <<<"$err"
}
printf 'P6\n0 3\n255\n' > "$dir/empty.ppm"
expect_error "zero-width source" "Source bitmap too small" "$dir/empty.ppm" "$dir/o.ppm" 5 5
expect_error "one-column destination" "Floating point division by zero" "$dir/edge.ppm" "$dir/o.ppm" 1 1
expect_error "missing file" "cannot open" "$dir/nope.ppm" "$dir/o.ppm" 5 5
printf 'P3\n1 1\n255\n0 0 0\n' > "$dir/ascii.ppm"
expect_error "ascii ppm" "not a binary PPM" "$dir/ascii.ppm" "$dir/o.ppm" 5 5
printf 'P6\n4 4\n255\n\0\0\0' > "$dir/short.ppm"
expect_error "truncated pixels" "ends before" "$dir/short.ppm" "$dir/o.ppm" 5 5
printf 'P6\n99999999 4\n255\n' > "$dir/huge.ppm"
expect_error "huge header" "too large" "$dir/huge.ppm" "$dir/o.ppm" 5 5
printf 'P6\n1 1\n65535\n\0\0\0\0\0\0' > "$dir/deep.ppm"
expect_error "16-bit samples" "8-bit" "$dir/deep.ppm" "$dir/o.ppm" 5 5
expect_error "bad filter" "filter row" "$dir/edge.ppm" "$dir/o.ppm" 5 5 --filter 7
expect_error "bad size" "WIDTH and HEIGHT" "$dir/edge.ppm" "$dir/o.ppm" 5x 5

echo "$passed passed, $failed failed"
exit $((failed > 0))
