#!/usr/bin/env python3
"""Prints the table of figures that scripts/bench.sh shows, from what the benchmarks measured.

    bench-figures.py FIGURES RESULTS OUT.md SIZE... [--title TEXT]

FIGURES is bench/figures.tsv: one line per figure, tab-separated: the figure's name, our
benchmark, its anchor, the goal (see that file's opening comment). RESULTS holds one folder per
size (RESULTS/<records>/) with each benchmark program's JSON output (*.json), the tool's figures
(tool.tsv) and the table file the anchors in shell commands read (its path in table-path). The
table is printed and written to OUT.md.
"""

import argparse
import json
import math
import os
import re
import statistics
import subprocess
import sys
import time
from pathlib import Path

TIME_UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
LIMIT_UNITS = {"ms": ("ms", 1.0), "s": ("ms", 1000.0), "mb": ("MB", 1.0), "gb": ("MB", 1024.0)}
GROWTH_SLACK = 1.25  # a figure grows faster than the records when past their factor by this much


def short_size(n):
    for step, suffix in ((1000000, "M"), (1000, "k")):
        if n >= step and n % step == 0:
            return f"{n // step}{suffix}"
    return str(n)


def parse_size(text):
    m = re.fullmatch(r"(\d+)([kKmM]?)", text.strip())
    if not m:
        raise ValueError(f"not a number of records: {text}")
    return int(m.group(1)) * {"": 1, "k": 1000, "m": 1000000}[m.group(2).lower()]


def benchmark_name(entry):
    """The name a benchmark was registered with, without the suffixes Google Benchmark adds."""
    name = entry.get("run_name", entry["name"])
    return re.sub(r"(/(iterations|repeats|threads|min_time):[^/]+|/(real|manual)_time)+$", "", name)


def read_results(folder):
    """Each benchmark's entry by its name; a median aggregate wins over single runs."""
    results = {}
    for path in sorted(folder.glob("*.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError):
            continue
        for entry in data.get("benchmarks", []):
            if entry.get("error_occurred"):
                continue
            aggregate = entry.get("run_type") == "aggregate"
            if aggregate and entry.get("aggregate_name") != "median":
                continue
            name = benchmark_name(entry)
            if aggregate or name not in results:
                results[name] = entry
    return results


def number(text):
    try:
        value = float(text)
    except (TypeError, ValueError):
        return None
    return value if math.isfinite(value) else None


def read_tool(path):
    """The tool's figures: name -> {"ours": ms, "anchor": ms, "goal": ratio, "peak_mb": MB}."""
    figures = {}
    if not path.exists():
        return figures
    for line in path.read_text().splitlines():
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 4 or number(fields[1]) is None:
            continue  # a header or a note
        figures[fields[0]] = {
            "ours": number(fields[1]),
            "anchor": number(fields[2]),
            "goal": number(fields[3]),
            "peak_mb": number(fields[4]) if len(fields) > 4 else None,
            "anchor_peak_mb": number(fields[5]) if len(fields) > 5 else None,
        }
    return figures


class Size:
    """What was measured at one number of records."""

    def __init__(self, records, folder):
        self.records = records
        self.results = read_results(folder)
        self.tool = read_tool(folder / "tool.tsv")
        table_path = folder / "table-path"
        self.table = table_path.read_text().strip() if table_path.exists() else ""
        self.used_tool = set()

    def value(self, spec, unit_hint, role="ours", commands=True):
        """A figure of this size by its spec: alternatives separated by '|', the first that was
        measured wins; role says which of a tool's line is meant, "ours" or "anchor"; commands
        whether a shell command is timed. Gives (value, unit) or (None, None)."""
        alternatives = spec.split("|")
        for i, alternative in enumerate(alternatives):
            alternative = alternative.strip().replace("/N", f"/{self.records}")
            if not alternative or alternative == "-":
                continue
            if alternative.startswith("$"):  # a command is the last, and may hold a |
                if not commands:
                    break
                return self.command_ms("|".join(alternatives[i:]).strip()[1:].strip())
            elif alternative.startswith("tool:"):
                found = self.tool_value(alternative[5:], unit_hint, role)
            else:
                found = self.benchmark_value(alternative, unit_hint)
            if found[0] is not None:
                return found
        return None, None

    def benchmark_value(self, spec, unit_hint):
        m = re.fullmatch(r"(.*?)(?:\[(.+)\])?", spec)
        name, counter = m.group(1), m.group(2)
        entry = self.results.get(name)
        if entry is None:
            return None, None
        if counter is None and unit_hint == "MB":
            counter = next((k for k in entry if re.search(r"mb$", k, re.I)), None)
            if counter is None:
                return None, None
        if counter is not None:
            value = number(entry.get(counter))
            return value, ("MB" if re.search(r"mb$", counter, re.I) else "")
        return entry["real_time"] * TIME_UNITS[entry["time_unit"]], "ms"

    def tool_value(self, spec, unit_hint, role):
        m = re.fullmatch(r"(.*?)(?:\[(.+)\])?", spec)
        peak = {"ours": "peak_mb", "anchor": "anchor_peak_mb"}[role]
        name, column = m.group(1), m.group(2) or (peak if unit_hint == "MB" else role)
        line = self.tool.get(name)
        if line is None:
            return None, None
        self.used_tool.add(name)
        return line.get(column), ("MB" if column.endswith("peak_mb") else "ms")

    def command_ms(self, command):
        """The median wall time of a shell command, five runs, with $DB the record table file."""
        if not self.table:
            return None, None
        times = []
        for _ in range(5):
            start = time.perf_counter()
            done = subprocess.run(["bash", "-c", command], env={**os.environ, "DB": self.table},
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if done.returncode != 0:
                return None, None
            times.append((time.perf_counter() - start) * 1000)
        return statistics.median(times), "ms"


class Goal:
    """One part of a goal: a ratio to the anchor ("1.2x"), a limit ("<=60ms", "<=120MB") or a
    growth from the size before ("growth<=1.2"), at every size or only at one ("@1M")."""

    def __init__(self, text):
        text = text.strip()
        self.text = text
        body, _, at = text.partition("@")
        self.size = parse_size(at) if at else None
        body = body.replace(" ", "").lower()
        if m := re.fullmatch(r"growth<=([\d.]+)", body):
            self.kind, self.limit = "growth", float(m.group(1))
        elif m := re.fullmatch(r"(?:<=)?([\d.]+)x", body):
            self.kind, self.limit = "ratio", float(m.group(1))
        elif m := re.fullmatch(r"<=([\d.]+)(ms|s|mb|gb)", body):
            unit, scale = LIMIT_UNITS[m.group(2)]
            self.kind, self.limit, self.unit = "limit", float(m.group(1)) * scale, unit
        else:
            raise ValueError(f"a goal this table does not know: {text}")

    def met(self, records, ours, unit, ratio, before):
        """True or False where it applies and can be told, None otherwise."""
        if self.size is not None and self.size != records:
            return None
        if self.kind == "ratio":
            return None if ratio is None else ratio <= self.limit
        if self.kind == "growth":
            return None if ours is None or not before else ours / before <= self.limit
        if ours is None or unit != self.unit:
            return None
        return ours <= self.limit


def fmt(value, unit):
    if value is None:
        return "-"
    if unit == "ms" and value >= 1000:
        value, unit = value / 1000, "s"
    digits = 3 if value < 1 else 2 if value < 10 else 1 if value < 100 else 0
    return f"{value:.{digits}f} {unit}".strip()


def fmt_ratio(ratio):
    if ratio is None:
        return "-"
    return f"{ratio:.3f}" if ratio < 0.1 else f"{ratio:.2f}"


def read_figures(path):
    figures = []
    for number_, line in enumerate(path.read_text().splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        fields = [f.strip() for f in re.split(r"\t+", line.strip())]
        if len(fields) != 4:
            raise SystemExit(f"{path}:{number_}: want 4 fields separated by tabs, got {fields}")
        figures.append(fields)
    return figures


def unit_of(goals, ours_spec):
    """MB for a memory figure (a goal in MB, or a counter or column named ..._mb), else ms."""
    if any(g.kind == "limit" and g.unit == "MB" for g in goals):
        return "MB"
    return "MB" if re.search(r"mb\]", ours_spec, re.I) else "ms"


def rows_of(figures, sizes):
    rows = []
    for name, ours_spec, anchor_spec, goal_text in figures:
        goals = [Goal(g) for g in goal_text.split(",") if g.strip() not in ("", "-")]
        rows.append((name, ours_spec, anchor_spec, goals, goal_text))
    # The tool's own figures that no line names, with the goal the tool gives them.
    listed = {spec.strip()[5:].split("[")[0] for _, o, a, _, _ in rows
              for spec in (o + "|" + a).split("|") if spec.strip().startswith("tool:")}
    extra = {}
    for size in sizes:
        for name, line in size.tool.items():
            if name not in listed:
                extra.setdefault(name, line)
    for name, line in extra.items():
        goal = f"{line['goal']:g}x" if line["goal"] else "-"
        rows.append((f"tovek-db {name}", f"tool:{name}", f"tool:{name}",
                     [Goal(goal)] if line["goal"] else [], goal))
        if line["peak_mb"] is not None:
            # Every command streams: its peak memory does not grow with the register.
            rows.append((f"tovek-db {name}, peak", f"tool:{name}[peak_mb]",
                         f"tool:{name}[anchor_peak_mb]", [Goal("growth<=1.2")], "growth<=1.2"))
    return rows


def table(figures, sizes):
    header = ["figure", "goal"]
    for size in sizes:
        s = short_size(size.records)
        header += [f"ours {s}", f"anchor {s}", f"ratio {s}"]
    header.append("growth")
    lines = []
    superlinear = []
    for name, ours_spec, anchor_spec, goals, goal_text in rows_of(figures, sizes):
        unit = unit_of(goals, ours_spec)
        cells = [name, goal_text]
        before = None
        growth = []
        for i, size in enumerate(sizes):
            ours, ours_unit = size.value(ours_spec, unit)
            # A command is timed only beside a figure of ours: alone it says nothing.
            anchor, anchor_unit = size.value(anchor_spec, ours_unit or unit, "anchor",
                                             commands=ours is not None)
            ratio = ours / anchor if ours is not None and anchor and ours_unit == anchor_unit else None
            verdicts = [g.met(size.records, ours, ours_unit, ratio, before) for g in goals]
            missed = " ✗" if False in verdicts else ""
            cells += [fmt(ours, ours_unit) + missed, fmt(anchor, anchor_unit),
                      fmt_ratio(ratio)]
            if i > 0 and ours is not None and before:
                factor = ours / before
                records_factor = size.records / sizes[i - 1].records
                fast = factor > records_factor * GROWTH_SLACK and records_factor > 1
                growth.append(f"×{factor:.1f}" + ("!" if fast else ""))
                if fast:
                    superlinear.append(f"{name}: {fmt(before, ours_unit)} at "
                                       f"{short_size(sizes[i - 1].records)}, {fmt(ours, ours_unit)}"
                                       f" at {short_size(size.records)}")
            elif i > 0:
                growth.append("-")
            before = ours
        cells.append(" ".join(growth) or "-")
        lines.append(cells)
    widths = [max(len(row[c]) for row in [header] + lines) for c in range(len(header))]

    def show(row):
        return "| " + " | ".join(
            cell.ljust(w) if c < 2 else cell.rjust(w) for c, (cell, w) in enumerate(zip(row, widths))
        ) + " |"

    out = [show(header), "|" + "|".join(("-" * (w + 1) + ":") if c >= 2 else "-" * (w + 2)
                                        for c, w in enumerate(widths)) + "|"]
    out += [show(row) for row in lines]
    notes = ["✗ the goal is missed at that size; ratio = ours / anchor; growth = the figure's factor "
             "from one size to the next, ! where it grows faster than the records."]
    if superlinear:
        notes.append("Faster than the records: " + "; ".join(superlinear) + ".")
    return "\n".join(out), notes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("figures", type=Path)
    parser.add_argument("results", type=Path)
    parser.add_argument("out", type=Path)
    parser.add_argument("sizes", nargs="+", type=parse_size)
    parser.add_argument("--title", default="", help="a line above the table in the file")
    args = parser.parse_args()
    figures = read_figures(args.figures)
    sizes = [Size(n, args.results / str(n)) for n in args.sizes]
    text, notes = table(figures, sizes)
    print(text)
    print()
    print("\n".join(notes))
    head = args.title + "\n\n" if args.title else ""
    args.out.write_text(head + text + "\n\n" + "\n\n".join(notes) + "\n")


if __name__ == "__main__":
    main()
