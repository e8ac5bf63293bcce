#!/usr/bin/env python3
# Crosstabs with two column keys against sqlite3's own pivots: the reports
# that "generate --style crosstab" writes (static and dynamic) over the
# sample sales table, over a table of 200,000 rows and over a table whose
# column names hold blanks (keyed by their report names) are exported as
# text, and every cell, every subtotal of a column group, every row's grand
# total and the summary row's totals must equal the sums sqlite3 computes
# with GROUP BY over the same rows. A crosstab whose keys name no column of
# the select stops the run with a message that says which list; one whose
# data have more column groups than it holds says so wherever it is cut.
import argparse
import subprocess
import sys
from decimal import Decimal

# The large table: 40 regions, 4 quarters, 6 products, amounts in cents;
# some combinations never occur, so some cells and subtotals are empty.
BIG_TABLE = """
CREATE TABLE big(id INTEGER PRIMARY KEY, region TEXT, quarter TEXT, product TEXT, amount DECIMAL(12,2));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)
INSERT INTO big SELECT i, printf('R%02d', (i * 37) % 40), 'Q' || (1 + (i / 7) % 4), 'P' || ((i * 13) % 6),
       ((i * 7919) % 100000) / 100.0
FROM n WHERE NOT ((i * 37) % 40 % 9 = 4 AND (i / 7) % 4 = 1 AND (i * 13) % 6 = 2);
CREATE TABLE "spaced sales"("the region" TEXT, "the quarter" TEXT, "the product" TEXT, "the amount" REAL);
INSERT INTO "spaced sales" SELECT region, quarter, product, amount FROM sales;
CREATE TABLE wide(r TEXT, c INTEGER, v REAL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1400)
INSERT INTO wide SELECT 'r' || (i % 4), i % 350, i FROM n;
"""

LIMIT_WARNING = "warning: Warning: Crosstab can hold up to 300 columns only."

# Each table: its name in SQL, the SQL names of its region, quarter, product
# and amount columns, and the report names the crosstab's lists use.
TABLES = [
    ("sales", ("region", "quarter", "product", "amount"), ("region", "quarter", "product", "amount")),
    ("big", ("region", "quarter", "product", "amount"), ("region", "quarter", "product", "amount")),
    ('"spaced sales"', ('"the region"', '"the quarter"', '"the product"', '"the amount"'),
     ("the_region", "the_quarter", "the_product", "the_amount")),
]

def run(command, **kw):
    done = subprocess.run(command, capture_output=True, text=True, **kw)
    if done.returncode != 0:
        sys.exit("failed (%d): %s\n%s%s" % (done.returncode, " ".join(command), done.stdout, done.stderr))
    return done.stdout


def sqlite_rows(sqlite3, db, query):
    return [line.split("\t") for line in run([sqlite3, "-separator", "\t", db, query]).splitlines()]


def pivots(sqlite3, db, table, columns):
    """What each place of the crosstab must hold, computed by sqlite3."""
    region, outer, inner, amount = columns
    total = "SUM(%s)" % amount
    want = {}
    for r, o, i, s in sqlite_rows(sqlite3, db, "SELECT %s, %s, %s, %s FROM %s GROUP BY 1, 2, 3"
                                  % (region, outer, inner, total, table)):
        want[("cell", r, o, i)] = Decimal(s)
    for r, o, s in sqlite_rows(sqlite3, db, "SELECT %s, %s, %s FROM %s GROUP BY 1, 2"
                               % (region, outer, total, table)):
        want[("subtotal", r, o)] = Decimal(s)
    for r, s in sqlite_rows(sqlite3, db, "SELECT %s, %s FROM %s GROUP BY 1" % (region, total, table)):
        want[("row total", r)] = Decimal(s)
    for o, i, s in sqlite_rows(sqlite3, db, "SELECT %s, %s, %s FROM %s GROUP BY 1, 2"
                               % (outer, inner, total, table)):
        want[("column total", o, i)] = Decimal(s)
    for o, s in sqlite_rows(sqlite3, db, "SELECT %s, %s FROM %s GROUP BY 1" % (outer, total, table)):
        want[("subtotal total", o)] = Decimal(s)
    want[("grand total",)] = Decimal(sqlite_rows(sqlite3, db, "SELECT %s FROM %s" % (total, table))[0][0])
    return want


def crosstab_places(text, row_heading, subtotal_suffix):
    """The exported crosstab read back: the header lines say which outer
    key, inner key, subtotal or grand total each field stands under."""
    lines = text.split("\n")
    heading = next((n for n, line in enumerate(lines) if line.startswith(row_heading + "\t")), None)
    if heading is None or heading == 0:
        sys.exit("no heading line in the export:\n" + text[:2000])
    outers, inners = lines[heading - 1].split("\t"), lines[heading].split("\t")
    kinds = [None]
    outer = None
    for k in range(1, len(inners)):
        top = outers[k] if k < len(outers) else ""
        if top.endswith(subtotal_suffix):
            kinds.append(("subtotal", top[:-len(subtotal_suffix)]))
        elif inners[k].strip() == "Grand Total":
            kinds.append(("grand",))
        elif inners[k] != "":
            if top != "":
                outer = top
            kinds.append(("cell", outer, inners[k]))
        else:
            kinds.append(None)
    got = {}
    for line in lines[heading + 1:]:
        fields = line.split("\t")
        if len(fields) < 2:
            continue
        summary = fields[0] == "Grand Total"
        for k, kind in enumerate(kinds):
            if kind is None or k >= len(fields) or fields[k] == "":
                continue
            value = Decimal(fields[k].replace(",", ""))
            if kind[0] == "cell":
                place = ("column total",) + kind[1:] if summary else ("cell", fields[0]) + kind[1:]
            elif kind[0] == "subtotal":
                place = ("subtotal total", kind[1]) if summary else ("subtotal", fields[0], kind[1])
            else:
                place = ("grand total",) if summary else ("row total", fields[0])
            if place in got:
                sys.exit("two fields for %s" % (place,))
            got[place] = value
    return got


def compare(name, got, want):
    # A subtotal of a group without cells is 0, as a sum over nothing.
    for place, value in got.items():
        if place[0] == "subtotal" and place not in want and value == 0:
            want[place] = Decimal(0)
    missing = sorted(set(want) - set(got))
    extra = sorted(set(got) - set(want))
    wrong = sorted(p for p in set(got) & set(want) if abs(got[p] - want[p]) > Decimal("0.005"))
    if missing or extra or wrong:
        sys.exit("%s: differs from sqlite3: missing %s, extra %s, wrong %s"
                 % (name, missing[:10], extra[:10], [(p, got[p], want[p]) for p in wrong[:10]]))
    kinds = {}
    for place in got:
        kinds[place[0]] = kinds.get(place[0], 0) + 1
    for kind in ("cell", "subtotal", "row total", "column total", "subtotal total", "grand total"):
        if kinds.get(kind, 0) == 0:
            sys.exit("%s: the export holds no %s" % (name, kind))
    print("%s: %s equal sqlite3" % (name, ", ".join("%d %s" % (n, k) for k, n in sorted(kinds.items()))))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--sqlite3", required=True)
    p.add_argument("--sql", required=True, help="the sample database's SQL")
    p.add_argument("--work", required=True)
    a = p.parse_args()

    subprocess.run(["mkdir", "-p", a.work], check=True)
    db = a.work + "/crosstab_totals.db"
    subprocess.run(["rm", "-f", db], check=True)
    with open(a.sql, encoding="utf-8") as f:
        run([a.sqlite3, db], input=f.read() + BIG_TABLE)
    database = "sqlite:" + db
    for table, columns, names in TABLES:
        want = pivots(a.sqlite3, db, table, columns)
        heading = names[0].replace("_", " ").title()
        subtotal = " Sum Of " + names[3].replace("_", " ").title()
        tag = table.strip('"').replace(" ", "_")
        for kind in ("static", "dynamic"):
            name = "%s %s" % (tag, kind)
            report = "%s/totals_%s_%s.lxs" % (a.work, tag, kind)
            run([a.cli, "generate", "--db", database, "--select",
                 "SELECT %s FROM %s" % (", ".join(columns), table), "--style", "crosstab",
                 "--columns", "%s, %s" % names[1:3], "--rows", names[0],
                 "--values", "sum(%s for crosstab)" % names[3], "--out", report]
                + (["--dynamic"] if kind == "dynamic" else []))
            exported = "%s/totals_%s_%s.txt" % (a.work, tag, kind)
            run([a.cli, "export", report, "--db", database, "--as", "text", "--line-end", "\\n",
                 "--out", exported])
            with open(exported, encoding="utf-8") as f:
                compare(name, crosstab_places(f.read(), heading, subtotal), dict(want))

    # Keys that name no column of the select: the run is refused at the
    # list's place in the source, which the refusal quotes.
    with open("%s/totals_spaced_sales_static.lxs" % a.work, encoding="utf-8") as f:
        text = f.read()
    wrong = "%s/totals_wrong_key.lxs" % a.work
    with open(wrong, "w", encoding="utf-8") as f:
        f.write(text.replace('rows="the_region"', 'rows="the region"'))
    done = subprocess.run([a.cli, "run", wrong, "--db", database], capture_output=True, text=True)
    if done.returncode != 1 or done.stdout != "" or not done.stderr.startswith(wrong + ":") or \
            'the value "the region" does not compile' not in done.stderr:
        sys.exit("a crosstab keyed on no column: exit %d\n%s%s" % (done.returncode, done.stdout, done.stderr))
    print("a key of no column:", done.stderr.strip())

    # 350 column groups: generate (of a static crosstab, which keeps the
    # groups it found), run and export each say that the columns past the
    # limit are left out, and still give the rows.
    for kind in ("static", "dynamic"):
        report = "%s/wide_%s.lxs" % (a.work, kind)
        steps = [
            ("generate", [a.cli, "generate", "--db", database, "--select", "SELECT r, c, v FROM wide", "--style",
                          "crosstab", "--columns", "c", "--rows", "r", "--values", "sum(v for crosstab)",
                          "--out", report] + (["--dynamic"] if kind == "dynamic" else []), None),
            ("run", [a.cli, "run", report, "--db", database], 4),
            ("export", [a.cli, "export", report, "--db", database, "--as", "csv", "--out",
                        "%s/wide_%s.csv" % (a.work, kind)], None),
        ]
        for step, command, lines in steps:
            done = subprocess.run(command, capture_output=True, text=True)
            said = LIMIT_WARNING in done.stderr or (step == "generate" and kind == "dynamic")
            if done.returncode != 0 or not said:
                sys.exit("%s crosstab, %s: exit %d, no word of the column limit:\n%s"
                         % (kind, step, done.returncode, done.stderr))
            if lines is not None and len(done.stdout.splitlines()) != lines:
                sys.exit("%s crosstab, %s: %d rows" % (kind, step, len(done.stdout.splitlines())))
        print("%s crosstab of 350 column groups: generate, run and export say the limit" % kind)

if __name__ == "__main__":
    main()
