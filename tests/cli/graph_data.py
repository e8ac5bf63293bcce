#!/usr/bin/env python3
"""A graph's data written by `export --graph`: the sales by region and
quarter of the sample database as CSV, as an Excel 97 workbook and as an
xlsx workbook, each read back by LibreOffice (converted to a flat
spreadsheet): a header row of the three parts, then one row per region and
quarter whose value is the sum the database gives. A graph the report lacks
and an unknown format are refused. Every graph data format the export takes
is named in `lorvantine export --help`.
"""
import os
import re
import sqlite3
import subprocess
import xml.etree.ElementTree as ET

from graph_cli import fail, run, sample_database

OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
TEXT = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"


def calc_rows(soffice, work, path):
    """The rows of the file's first sheet as LibreOffice reads it: texts, and
    numbers as floats."""
    out = os.path.join(work, "calc")
    subprocess.run([soffice, "-env:UserInstallation=file://" + os.path.abspath(work) + "/profile", "--headless",
                    "--convert-to", "fods", "--outdir", out, path], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=400)
    name = os.path.splitext(os.path.basename(path))[0] + ".fods"
    rows = []
    for row in ET.parse(os.path.join(out, name)).getroot().iter(TABLE + "table-row"):
        cells = []
        for c in row:
            if c.tag != TABLE + "table-cell":
                continue
            repeat = int(c.get(TABLE + "number-columns-repeated", "1"))
            value = c.get(OFFICE + "value")
            text = "".join(p.text or "" for p in c.iter(TEXT + "p"))
            cells += [float(value) if value is not None else text] * min(repeat, 4)
        while cells and cells[-1] == "":
            cells.pop()
        if cells:
            rows.append(cells[:3])
    return rows


def main():
    a, db = sample_database("report", "soffice")
    source = ["--db", "sqlite:" + db]
    want = {(r, q): v for r, q, v in sqlite3.connect(db).execute(
        "SELECT region, quarter, SUM(amount) FROM sales GROUP BY region, quarter")}
    for fmt, ext in (("csv", "csv"), ("excel8", "xls"), ("xlsx", "xlsx")):
        path = os.path.join(a.work, "sales_%s.%s" % (fmt, ext))
        run([a.cli, "export", a.report, *source, "--graph", "G_Sales", "--as", fmt, "--out", path, "--headers"])
        rows = calc_rows(a.soffice, a.work, path)
        if rows[0] != ["Series", "Category", "Value"]:
            fail("%s: the header row reads %r" % (fmt, rows[0]))
        got = {(r[0], r[1]): r[2] for r in rows[1:]}
        if len(rows) - 1 != len(want) or set(got) != set(want) or any(
                abs(got[k] - want[k]) > 1e-9 for k in want):
            fail("%s: LibreOffice reads %r\nthe database sums %r" % (fmt, rows, sorted(want.items())))
        # Series after series, as the chart holds them.
        regions = [r[0] for r in rows[1:]]
        if regions != sorted(regions):
            fail("%s: the series are not one after another: %r" % (fmt, regions))

    for args, message in ((["--graph", "nothing", "--as", "csv"], "the report has no graph named 'nothing'"),
                          (["--graph", "g_sales", "--as", "png"], "unknown graph data format 'png'")):
        done = subprocess.run([a.cli, "export", a.report, *source, *args, "--out", os.path.join(a.work, "x")],
                              capture_output=True, text=True)
        if done.returncode == 0 or message not in done.stderr or os.path.exists(os.path.join(a.work, "x")):
            fail("%s: exit %d\n%s" % (" ".join(args), done.returncode, done.stderr))
    # The help names each format the export takes, and each is taken.
    shown = " ".join(subprocess.run([a.cli, "export", "--help"], capture_output=True, text=True).stdout.split())
    for fmt in ("xlsx", "excel", "xls", "excel5", "excel8", "text", "tsv", "csv", "sylk", "slk", "wks", "wk1",
                "dif", "dbase2", "dbase3", "dbf", "sql", "xml"):
        if not re.search(r"\b%s\b" % fmt, shown.split("--graph NAME")[-1]):
            fail("export --help does not name the graph data format %s: %s" % (fmt, shown))
        path = os.path.join(a.work, "formats", "sales." + fmt)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        run([a.cli, "export", a.report, *source, "--graph", "G_Sales", "--as", fmt, "--out", path])
        if os.path.getsize(path) == 0:
            fail("%s: the file is empty" % fmt)
    print("ok")


main()
