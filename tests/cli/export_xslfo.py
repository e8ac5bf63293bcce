#!/usr/bin/env python3
# XSL-FO as its readers meet it: the orders example over the sample database
# with orders whose customers look like markup, written as XSL-FO (read by
# xmllint: every length with its unit) and as PDF through fop
# (export.pdf(method=1)), read by pdftotext and pdftoppm: every column, every
# value as the database holds it, every group total, the page header; a
# report in pixels of 300 rows pages as print pages it, every row there.
import argparse
import os
import re
import subprocess
import sys
from decimal import Decimal

from fresh_db import fresh_database


def fail(message):
    sys.exit(message)


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        fail("exit %d: %s\n%s%s" % (done.returncode, " ".join(command), done.stdout, done.stderr))
    return done.stdout


def pages(pdfinfo, path):
    found = re.search(r"^Pages:\s+(\d+)", run([pdfinfo, path]), re.M)
    if not found:
        fail("pdfinfo gives no page count for " + path)
    return int(found.group(1))


def money(value):
    return "{:,.2f}".format(Decimal(str(value)).quantize(Decimal("0.01")))


def with_method_1(report, path):
    """The report with export.pdf(method=1): PDF made from its XSL-FO."""
    with open(report, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.rstrip("\n") + "\nexport.pdf(method=1)\n")
    return path


def main():
    parser = argparse.ArgumentParser()
    for name in ("cli", "xmllint", "pdftotext", "pdfinfo", "pdftoppm", "sample", "markup", "example", "work"):
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    os.makedirs(a.work, exist_ok=True)
    db = os.path.join(a.work, "orders.db")
    con = fresh_database(db, a.sample, a.markup)
    since = ("--arg", "since=2024-01-01")

    # The XSL-FO text: well-formed, every length with its unit, data as text.
    fo = os.path.join(a.work, "orders.fo")
    run([a.cli, "export", a.example, "--db", "sqlite:" + db, *since, "--as", "xslfo", "--out", fo])
    lengths = ("//@*[local-name()='left' or local-name()='top' or local-name()='width' or local-name()='height'"
               " or local-name()='page-width' or local-name()='page-height' or local-name()='extent'"
               " or local-name()='column-width' or local-name()='margin-bottom']")
    total = run([a.xmllint, "--nonet", "--xpath", "count(%s)" % lengths, fo]).strip()
    bare = run([a.xmllint, "--nonet", "--xpath",
                "count(%s[not(substring(., string-length(.) - 1) = 'in')])" % lengths, fo]).strip()
    if total == "0" or bare != "0":
        fail("%s lengths of %s without their unit" % (bare, total))
    elements = run([a.xmllint, "--nonet", "--xpath", "count(//*[local-name()='page-number'])", fo]).strip()
    if elements != "0":
        fail("data became %s page-number elements" % elements)

    # PDF through fop: what print shows.
    pdf = os.path.join(a.work, "orders.pdf")
    report = with_method_1(a.example, os.path.join(a.work, "orders_fop.lxs"))
    run([a.cli, "export", report, "--db", "sqlite:" + db, *since, "--as", "pdf", "--out", pdf])
    text = run([a.pdftotext, "-layout", pdf, "-"])
    shown = {"O": "Open", "S": "Shipped", "C": "Cancelled"}
    rows = con.execute("SELECT order_id, customer, amount, status FROM orders WHERE order_date >= '2024-01-01'"
                       " ORDER BY order_id").fetchall()
    lines = text.splitlines()
    for order_id, customer, amount, status in rows:
        line = next((l for l in lines if re.match(r"\s*%d\s" % order_id, l)), None)
        if line is None:
            fail("order %d is not in the PDF:\n%s" % (order_id, text))
        for value in (customer, money(amount), shown[status]):
            if value not in line:
                fail("order %d shows no %r: %r" % (order_id, value, line))
    totals = con.execute("SELECT SUM(amount) FROM orders WHERE order_date >= '2024-01-01' GROUP BY emp_id").fetchall()
    grand = con.execute("SELECT SUM(amount) FROM orders WHERE order_date >= '2024-01-01'").fetchone()[0]
    for (value,) in totals + [(grand,)]:
        if money(value) not in text:
            fail("the total %s is not in the PDF:\n%s" % (money(value), text))
    # The page header is drawn, above the body (its text alone would be in the
    # PDF even where the body's background covers it): the top 0.6 inch of
    # the first page, where only the header stands, holds dark pixels.
    top = subprocess.run([a.pdftoppm, "-r", "36", "-gray", "-f", "1", "-l", "1", "-x", "0", "-y", "0", "-W", "300",
                          "-H", "22", pdf], capture_output=True)
    if top.returncode != 0 or not top.stdout.startswith(b"P5"):
        fail("pdftoppm gave no page image")
    fields = top.stdout.split(maxsplit=4)
    if sum(1 for b in fields[4] if b < 128) == 0:
        fail("the page header is not drawn")

    # A report in pixels: 300 rows on as many pages as print makes, all there.
    many = os.path.join(a.work, "many.db")
    m = fresh_database(many)
    m.execute("CREATE TABLE t (n INTEGER, s TEXT)")
    m.executemany("INSERT INTO t VALUES (?, ?)", [(n, "row %d" % n) for n in range(1, 301)])
    m.commit()
    pixels = os.path.join(a.work, "pixels.lxs")
    with open(pixels, "w", encoding="utf-8") as f:
        f.write('release 10;\nlorvantine(units=1 processing=0 color=16777215)\nheader(height=40)\ndetail(height=20)\n'
                'table(column=(type=long name=n dbname="t.n") column=(type=char(20) name=s dbname="t.s")\n'
                ' retrieve="SELECT n, s FROM t ORDER BY n")\n'
                'text(band=header text="Rows" x="0" y="0" height="20" width="96" name=title)\n'
                'column(band=detail id=1 x="8" y="2" height="16" width="60" name=n)\n'
                'column(band=detail id=2 x="600" y="2" height="16" width="100" name=s)\n'
                'export.pdf(method=1)\n')
    printed = os.path.join(a.work, "printed.pdf")
    run([a.cli, "print", pixels, "--db", "sqlite:" + many, "--pdf", printed])
    made = os.path.join(a.work, "pixels.pdf")
    run([a.cli, "export", pixels, "--db", "sqlite:" + many, "--as", "pdf", "--out", made])
    if pages(a.pdfinfo, made) != pages(a.pdfinfo, printed) or pages(a.pdfinfo, made) < 2:
        fail("%d pages through fop, %d printed" % (pages(a.pdfinfo, made), pages(a.pdfinfo, printed)))
    found = set(re.findall(r"\brow (\d+)\b", run([a.pdftotext, made, "-"])))
    if found != {str(n) for n in range(1, 301)}:
        fail("rows missing from the PDF: %s" % sorted(set(map(str, range(1, 301))) - found, key=int)[:20])


if __name__ == "__main__":
    main()
