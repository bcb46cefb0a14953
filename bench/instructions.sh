#!/usr/bin/env bash
# bench/instructions.sh BENCH [BENCH ...] -- CASE_REGEX
# Instructions per rescale call under valgrind's callgrind (counted inside
# FilteredRescale only), for each rescale_bench binary given (say, before and
# after a change) and each benchmark matching CASE_REGEX (default: a and b, steady
# and cold). Valgrind offers no AVX-512, so the fast path runs its AVX2 kernels.
set -euo pipefail
benches=()
while [[ $# -gt 0 && $1 != -- ]]; do benches+=("$1"); shift; done
[[ ${1:-} == -- ]] && shift
pattern=${1:-'(a|b)_.*_(fast|cold)$'}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '| benchmark |'; for b in "${benches[@]}"; do printf ' %s |' "$b"; done; echo
printf '|---|'; for _ in "${benches[@]}"; do printf -- '---|'; done; echo
names=$("${benches[0]}" --benchmark_list_tests | grep -E "$pattern")
for name in $names; do
    printf '| %s |' "${name#Rescale/}"
    for b in "${benches[@]}"; do
        valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
            --toggle-collect='vistrel::FilteredRescale*' \
            "$b" --benchmark_filter="^${name}\$" --benchmark_min_time=0.01 \
            --benchmark_format=json >"$out/json" 2>/dev/null
        iterations=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["benchmarks"][0]["iterations"])' "$out/json")
        total=$(grep -E '^(summary|totals):' "$out/cg" | tail -1 | awk '{print $2}')
        # one more call than the iterations: the warm-up before the timed loop
        printf ' %s M |' "$(awk -v t="$total" -v n="$iterations" 'BEGIN { printf "%.2f", t / (n + 1) / 1e6 }')"
    done
    echo
done
