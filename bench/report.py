#!/usr/bin/env python3
"""Prints the benchmark figures of ./bench/run as tables, with the ratios and goals,
and merges the per-size JSON files into one."""

import argparse
import json
import re
from collections import defaultdict

NAME = re.compile(r"^(?P<case>[a-z0-9_]+)/(?P<text>dense|sparse)/(?P<size>\d+)")


def load(paths):
    figures = defaultdict(dict)  # (size, text) -> case -> milliseconds of CPU time
    memory = defaultdict(lambda: {"peak": 0, "start": 0})
    runs = []
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        runs.append(data)
        for bench in data.get("benchmarks", []):
            match = NAME.match(bench["name"])
            if not match or bench.get("error_occurred"):
                if bench.get("error_occurred"):
                    print(f"FAILED {bench['name']}: {bench.get('error_message')}")
                continue
            size, text = int(match["size"]), match["text"]
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[bench.get("time_unit", "ns")]
            figures[(size, text)][match["case"]] = bench["cpu_time"] * scale
            memory[size]["peak"] = max(memory[size]["peak"], bench.get("peak_rss", 0))
            memory[size]["start"] = bench.get("rss_at_start", memory[size]["start"])
    return figures, memory, runs


def size_name(size):
    return f"{size // 1_000_000} MB" if size >= 1_000_000 else f"{size // 1000} KB"


def ms(value):
    if value is None:
        return "-"
    return f"{value:.3f}" if value < 1 else f"{value:.1f}" if value < 1000 else f"{value:.0f}"


def ratio(a, b):
    return f"{a / b:.1f}x" if a is not None and b else "-"


def table(title, header, rows):
    widths = [max(len(str(cell)) for cell in column) for column in zip(header, *rows)]
    line = "  ".join("{:>%d}" % w for w in widths)
    print(f"\n{title}")
    print(line.format(*header))
    print(line.format(*("-" * w for w in widths)))
    for row in rows:
        print(line.format(*row))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--json", help="where to write the merged results")
    parser.add_argument("results", nargs="+")
    args = parser.parse_args()
    figures, memory, runs = load(args.results)
    keys = sorted(figures)

    rows = []
    for size, text in keys:
        f = figures[(size, text)]
        b1, scan, design = f.get("button1"), f.get("scan"), f.get("design")
        rows.append([size_name(size), text, ms(b1), ms(scan), ratio(b1, scan), ms(design), ratio(design, b1),
                     ms(f.get("button1_again")), ms(f.get("paste"))])
    table("Colouring (ms of CPU time; case 1 Button1Click + ready to paint, case 2 bare scan, case 3 as designed,"
          " clicked again, case 5 paste + ready to paint)",
          ["size", "text", "1 click", "2 scan", "1/2", "3 design", "3/1", "again", "5 paste"], rows)

    rows = []
    for size, text in keys:
        f = figures[(size, text)]
        rows.append([size_name(size), text, ms(f.get("button2_last")), ms(f.get("button2_middle")),
                     ms(f.get("button2_max")), ms(f.get("button2_last_settled")), ms(f.get("wrap"))])
    table("Line selection (ms of CPU time; case 4 Button2Click right after the paste, and once the box has wrapped"
          " everything; the box's own wrapping of the whole text in the background)",
          ["size", "text", "4 last", "4 middle", "4 2147483647", "last, wrapped", "box wraps all"], rows)

    rows = []
    for size in sorted(memory):
        peak, start = memory[size]["peak"], memory[size]["start"]
        rows.append([size_name(size), f"{peak / 1e6:.1f}", f"{start / 1e6:.1f}", f"{peak / size:.1f}",
                     f"{(peak - start) / size:.1f}"])
    table("Memory (case 6: peak resident memory of the process that ran the size, both texts)",
          ["size", "peak MB", "at start MB", "peak B/B", "added B/B"], rows)

    goals(figures, memory)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"figures_ms_cpu": {f"{t}/{s}": v for (s, t), v in figures.items()},
                       "peak_rss": {str(s): m for s, m in memory.items()}, "runs": runs}, f, indent=1)
        print(f"\nJSON: {args.json}")


def goals(figures, memory):
    checks = []
    big, small = 10_000_000, 100_000
    dense = figures.get((big, "dense"), {})
    if "button1" in dense and "scan" in dense:
        r = dense["button1"] / dense["scan"]
        checks.append((r <= 3, f"Button1Click on 10 MB dense within 3x of the bare scan: {r:.2f}x"))
    for text in ("dense", "sparse"):
        for low in (small, 10 * small):
            a, b = figures.get((low, text), {}).get("button1"), figures.get((10 * low, text), {}).get("button1")
            if a and b:
                checks.append((b / a <= 12, f"Button1Click linear, {size_name(low)} to {size_name(10 * low)} {text}:"
                               f" {b / a:.1f}x the time for 10x the text"))
        f = figures.get((small, text), {})
        if "design" in f and "button1" in f:
            r = f["design"] / f["button1"]
            checks.append((r >= 1000, f"as designed at 100 KB {text} >= 1000x slower than Button1Click: {r:.0f}x"))
        f = figures.get((big, text), {})
        if "button2_max" in f:
            checks.append((f["button2_max"] < 1, f"Button2Click 2147483647 on 10 MB {text}: {ms(f['button2_max'])} ms"))
        if all(k in f for k in ("button2_last", "wrap", "scan")):
            bound = f["wrap"] + f["scan"]
            checks.append((f["button2_last"] <= bound, f"Button2Click last line on 10 MB {text}: "
                           f"{ms(f['button2_last'])} ms, bound (box wraps all + one scan) {ms(bound)} ms"))
    if big in memory:
        r = memory[big]["peak"] / big
        checks.append((r < 15, f"peak memory at 10 MB under 15 bytes per byte: {r:.1f}"))
    if checks:
        print("\nGoals")
        for met, text in checks:
            print(f"  [{'met' if met else 'NOT met'}] {text}")


if __name__ == "__main__":
    main()
