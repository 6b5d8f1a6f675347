"""Difficulty table of the shipped levels, from many headless rounds played by level_meter.

scripts/levels runs this after building; see that script for the options.
"""
import argparse
import concurrent.futures
import json
import os
import statistics
import subprocess
import sys

MODES = ("idle", "hold", "random", "randombars", "skilled", "greedy")
HOLD_RUNS = 80  # A and D, 1 to 40 frames each
CHUNK = 10


def play(meter, level, mode, first, count):
    out = subprocess.run([meter, str(level), mode, str(first), str(count)], capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError(f"level_meter {level} {mode} {first} {count}: {out.stderr.strip()}")
    return [json.loads(line) for line in out.stdout.splitlines() if line.strip()]


def measure(meter, levels, runs, searches, jobs):
    tasks = []
    # The looking-ahead players first: they take longest.
    for level in levels:
        tasks.append((level, "greedy", 0, 1))
        for first in range(searches):
            tasks.append((level, "skilled", first, 1))
    for level in levels:
        tasks.append((level, "idle", 0, 1))
        for first in range(0, HOLD_RUNS, CHUNK):
            tasks.append((level, "hold", first, min(CHUNK, HOLD_RUNS - first)))
        for mode in ("random", "randombars"):
            for first in range(0, runs, CHUNK):
                tasks.append((level, mode, first, min(CHUNK, runs - first)))
    results = {(level, mode): [] for level in levels for mode in MODES}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for rounds in pool.map(lambda t: play(meter, *t), tasks):
            for r in rounds:
                results[(r["level"], r["mode"])].append(r)
    return results


def summary(rounds):
    won = [r for r in rounds if r["result"] == "won"]
    lost = [r for r in rounds if r["result"] == "lost"]
    n = len(rounds) or 1
    return {
        "runs": len(rounds),
        "win": len(won) / n,
        "loss": len(lost) / n,
        "median": statistics.median(r["seconds"] for r in won) if won else None,
        "wins": len(won),
    }


def skilled_summary(rounds):
    """The skilled player's searches: how many won and were lost, the tries the median search
    needed to win (a search that did not win counts as needing more than any that did), and the
    fastest win."""
    won = [r for r in rounds if r["result"] == "won"]
    tries = sorted(r["triesToWin"] if r["triesToWin"] >= 0 else float("inf") for r in rounds)
    median = tries[(len(tries) - 1) // 2] if tries else float("inf")
    return {
        "runs": len(rounds),
        "wins": len(won),
        "losses": sum(r["result"] == "lost" for r in rounds),
        "tries": median,
        "fastest": min((r["seconds"] for r in won), default=None),
        "median": statistics.median(r["seconds"] for r in won) if won else None,
    }


def table(levels, results):
    rows = []
    for level in levels:
        s = {mode: summary(results[(level, mode)]) for mode in MODES}
        s["skilled"] = skilled_summary(results[(level, "skilled")])
        holds = [r for r in results[(level, "hold")] if r["result"] == "won"]
        rows.append((level, s, holds))
    return rows


def fmt_time(t):
    return "-" if t is None else f"{t:.1f} s"


def fmt_tries(t):
    return "not won" if t == float("inf") else str(t)


def greedy_text(g):
    r = g[0] if g else None
    if r is None:
        return "-"
    if r["result"] == "won":
        return f"won in {r['seconds']:.1f} s"
    where = f", {r['x']:.1f} m / {r['y']:.1f} m" if r["result"] != "lost" else ""
    return ("lost" if r["result"] == "lost" else "not won") + f" after {r['seconds']:.1f} s{where}"


def markdown(rows, results):
    lines = [
        "| level | start tap only | key holds won (of 80) | random keys: win | median win | loss "
        "| keys and bars: win | median win | loss | skilled: won | lost | tries to win | fastest win "
        "| greedy |",
        "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|",
    ]
    for level, s, holds in rows:
        idle = s["idle"]
        idle_text = "won" if idle["wins"] else ("lost" if idle["loss"] else "not won")
        r, b, k = s["random"], s["randombars"], s["skilled"]
        lines.append(
            f"| {level} | {idle_text} | {len(holds)} | {r['win']:.0%} | {fmt_time(r['median'])} | {r['loss']:.0%} "
            f"| {b['win']:.0%} | {fmt_time(b['median'])} | {b['loss']:.0%} "
            f"| {k['wins']} of {k['runs']} | {k['losses']} | {fmt_tries(k['tries'])} | {fmt_time(k['fastest'])} "
            f"| {greedy_text(results[(level, 'greedy')])} |"
        )
    return "\n".join(lines)


def chart(rows, runs, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    levels = [level for level, _, _ in rows]
    fig, ax = plt.subplots(figsize=(9, 5), dpi=100)
    ax.plot(levels, [s["random"]["win"] * 100 for _, s, _ in rows], "o-", label="random keys: won")
    ax.plot(levels, [s["randombars"]["win"] * 100 for _, s, _ in rows], "s-", label="random keys and bars: won")
    ax.plot(levels, [s["random"]["loss"] * 100 for _, s, _ in rows], "v--", label="random keys: lost")
    ax.set_xlabel("level (as the player sees it)")
    ax.set_ylabel(f"% of {runs} random rounds")
    ax.set_xticks(levels)
    ax.set_ylim(0, 100)
    ax.grid(True, alpha=0.3)
    tries = ax.twinx()
    shown = [s["skilled"]["tries"] for _, s, _ in rows]
    top = max([t for t in shown if t != float("inf")] + [1]) * 1.3
    tries.plot(levels, [t if t != float("inf") else top for t in shown], "D-", color="black",
               label="skilled player: tries to win (median search)")
    tries.set_ylabel("skilled player: rounds tried before a win")
    tries.set_ylim(0, top * 1.05)
    lines = ax.get_legend_handles_labels()
    more = tries.get_legend_handles_labels()
    ax.legend(lines[0] + more[0], lines[1] + more[1], loc="upper center", fontsize=8)
    ax.set_title("Springfoot: random play wins less, the skilled player tries longer, level by level")
    fig.tight_layout()
    fig.savefig(path)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--meter", required=True)
    p.add_argument("--runs", type=int, default=200, help="random rounds per level and mode (default 200)")
    p.add_argument("--searches", type=int, default=8, help="skilled searches per level (default 8)")
    p.add_argument("--levels", default="1,2,3,4,5,6,7,8,9,10", help="the levels as the player sees them (default 1 to 10)")
    p.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 2))
    p.add_argument("--chart", help="write the curve as a PNG chart")
    p.add_argument("--markdown", help="write the table as Markdown")
    a = p.parse_args()
    if a.runs < 1:
        p.error("--runs must be at least 1")
    if a.searches < 1:
        p.error("--searches must be at least 1")
    try:
        levels = [int(x) for x in a.levels.split(",") if x.strip()]
    except ValueError:
        p.error(f"--levels: expected numbers separated by commas, got '{a.levels}'")
    try:
        results = measure(a.meter, levels, a.runs, a.searches, a.jobs)
    except RuntimeError as e:
        print(f"levels: {e}", file=sys.stderr)
        return 1
    rows = table(levels, results)
    text = markdown(rows, results)
    print(text)
    for level, _, holds in rows:
        if holds:
            which = ", ".join(f"{'A' if r['run'] % 2 == 0 else 'D'}{1 + r['run'] // 2}" for r in holds)
            print(f"level {level}: won by single holds {which}")
    if a.markdown:
        with open(a.markdown, "w") as f:
            f.write(text + "\n")
    if a.chart:
        chart(rows, a.runs, a.chart)
        print(f"chart: {a.chart}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
