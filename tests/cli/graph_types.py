#!/usr/bin/env python3
"""Graph objects of each flat chart type, rendered to PNG pages by the
command line and checked from the pixels: where the columns, bars, slices
and symbols are and what colour they are (series 1 red, series 2 green).

- Column, two series: each category's red column left of its green one,
  their heights in the ratio of the values.
- Stacked bar: the second series' green segment continues the red one to
  the right, as long as its value says.
- Line with symbols: series 1 shows hollow red boxes, series 2 green
  crosses, one on each point, higher for larger values.
- Scatter: the boxes sit at their x and y, in the ratios of the values.
- Pie of 1 and 3: a red quarter from 12 to 3 o'clock, the rest green.
- The line chart again with category drop lines, dotted value grid lines
  and a manual scale of 0 to 100: a solid line drops from each point to
  the category axis, a dotted one crosses the plot at 50, where the
  second point lies.
- Area: the higher series' area shows on top at each category.
- Bar, two series: every bar starts at the value axis, as long as its
  value says.
- Bars and columns with 3D objects (grouped and stacked): the side face
  beside a front is as wide as the oblique offset of the front's width,
  trunc(sqrt(w * w / 2)) / 2; stacked columns, with and without 3D
  objects, put the second segment on the first, 30 against 20.
"""
import math
import os
import subprocess
import sys

from graph_cli import table_database, work_folder
from png_reader import read_png

RED, GREEN, WHITE = (255, 0, 0), (0, 255, 0), (255, 255, 255)

ROWS = [
    # chart, category, series, x, y
    ("column", "A", "s1", 0, 40), ("column", "A", "s2", 0, 60),
    ("column", "B", "s1", 0, 80), ("column", "B", "s2", 0, 20),
    ("stacked", "A", "s1", 0, 20), ("stacked", "A", "s2", 0, 30),
    ("line", "A", "s1", 0, 10), ("line", "B", "s1", 0, 50), ("line", "C", "s1", 0, 30),
    ("line", "A", "s2", 0, 40), ("line", "B", "s2", 0, 20), ("line", "C", "s2", 0, 60),
    ("scatter", "", "s1", 10, 10), ("scatter", "", "s1", 80, 40), ("scatter", "", "s1", 40, 80),
    ("pie", "A", "s1", 0, 1), ("pie", "B", "s1", 0, 3),
]

REPORT = """release 10;
lorvantine(units=1 color=16777215 processing=0)
header(height=10)
detail(height=1)
summary(height=330)
footer(height=10)
table(column=(type=char(10) name=cat dbname="points.cat")
 column=(type=char(10) name=ser dbname="points.ser")
 column=(type=number name=x dbname="points.x")
 column=(type=number name=y dbname="points.y")
 retrieve="SELECT cat, ser, x, y FROM points WHERE chart = '{chart}' ORDER BY ser, cat, x")
graph(band=summary name=g x="10" y="10" height="300" width="400" graphtype="{type}" title="{chart}" {data} legend="0")
"""

# Report graph types: 5 stacked bar, 7 column, 12 line, 13 pie, 14 scatter.
SERIES = 'category="cat" series="ser" values="sum(y for graph)"'
CHARTS = {
    "column": ("7", 'category="cat" series="ser" values="sum(y for graph)"'),
    "stacked": ("5", 'category="cat" series="ser" values="sum(y for graph)"'),
    "line": ("12", 'category="cat" series="ser" values="sum(y for graph)"'),
    "scatter": ("14", 'category="x" series="ser" values="sum(y for graph)"'),
    "pie": ("13", 'category="cat" values="sum(y for graph)"'),
    "styled": ("12", 'category="cat" series="ser" values="sum(y for graph)" category.droplines="1" '
                     'values.majorgridline="3" values.autoscale="0" values.maximumvalue="100"'),
    # 1 area, 2 bar, 4 bar with 3D objects, 6 stacked bar with 3D objects,
    # 9 column with 3D objects, 10 stacked column, 11 stacked column with 3D
    # objects.
    "area": ("1", SERIES),
    "bar": ("2", SERIES),
    "solidbar": ("4", SERIES),
    "solidstackedbar": ("6", SERIES),
    "solidcolumn": ("9", SERIES),
    "stackedcolumn": ("10", SERIES),
    "solidstackedcolumn": ("11", SERIES),
}
# The rows each chart draws (its own by default).
TABLE = {"styled": "line", "area": "line", "bar": "column", "solidbar": "column", "solidcolumn": "column",
         "solidstackedbar": "stacked", "stackedcolumn": "stacked", "solidstackedcolumn": "stacked"}
DARK_GREEN = (0, 127, 0)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def render(cli, work, db, chart):
    kind, data = CHARTS[chart]
    table = TABLE.get(chart, chart)
    source = os.path.join(work, chart + ".lxs")
    with open(source, "w") as f:
        f.write(REPORT.format(chart=table, type=kind, data=data))
    folder = os.path.join(work, chart)
    result = subprocess.run([cli, "render", source, "--db", "sqlite:" + db, "--png", folder],
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail("render %s: exit %d\n%s%s" % (chart, result.returncode, result.stdout, result.stderr))
    return read_png(os.path.join(folder, "page-1.png"))


def runs(rows, y, color):
    """The runs of a colour along row y: (first x, last x)."""
    found, start = [], None
    for x, pixel in enumerate(rows[y] + [None]):
        if pixel == color and start is None:
            start = x
        elif pixel != color and start is not None:
            found.append((start, x - 1))
            start = None
    return found


def columns(rows, color):
    """Columns of a colour taller than 5 pixels: (left, right, top, bottom)."""
    width, found, current = len(rows[0]), [], None
    for x in range(width + 1):
        ys = [y for y in range(len(rows)) if x < width and rows[y][x] == color]
        if ys and max(ys) - min(ys) > 5:
            current = [x, x, min(ys), max(ys)] if current is None else [current[0], x, min(current[2], min(ys)),
                                                                        max(current[3], max(ys))]
        elif current is not None:
            found.append(tuple(current))
            current = None
    return found


def centres(rows, side, marked):
    """Centres (x, y) of the side x side squares for which marked(x, y, r)
    holds, r being half the side."""
    h, w, r = len(rows), len(rows[0]), side // 2
    return [(x, y) for y in range(r, h - r) for x in range(r, w - r) if marked(x, y, r)]


def hollow_boxes(rows, color, side=7):
    """Centres of squares whose outline is the colour."""
    def marked(x, y, r):
        edge = [(x + k, y - r) for k in range(-r, r + 1)] + [(x + k, y + r) for k in range(-r, r + 1)] + \
               [(x - r, y + k) for k in range(-r, r + 1)] + [(x + r, y + k) for k in range(-r, r + 1)]
        return all(rows[py][px] == color for px, py in edge)
    return centres(rows, side, marked)


def crosses(rows, color, side=7):
    """Centres of X marks of the colour: both diagonals through the centre."""
    return centres(rows, side, lambda x, y, r: all(
        rows[y + k][x + k] == color and rows[y - k][x + k] == color for k in range(-r, r + 1)))


def check_column(rows):
    red, green = columns(rows, RED), columns(rows, GREEN)
    if len(red) != 2 or len(green) != 2:
        fail("column: %d red and %d green columns: %s %s" % (len(red), len(green), red, green))
    for (r, g) in zip(red, green):
        if not r[1] < g[0]:
            fail("column: a red column is not left of its green one: %s %s" % (r, g))
    bottom = red[0][3]
    heights = [bottom - c[2] for c in (red[0], green[0], red[1], green[1])]
    for value, height in zip((40, 60, 80, 20), heights):
        if abs(height - value / 80 * heights[2]) > 3:
            fail("column: heights %s do not follow 40, 60, 80, 20" % heights)


def check_stacked(rows):
    red = columns(rows, RED)
    if len(red) < 1:
        fail("stacked: no red bar")
    y = (red[0][2] + red[0][3]) // 2
    r, g = runs(rows, y, RED), runs(rows, y, GREEN)
    if len(r) != 1 or len(g) != 1:
        fail("stacked: row %d has red %s and green %s" % (y, r, g))
    (r0, r1), (g0, g1) = r[0], g[0]
    if not 0 < g0 - r1 <= 3:
        fail("stacked: green (%d..%d) does not continue red (%d..%d)" % (g0, g1, r0, r1))
    if abs((g1 - g0 + 1) / (r1 - r0 + 1) - 1.5) > 0.08:
        fail("stacked: segments of 20 and 30 are %d and %d wide" % (r1 - r0 + 1, g1 - g0 + 1))


def check_line(rows):
    boxes, marks = hollow_boxes(rows, RED), crosses(rows, GREEN)
    if len(boxes) != 3 or len(marks) != 3:
        fail("line: %d red boxes and %d green crosses: %s %s" % (len(boxes), len(marks), boxes, marks))
    boxes.sort()
    marks.sort()
    for b, m in zip(boxes, marks):
        if b[0] != m[0]:
            fail("line: the symbols of a category are not above each other: %s %s" % (b, m))
    # Screen y grows downward: 50 above 30 above 10; 60 above 40 above 20.
    if not boxes[1][1] < boxes[2][1] < boxes[0][1]:
        fail("line: the red boxes are not at 10, 50, 30: %s" % boxes)
    if not marks[2][1] < marks[0][1] < marks[1][1]:
        fail("line: the green crosses are not at 40, 20, 60: %s" % marks)
    span = boxes[0][1] - boxes[1][1]
    if abs((boxes[0][1] - boxes[2][1]) / span - 0.5) > 0.03:
        fail("line: 30 does not lie halfway between 10 and 50: %s" % boxes)


def check_scatter(rows):
    boxes = hollow_boxes(rows, RED)
    if len(boxes) != 3:
        fail("scatter: %d red boxes: %s" % (len(boxes), boxes))
    boxes.sort()
    (x10, y10), (x40, y80), (x80, y40) = boxes
    if abs((x40 - x10) / (x80 - x10) - 30 / 70) > 0.03:
        fail("scatter: x positions %s are not at 10, 40, 80" % boxes)
    if abs((y10 - y40) / (y10 - y80) - 30 / 70) > 0.03:
        fail("scatter: y positions %s are not at 10, 40, 80" % boxes)


def check_pie(rows):
    pts = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p in (RED, GREEN)]
    if not pts:
        fail("pie: no slices")
    left, right = min(p[0] for p in pts), max(p[0] for p in pts)
    top, bottom = min(p[1] for p in pts), max(p[1] for p in pts)
    cx, cy, d = (left + right) // 2, (top + bottom) // 2, (right - left) // 4
    expected = {(cx + d, cy - d): RED, (cx - d, cy - d): GREEN, (cx - d, cy + d): GREEN, (cx + d, cy + d): GREEN,
                (cx + 3, cy - d): RED, (cx - 3, cy - d): GREEN, (cx + d, cy - 3): RED, (cx + d, cy + 3): GREEN}
    for (x, y), color in expected.items():
        if rows[y][x] != color:
            fail("pie: at %d,%d (centre %d,%d) the colour is %s, not %s" % (x, y, cx, cy, rows[y][x], color))
    reds = sum(1 for x, y in pts if rows[y][x] == RED)
    if abs(reds / (len(pts) - reds) - 1 / 3) > 0.03:
        fail("pie: %d red and %d green pixels are not 1 to 3" % (reds, len(pts) - reds))


def check_styled(rows):
    BLACK = (0, 0, 0)
    boxes = sorted(hollow_boxes(rows, RED))
    if len(boxes) != 3:
        fail("styled: %d red boxes: %s" % (len(boxes), boxes))
    (xa, ya), (xb, yb), (xc, yc) = boxes
    # 30 lies at 0.3 of the axis's 0..100, 50 at half of it.
    axis = ya + (ya - yb) * 10 / 40  # the y of 0 from the boxes at 10 and 50
    if abs((axis - yc) / (axis - yb) - 30 / 50) > 0.03:
        fail("styled: the boxes %s are not at 10, 50, 30 on a scale to 100" % boxes)
    below = [rows[y][xb] for y in range(yb + 5, int(axis) - 1)]
    if below.count(BLACK) < 0.9 * len(below):
        fail("styled: no drop line below the second point (%d of %d black)" % (below.count(BLACK), len(below)))
    grid = [rows[yb][x] for x in range(xa + 5, xb - 5)] + [rows[yb][x] for x in range(xb + 5, xc - 5)]
    dark = sum(1 for p in grid if p == BLACK)
    if not 0.25 * len(grid) < dark < 0.8 * len(grid):
        fail("styled: the row of 50 has %d black pixels of %d, no dotted grid line" % (dark, len(grid)))


def check_area(rows):
    # Series 1 (red) 10, 50, 30 and series 2 (green) 40, 20, 60: the higher
    # area shows on top at each category.
    pts = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p in (RED, GREEN)]
    if not pts:
        fail("area: no areas")
    left, right = min(p[0] for p in pts), max(p[0] for p in pts)
    for x, color in ((left + 2, GREEN), ((left + right) // 2, RED), (right - 2, GREEN)):
        top = next((rows[y][x] for y in range(len(rows)) if rows[y][x] in (RED, GREEN)), None)
        if top != color:
            fail("area: the top at x %d is %s, not %s" % (x, top, color))


def bar_runs(rows, color, min_length=6):
    """Horizontal bars of a colour: (first row, last row, left, right) of
    rows holding one run of it."""
    bars, current = [], None
    for y, row in enumerate(rows + [[]]):
        xs = [x for x, p in enumerate(row) if p == color]
        if len(xs) >= min_length:
            current = [y, y, min(xs), max(xs)] if current is None else [current[0], y, current[2], current[3]]
        elif current is not None:
            bars.append(tuple(current))
            current = None
    return bars


def check_bar(rows):
    red, green = bar_runs(rows, RED), bar_runs(rows, GREEN)
    if len(red) != 2 or len(green) != 2:
        fail("bar: %d red and %d green bars: %s %s" % (len(red), len(green), red, green))
    starts = {b[2] for b in red + green}
    if max(starts) - min(starts) > 1:
        fail("bar: the bars do not start at the value axis: %s %s" % (red, green))
    # From the bottom up: category A (40 red, 60 green), then B (80, 20).
    lengths = {(c, i): b[3] - b[2] for c, bars in (("r", red), ("g", green)) for i, b in enumerate(sorted(bars, reverse=True))}
    if abs(lengths["r", 0] / lengths["r", 1] - 0.5) > 0.04 or abs(lengths["g", 0] / lengths["g", 1] - 3) > 0.25:
        fail("bar: lengths %s do not follow 40, 80 and 60, 20" % lengths)


def oblique_side(rows, vertical, color, dark):
    """The width of the shaded side face right of the first front face of
    a colour (its middle row) and the oblique offset its front's width asks
    for."""
    if vertical:
        left, right, top, bottom = columns(rows, color)[0]
        y = (top + bottom) // 2
        xs = [x for x in range(left, right + 1) if rows[y][x] == color]
        width = max(xs) - min(xs) + 2  # the front with its outline
    else:
        # The tallest red run is a front face (top faces are thin).
        y0, y1, left, right = max(bar_runs(rows, color), key=lambda b: b[1] - b[0])
        ys = [y for y in range(y0, y1 + 1) if rows[y][left + 3] == color]
        width = max(ys) - min(ys) + 2
        y = (min(ys) + max(ys)) // 2
        xs = [x for x, p in enumerate(rows[y]) if p == color]
    x = max(xs) + 1
    while x < max(xs) + 4 and rows[y][x] != dark:
        x += 1
    side = 0
    while x + side < len(rows[y]) and rows[y][x + side] == dark:
        side += 1
    return side, int(math.sqrt(width * width / 2)) // 2


def check_solid(rows, vertical, stacked):
    # The second series (green) shows its side whole: the first one's is
    # behind it in a stack or beside it in a group.
    side, expected = oblique_side(rows, vertical, GREEN, DARK_GREEN)
    if abs(side - expected) > 2:
        fail("3D objects: the shaded side is %d pixels wide, not the oblique offset %d" % (side, expected))
    if stacked:
        check_stacked_column(rows) if vertical else check_stacked(rows)


def check_stacked_column(rows):
    red = columns(rows, RED)
    # Near the left edge, where a top face of 3D objects adds little.
    x = red[0][0] + 3
    r = [y for y in range(len(rows)) if rows[y][x] == RED]
    g = [y for y in range(len(rows)) if rows[y][x] == GREEN]
    if not r or not g or not 0 < min(r) - max(g) <= 3:
        fail("stacked column: green does not sit on red at x %d" % x)
    if abs((max(g) - min(g)) / (max(r) - min(r)) - 1.5) > 0.12:
        fail("stacked column: segments of 20 and 30 are %d and %d tall" % (max(r) - min(r), max(g) - min(g)))


def main():
    a = work_folder()
    db = os.path.join(a.work, "points.db")
    table_database(db, "CREATE TABLE points (chart TEXT, cat TEXT, ser TEXT, x REAL, y REAL)",
                   "INSERT INTO points VALUES (?, ?, ?, ?, ?)", ROWS).close()
    checks = {"column": check_column, "stacked": check_stacked, "line": check_line, "scatter": check_scatter,
              "pie": check_pie, "styled": check_styled, "area": check_area, "bar": check_bar,
              "solidbar": lambda rows: check_solid(rows, False, False),
              "solidstackedbar": lambda rows: check_solid(rows, False, True),
              "solidcolumn": lambda rows: check_solid(rows, True, False),
              "stackedcolumn": check_stacked_column,
              "solidstackedcolumn": lambda rows: check_solid(rows, True, True)}
    for chart, check in checks.items():
        check(render(a.cli, a.work, db, chart))
    print("graph types: OK")


if __name__ == "__main__":
    main()
