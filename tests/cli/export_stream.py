#!/usr/bin/env python3
# Exports that write rows as they are fetched (a report that does not sort
# or filter in the engine: CSV, tab-separated text, SQL, the workbook, and
# the worksheet formats whose files state their row count first: DIF, SYLK,
# dBASE II and III, Lotus WKS and WK1) write the very bytes of the export
# that keeps every row first (the same report sorting by its key, rows
# already in that order), with and without the header row; past the rows a
# Lotus sheet holds, the streamed export stops without a file; the CSV reads back (csv module) as the database's rows. An
# infinite number is written as its text where a format has one; a value
# the format cannot hold half-way stops the export with its row and
# leaves an older file of that name as it was. The plain text of a report
# laid out without groups or expressions streams too, the same bytes and
# warnings as when its rows are kept, and so does the XML export by its
# band template or by a template without expressions (read back by an XML
# parser).
import csv
import io
import os
import subprocess
import sys
import zipfile
from xml.etree import ElementTree

from graph_cli import table_database, work_folder

ROWS = 10000

# The laid-out report's names: every sixth ends in a letter the ANSI code
# page lacks.
LAID_NAME = "SELECT id, name || CASE WHEN id % 6 = 5 THEN ' \u03a9' ELSE '' END,"

COLUMNS = ('table(column=(type=long name=id dbname="t.id")\n'
           ' column=(type=char(40) name=name dbname="t.name")\n'
           ' column=(type=long name=qty dbname="t.qty")\n'
           ' column=(type=number name=amount dbname="t.amount")\n'
           ' column=(type=datetime name=stamp dbname="t.stamp")\n'
           ' retrieve="SELECT id, name, qty, amount, stamp FROM t%s ORDER BY id"%s)\n')


def run(command, expect=0):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != expect:
        sys.exit("exit %d, expected %d: %s\n%s%s" % (done.returncode, expect, " ".join(command), done.stdout,
                                                     done.stderr))
    return done


def report(path, extra, where=""):
    with open(path, "w") as f:
        f.write("release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n" + COLUMNS % (where, extra))


def name(i):
    # Texts that need quoting in every format, a NULL, characters beyond
    # ASCII.
    return [None, 'a "quoted", text', "line\nbreak", "tab\there", "plain %d" % i, "Größe €%d" % i][i % 6]


def members(path):
    # The workbook's parts; its creation time is the only part that differs.
    with zipfile.ZipFile(path) as z:
        return {n: z.read(n) for n in z.namelist() if n != "docProps/core.xml"}


def main():
    a = work_folder()
    db = os.path.join(a.work, "rows.db")
    con = table_database(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER, amount REAL, "
                         "stamp DATETIME)", "INSERT INTO t VALUES (?, ?, ?, ?, ?)",
                         [(i, name(i), i % 97 if i % 11 else None, i * 0.25 + (1e-9 if i % 7 == 0 else 0),
                           "2020-%02d-%02d 10:%02d:%02d" % (1 + i % 12, 1 + i % 28, i % 60, (i * 7) % 60))
                          for i in range(1, ROWS + 1)])
    streamed = os.path.join(a.work, "streamed.lxs")
    kept = os.path.join(a.work, "kept.lxs")
    report(streamed, "")
    report(kept, ' sort="id A"')
    # Lotus sheets hold at most 2,048 (WKS) and 8,192 (WK1) rows.
    few = os.path.join(a.work, "few.lxs")
    fewKept = os.path.join(a.work, "few_kept.lxs")
    report(few, "", " WHERE id <= 2000")
    report(fewKept, ' sort="id A"', " WHERE id <= 2000")
    for fmt in ("csv", "tsv", "sql", "xlsx", "dif", "sylk", "dbase2", "dbase3", "wks", "wk1"):
        lotus = fmt in ("wks", "wk1")
        sources = (("streamed", few), ("kept", fewKept)) if lotus else (("streamed", streamed), ("kept", kept))
        for headers in ([], ["--headers"]):
            outs = []
            for which, source in sources:
                folder = os.path.join(a.work, which)
                os.makedirs(folder, exist_ok=True)
                out = os.path.join(folder, "rows." + fmt)
                done = run([a.cli, "export", source, "--db", "sqlite:" + db, "--as", fmt, "--out", out] + headers)
                if done.stdout.strip() != "%d rows written to %s" % (2000 if lotus else ROWS, out):
                    sys.exit("%s %s: %s" % (which, fmt, done.stdout))
                outs.append(out)
            if fmt == "xlsx":
                same = members(outs[0]) == members(outs[1])
            else:
                same = open(outs[0], "rb").read() == open(outs[1], "rb").read()
            if not same:
                sys.exit("the streamed %s export %s differs from the kept one" % (fmt, headers))
    # The plain text of a report with a layout: the header band shows the
    # first row's name, the summary band the last row's id (read once the
    # rows are in), the detail every column; with the default layout, with
    # a separator, quotes and line breaks kept, and in the ANSI code page,
    # whose warning names the first row that lost a character.
    laid = os.path.join(a.work, "laid.lxs")
    laidKept = os.path.join(a.work, "laid_kept.lxs")
    for path, extra in ((laid, ""), (laidKept, ' sort="id A"')):
        with open(path, "w", encoding="utf-8") as f:
            f.write("release 10;\nlorvantine(units=1 processing=0)\nheader(height=40)\ndetail(height=20)\n"
                    "summary(height=20)\nfooter(height=20)\n" +
                    (COLUMNS % ("", extra)).replace("SELECT id, name,", LAID_NAME) +
                    'text(band=header name=t_id text="Id" x="0" y="2" height="14" width="60")\n'
                    'column(band=header id=2 x="80" y="20" height="14" width="200")\n'
                    'column(band=detail id=1 x="0" y="2" height="14" width="60" name=c_id)\n'
                    'column(band=detail id=2 x="80" y="2" height="14" width="200" name=c_name)\n'
                    'column(band=detail id=3 x="300" y="2" height="14" width="40" name=c_qty)\n'
                    'column(band=detail id=4 x="360" y="2" height="14" width="80" format="0.00")\n'
                    'column(band=detail id=5 x="460" y="2" height="14" width="160" name=c_stamp)\n'
                    'column(band=summary id=1 x="0" y="2" height="14" width="60")\n'
                    'text(band=footer name=t_end text="End" x="300" y="2" height="14" width="60")\n'
                    'export.xml(template=(name="rows" xml="<doc><first>c_name</first><rows title=~"All~">'
                    '<row __qvband=~"detail~" key=~"c_id~"><n>c_name</n><q>c_qty</q><s>c_stamp</s></row>'
                    '<!-- a row --></rows><after>c_name</after></doc>"))\n')
    for layout in ([], ["--separator", ";", "--quote", "'", "--keep-line-breaks"], ["--encoding", "ansi"]):
        outs, said = [], []
        for which, source in (("streamed", laid), ("kept", laidKept)):
            out = os.path.join(a.work, which, "laid.txt")
            done = run([a.cli, "export", source, "--db", "sqlite:" + db, "--as", "text", "--out", out] + layout)
            outs.append(open(out, "rb").read())
            said.append((done.stdout.replace(out, "OUT"), done.stderr.replace(out, "OUT")))
        if outs[0] != outs[1] or said[0] != said[1]:
            sys.exit("the streamed text export %s differs from the kept one: %r" % (layout, said))
        if said[0][0].strip() != "%d rows written to OUT" % ROWS:
            sys.exit("text export %s: %r" % (layout, said[0]))
    if "row 5" not in said[0][1] or b"?" not in outs[0]:
        sys.exit("the ANSI text export's warning: %r" % (said[0],))
    # The XML export: by the band template (the rows' elements named after
    # the columns) and by a template with values of the first row before the
    # rows and after them, and a control's value in an attribute of each row.
    for sources, template in ((("streamed", streamed), ("kept", kept)), []), \
                             ((("streamed", laid), ("kept", laidKept)), ["--template", "rows"]):
        outs = []
        for which, source in sources:
            out = os.path.join(a.work, which, "rows.xml")
            done = run([a.cli, "export", source, "--db", "sqlite:" + db, "--as", "xml", "--out", out] + template)
            if done.stdout.strip() != "%d rows written to %s" % (ROWS, out):
                sys.exit("xml export %s %s: %s" % (which, template, done.stdout))
            outs.append(open(out, "rb").read())
        if outs[0] != outs[1]:
            sys.exit("the streamed xml export %s differs from the kept one" % template)
    document = ElementTree.fromstring(outs[0])
    rows = document.findall("rows/row")
    if len(rows) != ROWS or document.findtext("first") != name(1) or document.findtext("after") != name(1):
        sys.exit("the xml export's rows: %d, first %r" % (len(rows), document.findtext("first")))
    if rows[4].get("key") != "5" or rows[4].findtext("n") != name(5) + " \u03a9":
        sys.exit("the xml export's fifth row: %r" % ElementTree.tostring(rows[4]))
    # Past what a Lotus sheet holds the streamed export stops at the limit
    # (the rows are not counted first) and leaves no file.
    out = os.path.join(a.work, "many.wks")
    done = run([a.cli, "export", streamed, "--db", "sqlite:" + db, "--as", "wks", "--out", out], expect=1)
    if "more than 2048 rows" not in done.stderr or os.path.exists(out):
        sys.exit("too many rows for wks: %s" % done.stderr)
    # The CSV as a reader takes it: the database's rows.
    with open(os.path.join(a.work, "streamed", "rows.csv"), newline="", encoding="utf-8") as f:
        read = list(csv.reader(f))
    if read[0] != ["id", "name", "qty", "amount", "stamp"] or len(read) != ROWS + 1:
        sys.exit("csv header or row count: %r, %d" % (read[0], len(read)))
    for row, (i, n, q, amount, stamp) in zip(read[1:], con.execute("SELECT * FROM t ORDER BY id")):
        want = [str(i), n or "", "" if q is None else str(q), stamp]
        if row[:3] + row[4:] != want or float(row[3]) != amount:
            sys.exit("csv row %d: %r, expected %r" % (i, row, want))
    # An infinite number at row 3 of 10,000: the text formats write it as
    # its text; SQL, which has no literal for it, stops there, says where,
    # and the older file stays.
    con.execute("UPDATE t SET amount = 9e999 WHERE id = 3")
    con.commit()
    for fmt, sep in [("csv", ","), ("tsv", "\t")]:
        out = os.path.join(a.work, "infinite." + fmt)
        run([a.cli, "export", streamed, "--db", "sqlite:" + db, "--as", fmt, "--out", out])
        with open(out, newline="", encoding="utf-8") as f:
            third = [r for r in csv.reader(f, delimiter=sep) if r[0] == "3"]
        if len(third) != 1 or third[0][3] != "Infinity":
            sys.exit("%s row 3: %r" % (fmt, third))
    out = os.path.join(a.work, "older.sql")
    with open(out, "w") as f:
        f.write("older")
    done = run([a.cli, "export", streamed, "--db", "sqlite:" + db, "--as", "sql", "--out", out], expect=1)
    if "column amount, row 3" not in done.stderr or "Infinity has no SQL literal" not in done.stderr:
        sys.exit("refused value: %s" % done.stderr)
    if open(out).read() != "older":
        sys.exit("a refused streamed export changed the file there")


main()
