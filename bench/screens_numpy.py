#!/usr/bin/python3
"""The Above, Risers and Highs lists of tarnwick-scan with its default options, written
in numpy as a user would write them, reading the prices file with numpy.

usage: bench/screens_numpy.py lists DIR
         prints the three lists, each under a line "== name"
       bench/screens_numpy.py compare BUILD_DIR DIR [--runs N]
         checks that the three lists equal tarnwick-scan's (BUILD_DIR/tools/scan), then
         times this script's lists run against the three tarnwick-scan runs, each end to
         end as processes (Python's start included), and prints the medians and the ratio
"""
import datetime
import os
import statistics
import subprocess
import sys
import time

DAYS = 500
NAME_WIDTH = 9


def read_market(folder):
    import numpy as np
    raw = np.fromfile(os.path.join(folder, "tarnwick.dat"), dtype=np.uint8)
    shares, delisted = raw[:4].view("<u2")
    names_end = 4 + NAME_WIDTH * int(shares)
    names = raw[4:names_end].tobytes()
    dates = raw[names_end:names_end + 2 * DAYS].view("<u2").astype(np.int64)
    matrix = raw[names_end + 2 * DAYS:].view("<u2").reshape(int(shares), DAYS)
    names = [names[i * NAME_WIDTH:(i + 1) * NAME_WIDTH] for i in range(int(shares))]
    return int(delisted), names, dates, matrix


def price_values(np, prices):
    """Pence as float32, the quarter (bits 14-15) included."""
    return (prices & 0x3FFF).astype(np.float32) + (prices >> 14).astype(np.float32) * np.float32(0.25)


def list_order(names, slots):
    """The names sorted as the list boxes sort them: a-z folded to capitals, then bytes."""
    chosen = [names[s] for s in slots]
    return sorted(chosen, key=lambda n: (n.upper(), n))


def above(np, delisted, names, matrix, lower=28, higher=87):
    listed = matrix[delisted:]
    values = price_values(np, listed[:, DAYS - higher - 1:][:, ::-1])  # latest first, one day more
    # Float sums from the latest day backwards, each step rounded to float32.
    sums = np.cumsum(values[:, :higher], axis=1, dtype=np.float32)
    lower_sum, higher_sum = sums[:, lower - 1], sums[:, higher - 1]
    below = higher_sum.astype(np.float64) * lower >= lower_sum.astype(np.float64) * higher
    # The windows one day earlier: the latest day leaves, the day before each window enters.
    latest = values[:, 0].astype(np.float64)
    lower_before = (lower_sum + values[:, lower].astype(np.float64) - latest).astype(np.float32)
    higher_before = (higher_sum + values[:, higher].astype(np.float64) - latest).astype(np.float32)
    below_before = higher_before.astype(np.float64) * lower >= lower_before.astype(np.float64) * higher
    chosen = (listed[:, DAYS - higher] != 0) & ~below & (below_before != below)
    return list_order(names, np.nonzero(chosen)[0] + delisted)


def market_date(date):
    return date.day | date.month << 5 | (date.year - 2000) << 9


def risers(np, names, dates, matrix, today):
    oldest = int(np.argmax(dates != 0)) if dates.any() else DAYS
    to, since = market_date(today), market_date(today - datetime.timedelta(days=1))
    t = DAYS - 1
    while t > oldest and dates[t] > to:
        t -= 1
    if t <= oldest:
        return []
    f = t - 1
    while f > oldest and dates[f] > since:
        f -= 1
    start, end = matrix[:, f], matrix[:, t]
    priced = (start != 0) & (end != 0)
    ratio = 100.0 * price_values(np, end).astype(np.float64) / price_values(np, np.where(priced, start, 1))
    change = np.round(ratio).astype(np.int64) - 100  # numpy rounds halves to even
    slots = np.nonzero(priced & (change > 0))[0]
    # Largest change first, equal changes in descending list order of the name, then slot.
    order = sorted(slots, key=lambda s: (change[s], names[s].upper(), names[s], s), reverse=True)
    return [names[s] + b" " + str(change[s]).encode() + b"%" for s in order]


def highs(np, names, matrix):
    latest = matrix[:, DAYS - 1]
    rows = matrix[latest != 0]
    slots = np.nonzero(latest != 0)[0]
    quarters = (rows << 2 | rows >> 14).astype(np.int64)  # prices in quarter pennies
    high = quarters.max(axis=1)
    low = np.where(rows != 0, quarters, 1 << 20).min(axis=1)
    last = price_values(np, rows[:, -1]).astype(np.float64)
    below_high = (1.0 - last / (high.astype(np.float32) * np.float32(0.25))).astype(np.float32)
    above_low = (last / (low.astype(np.float32) * np.float32(0.25)) - 1.0).astype(np.float32)
    near_low = (above_low <= 0) & (above_low <= below_high)
    near_high = ~near_low & (below_high <= 0)
    return list_order(names, slots[near_high])


def print_lists(folder):
    import numpy as np
    delisted, names, dates, matrix = read_market(folder)
    today = datetime.date.today()
    out = sys.stdout.buffer
    for title, lines in (("above", above(np, delisted, names, matrix)),
                         ("risers", risers(np, names, dates, matrix, today)),
                         ("highs", highs(np, names, matrix))):
        out.write(b"== " + title.encode() + b"\n" + b"".join(line + b"\n" for line in lines))


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, check=True)
    return time.perf_counter() - start, result.stdout


def compare(build, folder, runs):
    scan = os.path.join(build, "tools/scan/tarnwick-scan")
    mine = [sys.executable, os.path.abspath(__file__), "lists", folder]
    scans = [[scan, "--dir", folder, name] for name in ("above", "risers", "highs")]
    expected = b"".join(b"== " + c[-1].encode() + b"\n" + timed(c)[1] for c in scans)
    same = timed(mine)[1] == expected
    print("numpy lists " + ("equal" if same else "DIFFER FROM") + " tarnwick-scan's above, risers and highs")
    numpy_times, scan_times = [], []
    for _ in range(runs):
        numpy_times.append(timed(mine)[0])
        scan_times.append(sum(timed(c)[0] for c in scans))
    numpy_median, scan_median = statistics.median(numpy_times), statistics.median(scan_times)
    print(f"numpy, one process: {numpy_median * 1e3:.1f} ms; tarnwick-scan, three processes: "
          f"{scan_median * 1e3:.1f} ms; tarnwick-scan {numpy_median / scan_median:.1f} x faster (target 10)")
    return 0 if same else 1


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "lists":
        print_lists(sys.argv[2])
        return 0
    if len(sys.argv) >= 4 and sys.argv[1] == "compare":
        runs = int(sys.argv[5]) if len(sys.argv) == 6 and sys.argv[4] == "--runs" else 20
        return compare(sys.argv[2], sys.argv[3], runs)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
