#!/usr/bin/env python3
"""Prints the benchmark figures of ./bench/run as tables, with the ratios and goals,
and merges the per-size JSON files into one."""

import argparse
import json
import re
from collections import defaultdict

NAME = re.compile(r"^(?P<case>[a-z0-9_]+)/(?P<text>dense|sparse|latin|hebrew|arabic|chinese|mixed)/(?P<size>\d+)")
TYPING = re.compile(r"^typing/(?P<key>[a-z0-9_]+)/(?P<where>[a-z0-9_]+)/(?P<size>\d+)")
COLOURS = re.compile(r"^colours/(?P<case>[a-z0-9_]+)/(?P<size>\d+)")

# Rows of the typing table: the key, where it is pressed, and how the row is named.
KEYS = [("character", "a typed character"), ("enter", "Enter"), ("backspace", "Backspace"),
        ("delete", "Delete"), ("left", "caret Left"), ("down", "caret Down (laid-out line)"),
        ("paste_line", "Ctrl+V of a short line"), ("compose", "a composing key (input method)"),
        ("commit", "its commit (input method)")]
PLACES = [("start", "at the start"), ("middle", "in the middle"), ("end", "at the end")]
AFTER = {"after_paste": "first, 0.3 s after Ctrl+V of all", "after_button1": "first, 0.3 s after Button1Click"}
FIRST_KEYS = [("character", "after_paste"), ("left", "after_paste"), ("enter", "after_paste"),
              ("character", "after_button1")]
# Keys sent from outside 0.3 s after Ctrl+V of all, while the box still wraps, timed until painted
# with the event loop running (timers and background work included).
WHILE_WRAPPING = [("character", "a typed character"), ("enter", "Enter"), ("backspace", "Backspace"),
                  ("left", "caret Left"), ("up", "caret Up (laid-out line)"), ("page_up", "Page Up"),
                  ("compose", "a composing key (input method)"), ("commit", "its commit (input method)")]
WHILE_WRAPPING_MS = 4
FRAME_MS = 16
FLAT_RATIO = 4
COPY_MS = 500
# Pasting browser HTML: 1 MB of text within half a second, 10 MB within five.
PASTE_HTML_MS = {1_000_000: 500, 10_000_000: 5000}
# Pasting hostile HTML: 1 MB within a second, 10 MB in at most 20x that: linear (quadratic
# work would take 100x), with room for memory that 10 MB no longer finds in the caches.
HOSTILE_MS = 1000
HOSTILE_RATIO = 20
HOSTILE = [("attributes", "one start tag, an attribute every 8 bytes"),
           ("body_tags", "x</body>, a tenth of open spans, then <body></body>"),
           ("style_declarations", "a style attribute of colour declarations"),
           ("style_rules", "a style sheet of rules for classes of their own, then links of eight classes"),
           ("nesting", "nested spans"), ("end_tags", "5,000 open spans, then end tags that close nothing")]
LAYOUT_MS = 500
# Prose of other scripts beside Latin prose of the same size, in the same run.
SCRIPTS = ["hebrew", "arabic", "chinese", "mixed"]
SCRIPT_KEYS = [("character", "a typed character"), ("left", "caret Left"), ("up", "caret Up")]
SCRIPT_RATIO = 2
UNDO_BYTES_PER_BYTE = 15


def load(paths):
    figures = defaultdict(dict)  # (size, text) -> case -> milliseconds of CPU time
    memory = defaultdict(lambda: {"peak": 0, "start": 0})
    typing = {}  # (key, where, size) -> {"median": ms, "max": ms}
    colours = defaultdict(dict)  # size -> case -> the benchmark's entry
    runs = []
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        runs.append(data)
        for bench in data.get("benchmarks", []):
            if bench.get("error_occurred"):
                print(f"FAILED {bench['name']}: {bench.get('error_message')}")
                continue
            match = TYPING.match(bench["name"])
            if match:
                typing[(match["key"], match["where"], int(match["size"]))] = {
                    "median": bench.get("median_ms"), "max": bench.get("max_ms"),
                    "keys": bench.get("keys"), "while_wrapping": bench.get("while_wrapping")}
                continue
            match = COLOURS.match(bench["name"])
            if match:
                colours[int(match["size"])][match["case"]] = bench
                continue
            match = NAME.match(bench["name"])
            if not match:
                continue
            size, text = int(match["size"]), match["text"]
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[bench.get("time_unit", "ns")]
            figures[(size, text)][match["case"]] = bench["cpu_time"] * scale
            memory[size]["peak"] = max(memory[size]["peak"], bench.get("peak_rss", 0))
            memory[size]["start"] = bench.get("rss_at_start", memory[size]["start"])
    return figures, memory, typing, colours, runs


def size_name(size):
    return f"{size // 1_000_000} MB" if size >= 1_000_000 else f"{size // 1000} KB"


def ms(value):
    if value is None:
        return "-"
    return f"{value:.3f}" if value < 1 else f"{value:.1f}" if value < 1000 else f"{value:.0f}"


def ratio(a, b):
    return f"{a / b:.1f}x" if a is not None and b else "-"


def table(title, header, rows, left=0):
    """Prints rows under a title; the first `left` columns hold words and align left."""
    if not rows:
        return
    widths = [max(len(str(cell)) for cell in column) for column in zip(header, *rows)]
    line = "  ".join(("{:<%d}" if i < left else "{:>%d}") % w for i, w in enumerate(widths))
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
    figures, memory, typing, colours, runs = load(args.results)
    keys = sorted(figures)

    keys = [key for key in keys if key[1] in ("dense", "sparse")]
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
                     ms(f.get("button2_max")), ms(f.get("button2_last_settled")), ms(f.get("wrap")),
                     ms(f.get("layout"))])
    table("Line selection (ms of CPU time; case 4 Button2Click right after the paste, and once the box has wrapped"
          " everything; the box's own wrapping of the whole text in the background; laying out everything, from"
          " setting the text until the box has wrapped all of it)",
          ["size", "text", "4 last", "4 middle", "4 2147483647", "last, wrapped", "box wraps all", "lay out all"],
          rows)

    rows = []
    for size in sorted(memory):
        peak, start = memory[size]["peak"], memory[size]["start"]
        rows.append([size_name(size), f"{peak / 1e6:.1f}", f"{start / 1e6:.1f}", f"{peak / size:.1f}",
                     f"{(peak - start) / size:.1f}"])
    table("Memory (case 6: peak resident memory of the process that ran the size, both texts)",
          ["size", "peak MB", "at start MB", "peak B/B", "added B/B"], rows)

    typing_table(typing)
    scripts_table(figures, typing)
    colours_table(colours)
    goals(figures, memory, typing, colours)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"figures_ms_cpu": {f"{t}/{s}": v for (s, t), v in figures.items()},
                       "peak_rss": {str(s): m for s, m in memory.items()},
                       "typing_ms": {f"{k}/{w}/{s}": v for (k, w, s), v in typing.items()},
                       "runs": runs}, f, indent=1)
        print(f"\nJSON: {args.json}")


def wait(figure):
    return f"{ms(figure['median'])} ({ms(figure['max'])})" if figure else "-"


def typing_table(typing):
    sizes = sorted({size for _, _, size in typing})
    if not sizes:
        return
    rows = [[name, place, *(wait(typing.get((key, where, size))) for size in sizes)]
            for key, name in KEYS for where, place in PLACES]
    rows += [[dict(KEYS)[key], AFTER[where], *(wait(typing.get((key, where, size))) for size in sizes)]
             for key, where in FIRST_KEYS]
    table("Typing (ms from the key event to the box until it has painted once: median (longest) of the keys;"
          " ordinary text, a line break every ~11 words; 50 ms of event loop between keys)",
          ["key", "where", *(size_name(size) for size in sizes)], rows, left=2)
    rows = [[name, *(wait(typing.get((key, "while_wrapping", size))) for size in sizes),
             *(arrived(typing.get((key, "while_wrapping", size))) for size in sizes)]
            for key, name in WHILE_WRAPPING if any((key, "while_wrapping", size) in typing for size in sizes)]
    table("Typing while the box wraps (ms from sending the key, 0.3 s after Ctrl+V of all, until painted, the event"
          " loop running as for a person: median (longest); and how many of the keys arrived while the box still"
          " wrapped)", ["key", *(size_name(size) for size in sizes), *(f"wrapping {size_name(size)}" for size in sizes)],
          rows, left=1)


def scripts_table(figures, typing):
    sizes = sorted({size for size, text in figures if text == "latin"})
    rows = []
    for size in sizes:
        latin = figures[(size, "latin")]
        for text in ["latin"] + SCRIPTS:
            f = figures.get((size, text), {})
            where = "while_wrapping" if text == "latin" else f"while_wrapping_{text}"
            rows.append([size_name(size), text, ms(f.get("layout")), ratio(f.get("layout"), latin.get("layout")),
                         ms(f.get("button2_last")), ratio(f.get("button2_last"), latin.get("button2_last")),
                         *(wait(typing.get((key, where, size))) for key, _ in SCRIPT_KEYS)])
    table("Prose of each script (ms of CPU time laying out everything, and Button2Click on the last line right after"
          " the paste, each beside Latin prose of the same size; keys sent 0.3 s after Ctrl+V of all while the box"
          " wraps, ms until painted: median (longest))",
          ["size", "text", "lay out all", "/latin", "4 last", "/latin", *(name for _, name in SCRIPT_KEYS)], rows,
          left=2)


def arrived(figure):
    if not figure or figure.get("keys") is None or figure.get("while_wrapping") is None:
        return "-"
    return f"{int(figure['while_wrapping'])}/{int(figure['keys'])}"


def colours_table(colours):
    rows = []
    for size in sorted(colours):
        paste = colours[size].get("paste_html")
        if paste:
            rows.append([size_name(size), wait({"median": paste.get("median_ms"), "max": paste.get("max_ms")}),
                         f"{paste['html_bytes'] / 1e6:.1f}" if "html_bytes" in paste else "-"])
    if rows:
        table("Pasting HTML from a browser (ordinary text in spans of ten bytes in five colours, Ctrl+V until the box"
              " has painted: median (longest) ms)", ["text", "paste ms", "HTML MB"], rows)

    rows = []
    for case, what in HOSTILE:
        small = colours.get(1_000_000, {}).get("paste_hostile_" + case, {})
        big = colours.get(10_000_000, {}).get("paste_hostile_" + case, {})
        if small or big:
            rows.append([what, wait({"median": small.get("median_ms"), "max": small.get("max_ms")}),
                         wait({"median": big.get("median_ms"), "max": big.get("max_ms")}),
                         ratio(big.get("median_ms"), small.get("median_ms")),
                         "yes" if small.get("holds_text", 1) and big.get("holds_text", 1) else "NO"])
    if rows:
        table("Pasting hostile HTML (Ctrl+V until the box has painted: median (longest) ms; the box must hold the"
              " HTML's text)", ["HTML", "1 MB", "10 MB", "10/1", "its text"], rows)

    rows = []
    for size in sorted(colours):
        copy, undo = colours[size].get("copy", {}), colours[size].get("undo_memory", {})
        if not copy and not undo:
            continue
        peak = undo.get("peak_rss")
        rows.append([size_name(size), wait({"median": copy.get("median_ms"), "max": copy.get("max_ms")})
                     if copy else "-",
                     f"{copy['clipboard_bytes'] / 1e6:.1f}" if "clipboard_bytes" in copy else "-",
                     f"{peak / size:.1f}" if peak else "-",
                     f"{(peak - undo['rss_before']) / size:.1f}" if peak and "rss_before" in undo else "-"])
    if rows:
        table("Colours through the clipboard and undo (dense text after Button1Click: Ctrl+A, then Ctrl+C until the"
              " clipboard's data can be read, median (longest) ms; peak resident memory through Button1Click,"
              " Button2Click, Button1Click and three Ctrl+Z)",
              ["size", "copy ms", "clipboard MB", "peak B/B", "added B/B"], rows)


def goals(figures, memory, typing, colours):
    checks = []
    big, small = 10_000_000, 100_000
    for text in ("dense", "sparse"):
        f = figures.get((big, text), {})
        for case, click in (("button1", "first"), ("button1_again", "second")):
            if case in f and "scan" in f:
                r = f[case] / f["scan"]
                checks.append((r <= 2, f"Button1Click ({click} click) on 10 MB {text} at most 2x the bare scan in the"
                               f" same run ({ms(f['scan'])} ms)", f"{r:.2f}x, {ms(f[case])} ms"))
    for text in ("dense", "sparse"):
        for low in (small, 10 * small):
            a, b = figures.get((low, text), {}).get("button1"), figures.get((10 * low, text), {}).get("button1")
            if a and b:
                checks.append((b / a <= 12, f"Button1Click linear, {size_name(low)} to {size_name(10 * low)} {text}"
                               " (at most 12x the time for 10x the text)", f"{b / a:.1f}x"))
        f = figures.get((small, text), {})
        if "design" in f and "button1" in f:
            r = f["design"] / f["button1"]
            checks.append((r >= 1000, f"as designed at 100 KB {text} at least 1000x slower than Button1Click",
                           f"{r:.0f}x"))
        f = figures.get((big, text), {})
        if "button2_max" in f:
            checks.append((f["button2_max"] < 1, f"Button2Click 2147483647 on 10 MB {text} under 1 ms",
                           f"{ms(f['button2_max'])} ms"))
        if "layout" in f:
            checks.append((f["layout"] <= LAYOUT_MS, f"laying out 10 MB {text} (setting the text until the box has"
                           f" wrapped all of it) at most {LAYOUT_MS} ms", f"{ms(f['layout'])} ms"))
        if "wrap" in f:
            checks.append((f["wrap"] <= LAYOUT_MS, f"the box wrapping all of 10 MB {text} in the background, right"
                           f" after the paste, at most {LAYOUT_MS} ms", f"{ms(f['wrap'])} ms"))
        if "button2_last" in f:
            checks.append((f["button2_last"] <= LAYOUT_MS, f"Button2Click last line right after pasting 10 MB {text}"
                           f" at most {LAYOUT_MS} ms", f"{ms(f['button2_last'])} ms"))
        if all(k in f for k in ("button2_last", "wrap", "scan")):
            bound = f["wrap"] + f["scan"]
            checks.append((f["button2_last"] <= bound, f"Button2Click last line on 10 MB {text} within the box's"
                           f" wrapping of everything plus one scan ({ms(bound)} ms)", f"{ms(f['button2_last'])} ms"))
    for size in sorted({size for size, text in figures if text == "latin"}):
        latin = figures[(size, "latin")]
        for text in SCRIPTS:
            f = figures.get((size, text), {})
            for case, what in (("layout", "laying out"), ("button2_last", "Button2Click last line right after pasting")):
                if case in f and latin.get(case):
                    r = f[case] / latin[case]
                    checks.append((r <= SCRIPT_RATIO, f"{what} {size_name(size)} of {text} prose at most"
                                   f" {SCRIPT_RATIO}x Latin prose ({ms(latin[case])} ms)", f"{r:.2f}x, {ms(f[case])} ms"))
    if big in memory:
        r = memory[big]["peak"] / big
        checks.append((r < 15, "peak memory at 10 MB under 15 bytes per byte", f"{r:.1f}"))
    checks += typing_goals(typing, big, 10_000)
    for size, limit in PASTE_HTML_MS.items():
        paste = colours.get(size, {}).get("paste_html", {})
        if "median_ms" in paste:
            checks.append((paste["median_ms"] <= limit, f"pasting {size_name(size)} of text as browser HTML in"
                           f" {size // 10} coloured spans (Ctrl+V) at most {limit} ms", f"{ms(paste['median_ms'])} ms"))
    checks += hostile_goals(colours)
    copy = colours.get(big, {}).get("copy", {})
    if "median_ms" in copy:
        checks.append((copy["median_ms"] <= COPY_MS, f"copying 10 MB of coloured text (Ctrl+C) at most {COPY_MS} ms",
                       f"{ms(copy['median_ms'])} ms"))
    undo = colours.get(big, {}).get("undo_memory", {})
    if "peak_rss" in undo:
        r = undo["peak_rss"] / big
        checks.append((r <= UNDO_BYTES_PER_BYTE, "peak memory at 10 MB dense through three commands and their undo"
                       f" at most {UNDO_BYTES_PER_BYTE} bytes per byte of text", f"{r:.1f}"))
    if checks:
        print("\nGoals (the measured figure last)")
        for met, goal, figure in checks:
            print(f"  {goal}: {'yes' if met else 'no'} ({figure})")


def hostile_goals(colours):
    checks = []
    for case, what in HOSTILE:
        small = colours.get(1_000_000, {}).get("paste_hostile_" + case, {})
        big = colours.get(10_000_000, {}).get("paste_hostile_" + case, {})
        if "median_ms" in small:
            checks.append((small["median_ms"] <= HOSTILE_MS and small.get("holds_text") == 1,
                           f"pasting 1 MB of {what} at most {HOSTILE_MS} ms, with its text", f"{ms(small['median_ms'])} ms"))
        if "median_ms" in small and "median_ms" in big:
            r = big["median_ms"] / max(small["median_ms"], 1)
            checks.append((r <= HOSTILE_RATIO and big.get("holds_text") == 1,
                           f"pasting 10 MB of {what} at most {HOSTILE_RATIO}x 1 MB, with its text", f"{r:.1f}x"))
    return checks


def typing_goals(typing, big, small):
    """Every key at one frame at most on the large text, and flat in the text's size;
    each row is judged by its median, so that one key delayed by the machine decides nothing."""
    checks = []
    names = {(key, where): f"{name} {place}" for key, name in KEYS for where, place in PLACES}
    names.update({(key, where): f"{dict(KEYS)[key]}, {AFTER[where]}" for key, where in FIRST_KEYS})
    steady = {(k, w): f for (k, w, s), f in typing.items() if s == big and w in dict(PLACES) and f["median"]}
    if steady:
        (key, where), worst = max(steady.items(), key=lambda item: item[1]["median"])
        longest = max(f["max"] for f in steady.values())
        checks.append((worst["median"] <= FRAME_MS, f"every key at the start, middle and end of 10 MB at most"
                       f" {FRAME_MS} ms (one frame)", f"worst median {ms(worst['median'])} ms, {names[(key, where)]};"
                       f" longest key {ms(longest)} ms"))
    for after, what in (("after_paste", "pasting 10 MB (Ctrl+V)"), ("after_button1", "Button1Click on 10 MB")):
        firsts = {k: f for (k, w, s), f in typing.items() if s == big and w == after and f["median"]}
        if firsts:
            worst = max(f["median"] for f in firsts.values())
            figures = ", ".join(f"{k} {ms(f['median'])} ms" for k, f in firsts.items())
            checks.append((worst <= FRAME_MS, f"the first key 0.3 s after {what} at most {FRAME_MS} ms", figures))
    waits = {k: f for (k, w, s), f in typing.items() if s == big and w == "while_wrapping" and f["median"]}
    if waits:
        worst_key, worst = max(waits.items(), key=lambda item: item[1]["median"])
        keys = sum(int(f.get("keys") or 0) for f in waits.values())
        wrapping = sum(int(f.get("while_wrapping") or 0) for f in waits.values())
        # A key that arrives once the box has finished wrapping waits for nothing; how many
        # arrived while it still wrapped stands beside the figure, to say what it covers.
        checks.append((worst["median"] <= WHILE_WRAPPING_MS,
                       f"every key 0.3 s after pasting 10 MB, while the box wraps, at most {WHILE_WRAPPING_MS} ms from"
                       " sent to painted (median)",
                       f"worst median {ms(worst['median'])} ms, {dict(WHILE_WRAPPING)[worst_key]};"
                       f" longest key {ms(max(f['max'] for f in waits.values()))} ms;"
                       f" {wrapping} of {keys} keys arrived while the box wrapped"))
    ratios = {}
    for (key, where, size), f in typing.items():
        # A small text is wrapped before any key can wait for it: nothing to compare with.
        if where == "while_wrapping":
            continue
        base = typing.get((key, where, small))
        if size == big and f["median"] and base and base["median"]:
            ratios[(key, where)] = f["median"] / base["median"]
    if ratios:
        (key, where), worst = max(ratios.items(), key=lambda item: item[1])
        checks.append((worst <= FLAT_RATIO, f"every key at 10 MB within {FLAT_RATIO}x its 10 KB figure",
                       f"worst {worst:.1f}x, {names[(key, where)]}"))
    return checks


if __name__ == "__main__":
    main()
