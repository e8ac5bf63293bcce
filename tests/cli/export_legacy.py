#!/usr/bin/env python3
# Texts in formats and encodings that cannot carry every character, over the
# hostile rows of the examples' test data and one more row whose name holds
# two characters outside the ANSI code page (Windows-1252) and whose note
# holds a NUL byte (the code page has no mark for it: a third '?'):
# - the legacy formats (Excel 2.1 and 5, Lotus, dBASE) and --encoding ansi
#   write them as '?' and say so on stderr: the count, the first column and
#   row; nothing is said where every character fits;
# - DIF is written in the code page LibreOffice reads it in by default
#   (read back without filter options);
# - UTF-16 carries the NUL byte as U+FFFD, as UTF-8 does (Python's strict
#   decoders read the files);
# - the plain-text layout turns a tab inside a value into a blank, as it
#   does a line break, so each row keeps its fields (Python's csv module).
import argparse
import csv
import io
import os
import shutil
import subprocess
import sys

LOST = "3 characters that the %s file cannot carry were written as '?'; the first in column name, row 6"


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("failed (%d): %s\n%s%s" % (done.returncode, " ".join(command), done.stdout, done.stderr))
    return done


def main():
    p = argparse.ArgumentParser()
    for name in ("cli", "report", "sql", "sqlite3", "work"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--soffice")
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    db = os.path.join(a.work, "values.db")
    with open(a.sql, encoding="utf-8") as f:
        script = f.read()
    script += "INSERT INTO vals (id, name, note) VALUES (6, 'Ωmega ✓', 'a' || char(0) || 'b');\n"
    subprocess.run([a.sqlite3, db], input=script, text=True, check=True)
    source = ["--db", "sqlite:" + db]

    def export(fmt, ext, *more):
        path = os.path.join(a.work, "%s%s.%s" % (fmt, "".join(m.strip("-") for m in more), ext))
        return path, run([a.cli, "export", a.report, *source, "--as", fmt, "--out", path, "--headers", *more])

    # Code pages that lack the characters: a warning naming the first.
    for fmt, ext, more in [("excel", "xls", []), ("excel5", "xls", []), ("wks", "wks", []), ("wk1", "wk1", []),
                           ("dbase2", "dbf", []), ("dbase3", "dbf", []), ("csv", "csv", ["--encoding", "ansi"]),
                           ("tsv", "txt", ["--encoding", "ansi"]), ("dif", "dif", [])]:
        _, done = export(fmt, ext, *more)
        if "warning: " + LOST % fmt not in done.stderr:
            sys.exit("export --as %s %s: stderr\n%s" % (fmt, " ".join(more), done.stderr))
    path, done = export("csv", "csv")
    if done.stderr:
        sys.exit("UTF-8 carries every character, yet: %s" % done.stderr)
    with open(path, encoding="utf-8", newline="") as f:
        named = [row[1] for row in csv.reader(f)]
    if named[6] != "Ωmega ✓":
        sys.exit("the UTF-8 file holds %r" % named)
    text = os.path.join(a.work, "plain.txt")
    done = run([a.cli, "export", a.report, *source, "--as", "text", "--encoding", "ansi", "--out", text])
    if "warning: 3 characters that the ANSI code page cannot carry were written as '?'; the first in name, row 6" \
            not in done.stderr:
        sys.exit("export --as text --encoding ansi: stderr\n%s" % done.stderr)

    # A NUL byte in UTF-16 text: U+FFFD, as in UTF-8.
    for fmt, ext, column in [("csv", "csv", 2), ("text", "txt", 2)]:
        path = os.path.join(a.work, "utf16." + ext)
        run([a.cli, "export", a.report, *source, "--as", fmt, "--encoding", "utf16le", "--out", path])
        with open(path, "rb") as f:
            decoded = f.read().decode("utf-16")  # strict: a lone surrogate fails here
        plain = {"delimiter": "\t", "quoting": csv.QUOTE_NONE} if fmt == "text" else {}
        rows = list(csv.reader(io.StringIO(decoded, newline=""), **plain))
        if rows[-1][column] != "a\ufffdb":
            sys.exit("the UTF-16 %s file's last row: %r" % (fmt, rows[-1]))

    # Plain text: the tab inside "tab<TAB>here" is a blank, every row has
    # its three fields (and the separator after the last).
    with open(text, encoding="cp1252", newline="") as f:
        rows = list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    if [len(row) for row in rows] != [4] * 6 or rows[1][1] != "tab here" or rows[2][1] != "two lines":
        sys.exit("the plain text's rows: %r" % rows)

    # DIF opened as a user opens it: LibreOffice without filter options.
    if a.soffice:
        path, _ = export("dif", "dif")
        out = os.path.join(a.work, "calc")
        subprocess.run([a.soffice, "-env:UserInstallation=file://" + os.path.abspath(a.work) + "/profile",
                        "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false",
                        "--outdir", out, path], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=400)
        with open(os.path.join(out, os.path.basename(path)[:-4] + ".csv"), encoding="utf-8", newline="") as f:
            names = [row[1] for row in csv.reader(f)]
        if names[4] != "Zoë €" or names[6] != "?mega ?":
            sys.exit("LibreOffice reads the DIF file's names as %r" % names)


main()
