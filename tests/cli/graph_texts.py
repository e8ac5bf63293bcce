#!/usr/bin/env python3
"""Graph texts that are expressions: a column graph of the sample orders'
amounts by status whose title is an expression over the report's rows and
whose title and category labels have display expressions of their own
(evaluated by the graph over its values: the category count, the total, the
category).

- Printed to PDF, pdftotext finds the evaluated texts: the title "Orders: 20
  (3 states, total 154,229)" and the labels "Cancelled", "Open", "Shipped"
  instead of the status codes.
- Rendered to PNG, the title's row holds the longer evaluated text: several
  times the ink of the plain title "Orders".
- Aggregates in the graph's own texts range as in any other object: a title
  over all rows (count, sum) and an axis label over the graph's rows ("for
  graph") show their values in the printed PDF.
"""
import os
import sqlite3

from graph_cli import fail, run, sample_database
from png_reader import read_png

REPORT = """release 10;
lorvantine(units=1 color=16777215 processing=0)
header(height=10)
detail(height=1)
summary(height=330)
footer(height=10)
table(column=(type=number name=amount dbname="orders.amount")
 column=(type=char(1) name=status dbname="orders.status")
 retrieve="SELECT amount, status FROM orders ORDER BY status")
graph(band=summary name=g x="10" y="10" height="300" width="600" graphtype="7" legend="0"
 category="status" values="sum(amount for graph)" {texts})
"""

TEXTS = ("title=\"Orders~t'Orders: ' + string(rowcount())\" "
         "title.dispattr.displayexpression=\"title + ~\" (~\" + string(categorycount) + ~\" states, total ~\" + "
         "string(sumforgraph, ~\"#,##0~\") + ~\")~\"\" "
         "category.dispattr.displayexpression=\"if(category = ~\"S~\", ~\"Shipped~\", if(category = ~\"O~\", "
         "~\"Open~\", ~\"Cancelled~\"))\"")


# Graph texts with aggregates, and what the printed page must show for each
# (filled in from the database: count, total, largest amount).
AGGREGATES = (
    ("title=\"~t'Orders: ' + string(count(amount for all)) + ' total ' + string(sum(amount for all), '0.00')\"",
     "Orders: {count} total {total:.2f}"),
    ("title=\"~t'Largest ' + string(max(amount for graph), '0.00')\"", "Largest {largest:.2f}"),
    ("title=\"Status\" category.label=\"~t'Of ' + string(count(status for graph)) + ' orders'\"",
     "Of {count} orders"),
)


def title_ink(rows):
    """Dark pixels in the first 12 rows that hold any: the title's line."""
    dark = [sum(1 for p in row if max(p) < 128) for row in rows]
    first = next(y for y, n in enumerate(dark) if n > 0)
    return sum(dark[first:first + 12])


def main():
    a, db = sample_database()
    con = sqlite3.connect(db)
    count, total, largest = con.execute("SELECT count(*), sum(amount), max(amount) FROM orders").fetchone()
    con.close()

    def report(name, texts):
        path = os.path.join(a.work, name + ".lxs")
        with open(path, "w") as f:
            f.write(REPORT.format(texts=texts))
        pdf = os.path.join(a.work, name + ".pdf")
        run([a.cli, "print", path, "--db", "sqlite:" + db, "--pdf", pdf])
        run([a.cli, "render", path, "--db", "sqlite:" + db, "--png", os.path.join(a.work, name)])
        return run(["pdftotext", "-layout", pdf, "-"]), read_png(os.path.join(a.work, name, "page-1.png"))

    text, rows = report("expressions", TEXTS)
    title = "Orders: %d (3 states, total %s)" % (count, format(round(total), ","))
    if title not in text:
        fail("the printed graph has no title %r:\n%s" % (title, text))
    labels = [w for w in text.split() if w in ("Cancelled", "Open", "Shipped", "C", "O", "S")]
    if labels != ["Cancelled", "Open", "Shipped"]:
        fail("the category labels are %s" % labels)
    plain, plain_rows = report("plain", 'title="Orders"')
    if "Orders" not in plain or "Cancelled" in plain:
        fail("the plain graph shows:\n%s" % plain)
    if title_ink(rows) < 3 * title_ink(plain_rows):
        fail("the rendered title has %d dark pixels, the plain one %d" % (title_ink(rows), title_ink(plain_rows)))
    for i, (texts, want) in enumerate(AGGREGATES):
        shown = report("aggregates%d" % i, texts)[0]
        want = want.format(count=count, total=total, largest=largest)
        if want not in " ".join(shown.split()):
            fail("the graph with %s shows no %r:\n%s" % (texts, want, shown))
    print("graph texts: OK")


if __name__ == "__main__":
    main()
