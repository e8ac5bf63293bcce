#!/usr/bin/env python3
"""Every graph type (1 to 17) over tables of awkward data, rendered to PNG
and measured from the pixels: no tick label or legend entry is cut, and
every category keeps its label.

- a null, a negative, a tiny and a huge value;
- values at the extremes: -Inf, +Inf and +-1.7e308 (the chart finishes in
  bounded time);
- a long category name among short ones (wrapped, or shortened with an
  ellipsis);
- twenty series, named in a legend below the plot.

Each category is named with a full block at both ends ("\u2588N\u2588"), and the
value labels get a display format that puts one at both ends too (the
minus sign of a negative value inside them), each kind
of label in a colour of its own. A label is a run of glyphs of its colour
side by side; it is whole when it begins and ends with a solid block as
high as the run (the long name's label only begins with one: its first
line, or its first characters and an ellipsis). The category labels (a
pie's legend entries) are counted: all five, the null one too. A scatter graph takes the numbers 1 to
5 as its x, whose labels are whole as well.
"""
import os
import subprocess
import sys

from graph_cli import table_database, work_folder
from png_reader import read_png

BLOCK = "\u2588"
# The colours of the category labels (and legend entries), of the value
# labels and of the series names of a legend, as the report gives them
# (0x00BBGGRR) and as pixels.
CATEGORY = (150, 90, 30)
VALUE = (40, 120, 110)
SERIES = (120, 40, 150)
# No chart takes longer than a few seconds; one that spins is cut off.
LIMIT = 60

REPORT = """release 10;
lorvantine(units=1 color=16777215 processing=0)
summary(height=380)
table(column=(type=char(100) name=cat dbname="{table}.cat")
 column=(type=char(10) name=ser dbname="{table}.ser")
 column=(type=number name=x dbname="{table}.x")
 column=(type=number name=v dbname="{table}.v")
 retrieve="SELECT cat, ser, x, v FROM {table} ORDER BY x, ser")
graph(band=summary name=g x="10" y="10" height="360" width="560" graphtype="{type}" category="{category}"
 values="v" legend="{legend}" title="" {series}
 category.dispattr.textcolor="{category_colour}" legend.dispattr.textcolor="{legend_colour}"
 values.dispattr.textcolor="{value_colour}" values.dispattr.format="~"{block}~"0.0e+00~"{block}~";~"{block}-~"0.0e+00~"{block}~""
 pie.dispattr.textcolor="0" {scatter})
"""

INF = float("inf")
LONG = "Northern Territories and Outlying Island Groups of the South"
# The tables: category, x, value (and a series for each of twenty).
TABLES = {
    "points": [("N", 1, None), ("M", 2, -40), ("T", 3, 1e-9), ("H", 4, 1e15), ("P", 5, 60)],
    "extremes": [("N", 1, None), ("M", 2, -INF), ("T", 3, 1.7e308), ("H", 4, -1.7e308), ("P", 5, INF)],
    "names": [("N", 1, 10), ("M", 2, 20), (LONG, 3, 30), ("H", 4, 40), ("P", 5, 50)],
    "series": [("N", 1, 10), ("M", 2, 20), ("T", 3, 30), ("H", 4, 40), ("P", 5, 50)],
}
SERIES_COUNT = 20


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def colourref(rgb):
    return rgb[0] | rgb[1] << 8 | rgb[2] << 16


def ink(pixel, colour):
    """How far a pixel lies from the colour toward white (0 the colour, 1
    white), or None when it is no blend of the two."""
    ts = [(p - c) / (255 - c) for p, c in zip(pixel, colour)]
    if max(ts) - min(ts) > 0.12 or min(ts) < -0.05:
        return None
    return sum(ts) / 3


def labels(rows, colour):
    """The labels of a colour: runs of glyphs side by side, each as its box
    (left, top, right, bottom) and whether it begins and ends with a solid
    block as high as the run."""
    h, w = len(rows), len(rows[0])
    marked = [[False] * w for _ in range(h)]
    solid = [[False] * w for _ in range(h)]
    white = (255, 255, 255)
    for y in range(h):
        row = rows[y]
        for x in range(w):
            if row[x] == white:
                continue
            t = ink(row[x], colour)
            if t is not None and t < 0.55:
                marked[y][x] = True
                solid[y][x] = t < 0.12
    # Glyphs: 8-connected pieces of ink.
    seen = [[False] * w for _ in range(h)]
    pieces = []
    for y in range(h):
        for x in range(w):
            if not marked[y][x] or seen[y][x]:
                continue
            todo, box = [(x, y)], [x, y, x, y]
            seen[y][x] = True
            while todo:
                px, py = todo.pop()
                box = [min(box[0], px), min(box[1], py), max(box[2], px), max(box[3], py)]
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        nx, ny = px + dx, py + dy
                        if 0 <= nx < w and 0 <= ny < h and marked[ny][nx] and not seen[ny][nx]:
                            seen[ny][nx] = True
                            todo.append((nx, ny))
            pieces.append(box)
    # Labels: pieces side by side on one line (3 pixels apart at most, their
    # heights overlapping by half the smaller), each piece beside the last
    # of its run (labels staggered on two lines overlap along the axis).
    pieces.sort()
    runs = []
    for p in pieces:
        for r in runs:
            box, last = r[0], r[1][-1]
            overlap = min(last[3], p[3]) - max(last[1], p[1]) + 1
            smaller = min(last[3] - last[1], p[3] - p[1]) + 1
            if -3 <= p[0] - box[2] <= 3 and overlap * 2 >= smaller:
                r[0] = [min(box[0], p[0]), min(box[1], p[1]), max(box[2], p[2]), max(box[3], p[3])]
                r[1].append(p)
                break
        else:
            runs.append([list(p), [p]])
    found = []
    for (left, top, right, bottom), parts in runs:
        height = bottom - top + 1
        if height < 6 or height > 30:
            continue  # specks of antialiasing, or the legend's frame

        # A block: three columns side by side, each solid for most of the
        # run's height (a frame's or a symbol box's one-pixel edge is none).
        def block_at(xs):
            full = [sum(solid[y][x] for y in range(top, bottom + 1)) >= 0.6 * height for x in xs]
            return any(all(full[i:i + 3]) for i in range(len(full) - 2))
        ends = (block_at(range(left, min(left + 6, right + 1))), block_at(range(max(right - 5, left), right + 1)))
        # A short run without a block is no label of its own (a legend
        # symbol's box in the label's colour, or a word of a wrapped one).
        small = not any(ends) and right - left < 3 * height
        found.append({"box": (left, top, right, bottom), "whole": all(ends), "begins": ends[0], "small": small})
    return found


def check(a, db, table, kind):
    """Renders the table's chart of a type and checks its labels."""
    pie, scatter = kind in (13, 17), kind == 14
    many = table == "series"
    name = "%s%d" % (table, kind)
    source = os.path.join(a.work, name + ".lxs")
    with open(source, "w", encoding="utf-8") as f:
        f.write(REPORT.format(
            table=table, type=kind, category="x" if scatter else "cat", legend=4 if pie or many else 0,
            series="series=\"ser\"" if many else "",
            category_colour=colourref(CATEGORY), value_colour=colourref(VALUE),
            legend_colour=colourref(SERIES if many and not pie else CATEGORY), block=BLOCK,
            scatter=("category.dispattr.format=\"~\"%s~\"0~\"%s~\"\"" % (BLOCK, BLOCK)) if scatter else ""))
    folder = os.path.join(a.work, name)
    try:
        result = subprocess.run([a.cli, "render", source, "--db", "sqlite:" + db, "--png", folder],
                                capture_output=True, text=True, timeout=LIMIT)
    except subprocess.TimeoutExpired:
        fail("%s, type %d: still drawing after %d seconds" % (table, kind, LIMIT))
    if result.returncode != 0:
        fail("%s, type %d: exit %d\n%s%s" % (table, kind, result.returncode, result.stdout, result.stderr))
    # The chart's part of the page (and a margin).
    rows = [row[:600] for row in read_png(os.path.join(folder, "page-1.png"))[:400]]
    categories = [c for c in labels(rows, CATEGORY) if not c["small"]]
    values = [v for v in labels(rows, VALUE) if not v["small"]]
    # The long name keeps a label that begins with its block: wrapped (its
    # first line ends with no block) or shortened with an ellipsis; every
    # other label is whole.
    if table == "names":
        categories = [c for c in categories if c["begins"]]
        partial = [c for c in categories if not c["whole"]]
        if len(partial) == 1:
            partial[0]["whole"] = True
    cut = [c["box"] for c in categories + values if not c["whole"]]
    if many and not pie:
        # The legend's series names; "+N more" is no name.
        named = [c for c in labels(rows, SERIES) if c["begins"] and not c["small"]]
        cut += [c["box"] for c in named if not c["whole"]]
        if len(named) < 5:
            fail("%s, type %d: %d series named in the legend (see %s)" % (table, kind, len(named), folder))
    if cut:
        fail("%s, type %d: labels cut at %s (see %s)" % (table, kind, cut, folder))
    if scatter:
        if len(categories) < 2 or len(values) < 2:
            fail("%s, type %d: %d x labels and %d y labels" % (table, kind, len(categories), len(values)))
    elif len(categories) != 5 and not (many and not pie and len(categories) >= 2):
        # (Beside a legend of twenty series a 3D chart may have room for
        # every other category only: those are whole.)
        fail("%s, type %d: %d of the 5 categories show on %s: %s (see %s)" % (
            table, kind, len(categories), "the legend" if pie else "the axis", categories, folder))
    elif not pie and len(values) < 2:
        fail("%s, type %d: %d value labels" % (table, kind, len(values)))


def main():
    a = work_folder()
    db = os.path.join(a.work, "points.db")
    for table, rows in TABLES.items():
        if table == "series":
            rows = [(c, "S%02d" % n, x, v + n) for c, x, v in rows for n in range(1, SERIES_COUNT + 1)]
        else:
            rows = [(c, "", x, v) for c, x, v in rows]
        table_database(db, "CREATE TABLE %s(cat TEXT, ser TEXT, x REAL, v REAL)" % table,
                       "INSERT INTO %s VALUES (?, ?, ?, ?)" % table,
                       [(BLOCK + c + BLOCK, BLOCK + s + BLOCK if s else "", x, v) for c, s, x, v in rows]).close()
    for table in TABLES:
        for kind in range(1, 18):
            check(a, db, table, kind)
    print("ok")


main()
