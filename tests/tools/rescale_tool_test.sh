#!/usr/bin/env bash
# End-to-end checks of the rescale tool: output bytes, its error messages and exit codes.
set -u
tool=$1
dir=$(mktemp -d)
mounted=0
trap 'if ((mounted)); then umount "$dir/disk"; fi; rm -rf "$dir"' EXIT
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

# A tool that hangs fails instead.
run_tool() { timeout 20 "$tool" "$@"; }
# With at most 256 MB of address space: taking memory for what a header only
# claims fails. A sanitizer build reserves far more than that and runs unlimited.
asan=0
ldd "$tool" 2>/dev/null | grep -q libasan && asan=1
run_limited() {
    if ((asan)); then run_tool "$@"; else (ulimit -v 262144 && run_tool "$@"); fi
}
runner=run_tool
expect_error() {  # expect_error NAME MESSAGE ARGS...  (runs through $runner)
    local name=$1 message=$2; shift 2
    local err rc
    err=$("$runner" "$@" 2>&1 >/dev/null)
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

# Comments right after a number (and after the magic number), tabs and CR as white space.
printf 'P6#magic\n4#w\n1\t#h\r\n255#maximum\n' > "$dir/comments.ppm"
printf '\0\0\0\0\0\0\377\377\377\377\377\377' >> "$dir/comments.ppm"
"$tool" "$dir/edge.ppm" "$dir/out.ppm" 7 1 --filter 1
"$tool" "$dir/comments.ppm" "$dir/comments-out.ppm" 7 1 --filter 1
check "comments after numbers: read as the plain header" cmp -s "$dir/out.ppm" "$dir/comments-out.ppm"
printf 'P6\n4 1\n255#no end of line' > "$dir/open-comment.ppm"
expect_error "comment running into the pixels" "bad maximum value" "$dir/open-comment.ppm" "$dir/o.ppm" 5 5

# An output without pixels could not be read back and rescaled: refused, nothing written.
expect_error "zero-width output" "WIDTH and HEIGHT must be whole numbers, 1 or more" \
    "$dir/edge.ppm" "$dir/zero.ppm" 0 5
expect_error "zero-height output" "WIDTH and HEIGHT must be whole numbers, 1 or more" \
    "$dir/edge.ppm" "$dir/zero.ppm" 5 0
check "zero-size output: no file" test ! -e "$dir/zero.ppm"

# Outputs beyond what the tool reads back, or beyond the memory there is.
expect_error "huge output" "output of 100000 x 100000 is too large" "$dir/edge.ppm" "$dir/o.ppm" 100000 100000
expect_error "output wider than the tool reads" "output of 70000 x 2 is too large" \
    "$dir/edge.ppm" "$dir/o.ppm" 70000 2
runner=run_limited
expect_error "output of more pixels than the tool reads" "output of 16385 x 16385 is too large" \
    "$dir/edge.ppm" "$dir/o.ppm" 16385 16385
if ((asan)); then
    echo "SKIP output beyond the memory there is: a sanitizer build cannot run with a memory limit"
else
    expect_error "output beyond the memory there is" \
        "output of 16384 x 16384 is too large for the memory available" \
        "$dir/edge.ppm" "$dir/o.ppm" 16384 16384
fi

# Headers that claim far more pixels than the file holds: refused before memory is taken.
printf 'P6\n30000 30000\n255\n' > "$dir/claims.ppm"
printf '%048d' 0 >> "$dir/claims.ppm"
expect_error "30000 x 30000 header" "30000 x 30000 is too large (at most 268435456 pixels)" \
    "$dir/claims.ppm" "$dir/o.ppm" 5 5
printf 'P6\n16000 16000\n255\n' > "$dir/claims.ppm"
printf '%048d' 0 >> "$dir/claims.ppm"
expect_error "16000 x 16000 header, 48 bytes" "file ends before the last pixel" \
    "$dir/claims.ppm" "$dir/o.ppm" 5 5
# Input that is no regular file is refused at once, as the output is: a FIFO
# with no writer would otherwise wait for ever.
mkfifo "$dir/in.fifo"
mkdir "$dir/in.folder"
expect_error "input is a FIFO" "in.fifo: not a regular file" "$dir/in.fifo" "$dir/o.ppm" 5 5
expect_error "input is a folder" "in.folder: not a regular file" "$dir/in.folder" "$dir/o.ppm" 5 5
if mknod "$dir/zero" c 1 5 2>/dev/null; then  # a device of our own (needs root)
    expect_error "input is a device" "zero: not a regular file" "$dir/zero" "$dir/o.ppm" 5 5
fi
runner=run_tool

# --repeat keeps every time for the median: absurd counts are refused at once.
expect_error "absurd repeat" "--repeat must be 0 to 1000000" "$dir/edge.ppm" "$dir/o.ppm" 7 1 --repeat 2000000000
expect_error "negative repeat" "--repeat must be 0 to 1000000" "$dir/edge.ppm" "$dir/o.ppm" 7 1 --repeat -1

# The output is replaced all or nothing, and only when it is a regular file.
expect_error "output in a missing folder" "No such file or directory" "$dir/edge.ppm" "$dir/none/o.ppm" 7 1
mkfifo "$dir/out.fifo"
expect_error "output is a FIFO" "not a regular file" "$dir/edge.ppm" "$dir/out.fifo" 7 1
check "output is a FIFO: still a FIFO" test -p "$dir/out.fifo"
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP full disk: mounting a small tmpfs needs root"
elif ! mkdir "$dir/disk" || ! mount -t tmpfs -o size=12k tmpfs "$dir/disk" 2>/dev/null; then
    echo "SKIP full disk: cannot mount a tmpfs here"
else
    mounted=1
    cp "$dir/out.ppm" "$dir/disk/old.ppm"
    read -r free block < <(stat -f -c '%a %S' "$dir/disk")
    # Leave one block free; a 40 x 40 output (4811 bytes) needs two.
    yes | head -c $(((free - 1) * block)) > "$dir/disk/filler"
    expect_error "full disk" "old.ppm: No space left on device" "$dir/edge.ppm" "$dir/disk/old.ppm" 40 40
    check "full disk: the old output is kept" cmp -s "$dir/out.ppm" "$dir/disk/old.ppm"
    check "full disk: no temporary file left" test "$(ls -A "$dir/disk" | tr '\n' ' ')" = "filler old.ppm "
    run_tool "$dir/edge.ppm" "$dir/disk/old.ppm" 20 20
    check "full disk: an output that fits is written" test "$(head -c 9 "$dir/disk/old.ppm" | tr '\n' ' ')" = "P6 20 20 "
fi

echo "$passed passed, $failed failed"
exit $((failed > 0))
