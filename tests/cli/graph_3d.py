#!/usr/bin/env python3
"""Graph objects of the 3D chart types, rendered to PNG pages by the
command line and checked from the pixels (series 1 red, series 2 green,
their shaded faces in the darker halves of the colours).

- 3D column, two series: the red columns stand in front, left to right
  as tall as their values say, each with its shaded side
  face to its right; the green series lies one slot deeper, up and to the
  right of the red one; the floor wall is shaded grey.
- 3D bar: the red bars run from the value axis as long as their values
  say, the first category at the bottom.
- 3D line: the rising pieces of the ribbons show in the series' colours,
  the falling ones their shaded tops: the green one from the first
  category to the second, the red one from the second to the third.
- 3D area of 5, -5 and 3: two solids meet at the baseline halfway between
  the first two points, one above it and one below.
- 3D pie of 1 and 3: the red top face is a third of the green one and lies
  to the upper right of the centre; the green slice's curved side shows
  under it in the shade.
"""
import argparse
import os
import shutil
import sqlite3

from graph_cli import fail, run
from png_reader import read_png

RED, GREEN = (255, 0, 0), (0, 255, 0)
DARK_RED, DARK_GREEN = (127, 0, 0), (0, 127, 0)
GREY = (127, 127, 127)

ROWS = [
    # chart, category, series, y
    ("two", "A", "s1", 40), ("two", "A", "s2", 60), ("two", "B", "s1", 80), ("two", "B", "s2", 20),
    ("two", "C", "s1", 30), ("two", "C", "s2", 50),
    ("line", "A", "s1", 40), ("line", "B", "s1", 50), ("line", "C", "s1", 10),
    ("line", "A", "s2", 60), ("line", "B", "s2", 20), ("line", "C", "s2", 30),
    ("area", "A", "s1", 5), ("area", "B", "s1", -5), ("area", "C", "s1", 3),
    ("pie", "A", "s1", 1), ("pie", "B", "s1", 3),
]

REPORT = """release 10;
lorvantine(units=1 color=16777215 processing=0)
header(height=10)
detail(height=1)
summary(height=430)
footer(height=10)
table(column=(type=char(10) name=cat dbname="points.cat")
 column=(type=char(10) name=ser dbname="points.ser")
 column=(type=number name=y dbname="points.y")
 retrieve="SELECT cat, ser, y FROM points WHERE chart = '{rows}' ORDER BY ser, cat")
graph(band=summary name=g x="10" y="10" height="400" width="500" graphtype="{type}" title="" {data} legend="0")
"""

# Report graph types: 3 3D bar, 8 3D column, 15 3D area, 16 3D line, 17 3D pie.
SERIES = 'category="cat" series="ser" values="sum(y for graph)"'
CHARTS = {
    "column": ("8", "two", SERIES),
    "bar": ("3", "two", SERIES),
    "line": ("16", "line", SERIES),
    "area": ("15", "area", SERIES),
    "pie": ("17", "pie", 'category="cat" values="sum(y for graph)"'),
}


def render(cli, work, db, chart):
    kind, rows, data = CHARTS[chart]
    source = os.path.join(work, chart + ".lxs")
    with open(source, "w") as f:
        f.write(REPORT.format(rows=rows, type=kind, data=data))
    folder = os.path.join(work, chart)
    run([cli, "render", source, "--db", "sqlite:" + db, "--png", folder])
    return read_png(os.path.join(folder, "page-1.png"))


def pixels(rows, color):
    return [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p == color]


def box(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def groups(rows, color, min_height=5):
    """Runs of adjacent x columns holding the colour over more than
    min_height rows: (left, right)."""
    width, found, start = len(rows[0]), [], None
    for x in range(width + 1):
        ys = [y for y in range(len(rows)) if x < width and rows[y][x] == color]
        tall = bool(ys) and max(ys) - min(ys) > min_height
        if tall and start is None:
            start = x
        elif not tall and start is not None:
            found.append((start, x - 1))
            start = None
    return found


def extent_at(rows, x, color):
    ys = [y for y in range(len(rows)) if rows[y][x] == color]
    return (min(ys), max(ys)) if ys else None


def check_column(rows):
    red = groups(rows, RED)
    if len(red) != 3:
        fail("column: %d red columns: %s" % (len(red), red))
    heights, centres = [], []
    for left, right in red:
        # The tallest red of the column: its front and its top face.
        top, bottom = max((extent_at(rows, x, RED) for x in range(left, right + 1)), key=lambda e: e[1] - e[0])
        heights.append(bottom - top)
        foot = [x for x in range(left, right + 1) if rows[bottom - 2][x] == RED]
        centres.append((min(foot) + max(foot)) / 2)
        # The shaded side face right of the front face.
        mid = (top + bottom) // 2
        end = left
        while rows[mid][end] != RED:
            end += 1
        while rows[mid][end] == RED:
            end += 1
        if DARK_RED not in rows[mid][end:end + 3]:
            fail("column: no shaded side right of the red column at %d..%d" % (left, right))
    # Every column shows a top face of the same depth: the differences of
    # the heights follow the values (80 - 40 against 80 - 30).
    ratio = (heights[1] - heights[0]) / (heights[1] - heights[2])
    if abs(ratio - 40 / 50) > 0.08:
        fail("column: heights %s do not follow 40, 80, 30" % heights)
    gaps = [centres[1] - centres[0], centres[2] - centres[1]]
    if abs(gaps[0] - gaps[1]) > 3:
        fail("column: the categories are not evenly spaced: %s" % centres)
    r, g = box(pixels(rows, RED)), box(pixels(rows, GREEN))
    if not (g[0] > r[0] and g[3] < r[3]):
        fail("column: the green series %s is not behind the red one %s (up and to the right)" % (g, r))
    floor = pixels(rows, GREY)
    if not floor or box(floor)[3] < r[3] - 2:
        fail("column: no shaded floor under the columns")


def check_bar(rows):
    # Rows holding a long red run, from the bottom up; a bar's lowest row
    # is the lower edge of its front face (its top face lies above the
    # front's outline).
    bars = []
    last = None
    for y in range(len(rows) - 1, -1, -1):
        xs = [x for x, p in enumerate(rows[y]) if p == RED]
        if len(xs) <= 10:
            continue
        if last is None or last - y > 3:
            # A few rows up: the lower edge may slope a little.
            xs = [x for x, p in enumerate(rows[y - 4]) if p == RED]
            bars.append((y, min(xs), max(xs), max(xs) - min(xs)))
        last = y
    if len(bars) != 3:
        fail("bar: %d red bars: %s" % (len(bars), bars))
    lengths = [b[3] for b in bars]
    for value, length in zip((40, 80, 30), lengths):
        if abs(length - value / 80 * lengths[1]) > max(3, 0.06 * lengths[1]):
            fail("bar: bars from the bottom up are %s long, not as 40, 80, 30" % lengths)
    # They start on the value axis, which the view slants a little: the
    # starts lie on one line.
    if abs((bars[0][1] - bars[1][1]) - (bars[1][1] - bars[2][1])) > 3:
        fail("bar: the bars do not start at the value axis: %s" % bars)


def check_line(rows):
    for color in (RED, GREEN):
        if not pixels(rows, color):
            fail("line: no ribbon of %s" % (color,))
    dg, dr = box(pixels(rows, DARK_GREEN)), box(pixels(rows, DARK_RED))
    # Green falls from A to B, red from B to C.
    if not dg[2] < dr[2] or not dg[0] < dr[0]:
        fail("line: the green fall %s does not come before the red one %s" % (dg, dr))
    for color, name in ((DARK_GREEN, "green"), (DARK_RED, "red")):
        pts = pixels(rows, color)
        left, right = min(pts), max(pts)
        if not left[1] < right[1]:
            fail("line: the %s shaded piece does not fall to the right: %s %s" % (name, left, right))


def check_area(rows):
    red = pixels(rows, RED)
    low = max(red, key=lambda p: p[1])  # the -5 point
    left = min(p[0] for p in red)
    # The baseline: where the first solid ends below and the second begins.
    first = [p for p in red if p[0] < left + (low[0] - left) / 3]
    base = max(p[1] for p in first)
    upper = [x for x, p in enumerate(rows[base - 2]) if p == RED and x < low[0]]
    lower = [x for x, p in enumerate(rows[base + 3]) if p == RED and x < low[0]]
    if not upper or not lower:
        fail("area: no solid above or below the baseline at y %d" % base)
    middle = (left + low[0]) / 2
    if abs(max(upper) - middle) > 8 or abs(min(lower) - middle) > 8:
        fail("area: the solids meet at %d and %d, not halfway (%.0f) between %d and %d" %
             (max(upper), min(lower), middle, left, low[0]))
    if not low[1] > base + 20:
        fail("area: the -5 point at %s is not below the baseline %d" % (low, base))


def check_pie(rows):
    red, green = pixels(rows, RED), pixels(rows, GREEN)
    if not red or not green:
        fail("pie: no slices")
    ratio = len(red) / len(green)
    if abs(ratio - 1 / 3) > 0.06:
        fail("pie: the top faces are %d red and %d green pixels, not 1:3" % (len(red), len(green)))
    left, top, right, bottom = box(red + green)
    cx, cy = (left + right) / 2, (top + bottom) / 2
    rb = box(red)
    if not ((rb[0] + rb[2]) / 2 > cx and (rb[1] + rb[3]) / 2 < cy):
        fail("pie: the red slice %s is not at the upper right of %.0f,%.0f" % (rb, cx, cy))
    side = pixels(rows, DARK_GREEN)
    if not side or box(side)[3] <= bottom:
        fail("pie: no shaded curved side under the green slice")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    db = os.path.join(args.work, "points.db")
    with sqlite3.connect(db) as con:
        con.execute("CREATE TABLE points(chart TEXT, cat TEXT, ser TEXT, y REAL)")
        con.executemany("INSERT INTO points VALUES (?, ?, ?, ?)", ROWS)
    checks = {"column": check_column, "bar": check_bar, "line": check_line, "area": check_area, "pie": check_pie}
    for chart, check in checks.items():
        check(render(args.cli, args.work, db, chart))
    print("ok")


if __name__ == "__main__":
    main()
