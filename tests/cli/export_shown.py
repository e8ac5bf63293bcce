#!/usr/bin/env python3
# What the outputs of a report show against what print shows: a code table's
# display value, three objects formatting one date each with its own
# display format, and computed fields with theirs (detail and summary). The
# printed PDF is read by pdftotext, the plain text by Python's csv module,
# the HTML export and the XHTML page by Python's HTML parser.
import argparse
import csv
import glob
import html.parser
import os
import re
import shutil
import subprocess
import sys

# Each detail row as print shows it: code-table value, year, long date,
# short date, price, price * 1000; then the summary's two fields.
ROWS = [
    ["One", "2024", "Thursday, February 29, 2024", "Feb 29", "12.34", "12,340.000"],
    ["Two", "1999", "Friday, December 31, 1999", "Dec 31", "-0.01", "-10.000"],
    ["Three", "2000", "Saturday, January 1, 2000", "Jan 1", "1,000.00", "1,000,000.000"],
    ["Four", "", "", "", "", ""],
    ["Five", "2024", "Monday, January 1, 2024", "Jan 1", "0.00", "0.000"],
]
SUMMARY = ["5 rows", "1,012,330.00"]
DETAIL_IDS = ["id", "day_year", "day_long", "day_short", "price", "c_price"]


def run(command, quiet=False):
    """The command's standard output; with quiet, its standard error must be
    empty too."""
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("failed (%d): %s\n%s%s" % (done.returncode, " ".join(command), done.stdout, done.stderr))
    if quiet and done.stderr:
        sys.exit("%s warned: %s" % (" ".join(command), done.stderr))
    return done.stdout


def fail(what, got, expected):
    sys.exit("%s:\n got      %r\n expected %r" % (what, got, expected))


def check_print(text):
    lines = [re.split(r"\s{2,}", line.strip()) for line in text.splitlines() if line.strip()]
    expected = [[cell for cell in row if cell] for row in ROWS] + [SUMMARY]
    if lines != expected:
        fail("the printed rows", lines, expected)


def check_text(path):
    with open(path, encoding="utf-8", newline="") as f:
        rows = [[cell for cell in row if cell] for row in csv.reader(f, delimiter="\t")]
    expected = [[cell for cell in row if cell] for row in ROWS] + [SUMMARY]
    if rows != expected:
        fail("the text export's rows", rows, expected)


class Cells(html.parser.HTMLParser):
    """The text of every table row's cells, and of every element by id."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.by_id, self.open = [], {}, []

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th") and self.rows:
            self.rows[-1].append("")
        ident = dict(attrs).get("id")
        if ident is not None:
            self.by_id.setdefault(ident, "")
        self.open.append(ident)

    def handle_endtag(self, tag):
        if self.open:
            self.open.pop()

    def handle_data(self, data):
        if self.rows and self.rows[-1] and self.lasttag in ("td", "th"):
            self.rows[-1][-1] += data
        if self.open and self.open[-1] is not None:
            self.by_id[self.open[-1]] += data


def check_html(path):
    parser = Cells()
    with open(path, encoding="utf-8") as f:
        parser.feed(f.read())
    rows = [[c.strip() for c in row if c.strip()] for row in parser.rows]
    rows = [row for row in rows if row]
    expected = [[cell for cell in row if cell] for row in ROWS] + [SUMMARY]
    if rows != expected:
        fail("the html export's rows", rows, expected)


def check_xhtml(folder):
    pages = glob.glob(os.path.join(folder, "*.html"))
    if len(pages) != 1:
        sys.exit("the xhtml export wrote %r" % pages)
    parser = Cells()
    with open(pages[0], encoding="utf-8") as f:
        parser.feed(f.read())
    got = [[parser.by_id.get("webLX_%s_%d" % (name, r), "?").strip() for name in DETAIL_IDS] for r in range(len(ROWS))]
    got.append([parser.by_id.get("webLX_" + name, "?").strip() for name in ("c_count", "c_total")])
    if got != ROWS + [SUMMARY]:
        fail("the xhtml page's fields", got, ROWS + [SUMMARY])


def main():
    p = argparse.ArgumentParser()
    for name in ("cli", "report", "sql", "sqlite3", "work"):
        p.add_argument("--" + name, required=True)
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    db = os.path.join(a.work, "values.db")
    with open(a.sql, encoding="utf-8") as f:
        subprocess.run([a.sqlite3, db], input=f.read(), text=True, check=True)
    source = ["--db", "sqlite:" + db]
    pdf = os.path.join(a.work, "shown.pdf")
    run([a.cli, "print", a.report, *source, "--pdf", pdf])
    check_print(run(["pdftotext", "-layout", pdf, "-"]))
    out = {kind: os.path.join(a.work, "shown." + kind) for kind in ("txt", "html", "xhtml")}
    run([a.cli, "export", a.report, *source, "--as", "text", "--out", out["txt"]])
    check_text(out["txt"])
    run([a.cli, "export", a.report, *source, "--as", "html", "--out", out["html"]])
    check_html(out["html"])
    # The export places the page's side files in its folder itself: nothing
    # to warn of.
    run([a.cli, "export", a.report, *source, "--as", "xhtml", "--out", out["xhtml"]], quiet=True)
    check_xhtml(out["xhtml"])


main()
