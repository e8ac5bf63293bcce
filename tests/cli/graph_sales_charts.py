#!/usr/bin/env python3
"""The sales charts example rendered to PNG: a pie of the orders' amounts by
status whose two large slices stand in the ratio of the database's sums, a
line of the amounts by order date drawn in the first series' red across its
plot, and a 3D column chart whose columns show their red fronts and darker
sides.
"""
import os
import sqlite3

from graph_cli import fail, run, sample_database
from png_reader import read_png

RED, GREEN, BLUE = (255, 0, 0), (0, 255, 0), (0, 0, 255)


def count(rows, color, left, top, right, bottom):
    return sum(1 for y in range(top, bottom) for x in range(left, right) if rows[y][x] == color)


def main():
    a, db = sample_database("report")
    sums = sorted(v for (v,) in sqlite3.connect(db).execute("SELECT SUM(amount) FROM orders GROUP BY status"))
    out = os.path.join(a.work, "pages")
    run([a.cli, "render", a.report, "--db", "sqlite:" + db, "--png", out])
    rows = read_png(os.path.join(out, "page-1.png"))
    # The summary starts below the 30 pixel header.
    pie = sorted(count(rows, c, 8, 38, 388, 298) for c in (RED, GREEN, BLUE))
    if abs(pie[2] / pie[1] - sums[2] / sums[1]) > 0.1 * sums[2] / sums[1]:
        fail("pie slices %r for the sums %r" % (pie, sums))
    line = [x for x in range(400, 780) if any(rows[y][x] == RED for y in range(38, 298))]
    if not line or line[-1] - line[0] < 200:
        fail("the line spans %r" % (line[:1] + line[-1:]))
    front = count(rows, RED, 8, 310, 388, 590)
    sides = sum(1 for y in range(310, 590) for x in range(8, 388)
                if rows[y][x][0] > 100 and rows[y][x][0] < 255 and rows[y][x][1] == 0 and rows[y][x][2] == 0)
    if front < 500 or sides < 100:
        fail("the 3D columns show %d red and %d darker red pixels" % (front, sides))
    print("ok")


main()
