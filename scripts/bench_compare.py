#!/usr/bin/env python3
"""Whether a change made the benchmarks' figures worse: scripts/bench --save, --against, --compare.

Every benchmark program of a build (bench/bench_*) is run ROUNDS times; each round gives one
sample of each figure (a benchmark's real and CPU time and each counter it reports). Before and
after are compared figure by figure on their medians. A figure got worse only when both
  - its median moved the wrong way by more than the noise allowance (NOISE per cent), and
  - a rank test (Mann-Whitney, one-sided, exact for small samples) finds the after samples
    larger than the before samples with p below 0.05,
so one slow round on a loaded machine does not count, and neither does a steady shift too small
to matter. Times, ratios and allocation counts are better lower; a figure named per_second is
better higher; a floor that a ratio is measured against (box2d..., bare_...) and the descriptive
counts (frames, shapes, level, ...) are shown without a verdict.

--compare builds each revision from its own sources (git archive) in build/bench-rev/<commit>
and runs the two builds in turns, A B, then B A, round after round, so a drift in the machine's
speed falls on both alike. --against runs now against samples saved earlier with --save: the
two were not measured side by side, so a change of load between them shows as a change.
Exits 1 when a figure got worse, 0 otherwise.
"""
import argparse
import itertools
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ALPHA = 0.05
# Keys of Google Benchmark's JSON that are not figures.
NOT_FIGURES = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
    "repetition_index", "threads", "iterations", "time_unit", "label", "error_occurred",
    "error_message", "aggregate_name", "aggregate_unit",
}


def direction(figure):
    """+1 when lower is better, -1 when higher is better, 0 when the figure takes no verdict."""
    if "per_second" in figure:
        return -1
    if figure.startswith("box2d") or figure.startswith("bare"):
        return 0  # a floor: the cost of what we build on, measured for a ratio
    if figure in ("real_time", "cpu_time", "ratio") or figure.startswith("allocs"):
        return 1
    if re.search(r"_(ns|us|ms|s)$", figure):
        return 1
    return 0


def run(cmd, cwd=None, env=None, quiet=False):
    out = subprocess.DEVNULL if quiet else None
    done = subprocess.run(cmd, cwd=cwd, env=env, stdout=out)
    if done.returncode != 0:
        sys.exit("bench: %s failed (exit %d)" % (" ".join(cmd), done.returncode))


def one_round(build, source, pattern):
    """{benchmark: {figure: value}} from one run of every benchmark program of a build."""
    programs = sorted(p for p in os.listdir(os.path.join(build, "bench"))
                      if p.startswith("bench_") and os.access(os.path.join(build, "bench", p), os.X_OK))
    figures = {}
    with tempfile.TemporaryDirectory() as out:
        for program in programs:
            path = os.path.join(build, "bench", program)
            result = os.path.join(out, program + ".json")
            cmd = [path, "--benchmark_out=" + result, "--benchmark_out_format=json"]
            if pattern:
                cmd.append("--benchmark_filter=" + pattern)
            # The windowed start needs a display: a virtual one, large enough that the window is
            # not shrunk to fit it.
            if program == "bench_startup" and not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
                cmd = ["xvfb-run", "-a", "-s", "-screen 0 1920x1200x24"] + cmd
            print("   ", program, file=sys.stderr, flush=True)
            subprocess.run(cmd, cwd=source, stdout=subprocess.DEVNULL)
            # A program none of whose benchmarks the filter names leaves an empty file.
            try:
                with open(result) as f:
                    benchmarks = json.load(f).get("benchmarks", [])
            except (OSError, ValueError):
                continue
            for b in benchmarks:
                if b.get("error_occurred") or b.get("run_type", "iteration") != "iteration":
                    continue
                figures[figure_name(b["name"])] = {k: float(v) for k, v in b.items()
                                      if k not in NOT_FIGURES and isinstance(v, (int, float))}
    return figures


def figure_name(name):
    """A benchmark's name without how many iterations it was given (/iterations:N), which says how
    long it ran, not what it measures: a revision that runs a benchmark more often still compares."""
    return re.sub(r"/iterations:\d+", "", name)


def p_worse(before, after):
    """One-sided p that the after samples are not larger than the before samples (rank test)."""
    pooled = before + after
    order = sorted(range(len(pooled)), key=lambda i: pooled[i])
    ranks = [0.0] * len(pooled)
    i = 0
    while i < len(order):  # tied values share their mean rank
        j = i
        while j + 1 < len(order) and pooled[order[j + 1]] == pooled[order[i]]:
            j += 1
        for k in range(i, j + 1):
            ranks[order[k]] = (i + j) / 2 + 1
        i = j + 1
    observed = sum(ranks[len(before):])
    n, k = len(pooled), len(after)
    if n <= 20:  # every way of choosing which samples are "after": exact
        choices = itertools.combinations(range(n), k)
    else:
        rng = random.Random(20)
        choices = (rng.sample(range(n), k) for _ in range(20000))
    at_least = total = 0
    for chosen in choices:
        total += 1
        if sum(ranks[c] for c in chosen) >= observed - 1e-9:
            at_least += 1
    return at_least / total


def verdict(figure, before, after, noise):
    """(change, p, word) of one figure."""
    sense = direction(figure)
    b, a = statistics.median(before), statistics.median(after)
    change = (a - b) / abs(b) if b != 0 else (0.0 if a == 0 else float("inf") * (1 if a > b else -1))
    if sense == 0:
        return change, None, "shown"
    worse_p = p_worse(before, after) if sense > 0 else p_worse(after, before)
    better_p = p_worse(after, before) if sense > 0 else p_worse(before, after)
    moved = change * sense
    if moved > noise and worse_p < ALPHA:
        return change, worse_p, "WORSE"
    if moved < -noise and better_p < ALPHA:
        return change, better_p, "better"
    return change, worse_p, "same"


def compare(before, after, names, noise):
    """Prints the table of figures; returns how many got worse."""
    label_b, label_a = names
    rows = []
    for bench in sorted(set(before[0]) & set(after[0])):
        for figure in sorted(set(before[0][bench]) & set(after[0][bench])):
            sb = [r[bench][figure] for r in before if figure in r.get(bench, {})]
            sa = [r[bench][figure] for r in after if figure in r.get(bench, {})]
            if not sb or not sa:
                continue
            change, p, word = verdict(figure, sb, sa, noise)
            rows.append((bench + " " + figure, statistics.median(sb), statistics.median(sa), change, p, word))
    width = max((len(r[0]) for r in rows), default=10)
    print("\n== before: %s, after: %s (medians of %d and %d rounds; worse: more than %g%% the wrong way "
          "and p < %g)" % (label_b, label_a, len(before), len(after), noise * 100, ALPHA))
    print("%-*s %14s %14s %9s %7s  %s" % (width, "figure", "before", "after", "change", "p", "verdict"))
    for name, b, a, change, p, word in rows:
        ch = "%+8.1f%%" % (change * 100) if abs(change) != float("inf") else "     new"
        print("%-*s %14.4g %14.4g %9s %7s  %s" % (width, name, b, a, ch, "" if p is None else "%.3f" % p, word))
    only = sorted(set(before[0]) ^ set(after[0]))
    for bench in only:
        print("%s: only %s has it" % (bench, label_b if bench in before[0] else label_a))
    worse = sum(1 for r in rows if r[5] == "WORSE")
    better = sum(1 for r in rows if r[5] == "better")
    print("== %d figures: %d worse, %d better, the rest the same within the noise or shown only"
          % (len(rows), worse, better))
    return worse


def build_revision(rev, jobs):
    """Builds the benchmarks of a revision in build/bench-rev/<commit>; returns (build, source)."""
    sha = subprocess.run(["git", "-C", HERE, "rev-parse", "--verify", rev + "^{commit}"],
                         capture_output=True, text=True)
    if sha.returncode != 0:
        sys.exit("bench: '%s' is not a revision of this repository" % rev)
    sha = sha.stdout.strip()
    source = os.path.join(HERE, "build", "bench-rev", sha[:12])
    if not os.path.exists(os.path.join(source, "CMakeLists.txt")):
        os.makedirs(source, exist_ok=True)
        archive = subprocess.Popen(["git", "-C", HERE, "archive", sha], stdout=subprocess.PIPE)
        subprocess.run(["tar", "-x", "-C", source], stdin=archive.stdout, check=True)
        archive.wait()
    env = dict(os.environ)
    if shutil.which("ccache"):
        env.setdefault("CMAKE_CXX_COMPILER_LAUNCHER", "ccache")
        env.setdefault("CMAKE_C_COMPILER_LAUNCHER", "ccache")
    build = os.path.join(source, "build", "release")
    print("== building %s (%s) in %s" % (rev, sha[:12], build), file=sys.stderr, flush=True)
    if not os.path.exists(os.path.join(build, "build.ninja")):
        run(["cmake", "--preset", "release"], cwd=source, env=env, quiet=True)
    run(["cmake", "--build", "--preset", "release", "--target", "bench/all", "--", "-j%d" % jobs],
        cwd=source, env=env, quiet=True)
    return build, source


def rounds_of(build, source, count, pattern, label):
    samples = []
    for r in range(count):
        print("== %s, round %d of %d" % (label, r + 1, count), file=sys.stderr, flush=True)
        samples.append(one_round(build, source, pattern))
    return samples


def main():
    ap = argparse.ArgumentParser(prog="scripts/bench", description=__doc__.split("\n")[0])
    mode = ap.add_mutually_exclusive_group(required=True)
    mode.add_argument("--save", metavar="FILE", help="run the work tree's build and keep its samples in FILE")
    mode.add_argument("--against", metavar="FILE", help="run the work tree's build against samples saved in FILE")
    mode.add_argument("--compare", nargs="+", metavar="REV",
                      help="REV against REV2 (the work tree's build when left out), run in turns")
    ap.add_argument("--rounds", type=int, default=int(os.environ.get("SF_BENCH_ROUNDS", "5")),
                    help="runs of every benchmark on each side (default 5)")
    ap.add_argument("--filter", default="", help="only the benchmarks whose names match this regular expression")
    ap.add_argument("--noise", type=float, default=5.0,
                    help="how far, in per cent, a median may move the wrong way and still count as the same (default 5)")
    ap.add_argument("--build", default=os.environ.get("SF_BENCH_BUILD", os.path.join(HERE, "build", "release")),
                    help="the work tree's build folder (default build/release; SF_BENCH_BUILD)")
    args = ap.parse_args()
    if args.rounds < 1 or args.noise < 0:
        sys.exit("bench: --rounds takes 1 or more and --noise 0 or more")
    if args.compare and len(args.compare) > 2:
        sys.exit("bench: --compare takes one or two revisions")
    jobs = int(os.environ.get("JOBS", str(os.cpu_count() or 1)))
    noise = args.noise / 100
    here_build = (os.path.abspath(args.build), HERE)

    if args.save:
        samples = rounds_of(*here_build, args.rounds, args.filter, "work tree")
        head = subprocess.run(["git", "-C", HERE, "describe", "--always", "--dirty"], capture_output=True, text=True)
        with open(args.save, "w") as f:
            json.dump({"revision": head.stdout.strip(), "rounds": samples}, f, indent=1)
        print("bench: %d rounds of %d benchmarks kept in %s" % (len(samples), len(samples[0]), args.save))
        return 0
    if args.against:
        try:
            with open(args.against) as f:
                saved = json.load(f)
            before, label = saved["rounds"], "saved " + saved.get("revision", "?")
        except (OSError, ValueError, KeyError) as e:
            sys.exit("bench: %s is not a file that --save wrote (%s)" % (args.against, e))
        after = rounds_of(*here_build, args.rounds, args.filter, "work tree")
        return 1 if compare(before, after, (label, "work tree"), noise) else 0

    side_a = build_revision(args.compare[0], jobs)
    side_b = build_revision(args.compare[1], jobs) if len(args.compare) > 1 else here_build
    names = (args.compare[0], args.compare[1] if len(args.compare) > 1 else "work tree")
    before, after = [], []
    for r in range(args.rounds):
        print("== round %d of %d" % (r + 1, args.rounds), file=sys.stderr, flush=True)
        order = [(side_a, before), (side_b, after)]
        for (build, source), into in (order if r % 2 == 0 else order[::-1]):
            into.append(one_round(build, source, args.filter))
    return 1 if compare(before, after, names, noise) else 0


if __name__ == "__main__":
    sys.exit(main())
