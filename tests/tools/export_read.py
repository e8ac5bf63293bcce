#!/usr/bin/env python3
"""Reads exported files with the programs made to read them and compares
their rows with the expected ones (a CSV file with a header row).

    export_read.py EXPECTED FORMAT=FILE... [--soffice PROGRAM --profile DIR]
                   [--sqlite3 PROGRAM] [--psql PROGRAM --conninfo TEXT]

Formats and their readers: csv and tsv (tab-separated) Python's csv
module; the spreadsheet and database formats (excel, excel5, xlsx, sylk,
wks, wk1, dif, dbase3) LibreOffice, converting them to CSV; sql the sqlite3
shell (the statements run in a new database) or, with --psql, PostgreSQL
(in a schema of its own). Exit 0 when every file gives the expected rows.
"""
import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile

# LibreOffice's import filter and its options per format: the character set
# of the formats whose files name none (the one the writer used).
LIBREOFFICE = {
    "excel": ("xls", None),
    "excel5": ("xls", None),
    "xlsx": ("xlsx", None),
    "sylk": ("slk", "SYLK"),
    "wks": ("wks", "Lotus:ANSI"),
    "wk1": ("wk1", "Lotus:ANSI"),
    "dif": ("dif", None),  # the ANSI code page, which LibreOffice takes by default
    "dbase3": ("dbf", "dBase:ANSI"),
}
# CSV out of LibreOffice: comma, quote, UTF-8, from row 1, the cell values
# rather than their display (so that a number's digits are not cut).
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false"


def read_csv(data, delimiter=","):
    return [row for row in csv.reader(io.StringIO(data, newline=""), delimiter=delimiter)]


def libreoffice_all(files, soffice, profile):
    """Converts every spreadsheet or database file to CSV with LibreOffice,
    one run per import filter (a start of LibreOffice is the slow part), and
    returns their rows by format."""
    by_filter = {}
    for fmt, path in files:
        by_filter.setdefault(LIBREOFFICE[fmt][1], []).append((fmt, path))
    rows = {}
    for infilter, group in by_filter.items():
        work = tempfile.mkdtemp(dir=profile)
        sources = []
        for fmt, path in group:
            sources.append(os.path.join(work, fmt + "." + LIBREOFFICE[fmt][0]))
            shutil.copyfile(path, sources[-1])
        command = [soffice, "-env:UserInstallation=file://" + os.path.abspath(profile) + "/user", "--headless"]
        if infilter:
            command.append("--infilter=" + infilter)
        command += ["--convert-to", CSV_FILTER, "--outdir", work] + sources
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=400)
        for fmt, _ in group:
            with open(os.path.join(work, fmt + ".csv"), encoding="utf-8", newline="") as f:
                found = read_csv(f.read())
            if fmt == "dbase3" and found:
                # LibreOffice heads a dBASE table's columns with NAME,TYPE,LENGTH.
                found[0] = [name.split(",")[0].lower() for name in found[0]]
            rows[fmt] = found
    return rows


def table_of(path):
    return os.path.basename(path).split(".")[0]


def sqlite(path, program):
    with tempfile.TemporaryDirectory() as work:
        db = os.path.join(work, "check.db")
        with open(path, "rb") as f:
            subprocess.run([program, "-bail", db], stdin=f, check=True, timeout=60)
        out = subprocess.run([program, "-csv", "-header", db, 'SELECT * FROM "%s"' % table_of(path)],
                             check=True, capture_output=True, timeout=60).stdout.decode("utf-8")
    return read_csv(out)


def postgresql(path, program, conninfo):
    schema = "export_" + re.sub(r"\W", "_", table_of(path)).lower()
    base = [program, conninfo, "-q", "-v", "ON_ERROR_STOP=1"]
    subprocess.run(base + ["-c", "DROP SCHEMA IF EXISTS %s CASCADE" % schema, "-c", "CREATE SCHEMA %s" % schema],
                   check=True, timeout=60)
    env = dict(os.environ, PGOPTIONS="-csearch_path=" + schema)
    subprocess.run(base + ["-f", path], check=True, timeout=60, env=env, stdout=subprocess.DEVNULL)
    query = 'COPY (SELECT * FROM "%s") TO STDOUT WITH (FORMAT csv, HEADER)' % table_of(path)
    out = subprocess.run(base + ["-c", query], check=True, capture_output=True, timeout=60, env=env).stdout
    return read_csv(out.decode("utf-8"))


def same(expected, found):
    if expected == found:
        return True
    try:
        return float(expected) == float(found)
    except ValueError:
        pass
    # A date as LibreOffice writes a dBASE date cell: mm/dd/yyyy.
    m = re.fullmatch(r"(\d\d)/(\d\d)/(\d{4})", found)
    return m is not None and expected == "%s-%s-%s" % (m.group(3), m.group(1), m.group(2))


def expected_for(fmt, rows):
    if fmt != "sylk":
        return rows
    # A SYLK record is one line: the writer makes a line break's characters blanks.
    return [[re.sub(r"[\r\n]", " ", v) for v in row] for row in rows]


def main(argv):
    args = argv[1:]
    options = {}
    files = []
    expected_path = args.pop(0)
    while args:
        a = args.pop(0)
        if a.startswith("--"):
            options[a[2:]] = args.pop(0)
        else:
            files.append(a.split("=", 1))
    with open(expected_path, encoding="utf-8", newline="") as f:
        expected = read_csv(f.read())
    failed = False
    converted = libreoffice_all([(fmt, path) for fmt, path in files if fmt in LIBREOFFICE],
                                options.get("soffice"), options.get("profile"))
    for fmt, path in files:
        if fmt == "csv":
            with open(path, encoding="utf-8", newline="") as f:
                rows = read_csv(f.read())
        elif fmt == "tsv":
            with open(path, encoding="utf-8", newline="") as f:
                rows = read_csv(f.read(), "\t")
        elif fmt == "sql" and "psql" in options:
            rows = postgresql(path, options["psql"], options["conninfo"])
        elif fmt == "sql":
            rows = sqlite(path, options["sqlite3"])
        else:
            rows = converted[fmt]
        want = expected_for(fmt, expected)
        # Line breaks inside a cell: some readers keep CR LF, some LF alone.
        rows = [[v.replace("\r\n", "\n") for v in row] for row in rows]
        want = [[v.replace("\r\n", "\n") for v in row] for row in want]
        ok = len(rows) == len(want) and all(
            len(r) == len(w) and all(same(a, b) for a, b in zip(w, r)) for r, w in zip(rows, want))
        if not ok:
            failed = True
            print("%s (%s) reads back as:" % (fmt, path))
            for row in rows:
                print("  " + repr(row))
            print("expected:")
            for row in want:
                print("  " + repr(row))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
