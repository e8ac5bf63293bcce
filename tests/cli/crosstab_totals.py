#!/usr/bin/env python3
# Crosstabs with two column keys against sqlite3's own pivots: the reports
# that "generate --style crosstab" writes (static and dynamic) over the
# sample sales table and over a table of 200,000 rows are exported as text,
# and every cell, every subtotal of a column group, every row's grand total
# and the summary row's totals must equal the sums sqlite3 computes with
# GROUP BY over the same rows.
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
"""

SUBTOTAL_SUFFIX = " Sum Of Amount"


def run(command, **kw):
    done = subprocess.run(command, capture_output=True, text=True, **kw)
    if done.returncode != 0:
        sys.exit("failed (%d): %s\n%s%s" % (done.returncode, " ".join(command), done.stdout, done.stderr))
    return done.stdout


def sqlite_rows(sqlite3, db, query):
    return [line.split("\t") for line in run([sqlite3, "-separator", "\t", db, query]).splitlines()]


def pivots(sqlite3, db, table, rows_key, column_keys):
    """What each place of the crosstab must hold, computed by sqlite3."""
    outer, inner = column_keys
    want = {}
    for r, o, i, s in sqlite_rows(sqlite3, db, "SELECT %s, %s, %s, SUM(amount) FROM %s GROUP BY 1, 2, 3"
                                  % (rows_key, outer, inner, table)):
        want[("cell", r, o, i)] = Decimal(s)
    for r, o, s in sqlite_rows(sqlite3, db, "SELECT %s, %s, SUM(amount) FROM %s GROUP BY 1, 2"
                               % (rows_key, outer, table)):
        want[("subtotal", r, o)] = Decimal(s)
    for r, s in sqlite_rows(sqlite3, db, "SELECT %s, SUM(amount) FROM %s GROUP BY 1" % (rows_key, table)):
        want[("row total", r)] = Decimal(s)
    for o, i, s in sqlite_rows(sqlite3, db, "SELECT %s, %s, SUM(amount) FROM %s GROUP BY 1, 2"
                               % (outer, inner, table)):
        want[("column total", o, i)] = Decimal(s)
    for o, s in sqlite_rows(sqlite3, db, "SELECT %s, SUM(amount) FROM %s GROUP BY 1" % (outer, table)):
        want[("subtotal total", o)] = Decimal(s)
    want[("grand total",)] = Decimal(sqlite_rows(sqlite3, db, "SELECT SUM(amount) FROM %s" % table)[0][0])
    return want


def crosstab_places(text, row_heading):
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
        if top.endswith(SUBTOTAL_SUFFIX):
            kinds.append(("subtotal", top[:-len(SUBTOTAL_SUFFIX)]))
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
    for table in ("sales", "big"):
        want = pivots(a.sqlite3, db, table, "region", ("quarter", "product"))
        for kind in ("static", "dynamic"):
            name = "%s %s" % (table, kind)
            report = "%s/totals_%s_%s.lxs" % (a.work, table, kind)
            run([a.cli, "generate", "--db", database, "--select",
                 "SELECT region, quarter, product, amount FROM %s" % table, "--style", "crosstab",
                 "--columns", "quarter, product", "--rows", "region", "--values", "sum(amount for crosstab)",
                 "--out", report] + (["--dynamic"] if kind == "dynamic" else []))
            exported = "%s/totals_%s_%s.txt" % (a.work, table, kind)
            run([a.cli, "export", report, "--db", database, "--as", "text", "--line-end", "\\n",
                 "--out", exported])
            with open(exported, encoding="utf-8") as f:
                compare(name, crosstab_places(f.read(), "Region"), dict(want))


if __name__ == "__main__":
    main()
