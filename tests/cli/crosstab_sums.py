#!/usr/bin/env python3
# The crosstab example's cells against the database's own GROUP BY: loads the
# sample database (SQLite file or a fresh PostgreSQL schema), runs the
# example report and the static and dynamic crosstab reports that "generate
# --style crosstab" writes for the same select, and checks that every cell equals SUM(amount) of its
# region and quarter and that no other cell holds a value.
import argparse
import re
import subprocess
import sys
from decimal import Decimal

SELECT = "SELECT region, quarter, amount FROM sales"
GROUP_BY = "SELECT region, quarter, SUM(amount), COUNT(amount) FROM sales GROUP BY region, quarter"
TWO_VALUES = "lorvantine.crosstab.values='sum(amount for crosstab), count(amount for crosstab)'"
# Rows and columns swapped: the column key becomes the row key.
SWAPPED = "lorvantine.crosstab.rows='quarter' lorvantine.crosstab.columns='region'"


def run(command, **kw):
    done = subprocess.run(command, capture_output=True, text=True, **kw)
    if done.returncode != 0:
        sys.exit("failed (%d): %s\n%s%s" % (done.returncode, " ".join(command), done.stdout, done.stderr))
    return done.stdout


def header_data(report_text):
    """The quarters of the value columns, in column order."""
    found = re.search(r'crosstabdata\(0\)="([^"]*)"', report_text)
    if not found:
        sys.exit("the report keeps no crosstab header data")
    return found.group(1).split("\t")


def crosstab_cells(cli, report, db):
    return crosstab_cells_of(cli, report, from_db(report, db))


def crosstab_cells_of(cli, report, source):
    """The cells of the report's run (source: what the run is given), its
    columns the quarters the report's header data names."""
    with open(report, encoding="utf-8") as f:
        quarters = header_data(f.read())
    cells = {}
    for line in run([cli, "run"] + source).splitlines():
        fields = line.split("\t")
        if len(fields) < 1 + len(quarters):
            sys.exit("a row without its cells: %r" % line)
        for quarter, text in zip(quarters, fields[1:]):
            if text != "":
                cells[(fields[0], quarter)] = Decimal(text.replace(",", ""))
    return cells


def dynamic_cells(cli, report, db):
    """A dynamic crosstab's cells: its header data after the retrieve, as the
    describe command answers it, names the quarters of the columns."""
    out = run([cli, "describe", report, "lorvantine.table.crosstabdata", "--db", db]).strip()
    quarters = out.split("\t")
    cells = {}
    for line in run([cli, "run", report, "--db", db]).splitlines():
        fields = line.split("\t")
        for quarter, text in zip(quarters, fields[1:]):
            if text != "":
                cells[(fields[0], quarter)] = Decimal(text.replace(",", ""))
    return cells


def from_db(report, db):
    """The arguments that name a report and its database."""
    return [report, "--db", db]


def swapped_cells(cli, report, db, source=from_db):
    """The example with its rows and columns swapped by a Modify: a row per
    quarter, a column per region (the header data after the retrieve)."""
    regions = run([cli, "describe"] + source(report, db) + ["lorvantine.table.crosstabdata",
                   "--modify", SWAPPED]).strip().split("\t")
    cells = {}
    for line in run([cli, "run"] + source(report, db) + ["--modify", SWAPPED]).splitlines():
        fields = line.split("\t")
        for region, text in zip(regions, fields[1:]):
            if text != "":
                cells[(region, fields[0])] = Decimal(text.replace(",", ""))
    return cells


def two_value_cells(cli, report, db, source=from_db):
    """The example with a second value (the count) per quarter: the report
    is built again for its new lists, each quarter's two columns side by
    side; its header data names every value column's quarter."""
    quarters = run([cli, "describe"] + source(report, db) + ["lorvantine.table.crosstabdata",
                    "--modify", TWO_VALUES]).strip().split("\t")
    sums, counts = {}, {}
    for line in run([cli, "run"] + source(report, db) + ["--modify", TWO_VALUES]).splitlines():
        fields = line.split("\t")
        if len(fields) < 1 + len(quarters):
            sys.exit("a row without its cells: %r" % line)
        for i in range(0, len(quarters), 2):
            if quarters[i] != quarters[i + 1]:
                sys.exit("the two values of a quarter are not side by side: %s" % quarters)
            if fields[1 + i] != "":
                sums[(fields[0], quarters[i])] = Decimal(fields[1 + i].replace(",", ""))
            if fields[2 + i] != "":
                counts[(fields[0], quarters[i])] = Decimal(fields[2 + i].replace(",", ""))
    return sums, counts


def row_totals(cli, report, db, extra=()):
    """Each row's total (its grand total field) as the report evaluates it."""
    rows = len(run([cli, "run", report, "--db", db] + list(extra)).splitlines())
    asked = []
    for n in range(1, rows + 1):
        asked += ['evaluate("region", %d)' % n, 'evaluate("grand_sum_amount", %d)' % n]
    said = run([cli, "describe", report, "--db", db] + list(extra) + asked).splitlines()
    return dict(zip(said[0::2], said[1::2]))


def compare_totals(name, got, want):
    """Each row's total is its cells' exact decimal sum, shown as such
    (7060.19, never a binary sum's 7060.1900000000005)."""
    wrong = {k: (got.get(k), want[k]) for k in want if got.get(k) != want[k]}
    if wrong:
        sys.exit("%s: row totals differ from the exact sums (shown, expected): %s" % (name, wrong))
    print("%s: %d row totals exact" % (name, len(want)))


def compare(name, got, want):
    want = {k: v.quantize(Decimal("0.01")) for k, v in want.items()}
    got = {k: v.quantize(Decimal("0.01")) for k, v in got.items()}
    if got != want:
        missing = sorted(set(want) - set(got))
        extra = sorted(set(got) - set(want))
        wrong = sorted(k for k in set(got) & set(want) if got[k] != want[k])
        sys.exit("%s: cells differ from GROUP BY: missing %s, extra %s, wrong %s"
                 % (name, missing, extra, [(k, got[k], want[k]) for k in wrong]))
    print("%s: %d cells equal GROUP BY" % (name, len(got)))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--report", required=True)
    p.add_argument("--sql", required=True)
    p.add_argument("--work", required=True, help="a folder for the database and the generated report")
    p.add_argument("--sqlite3")
    p.add_argument("--psql")
    p.add_argument("--conninfo-file")
    p.add_argument("--schema", default="cli_crosstab")
    p.add_argument("--pdftotext")
    a = p.parse_args()

    with open(a.sql, encoding="utf-8") as f:
        sql = f.read()
    if a.sqlite3:
        path = a.work + "/crosstab_sample.db"
        subprocess.run(["rm", "-f", path], check=True)
        run([a.sqlite3, path], input=sql)
        db = "sqlite:" + path
        rows = run([a.sqlite3, "-separator", "\t", path, GROUP_BY])
    else:
        with open(a.conninfo_file, encoding="utf-8") as f:
            base = f.readline().strip()
        conninfo = "%s options='-csearch_path=%s'" % (base, a.schema)
        run([a.psql, base, "-q", "-v", "ON_ERROR_STOP=1", "-c", "DROP SCHEMA IF EXISTS %s CASCADE" % a.schema,
             "-c", "CREATE SCHEMA %s" % a.schema])
        text = "\n".join(l.replace("DATETIME", "TIMESTAMP") for l in sql.splitlines() if not l.startswith("PRAGMA"))
        run([a.psql, conninfo, "-q", "-v", "ON_ERROR_STOP=1"], input=text)
        db = "postgresql:" + conninfo
        rows = run([a.psql, conninfo, "-q", "-A", "-t", "-F", "\t", "-c", GROUP_BY])
    want, want_counts = {}, {}
    for line in rows.splitlines():
        region, quarter, total, count = line.split("\t")
        want[(region, quarter)] = Decimal(total)
        want_counts[(region, quarter)] = Decimal(count)
    exact = {}
    for (region, _), total in want.items():
        exact[region] = exact.get(region, Decimal(0)) + total
    exact = {k: str(v.quantize(Decimal("0.01"))) for k, v in exact.items()}
    try:
        compare("example", crosstab_cells(a.cli, a.report, db), want)
        compare_totals("example", row_totals(a.cli, a.report, db), exact)
        # The same totals where the report's source still adds with the
        # binary form of the crosstab sum.
        binary = ["--modify", "grand_sum_amount.expression='crosstabsum(1)'"]
        compare_totals("example adding as numbers", row_totals(a.cli, a.report, db, binary), exact)
        sums, counts = two_value_cells(a.cli, a.report, db)
        compare("example with counts: sums", sums, want)
        compare("example with counts: counts", counts, want_counts)
        compare("example with rows and columns swapped", swapped_cells(a.cli, a.report, db), want)
        # Saved, the example keeps the rows it is made from: the saved file
        # alone (no database) is made again for other lists.
        saved = "%s/crosstab_saved_%s.qmr" % (a.work, "sqlite" if a.sqlite3 else a.schema)
        run([a.cli, "save", a.report, "--db", db, "--out", saved])
        from_file = lambda report, db: [saved]
        compare("saved example", crosstab_cells_of(a.cli, a.report, [saved]), want)
        compare("saved example with rows and columns swapped",
                swapped_cells(a.cli, a.report, db, from_file), want)
        sums, counts = two_value_cells(a.cli, a.report, db, from_file)
        compare("saved example with counts: sums", sums, want)
        compare("saved example with counts: counts", counts, want_counts)
        for kind in ("static", "dynamic"):
            generated = "%s/crosstab_%s_%s.lxs" % (a.work, kind, "sqlite" if a.sqlite3 else a.schema)
            run([a.cli, "generate", "--db", db, "--select", SELECT, "--style", "crosstab", "--columns", "quarter",
                 "--rows", "region", "--values", "sum(amount for crosstab)", "--out", generated]
                + (["--dynamic"] if kind == "dynamic" else []))
            if kind == "dynamic":
                # The quarters come from each retrieve: the ones the report
                # holds are the template's until it runs.
                cells = dynamic_cells(a.cli, generated, db)
            else:
                cells = crosstab_cells(a.cli, generated, db)
                compare_totals("generated " + kind, row_totals(a.cli, generated, db), exact)
            compare("generated " + kind, cells, want)
        # Printed and exported, the totals read the same.
        for form in ("text", "html"):
            out = "%s/crosstab_totals_%s.%s" % (a.work, "sqlite" if a.sqlite3 else a.schema, form)
            run([a.cli, "export", a.report, "--db", db, "--as", form, "--out", out])
            with open(out, "rb") as f:
                shown = f.read()
            shown = shown.decode("utf-16" if shown[:2] in (b"\xff\xfe", b"\xfe\xff") else "utf-8")
            missing = [t for t in exact.values() if t not in shown]
            if missing or re.search(r"\.[0-9]{3,}", shown.replace("0.01in", "")):
                sys.exit("%s export: totals %s not shown as exact sums" % (form, missing))
        if a.pdftotext:
            pdf = "%s/crosstab_totals_%s.pdf" % (a.work, "sqlite" if a.sqlite3 else a.schema)
            run([a.cli, "print", a.report, "--db", db, "--pdf", pdf])
            shown = run([a.pdftotext, "-layout", pdf, "-"])
            missing = [t for t in exact.values() if t not in shown]
            if missing or re.search(r"[0-9]\.[0-9]{3,}", shown):
                sys.exit("print: totals %s not shown as exact sums:\n%s" % (missing, shown))
        print("example: exact totals in print and in the text and html exports")
        # The example draws: one page of the crosstab.
        pages = a.work + "/crosstab_pages_" + ("sqlite" if a.sqlite3 else a.schema)
        subprocess.run(["rm", "-rf", pages], check=True)
        written = run([a.cli, "render", a.report, "--db", db, "--png", pages]).split()
        with open(written[0], "rb") as f:
            if len(written) != 1 or f.read(8) != b"\x89PNG\r\n\x1a\n":
                sys.exit("render did not draw one page: %s" % written)
    finally:
        if not a.sqlite3:
            subprocess.run([a.psql, base, "-q", "-c", "DROP SCHEMA IF EXISTS %s CASCADE" % a.schema],
                           capture_output=True)


if __name__ == "__main__":
    main()
