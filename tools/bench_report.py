#!/usr/bin/env python3
"""Reads Google Benchmark's JSON report of quorvelantis-bench and prints what matters as ratios,
all from that one run, with the goals each ratio is held to.

    bench_report.py REPORT.json
"""
import json
import sys

SIZES = ["1024x768", "1920x1080", "3840x2160"]
ZOOMS = [50, 409]


def load(path):
    with open(path) as f:
        report = json.load(f)
    cpu, errors, counters = {}, {}, {}
    for b in report.get("benchmarks", []):
        name = b["name"]
        if b.get("error_occurred"):
            errors[name] = b.get("error_message", "error")
            continue
        # Times are in each benchmark's own unit; microseconds here.
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
        cpu[name] = b["cpu_time"] * scale
        counters[name] = b
    return report.get("context", {}), cpu, errors, counters


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: bench_report.py REPORT.json")
    context, cpu, errors, counters = load(sys.argv[1])

    def value(name):
        if name in errors:
            return None, errors[name]
        if name not in cpu:
            return None, "not measured"
        return cpu[name], None

    columns = [(s, z) for s in SIZES for z in ZOOMS]
    header = "".join(f"{s + ' z' + str(z):>16}" for s, z in columns)

    def row(label, cell):
        cells = []
        for s, z in columns:
            text = cell(s, z)
            cells.append(f"{text:>16}")
        print(f"{label:<44}{''.join(cells)}")

    def tail(s, z):
        return f"{s}/scale:{z}"

    def ratio(a, b, s, z, digits=2):
        va, ea = value(a)
        vb, eb = value(b)
        if va is None or vb is None or vb == 0:
            return "-"
        return f"{va / vb:.{digits}f}"

    def micro(name):
        v, _ = value(name)
        return "-" if v is None else f"{v:.0f}"

    def lit(s, z):
        b = counters.get("limit/store/" + tail(s, z))
        return int(b["lit"]) if b and "lit" in b else None

    print(f"{'':<44}{header}")
    print("CPU time, microseconds")
    row("  a tick of the program (frame)", lambda s, z: micro("frame/" + tail(s, z)))
    row("  our canvas, the frame's clear included", lambda s, z: micro("canvas/ours/" + tail(s, z)))
    row("  our canvas, no clear", lambda s, z: micro("canvas/ours-noclear/" + tail(s, z)))
    row("  Cairo without antialiasing, no clear", lambda s, z: micro("canvas/cairo-noaa/" + tail(s, z)))
    row("  limit: store the lit pixels", lambda s, z: micro("limit/store/" + tail(s, z)))
    row("  limit: erase the last, store these", lambda s, z: micro("limit/erase-store/" + tail(s, z)))
    row("  limit: that, and copy the changed pixels", lambda s, z: micro("limit/frame/" + tail(s, z)))
    row("  clear and copy the whole screen (floor)", lambda s, z: micro("floor/" + s))
    row("lit pixels in a frame", lambda s, z: str(lit(s, z) or "-"))

    def per_pixel(s, z):
        v, _ = value("canvas/ours/" + tail(s, z))
        n = lit(s, z)
        return "-" if v is None or not n else f"{1000 * v / n:.1f}"

    row("our canvas, ns per lit pixel", per_pixel)
    print()

    goals = [
        ("our canvas / erase-store limit", "canvas/ours/", "limit/erase-store/", "<=", 3.0),
        ("tick / frame limit", "frame/", "limit/frame/", "<=", 3.0),
        ("Cairo without antialiasing / our canvas", "canvas/cairo-noaa/", "canvas/ours-noclear/", ">=", 8.0),
    ]
    print(f"{'goal':<44}{header}")
    summary = []
    for label, a, b, op, bound in goals:
        misses = []

        def cell(s, z, a=a, b=b, op=op, bound=bound, misses=misses):
            va, _ = value(a + tail(s, z))
            vb, _ = value(b + tail(s, z))
            if va is None or vb is None or vb == 0:
                misses.append(f"{s} z{z} (not measured)")
                return "-"
            r = va / vb
            ok = r <= bound if op == "<=" else r >= bound
            if not ok:
                misses.append(f"{s} z{z}")
            return f"{r:.2f}" + ("" if ok else " !")
        row(f"  {label} {op} {bound:g}", cell)
        summary.append((label, op, bound, misses))
    print("\nfor reference")
    row("  Cairo antialiased / our canvas", lambda s, z: ratio("canvas/cairo-aa/" + tail(s, z), "canvas/ours-noclear/" + tail(s, z), s, z, 1))
    row("  tick / floor", lambda s, z: ratio("frame/" + tail(s, z), "floor/" + s, s, z))
    print()
    for label, op, bound, misses in summary:
        verdict = "holds everywhere" if not misses else "misses at " + ", ".join(misses)
        print(f"{label} {op} {bound:g}: {verdict}")


if __name__ == "__main__":
    main()
