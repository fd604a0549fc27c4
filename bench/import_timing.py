"""What the import benchmarks share: drawing tickers, finding tarnwick-import in a build,
timing the best of several runs, running the import as a process, and the verdict line."""
import os
import shlex
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def tickers(rng, count, lengths):
    """`count` different tickers of capital letters drawn with the numpy generator `rng`,
    their lengths drawn from `lengths` (length -> probability)."""
    letters = [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    names = {}
    while len(names) < count:
        length = rng.choice(list(lengths), p=list(lengths.values()))
        name = "".join(rng.choice(letters, length))
        names[name] = None  # a dict keeps the drawing order, so the set is reproducible
    return list(names)


def default_import():
    """tarnwick-import of build/ or build-release/, from its programs.sh."""
    for build in ("build", "build-release"):
        programs = os.path.join(ROOT, build, "programs.sh")
        if os.path.exists(programs):
            with open(programs) as lines:
                for line in lines:
                    if line.startswith("tarnwick_import="):
                        return shlex.split(line.split("=", 1)[1])[0]
    sys.exit("no build/programs.sh or build-release/programs.sh: give --import PATH")


def best_of(runs, work):
    """The shortest wall-clock time of `runs` calls of `work`, in seconds."""
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def import_runner(program, out, source):
    """A call that imports `source` into the folder `out` (replacing what is there) and
    exits the benchmark when the import fails or writes no prices file."""
    def run():
        done = subprocess.run([program, "--out", out, "--force", source],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.stderr.write(done.stderr)
            sys.exit(f"{program} failed (exit status {done.returncode})")
        if not os.path.exists(os.path.join(out, "tarnwick.dat")):
            sys.stderr.write(done.stderr)
            sys.exit(f"{program} exited 0 but wrote no {out}/tarnwick.dat")
    return run


def report(what, ours, pandas, theirs, require_ratio):
    """Prints the line of both times and the ratio; 1 when below `require_ratio`."""
    ratio = theirs / ours
    verdict = f"{ratio:.1f}x faster" if ratio >= 1 else f"{1 / ratio:.1f}x slower"
    print(f"{what}: tarnwick-import {ours:.2f} s, {pandas} {theirs:.2f} s: {verdict}")
    if require_ratio is not None and ratio < require_ratio:
        print(f"tarnwick-import is less than {require_ratio:g}x faster", file=sys.stderr)
        return 1
    return 0
