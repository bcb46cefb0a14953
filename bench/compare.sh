#!/usr/bin/env bash
# bench/compare.sh [ROUNDS]
# Prints the side-by-side Lanczos table: this project's fast, AVX2-only and
# reference paths and a cold call, against Pillow and OpenCV (single thread), on
# the six cases, interleaved in rounds (default 5), medians and ratios. Each
# round also measures the processor's peak AVX-512 and AVX2 multiply-add rates,
# and the table sets each case against its arithmetic floor (its multiply-adds
# at the peak rate): fast/floor and avx2/floor2; against its lookup floor,
# where every horizontal multiply-add also needs a permute: fast/floorL; and
# against its instruction floor, which adds the clamping and rounding of every
# value and takes permutes only where the fast path needs them: fast/floorI.
# Installs its packages (scripts/setup-deps bench) and builds rescale_bench in
# build-bench/ unless VISTREL_BUILD names a build folder that has it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps bench
build=${VISTREL_BUILD:-build-bench}
if [[ -z ${VISTREL_BUILD:-} ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVISTREL_BUILD_GUI=OFF \
        -DVISTREL_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target rescale_bench -- --no-print-directory >/dev/null
fi
/usr/bin/python3 bench/compare.py "$build/rescale_bench" --rounds "${1:-5}"
