#!/usr/bin/python3
"""Times tarnwick-import over a whole-market bulk database zip against pandas reading the
<DATE> and <CLOSE> columns of the same zip, and prints both times and the ratio.

usage: bench/bulk_zip_vs_pandas.py [--shares N] [--years Y] [--keep DIR]
                                   [--import PATH] [--require-ratio R] [--pandas-only]

The zip (default 2,500 shares of 20 years, about 700 MB of text) is made with a fixed
seed in a temporary folder, or as DIR/bulk-<N>x<Y>.zip with --keep, where a later run
with the same N and Y finds it and uses it again. It has the layout of the free bulk
downloads: folders "data/daily/uk/lse stocks/1/", ".../2/" and so on of at most 1,000
files, one file a share named like vod.uk.txt, with the header
<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT> and rows like
VOD.UK,D,20060105,000000,123.45,124.5,122.1,123.8,12345,0 for every weekday of the last
Y years, oldest first, prices in pence with at most 2 decimals. Each side is timed best
of 3, wall clock: tarnwick-import as a process (its start included), pandas in this
process (Python's start and the import of pandas left out). With --pandas-only only
pandas is timed. Without --import the program is taken from build/programs.sh or
build-release/programs.sh. Exit status 1 when tarnwick-import fails or, with
--require-ratio, when it is less than R times faster.
Run it with /usr/bin/python3, which has Debian's python3-pandas and python3-numpy.
"""
import argparse
import datetime
import os
import sys
import tempfile
import time
import zipfile

import numpy as np
import pandas as pd

from import_timing import best_of, default_import, import_runner, report, tickers

RUNS = 3
FOLDER = "data/daily/uk/lse stocks"
PER_FOLDER = 1000  # the bulk downloads split a market into numbered folders of this many
HEADER = b"<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>\n"
LOWEST, HIGHEST = 2000, 900000  # hundredths of a penny; the prices file holds < 16384p


def weekdays_to_today(years):
    """The weekdays of the last `years` years, oldest first, ending on or before today."""
    today = datetime.date.today()
    try:
        first = today.replace(year=today.year - years)
    except ValueError:  # 29 February
        first = today.replace(year=today.year - years, day=28)
    days = []
    day = first + datetime.timedelta(days=1)
    while day <= today:
        if day.weekday() < 5:
            days.append(day)
        day += datetime.timedelta(days=1)
    return days


def as_columns(strings):
    """Byte strings as a uint8 matrix, one a row, padded on the right with zero bytes."""
    return np.asarray(strings, dtype=bytes).view(np.uint8).reshape(len(strings), -1)


def repeated(text, rows):
    """The same bytes on every row, as a matrix."""
    return np.broadcast_to(np.frombuffer(text, np.uint8), (rows, len(text)))


def price_texts():
    """The text of every price from LOWEST to HIGHEST hundredths as a matrix, row i for
    LOWEST + i: whole pence without a point, else trailing zeros of the decimals left out
    (123, 123.4, 123.45)."""
    texts = []
    for value in range(LOWEST, HIGHEST + 1):
        pence, hundredths = divmod(value, 100)
        if hundredths == 0:
            texts.append(b"%d" % pence)
        elif hundredths % 10 == 0:
            texts.append(b"%d.%d" % (pence, hundredths // 10))
        else:
            texts.append(b"%d.%02d" % (pence, hundredths))
    return as_columns(texts)


def share_text(ticker, dates, prices, rng):
    """One share's file: a gentle random walk of closes kept within LOWEST..HIGHEST.

    Each row is put together as a fixed-width line of bytes, the fields padded with zero
    bytes, and the zero bytes are taken out of the whole matrix at once: far quicker than
    formatting 5,000 rows a share in Python."""
    rows = len(dates)
    start = np.exp(rng.uniform(np.log(LOWEST * 2), np.log(HIGHEST / 2)))
    close = start * np.exp(np.cumsum(rng.normal(0.0, 0.015, rows)))
    opening = close * np.exp(rng.normal(0.0, 0.005, rows))
    spread = np.abs(rng.normal(0.0, 0.008, (2, rows)))
    close = np.clip(np.rint(close), LOWEST, HIGHEST).astype(np.int64)
    opening = np.clip(np.rint(opening), LOWEST, HIGHEST).astype(np.int64)
    high = np.maximum(np.rint(np.maximum(opening, close) * (1 + spread[0])), close)
    high = np.minimum(np.maximum(high, opening), HIGHEST).astype(np.int64)
    low = np.minimum(np.rint(np.minimum(opening, close) * (1 - spread[1])), close)
    low = np.maximum(np.minimum(low, opening), LOWEST).astype(np.int64)
    volume = rng.lognormal(10.0, 1.5, rows).astype(np.int64)

    comma = repeated(b",", rows)
    fields = [repeated(ticker.encode() + b".UK,D,", rows), dates]
    for column in (opening, high, low, close):
        fields += [prices[column - LOWEST], comma]
    fields += [as_columns(volume.astype(bytes)), repeated(b",0\n", rows)]
    lines = np.concatenate(fields, axis=1)
    return HEADER + lines[lines != 0].tobytes()


def make_zip(path, shares, years):
    """Writes the bulk database to `path` (through a temporary name, so a run stopped
    half way leaves nothing to be taken for a finished zip)."""
    rng = np.random.default_rng(20260301)
    days = weekdays_to_today(years)
    dates = as_columns([day.strftime("%Y%m%d,000000,").encode() for day in days])
    prices = price_texts()
    stamp = days[-1].timetuple()[:6]
    names = sorted(tickers(rng, shares, {2: 0.05, 3: 0.45, 4: 0.42, 5: 0.08}))
    partial = path + ".partial"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as zf:
        for i, name in enumerate(names):
            if i % PER_FOLDER == 0:
                folder = f"{FOLDER}/{i // PER_FOLDER + 1}/"
            member = zipfile.ZipInfo(folder + name.lower() + ".uk.txt", stamp)
            member.compress_type = zipfile.ZIP_DEFLATED
            member.external_attr = 0o644 << 16
            zf.writestr(member, share_text(name, dates, prices, rng))
    os.replace(partial, path)


def main():
    parser = argparse.ArgumentParser(
        description="Times tarnwick-import against pandas over the same bulk database zip.")
    parser.add_argument("--shares", type=int, default=2500, metavar="N",
                        help="how many shares the zip holds (default 2500)")
    parser.add_argument("--years", type=int, default=20, metavar="Y",
                        help="how many years of weekdays each share has (default 20)")
    parser.add_argument("--keep", metavar="DIR",
                        help="make the zip in DIR, leave it there and use it again")
    parser.add_argument("--import", dest="program", metavar="PATH",
                        help="the tarnwick-import to time (default: from programs.sh)")
    parser.add_argument("--require-ratio", type=float, metavar="R",
                        help="exit 1 when tarnwick-import is less than R times faster")
    parser.add_argument("--pandas-only", action="store_true",
                        help="time only pandas, not tarnwick-import")
    args = parser.parse_args()
    if args.shares < 1:
        parser.error("--shares must be at least 1")
    if args.years < 1:
        parser.error("--years must be at least 1")
    if args.pandas_only and args.require_ratio is not None:
        parser.error("--require-ratio needs tarnwick-import: leave out --pandas-only")
    program = None if args.pandas_only else args.program or default_import()

    with tempfile.TemporaryDirectory() as temp:
        folder = args.keep or temp
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"bulk-{args.shares}x{args.years}.zip")
        if os.path.exists(path):
            print(f"using {path}", file=sys.stderr)
        else:
            start = time.perf_counter()
            make_zip(path, args.shares, args.years)
            print(f"made {path} in {time.perf_counter() - start:.1f} s", file=sys.stderr)
        with zipfile.ZipFile(path) as zf:
            text = sum(member.file_size for member in zf.infolist()) / 1e6
        zipped = os.path.getsize(path) / 1e6
        out = os.path.join(temp, "out")
        os.makedirs(out)

        def run_pandas():
            with zipfile.ZipFile(path) as zf:
                for member in zf.namelist():
                    if member.endswith(".txt"):
                        pd.read_csv(zf.open(member), usecols=["<DATE>", "<CLOSE>"])

        ours = None if args.pandas_only else best_of(RUNS, import_runner(program, out, path))
        theirs = best_of(RUNS, run_pandas)

    what = f"{args.shares} shares x {args.years} years, {zipped:.1f} MB zipped ({text:.1f} MB of text)"
    pandas = "pandas (zipfile + read_csv of <DATE>,<CLOSE>)"
    if ours is None:
        print(f"{what}: {pandas} {theirs:.2f} s")
        return 0
    return report(what, ours, pandas, theirs, args.require_ratio)


if __name__ == "__main__":
    sys.exit(main())
