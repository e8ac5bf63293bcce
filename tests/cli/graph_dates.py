#!/usr/bin/env python3
"""A scatter graph of the sample orders, amount by order date, whose x axis
is a date scale: printed to PDF, pdftotext reads the tick labels the scale
chose, and the rendered PNG shows each order's symbol at its date.

- All orders (2024-01-08 .. 2024-10-07, 273 days): whole months in steps of
  two, from 2024-01-01 to 2024-11-01.
- The orders of February and March (2024-02-02 16:45 .. 2024-03-22 14:05,
  49 days): weeks from 2024-02-02 to 2024-03-29 (the afternoon of the last
  order moves the end past 2024-03-22), and the symbols lie at their order
  times between those ends.
- Five minutes past noon: minutes from 12:00 to 12:05, the symbols at their
  times; values all at one instant: the instant is the first tick, labelled.
"""
import datetime
import os

from graph_cli import fail, run, sample_database
from png_reader import read_png

RED = (255, 0, 0)

REPORT = """release 10;
lorvantine(units=1 color=16777215 processing=0)
header(height=10)
detail(height=1)
summary(height=330)
footer(height=10)
table(column=(type=datetime name=order_date dbname="orders.order_date")
 column=(type=number name=amount dbname="orders.amount")
 retrieve="SELECT order_date, amount FROM orders {where} ORDER BY order_date")
graph(band=summary name=g x="10" y="10" height="300" width="700" graphtype="14" title="Orders by date"
 category="order_date" values="amount" category.dispattr.format="{format}" legend="0")
"""


def symbols(rows, color):
    """Centres (x, y) of the connected groups of pixels of the colour."""
    seen, found = set(), []
    for y, row in enumerate(rows):
        for x, pixel in enumerate(row):
            if pixel != color or (x, y) in seen:
                continue
            group, todo = [], [(x, y)]
            seen.add((x, y))
            while todo:
                px, py = todo.pop()
                group.append((px, py))
                for nx, ny in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if 0 <= ny < len(rows) and 0 <= nx < len(rows[ny]) and (nx, ny) not in seen and \
                            rows[ny][nx] == color:
                        seen.add((nx, ny))
                        todo.append((nx, ny))
            xs, ys = [g[0] for g in group], [g[1] for g in group]
            found.append(((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2))
    return found


def labels(text, pattern):
    """The dates of the pattern that pdftotext finds, in reading order."""
    found = []
    for word in text.split():
        try:
            datetime.datetime.strptime(word, pattern)
            found.append(word)
        except ValueError:
            pass
    return found


def axis_x(rows):
    """The x of the vertical axis line: the column with the longest run of
    black."""
    best, where = 0, 0
    for x in range(len(rows[0])):
        run_length = longest = 0
        for row in rows:
            run_length = run_length + 1 if row[x] == (0, 0, 0) else 0
            longest = max(longest, run_length)
        if longest > best:
            best, where = longest, x
    return where


def minutes_and_instants(a, db):
    """A date-time axis fits the span of its values: five minutes past noon
    are labelled by the minute from 12:00 to 12:05, the symbols where their
    times are; values all at one instant stand at a labelled tick, the
    first, at that instant (not at an end of a span from midnight)."""
    run([a.sqlite3, db, "CREATE TABLE moments(kind TEXT, at TEXT, amount REAL);"
         "INSERT INTO moments VALUES ('span', '2024-03-10 12:00:00', 5), ('span', '2024-03-10 12:01:30', 7),"
         "('span', '2024-03-10 12:03:00', 4), ('span', '2024-03-10 12:05:00', 9),"
         "('instant', '2024-03-10 12:07:00', 5), ('instant', '2024-03-10 12:07:00', 7),"
         "('instant', '2024-03-10 12:07:00', 4);"])
    for kind in ("span", "instant"):
        path = os.path.join(a.work, kind + ".lxs")
        with open(path, "w") as f:
            f.write(REPORT.replace('dbname="orders.order_date"', 'dbname="moments.at"')
                    .replace('dbname="orders.amount"', 'dbname="moments.amount"')
                    .format(where="", format="hh:mm")
                    .replace("SELECT order_date, amount FROM orders  ORDER BY order_date",
                             "SELECT at, amount FROM moments WHERE kind = '%s' ORDER BY at" % kind))
        pdf = os.path.join(a.work, kind + ".pdf")
        run([a.cli, "print", path, "--db", "sqlite:" + db, "--pdf", pdf])
        run([a.cli, "render", path, "--db", "sqlite:" + db, "--png", os.path.join(a.work, kind)])
        shown = labels(run(["pdftotext", "-layout", pdf, "-"]), "%H:%M")
        rows = read_png(os.path.join(a.work, kind, "page-1.png"))
        boxes = sorted(symbols(rows, RED))
        if kind == "span":
            if shown != ["12:00", "12:01", "12:02", "12:03", "12:04", "12:05"]:
                fail("five minutes past noon: the axis reads %s" % shown)
            xs = [b[0] for b in boxes]
            if len(xs) != 4:
                fail("five minutes past noon: %d symbols: %s" % (len(xs), boxes))
            per_minute = (xs[3] - xs[0]) / 5
            if per_minute < 50 or any(abs(x - xs[0] - m * per_minute) > 1.5 for x, m in zip(xs, (0, 1.5, 3, 5))):
                fail("five minutes past noon: the symbols stand at %s" % xs)
        else:
            if not shown or shown[0] != "12:07":
                fail("one instant: the axis reads %s" % shown)
            left = axis_x(rows)
            if not boxes or any(abs(b[0] - left) > 1.5 for b in boxes):
                fail("one instant: the symbols %s are not at the first tick (x %d)" % (boxes, left))


def main():
    a, db = sample_database()

    def report(name, where, form, pattern):
        path = os.path.join(a.work, name + ".lxs")
        with open(path, "w") as f:
            f.write(REPORT.format(where=where, format=form))
        pdf = os.path.join(a.work, name + ".pdf")
        run([a.cli, "print", path, "--db", "sqlite:" + db, "--pdf", pdf])
        run([a.cli, "render", path, "--db", "sqlite:" + db, "--png", os.path.join(a.work, name)])
        return labels(run(["pdftotext", "-layout", pdf, "-"]), pattern), read_png(os.path.join(a.work, name, "page-1.png"))

    months, _ = report("all", "", "yyyy-mm-dd", "%Y-%m-%d")
    expected = ["2024-01-01", "2024-03-01", "2024-05-01", "2024-07-01", "2024-09-01", "2024-11-01"]
    if months != expected:
        fail("all orders: the date axis shows %s, not %s" % (months, expected))

    # Labels of a week's width: month and day.
    weeks, rows = report("spring", "WHERE order_date >= '2024-02-01' AND order_date < '2024-04-01'", "mm-dd",
                         "%m-%d")
    start = datetime.datetime(2024, 2, 2)
    expected = [(start + datetime.timedelta(days=7 * i)).strftime("%m-%d") for i in range(9)]
    if weeks != expected:
        fail("February and March: the date axis shows %s, not %s" % (weeks, expected))
    # The symbols at their order times on the scale from 02-02 to 03-29.
    times = [datetime.datetime(2024, 2, 2, 16, 45), datetime.datetime(2024, 2, 14, 8, 30),
             datetime.datetime(2024, 3, 1, 13, 20), datetime.datetime(2024, 3, 11, 10, 0),
             datetime.datetime(2024, 3, 22, 14, 5)]
    boxes = sorted(symbols(rows, RED))
    if len(boxes) != len(times):
        fail("February and March: %d red boxes: %s" % (len(boxes), boxes))
    end = datetime.datetime(2024, 3, 29)
    fractions = [(t - start) / (end - start) for t in times]
    # The axis's device span from the first and last symbol.
    span = (boxes[-1][0] - boxes[0][0]) / (fractions[-1] - fractions[0])
    left = boxes[0][0] - fractions[0] * span
    for (x, _), f in zip(boxes, fractions):
        if abs(left + f * span - x) > 1.5:
            fail("February and March: the symbols %s do not lie at their times %s" % (boxes, fractions))
    if not 0.55 < (fractions[-1] - fractions[0]) < 0.95 or span < 400:
        fail("February and March: the axis spans %.0f pixels" % span)
    minutes_and_instants(a, db)
    print("graph dates: OK")


if __name__ == "__main__":
    main()
