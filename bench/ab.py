#!/usr/bin/python3
"""A/B timing of two rescale_bench binaries (say, before and after a change):
runs them in alternation for several rounds and prints, per benchmark, the
median and minimum CPU time of each and the ratios B/A.

usage: ab.py BENCH_A BENCH_B [--filter REGEX] [--rounds N] [--min-time SECONDS]
"""
import argparse
import json
import statistics
import subprocess


def run(bench, pattern, min_time):
    out = subprocess.run([bench, f"--benchmark_filter={pattern}",
                          f"--benchmark_min_time={min_time}", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}
    return {b["name"]: b["cpu_time"] * scale[b["time_unit"]]
            for b in json.loads(out)["benchmarks"] if not b.get("error_occurred")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--filter", default="_(fast|avx2)$")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--min-time", type=float, default=0.1)
    args = parser.parse_args()
    samples = {}
    for r in range(args.rounds):
        order = [("A", args.a), ("B", args.b)] if r % 2 == 0 else [("B", args.b), ("A", args.a)]
        for label, bench in order:
            for name, ms in run(bench, args.filter, args.min_time).items():
                samples.setdefault(name, {}).setdefault(label, []).append(ms)
    # Other programs on a shared machine only ever add time, so the fastest round
    # of each is the steadier estimate when the load comes and goes.
    print(f"medians and minimums of {args.rounds} alternating rounds, CPU ms per call")
    print("| benchmark | A | B | B/A | min A | min B | min B/A |")
    print("|---|---|---|---|---|---|---|")
    nan = [float("nan")]
    for name, s in samples.items():
        a, b = s.get("A", nan), s.get("B", nan)
        ma, mb = statistics.median(a), statistics.median(b)
        print(f"| {name.removeprefix('Rescale/')} | {ma:.3f} | {mb:.3f} | {mb / ma:.2f} "
              f"| {min(a):.3f} | {min(b):.3f} | {min(b) / min(a):.2f} |")


if __name__ == "__main__":
    main()
