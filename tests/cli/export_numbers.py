#!/usr/bin/env python3
# Numbers keep every digit on the way out: a column of doubles that need
# up to 17 significant digits (pi, 0.1 + 0.2, the largest double, the
# smallest subnormal, 10^15 + 1) and a computed field showing them, without
# display formats, written as XML (xml.etree, the column), HTML (html.parser), plain
# text (csv), XSL-FO (xml.etree), PDF (print, pdftotext), xlsx (its sheet
# read from the zip; LibreOffice's cell values when given) and CSV: each text reads back as
# the very same double, the largest one too. Values a format cannot hold are
# refused with the column, the row and the reason, and leave no file: a
# dBASE table's N(19,6) field and the largest double, an SQL text literal
# and a NUL character.
import argparse
import csv
import html.parser
import io
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

LARGEST = 1.7976931348623157e308
VALUES = [3.141592653589793, LARGEST, 0.1 + 0.2, -5e-324, 1e15 + 1, 1.23456789e-05, -2.5]


def run(command, expect=0):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != expect:
        sys.exit("exit %d, expected %d: %s\n%s%s" % (done.returncode, expect, " ".join(command), done.stdout,
                                                     done.stderr))
    return done


def check(what, texts, computed=False):
    """texts: the number texts of the rows in order. A computed field holds
    the largest double as its null, shown empty: that row is left out."""
    expected = VALUES
    if computed:
        expected = [v for v in VALUES if v != LARGEST]
        texts = texts[:1] + texts[2:]
    got = []
    for text in texts:
        try:
            got.append(float(text.strip()))
        except ValueError:
            sys.exit("%s: %r is no number" % (what, text))
    if got != expected:
        sys.exit("%s reads back as\n %r\nnot\n %r\n(texts %r)" % (what, got, expected, texts))


class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag == "td" and self.rows:
            self.rows[-1].append("")

    def handle_data(self, data):
        if self.rows and self.rows[-1] and self.lasttag == "td":
            self.rows[-1][-1] += data


def main():
    p = argparse.ArgumentParser()
    for name in ("cli", "report", "sqlite3", "work"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--soffice")
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    db = os.path.join(a.work, "numbers.db")
    rows = ", ".join("(%d, %r)" % (i + 1, v) for i, v in enumerate(VALUES))
    subprocess.run([a.sqlite3, db], check=True, text=True,
                   input="CREATE TABLE nums (id INTEGER, x REAL, t TEXT);\nINSERT INTO nums (id, x) VALUES %s;\n" % rows)
    source = ["--db", "sqlite:" + db]

    def export(fmt, ext, *more, expect=0):
        path = os.path.join(a.work, "numbers." + ext)
        done = run([a.cli, "export", a.report, *source, "--as", fmt, "--out", path, *more], expect)
        return path, done

    path, _ = export("xml", "xml")
    root = ET.parse(path).getroot()
    check("xml", [e.text or "" for e in root.iter("x")])

    path, _ = export("html", "html")
    cells = Cells()
    with open(path, encoding="utf-8") as f:
        cells.feed(f.read())
    data = [row for row in cells.rows if len(row) >= 3 and row[0].strip().isdigit()]
    check("html column", [row[1] for row in data])
    check("html computed field", [row[2] for row in data], computed=True)

    path, _ = export("text", "txt")
    with open(path, encoding="utf-8", newline="") as f:
        lines = list(csv.reader(f, delimiter="\t"))
    check("text column", [line[1] for line in lines])
    check("text computed field", [line[2] for line in lines], computed=True)

    path, _ = export("xslfo", "fo")
    blocks = [e.text for e in ET.parse(path).getroot().iter("{http://www.w3.org/1999/XSL/Format}block") if e.text]
    numbers = [t for t in blocks if re.fullmatch(r"[-+0-9.e]+", t.strip()) and not t.strip().isdigit()]
    check("xsl-fo", numbers[0::2])

    pdf = os.path.join(a.work, "numbers.pdf")
    run([a.cli, "print", a.report, *source, "--pdf", pdf])
    printed = run(["pdftotext", "-layout", pdf, "-"]).stdout
    lines = [line.split() for line in printed.splitlines() if line.strip()]
    check("printed column", [line[1] for line in lines])
    check("printed computed field", [line[2] if len(line) > 2 else "" for line in lines], computed=True)

    path, _ = export("csv", "csv")
    with open(path, encoding="utf-8", newline="") as f:
        check("csv", [row[1] for row in csv.reader(f)])

    path, _ = export("xlsx", "xlsx")
    with zipfile.ZipFile(path) as z:
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    check("xlsx", [c.find(ns + "v").text for c in sheet.iter(ns + "c") if c.get("r").startswith("B")])
    if a.soffice:
        # The rewritten workbook still opens. Calc keeps fifteen significant
        # digits of what it reads (its own precision), so its flat
        # document's cell values agree to those.
        out = os.path.join(a.work, "calc")
        subprocess.run([a.soffice, "-env:UserInstallation=file://" + os.path.abspath(a.work) + "/profile",
                        "--headless", "--convert-to", "fods", "--outdir", out, path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=400)
        office = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
        table = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
        values = []
        for row in ET.parse(os.path.join(out, "numbers.fods")).getroot().iter(table + "table-row"):
            cells = [c for c in row if c.tag == table + "table-cell"]
            if len(cells) > 1 and cells[1].get(office + "value") is not None:
                values.append(cells[1].get(office + "value"))
        got = [float(v) for v in values]
        if len(got) != len(VALUES) or any(abs(g - v) > abs(v) * 1e-14 for g, v in zip(got, VALUES)):
            sys.exit("LibreOffice reads the xlsx numbers as %r" % values)

    # A value a format cannot hold: refused, the cell named, no file.
    path, done = export("dbase3", "dbf", expect=1)
    wanted = "column x, row 2: the number 1.7976931348623157e+308 does not fit a field of 19 characters with 6 decimals"
    if wanted not in done.stderr or os.path.exists(path):
        sys.exit("dbase3 with the largest double:\n%s" % done.stderr)
    subprocess.run([a.sqlite3, db, "UPDATE nums SET t = 'a' || char(0) || 'b' WHERE id = 3"], check=True)
    with open(a.report, encoding="utf-8") as f:
        text_report = f.read().replace('retrieve="SELECT id, x FROM', 'retrieve="SELECT id, x, t FROM').replace(
            ' retrieve=', ' column=(type=char(10) name=t dbname="nums.t")\n retrieve=')
    a.report = os.path.join(a.work, "with_text.lxs")
    with open(a.report, "w", encoding="utf-8") as f:
        f.write(text_report)
    path, done = export("sql", "sql", expect=1)
    wanted = "column t, row 3: the text holds a NUL character, which SQL text cannot hold"
    if wanted not in done.stderr or os.path.exists(path):
        sys.exit("sql with a NUL character:\n%s" % done.stderr)


main()
