#!/usr/bin/python3
"""Times tarnwick-scan above, risers and highs, each a process of its own, against cat
of the same prices file, on a 5,000-share demo market, and prints the medians and the
ratio of each scan to cat.

usage: bench/scan_vs_cat.py BUILD_DIR [--runs N] [--dir MARKET_DIR]

BUILD_DIR is a Release build with tarnwick-scan and tarnwick-demo. Without --dir the
market is made in a temporary folder with tarnwick-demo.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

LISTS = ["above", "risers", "highs"]


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=60)
    parser.add_argument("--dir")
    args = parser.parse_args()
    scan = os.path.join(args.build, "tools/scan/tarnwick-scan")
    with tempfile.TemporaryDirectory() as temp:
        folder = args.dir or temp
        if not args.dir:
            demo = os.path.join(args.build, "tools/demo/tarnwick-demo")
            subprocess.run([demo, "--shares", "5000", "--today", "2026-12-16", folder],
                           stdout=subprocess.DEVNULL, check=True)
        prices = os.path.join(folder, "tarnwick.dat")
        commands = {"cat": ["cat", prices]}
        commands.update({name: [scan, "--dir", folder, name] for name in LISTS})
        times = {name: [] for name in commands}
        for _ in range(3):  # warm the page cache and the loader
            for command in commands.values():
                timed(command)
        for _ in range(args.runs):  # interleaved, so that drift touches every command alike
            for name, command in commands.items():
                times[name].append(timed(command))
        medians = {name: statistics.median(values) for name, values in times.items()}
        size = os.path.getsize(prices)
        print(f"prices file: {size / 1e6:.1f} MB, {args.runs} runs each, medians")
        print(f"  cat      {medians['cat'] * 1e3:7.2f} ms")
        worst = 0.0
        for name in LISTS:
            ratio = medians[name] / medians["cat"]
            worst = max(worst, ratio)
            print(f"  {name:8} {medians[name] * 1e3:7.2f} ms  {ratio:5.2f} x cat")
        print(f"  three scans {sum(medians[n] for n in LISTS) * 1e3:.2f} ms; "
              f"worst ratio {worst:.2f} (target at most 3)")


if __name__ == "__main__":
    sys.exit(main())
