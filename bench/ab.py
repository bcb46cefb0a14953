#!/usr/bin/python3
"""A/B timing of two rescale_bench binaries (say, before and after a change):
runs them in alternation for several rounds and prints, per benchmark, the
median CPU time of each and the ratio B/A.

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
    print(f"medians of {args.rounds} alternating rounds, CPU ms per call")
    print("| benchmark | A | B | B/A |")
    print("|---|---|---|---|")
    for name, s in samples.items():
        a = statistics.median(s["A"]) if "A" in s else float("nan")
        b = statistics.median(s["B"]) if "B" in s else float("nan")
        print(f"| {name.removeprefix('Rescale/')} | {a:.3f} | {b:.3f} | {b / a:.2f} |")


if __name__ == "__main__":
    main()
