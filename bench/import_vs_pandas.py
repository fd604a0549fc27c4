#!/usr/bin/python3
"""Times tarnwick-import over a folder of price-history CSV files against pandas reading
the Date and Close columns of the same files, and prints both times and the ratio.

usage: bench/import_vs_pandas.py [--files N] [--keep DIR] [--import PATH]
                                 [--require-ratio R]

The files (default 2,000, about 77 MB) are made with a fixed seed in a temporary folder,
or in DIR with --keep: one share a file, named like VOD.L.csv, two years of weekday rows
oldest first, in the layout finance websites export (Date,Open,High,Low,Close,Adj
Close,Volume, prices in pence, a few rows of null). Each side is timed best of 3, wall
clock: tarnwick-import as a process (its start included), pandas in this process
(Python's start and the import of pandas left out). Without --import the program is
taken from build/programs.sh or build-release/programs.sh. Exit status 1 when
tarnwick-import fails or, with --require-ratio, when it is less than R times faster.
Run it with /usr/bin/python3, which has Debian's python3-pandas and python3-numpy.
"""
import argparse
import datetime
import os
import sys
import tempfile

import numpy as np
import pandas as pd

from import_timing import best_of, default_import, import_runner, report, tickers

RUNS = 3
# The websites quote pence to the hundredth and print the single-precision float of it
# with 6 decimals: 569.799988 for 569.80.
def website_text(values):
    return [f"{v:.6f}" for v in np.round(values, 2).astype(np.float32)]
LOWEST, HIGHEST = 20.0, 9000.0  # pence; the prices file holds less than 16384


def weekdays_to_today():
    """The weekdays of the last two years (731 days), oldest first, ending on or before
    today."""
    today = datetime.date.today()
    day = today - datetime.timedelta(days=730)
    days = []
    while day <= today:
        if day.weekday() < 5:
            days.append(day.isoformat())
        day += datetime.timedelta(days=1)
    return days


def write_share(path, dates, rng):
    """One share's file: a gentle random walk of closes kept within LOWEST..HIGHEST."""
    rows = len(dates)
    start = np.exp(rng.uniform(np.log(LOWEST * 2), np.log(HIGHEST / 2)))
    steps = rng.normal(0.0, 0.015, rows)
    close = np.clip(start * np.exp(np.cumsum(steps)), LOWEST, HIGHEST)
    opening = np.clip(close * np.exp(rng.normal(0.0, 0.005, rows)), LOWEST, HIGHEST)
    spread = np.abs(rng.normal(0.0, 0.008, (2, rows)))
    high = np.minimum(np.maximum(opening, close) * (1 + spread[0]), HIGHEST)
    low = np.maximum(np.minimum(opening, close) * (1 - spread[1]), LOWEST)
    adjusted = close * rng.uniform(0.85, 1.0)  # dividends taken out of the past prices
    volume = rng.lognormal(13.0, 1.2, rows).astype(np.int64)
    # A few days without prices, never the first or the last, so every share is listed.
    nulls = set(rng.choice(np.arange(1, rows - 1), rng.integers(0, 4), replace=False))
    opening, high, low, close = (website_text(v) for v in (opening, high, low, close))
    adjusted = [f"{v:.6f}" for v in adjusted]  # taken from the prices, never rounded
    lines = ["Date,Open,High,Low,Close,Adj Close,Volume"]
    for i, date in enumerate(dates):
        if i in nulls:
            lines.append(f"{date},null,null,null,null,null,null")
        else:
            lines.append(f"{date},{opening[i]},{high[i]},{low[i]},"
                         f"{close[i]},{adjusted[i]},{volume[i]}")
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def make_files(folder, count):
    rng = np.random.default_rng(20260217)
    dates = weekdays_to_today()
    paths = []
    for name in tickers(rng, count, {2: 0.05, 3: 0.45, 4: 0.40, 5: 0.06, 6: 0.04}):
        path = os.path.join(folder, f"{name}.L.csv")
        write_share(path, dates, rng)
        paths.append(path)
    return paths


def main():
    parser = argparse.ArgumentParser(
        description="Times tarnwick-import against pandas over the same CSV files.")
    parser.add_argument("--files", type=int, default=2000, metavar="N",
                        help="how many share files to make (default 2000)")
    parser.add_argument("--keep", metavar="DIR",
                        help="make the files in DIR and leave them there")
    parser.add_argument("--import", dest="program", metavar="PATH",
                        help="the tarnwick-import to time (default: from programs.sh)")
    parser.add_argument("--require-ratio", type=float, metavar="R",
                        help="exit 1 when tarnwick-import is less than R times faster")
    args = parser.parse_args()
    if args.files < 1:
        parser.error("--files must be at least 1")
    program = args.program or default_import()

    with tempfile.TemporaryDirectory() as temp:
        folder = args.keep or os.path.join(temp, "csv")
        os.makedirs(folder, exist_ok=True)
        out = os.path.join(temp, "out")
        os.makedirs(out)
        paths = make_files(folder, args.files)
        megabytes = sum(os.path.getsize(p) for p in paths) / 1e6

        def run_pandas():
            for path in paths:
                pd.read_csv(path, usecols=["Date", "Close"])

        ours = best_of(RUNS, import_runner(program, out, folder))
        theirs = best_of(RUNS, run_pandas)

    return report(f"{len(paths)} files, {megabytes:.1f} MB", ours, "pandas (Date and Close only)", theirs,
                  args.require_ratio)


if __name__ == "__main__":
    sys.exit(main())
