# Sourced by the A/B benchmarks that read a process's threads from /proc
# (rest_ab.sh, moving_ab.sh, wine_rest_ab.sh): what they count, and the median
# their tables are made of.

# thread_counters PID: the time all its threads ran (ns) and their voluntary
# context switches (the wake-ups).
thread_counters() {
    local pid=$1 ns=0 switches=0 t v
    for t in /proc/"$pid"/task/*; do
        read -r v _ <"$t/schedstat" 2>/dev/null && ns=$((ns + v))
        v=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null || true)
        switches=$((switches + ${v:-0}))
    done
    echo "$ns $switches"
}

# An awk function, to put before a table's awk program: median(LIST) of the
# numbers in the space-separated LIST.
awk_median='
    function median(list,    n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) {
            t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
        }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }'
