#!/usr/bin/python3
"""Side-by-side Lanczos timings: this project's fast, AVX2 and reference paths (from
rescale_bench) against Pillow's and OpenCV's Lanczos, single thread, on the six
cases, interleaved in rounds; prints medians over the rounds and ratios.

Each round also measures the processor's peak vector multiply-add rates (the
Peak/avx512 and Peak/avx2 benchmarks), so they see the same load as the cases.
A case's arithmetic floor is its multiply-adds divided by the median peak: the
table gives the AVX-512 floor and fast/floor, and the AVX2 floor and
avx2/floor2 (how many times the floor each path takes). The lookup floor
(floorL) takes the horizontal multiply-adds at the rate of Peak/avx512_lookup
instead, a permute before each, as the horizontal pass needs to pick its
samples; fast/floorL is how far the fast path is from it. The instruction floor
(floorI) adds the clamping and rounding of every value both passes make, at the
rate of Peak/avx512_clamp, and takes lookups only where the fast path needs them
(enlargements); fast/floorI is how far the fast path is from it.

usage: compare.py RESCALE_BENCH [--rounds N] [--min-time SECONDS]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np
from PIL import Image
import cv2

CASES = [
    ("a", 168, 100, 507, 308),
    ("b", 960, 540, 1920, 1080),
    ("c", 384, 216, 1920, 1080),
    ("d", 640, 360, 1920, 1080),
    ("e", 1920, 1080, 640, 360),
    ("f", 1920, 1080, 480, 270),
]
OURS = ["fast", "avx2", "reference", "cold"]
PEAKS = ["avx512", "avx512_lookup", "avx512_clamp", "avx2"]


def bench_name(case, mode):
    name, sw, sh, dw, dh = case
    return f"Rescale/{name}_{sw}x{sh}_to_{dw}x{dh}_{mode}"


def run_ours(bench, min_time):
    """One pass of every benchmark of ours, peaks included:
    {name: (ms per call, allocations per call, multiply-adds per call, operations per second
            (peaks), horizontal multiply-adds per call, lookups per call, clamps per call)}."""
    out = subprocess.run(
        [bench, "--benchmark_filter=^Peak/|_(" + "|".join(OURS) + ")$",
         f"--benchmark_min_time={min_time}", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            continue
        scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
        result[b["name"]] = (b["cpu_time"] * scale, b.get("allocs", float("nan")),
                             b.get("madds"), b.get("madds_per_s", b.get("clamps_per_s")),
                             b.get("hmadds"), b.get("lookups"), b.get("clamps"))
    return result


def time_call(fn, min_time):
    """Mean CPU milliseconds per call over a batch of at least min_time seconds."""
    fn()
    calls, start = 0, time.process_time()
    while True:
        fn()
        calls += 1
        elapsed = time.process_time() - start
        if elapsed >= min_time and calls >= 3:
            return 1e3 * elapsed / calls


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--min-time", type=float, default=0.2)
    args = parser.parse_args()

    cv2.setNumThreads(1)
    rng = np.random.default_rng(1)
    images = {c[0]: rng.integers(0, 256, (c[2], c[1], 3), dtype=np.uint8) for c in CASES}
    pil_images = {k: Image.fromarray(v, "RGB") for k, v in images.items()}

    samples = {}  # (case, implementation) -> [ms per round]
    allocs = {}
    madds = {}  # case -> multiply-adds per call
    hmadds = {}  # case -> those of the horizontal pass
    lookups = {}  # case -> of those, the ones that need a lookup
    clamps = {}  # case -> values clamped and rounded per call
    peaks = {}  # instruction set -> [multiply-adds per second, per round]
    for r in range(args.rounds):
        ours = run_ours(args.bench, args.min_time)
        for isa in PEAKS:
            got = ours.get(f"Peak/{isa}")
            if got and got[3]:
                peaks.setdefault(isa, []).append(got[3])
        for case in CASES:
            for mode in OURS:
                got = ours.get(bench_name(case, mode))
                if got:
                    samples.setdefault((case[0], mode), []).append(got[0])
                    allocs[(case[0], mode)] = got[1]
                    if got[2]:
                        madds[case[0]] = got[2]
                    if got[4]:
                        hmadds[case[0]] = got[4]
                    if got[5] is not None:
                        lookups[case[0]] = got[5]
                    if got[6]:
                        clamps[case[0]] = got[6]
            name, sw, sh, dw, dh = case
            pil = pil_images[name]
            samples.setdefault((name, "pillow"), []).append(
                time_call(lambda: pil.resize((dw, dh), Image.LANCZOS), args.min_time))
            img = images[name]
            samples.setdefault((name, "opencv"), []).append(
                time_call(lambda: cv2.resize(img, (dw, dh), interpolation=cv2.INTER_LANCZOS4),
                          args.min_time))
        print(f"round {r + 1}/{args.rounds} done", file=sys.stderr)

    med = {k: statistics.median(v) for k, v in samples.items()}
    peak = {isa: statistics.median(v) for isa, v in peaks.items()}
    cols = ["fast", "avx2", "reference", "cold", "pillow", "opencv"]
    print(f"Lanczos, single thread, medians of {args.rounds} interleaved rounds (CPU ms per call); "
          f"fast path: {os.environ.get('VISTREL_FAST_NAME', 'best of this processor')}")
    p512, p2, pl = peak.get("avx512"), peak.get("avx2"), peak.get("avx512_lookup")
    pc = peak.get("avx512_clamp")
    print("peak vector multiply-adds: "
          f"AVX-512 {'n/a' if not p512 else f'{p512 / 1e9:.2f} G/s'}, "
          f"AVX2 {'n/a' if not p2 else f'{p2 / 1e9:.2f} G/s'}, "
          f"AVX-512 with a lookup each {'n/a' if not pl else f'{pl / 1e9:.2f} G/s'}, "
          f"AVX-512 clamps {'n/a' if not pc else f'{pc / 1e9:.2f} G/s'}, "
          f"AVX-512/AVX2 {'n/a' if not (p512 and p2) else f'{p512 / p2:.2f}'}")
    print("| case | " + " | ".join(cols) +
          " | avx2/fast | ref/fast | cold/fast | pillow/fast | opencv/fast | allocs/call (fast)"
          " | Mmadds | floor | fast/floor | floor2 | avx2/floor2 | floorL | fast/floorL"
          " | floorI | fast/floorI |")
    print("|---" * (len(cols) + 16) + "|")
    for case in CASES:
        name, sw, sh, dw, dh = case
        row = [f"{name} {sw}x{sh}->{dw}x{dh}"]
        for c in cols:
            v = med.get((name, c))
            row.append("n/a" if v is None else f"{v:.3f}")
        fast = med.get((name, "fast"))
        for c in ["avx2", "reference", "cold", "pillow", "opencv"]:
            v = med.get((name, c))
            row.append("n/a" if v is None or not fast else f"{v / fast:.2f}")
        a = allocs.get((name, "fast"))
        row.append("n/a" if a is None else f"{a:g}")
        # Floors in ms: the case's multiply-adds at each peak rate.
        m = madds.get(name)
        row.append("n/a" if m is None else f"{m / 1e6:.2f}")
        for rate, mode in [(p512, "fast"), (p2, "avx2")]:
            floor = m / rate * 1e3 if m and rate else None
            v = med.get((name, mode))
            row.append("n/a" if floor is None else f"{floor:.3f}")
            row.append("n/a" if floor is None or v is None else f"{v / floor:.2f}")
        h = hmadds.get(name)
        floor = (h / pl + (m - h) / p512) * 1e3 if m and h and pl and p512 else None
        row.append("n/a" if floor is None else f"{floor:.3f}")
        row.append("n/a" if floor is None or fast is None else f"{fast / floor:.2f}")
        lk, c = lookups.get(name), clamps.get(name)
        floor = ((lk / pl + (m - lk) / p512 + c / pc) * 1e3
                 if m and lk is not None and c and pl and p512 and pc else None)
        row.append("n/a" if floor is None else f"{floor:.3f}")
        row.append("n/a" if floor is None or fast is None else f"{fast / floor:.2f}")
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
