#!/usr/bin/env python3
"""Every graph type (1 to 17) over a table with a null, a negative, a tiny
and a huge value, rendered to PNG and measured from the pixels: no tick
label or legend entry is cut, and every category is on its axis.

Each category is named with a full block at both ends ("\u2588N\u2588"), and the
value labels get a display format that puts one at both ends too, each kind
of label in a colour of its own. A label is a run of glyphs of its colour
side by side; it is whole when it begins and ends with a solid block as
high as the run. The category labels (a pie's legend entries) are counted:
all five, the null one too. A scatter graph takes the numbers 1 to 5 as its
x, whose labels are whole as well.
"""
import os
import subprocess
import sys

from graph_cli import table_database, work_folder
from png_reader import read_png

BLOCK = "\u2588"
# The colours of the category labels (and legend entries) and of the value
# labels, as the report gives them (0x00BBGGRR) and as pixels.
CATEGORY = (150, 90, 30)
VALUE = (40, 120, 110)

REPORT = """release 10;
lorvantine(units=1 color=16777215 processing=0)
summary(height=380)
table(column=(type=char(10) name=cat dbname="points.cat")
 column=(type=number name=x dbname="points.x")
 column=(type=number name=v dbname="points.v")
 retrieve="SELECT cat, x, v FROM points ORDER BY x")
graph(band=summary name=g x="10" y="10" height="360" width="560" graphtype="{type}" category="{category}"
 values="v" legend="{legend}" title=""
 category.dispattr.textcolor="{category_colour}" legend.dispattr.textcolor="{category_colour}"
 values.dispattr.textcolor="{value_colour}" values.dispattr.format="~"{block}~"0.0e+00~"{block}~""
 pie.dispattr.textcolor="0" {scatter})
"""

ROWS = [("N", 1, None), ("M", 2, -40), ("T", 3, 1e-9), ("H", 4, 1e15), ("P", 5, 60)]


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
    for y in range(h):
        for x in range(w):
            t = ink(rows[y][x], colour)
            if t is not None and t < 0.75:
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
    # heights overlapping by half the smaller).
    pieces.sort()
    runs = []
    for p in pieces:
        for r in runs:
            overlap = min(r[3], p[3]) - max(r[1], p[1]) + 1
            smaller = min(r[3] - r[1], p[3] - p[1]) + 1
            if -3 <= p[0] - r[2] <= 3 and overlap * 2 >= smaller:
                r[:] = [min(r[0], p[0]), min(r[1], p[1]), max(r[2], p[2]), max(r[3], p[3])]
                break
        else:
            runs.append(list(p))
    found = []
    for left, top, right, bottom in runs:
        height = bottom - top + 1
        if height < 6 or height > 30:
            continue  # specks of antialiasing, or the legend's frame

        # A block: three columns side by side, each solid for most of the
        # run's height (a frame's or a symbol box's one-pixel edge is none).
        def block_at(xs):
            full = [sum(solid[y][x] for y in range(top, bottom + 1)) >= 0.6 * height for x in xs]
            return any(all(full[i:i + 3]) for i in range(len(full) - 2))
        ends = (block_at(range(left, min(left + 6, right + 1))), block_at(range(max(right - 5, left), right + 1)))
        if not any(ends) and right - left < 3 * height:
            continue  # no label: a legend symbol's box in the label's colour
        found.append(((left, top, right, bottom), all(ends)))
    return found


def main():
    a = work_folder()
    db = os.path.join(a.work, "points.db")
    table_database(db, "CREATE TABLE points(cat TEXT, x REAL, v REAL)", "INSERT INTO points VALUES (?, ?, ?)",
                   [(BLOCK + c + BLOCK, x, v) for c, x, v in ROWS]).close()
    for kind in range(1, 18):
        pie, scatter = kind in (13, 17), kind == 14
        source = os.path.join(a.work, "type%d.lxs" % kind)
        with open(source, "w", encoding="utf-8") as f:
            f.write(REPORT.format(
                type=kind, category="x" if scatter else "cat", legend=4 if pie else 0,
                category_colour=colourref(CATEGORY), value_colour=colourref(VALUE), block=BLOCK,
                scatter=("category.dispattr.format=\"~\"%s~\"0~\"%s~\"\"" % (BLOCK, BLOCK)) if scatter else ""))
        folder = os.path.join(a.work, "type%d" % kind)
        result = subprocess.run([a.cli, "render", source, "--db", "sqlite:" + db, "--png", folder],
                                capture_output=True, text=True)
        if result.returncode != 0:
            fail("type %d: exit %d\n%s%s" % (kind, result.returncode, result.stdout, result.stderr))
        rows = read_png(os.path.join(folder, "page-1.png"))
        categories, values = labels(rows, CATEGORY), labels(rows, VALUE)
        cut = [box for box, whole in categories + values if not whole]
        if cut:
            fail("type %d: labels cut at %s (see %s)" % (kind, cut, folder))
        if scatter:
            if len(categories) < 2 or len(values) < 2:
                fail("type %d: %d x labels and %d y labels" % (kind, len(categories), len(values)))
        elif len(categories) != len(ROWS):
            fail("type %d: %d of the %d categories show on %s: %s (see %s)" % (
                kind, len(categories), len(ROWS), "the legend" if pie else "the axis", categories, folder))
        elif not pie and len(values) < 2:
            fail("type %d: %d value labels" % (kind, len(values)))
    print("ok")


main()
