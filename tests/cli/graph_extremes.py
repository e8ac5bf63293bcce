#!/usr/bin/env python3
"""Charts of values at the extremes, as a reader meets them: rendered to
PNG pages and read from the pixels, printed to PDF and read with pdftotext.

- Infinite values: a column chart of four quarters whose third is -Inf (an
  expression's log(0), or a row stored as -Inf) finishes drawing in
  render, print --pdf and export --as html; its finite columns stand as
  their values say, the infinite one is marked by a triangle on the
  plot's edge below its place, and the value axis keeps its labels. The
  values 1, +Inf and 3: the columns of 1 and 3 in their ratio, a triangle
  at the top of the plot over the middle place, the axis labelled.
- Huge values: +-1.7e308 stand as columns of one height above and below
  the origin, inside the plot, on an axis of several labels in one
  notation.
"""
import os
import re
import subprocess

from graph_cli import fail, table_database, work_folder
from png_reader import columns, read_png

RED = (255, 0, 0)
# No chart here takes longer than a few seconds; one that spins is cut off.
LIMIT = 60

REPORT = """release 10;
lorvantine(units=1 color=16777215 processing=0)
summary(height=330)
table(column=(type=char(10) name=q dbname="{table}.q")
 column=(type=number name=v dbname="{table}.v")
 retrieve="SELECT q, v FROM {table} ORDER BY q")
graph(band=summary name=g x="10" y="10" height="300" width="400" graphtype="7" category="q"
 values="{values}" legend="0" title="")
"""


def run(args):
    try:
        result = subprocess.run(args, capture_output=True, text=True, timeout=LIMIT)
    except subprocess.TimeoutExpired:
        fail("%s: still drawing after %d seconds" % (" ".join(args), LIMIT))
    if result.returncode != 0:
        fail("%s: exit %d\n%s%s" % (" ".join(args), result.returncode, result.stdout, result.stderr))
    return result.stdout


class Charts:
    def __init__(self, a, db):
        self.cli, self.work, self.db = a.cli, a.work, db

    def source(self, name, table, values="v"):
        path = os.path.join(self.work, name + ".lxs")
        with open(path, "w") as f:
            f.write(REPORT.format(table=table, values=values))
        return path

    def pixels(self, name, source):
        folder = os.path.join(self.work, name)
        run([self.cli, "render", source, "--db", "sqlite:" + self.db, "--png", folder])
        return read_png(os.path.join(folder, "page-1.png"))

    def numbers(self, name, source):
        """The numbers pdftotext reads on the printed page."""
        pdf = os.path.join(self.work, name + ".pdf")
        run([self.cli, "print", source, "--db", "sqlite:" + self.db, "--pdf", pdf])
        words = run(["pdftotext", pdf, "-"]).split()
        return [w for w in words if re.fullmatch(r"-?[\d.]+(?:e[-+]\d+)?", w)]


def runs(rows, colour):
    """The red runs of each pixel row: {y: [(x0, x1), ...]}."""
    found = {}
    for y, row in enumerate(rows):
        xs = [x for x, p in enumerate(row) if p == colour]
        spans = []
        for x in xs:
            if spans and x == spans[-1][1] + 1:
                spans[-1][1] = x
            else:
                spans.append([x, x])
        if spans:
            found[y] = [tuple(s) for s in spans]
    return found


def triangle(rows, box, upward):
    """Whether the red in the box narrows to a tip at its top (upward) or its
    bottom: a mark, not a column cut short."""
    left, right, top, bottom = box
    widths = []
    for y in range(top, bottom + 1):
        widths.append(sum(1 for x in range(left, right + 1) if rows[y][x] == RED))
    if not upward:
        widths.reverse()
    return len(widths) >= 5 and widths[0] <= 3 and widths[-1] >= 7 and widths == sorted(widths)


def negative_infinity(charts):
    # Q1 .. Q4 of 10, 20, -Inf, 40: from an expression, and as stored.
    for name, table, values in (("expression", "quarters", "if(q = 'Q3', log(0), v)"),
                                ("stored", "stored", "v")):
        source = charts.source(name, table, values)
        rows = charts.pixels(name, source)
        found = columns(rows, RED)
        if len(found) != 4:
            fail("%s -Inf: %d red shapes: %s" % (name, len(found), found))
        q1, q2, mark, q4 = found
        base = q1[3]
        heights = [base - c[2] for c in (q1, q2, q4)]
        if heights[2] < 100 or any(abs(h / heights[2] - k / 4) > 0.03 for h, k in zip(heights, (1, 2, 4))):
            fail("%s -Inf: the columns of 10, 20 and 40 are %s pixels high" % (name, heights))
        # The mark: a triangle pointing down onto the plot's bottom edge.
        if not (abs(mark[3] - base) <= 1 and mark[3] - mark[2] < 20 and triangle(rows, mark, False)):
            fail("%s -Inf: Q3 shows %s over a baseline at %d, not a mark pointing down" % (name, mark, base))
        numbers = charts.numbers(name, source)
        if not {"0", "10", "20", "30", "40"} <= set(numbers):
            fail("%s -Inf: the printed axis reads %s" % (name, numbers))
        out = os.path.join(charts.work, name + ".html")
        run([charts.cli, "export", source, "--db", "sqlite:" + charts.db, "--as", "html", "--out", out])
        if os.path.getsize(out) == 0:
            fail("%s -Inf: the html export is empty" % name)


def positive_infinity(charts):
    # 1, +Inf, 3.
    source = charts.source("plus", "plus")
    rows = charts.pixels("plus", source)
    found = columns(rows, RED)
    if len(found) != 3:
        fail("+Inf: %d red shapes: %s" % (len(found), found))
    one, mark, three = found
    base = one[3]
    h1, h3 = base - one[2], base - three[2]
    if h3 < 100 or abs(h1 / h3 - 1 / 3) > 0.03:
        fail("+Inf: the columns of 1 and 3 are %d and %d pixels high" % (h1, h3))
    if not (abs(mark[2] - three[2]) <= 1 and mark[3] - mark[2] < 20 and triangle(rows, mark, True)):
        fail("+Inf: the middle place shows %s under a plot top at %d, not a mark pointing up" % (mark, three[2]))
    numbers = charts.numbers("plus", source)
    if len(numbers) < 3:
        fail("+Inf: the printed axis reads %s" % numbers)


def huge(charts):
    # +1.7e308 and -1.7e308: the range between them is past the largest
    # number.
    source = charts.source("huge", "huge")
    rows = charts.pixels("huge", source)
    found = columns(rows, RED)
    if len(found) != 2:
        fail("huge: %d red shapes: %s" % (len(found), found))
    up, down = found
    # Where the two meet is the origin: the top of the one below.
    origin = down[2]
    if not (up[3] <= origin + 1 and abs((up[3] - up[2]) - (down[3] - down[2])) <= 2 and up[3] - up[2] > 60):
        fail("huge: the columns are %s and %s" % (up, down))
    # Inside the plot: the axis line (black) runs past both ends.
    axis = [x for x in range(up[0]) if rows[up[2]][x] == (0, 0, 0) and rows[down[3]][x] == (0, 0, 0)]
    if not axis:
        fail("huge: a column leaves the plot (%s, %s)" % (up, down))
    numbers = charts.numbers("huge", source)
    exponents = [n for n in numbers if "e" in n]
    if len(numbers) < 5 or len(exponents) != len(numbers) or len(set(numbers)) != len(numbers):
        fail("huge: the printed axis reads %s" % numbers)


def main():
    a = work_folder()
    db = os.path.join(a.work, "extremes.db")
    con = table_database(db, "CREATE TABLE quarters(q TEXT, v REAL)", "INSERT INTO quarters VALUES (?, ?)",
                         [("Q1", 10), ("Q2", 20), ("Q3", 30), ("Q4", 40)])
    inf = float("inf")
    for table, rows in (("stored", [("Q1", 10), ("Q2", 20), ("Q3", -inf), ("Q4", 40)]),
                        ("plus", [("A", 1), ("B", inf), ("C", 3)]),
                        ("huge", [("A", 1.7e308), ("B", -1.7e308)])):
        con.execute("CREATE TABLE %s(q TEXT, v REAL)" % table)
        con.executemany("INSERT INTO %s VALUES (?, ?)" % table, rows)
    con.commit()
    con.close()
    charts = Charts(a, db)
    for case in (negative_infinity, positive_infinity, huge):
        case(charts)
    print("ok")


main()
