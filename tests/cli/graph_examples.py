#!/usr/bin/env python3
"""The charts of the example reports, checked from the pixels of what the
command line writes: "render" PNG pages, read back by the PNG reader below,
and "print" PDF files, turned into pictures by pdftoppm and into text by
pdftotext.

- The salary graph of salary_by_department.lxs draws one column per
  department, each as high as the department's salaries (the database's own
  GROUP BY), in the first series colour, red; printed to PDF it shows the
  same columns and its titles, and no placeholder.
- The badges example's graph draws its five columns on its page.
- A graph of three or more series draws each category's columns side by
  side in the palette's order: red, green, blue (a port that swapped the
  channels would show blue first).
"""
import os

from graph_cli import fail, run, sample_database
from png_reader import read_png

RED, GREEN, BLUE = (255, 0, 0), (0, 255, 0), (0, 0, 255)


def count(rows, color):
    return sum(row.count(color) for row in rows)


def columns(rows, color):
    """The columns of one colour: (left, right, top, bottom) of each run of
    columns of pixels that hold the colour, left to right."""
    width = len(rows[0])
    found, current = [], None
    for x in range(width):
        ys = [y for y in range(len(rows)) if rows[y][x] == color]
        if ys:
            if current is None:
                current = [x, x, min(ys), max(ys)]
            else:
                current[1], current[2], current[3] = x, min(current[2], min(ys)), max(current[3], max(ys))
        elif current is not None:
            found.append(tuple(current))
            current = None
    if current is not None:
        found.append(tuple(current))
    return found


def reddest_page(folder):
    pages = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".png"))
    best = max(pages, key=lambda p: count(read_png(p), RED))
    return read_png(best)


def check_heights(found, sums, what):
    """Taller columns for larger sums, in the database's order."""
    if len(found) != len(sums):
        fail("%s: %d columns, %d departments: %s" % (what, len(found), len(sums), found))
    heights = [c[3] - c[2] for c in found]
    top = max(sums.values())
    for (name, value), height in zip(sums.items(), heights):
        expected = value / top * max(heights)
        if abs(height - expected) > max(3, 0.04 * max(heights)):
            fail("%s: the column of %s is %d high, %.1f expected from %s" % (what, name, height, expected, value))


def main():
    a, db = sample_database("salary", "badges", "series", "ini")
    query = ("SELECT d.name, SUM(e.salary) FROM departments d JOIN employees e ON e.dept_id = d.dept_id "
             "GROUP BY d.name ORDER BY d.name")
    sums = {}
    for line in run([a.sqlite3, "-separator", "\t", db, query]).splitlines():
        name, total = line.split("\t")
        sums[name] = float(total)

    # The salary graph rendered as PNG pages.
    folder = os.path.join(a.work, "salary")
    run([a.cli, "render", a.salary, "--db", "sqlite:" + db, "--png", folder])
    rows = reddest_page(folder)
    check_heights(columns(rows, RED), sums, "salary render")

    # Printed to PDF: the same columns, its titles, no placeholder.
    pdf = os.path.join(a.work, "salary.pdf")
    run([a.cli, "print", a.salary, "--db", "sqlite:" + db, "--pdf", pdf])
    text = run(["pdftotext", pdf, "-"])
    for wanted in ("Department", "Salaries", "Administr"):
        if wanted not in text:
            fail("the printed graph has no text %r:\n%s" % (wanted, text))
    if "No graph engine" in text:
        fail("the printed graph shows the placeholder")
    run(["pdftoppm", "-r", "96", "-png", pdf, os.path.join(a.work, "salary-pdf")])
    printed = reddest_page(a.work)
    check_heights(columns(printed, RED), sums, "salary print")

    # The badges example (its pictures read from the examples' folder); the
    # employee without a department has no column.
    folder = os.path.join(a.work, "badges")
    env = dict(os.environ, LORVANTINE_INI=a.ini)
    run([a.cli, "render", a.badges, "--db", "sqlite:" + db, "--png", folder], env=env,
        cwd=os.path.dirname(os.path.dirname(os.path.abspath(a.badges))))
    badge = reddest_page(folder)
    by_id = {}
    for line in run([a.sqlite3, "-separator", "\t", db,
                     "SELECT dept_id, SUM(salary) FROM employees WHERE dept_id IS NOT NULL "
                     "GROUP BY dept_id ORDER BY dept_id"]).splitlines():
        key, total = line.split("\t")
        by_id[key] = float(total)
    check_heights(columns(badge, RED), by_id, "badges render")

    # Several series: red, green, blue side by side in the first category.
    folder = os.path.join(a.work, "series")
    run([a.cli, "render", a.series, "--db", "sqlite:" + db, "--png", folder])
    rows = read_png(os.path.join(folder, "page-1.png"))
    firsts = {}
    for name, color in (("red", RED), ("green", GREEN), ("blue", BLUE)):
        found = columns(rows, color)
        # The legend's boxes lie below the plot: keep the columns above it.
        bars = [c for c in found if c[3] - c[2] > 5]
        if not bars:
            fail("no %s columns in the series graph" % name)
        firsts[name] = bars[0][0]
    if not firsts["red"] < firsts["green"] < firsts["blue"]:
        fail("the first category's columns are not red, green, blue from the left: %s" % firsts)
    print("graph examples: OK")


if __name__ == "__main__":
    main()
