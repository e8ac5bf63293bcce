#!/usr/bin/env python3
# A saved-report file brings its rows to every command that takes a report:
# the employee list saved from the sample database (with a hostile name
# added) as a compound file, in the portable form and by "export --as
# report"; then, with the database emptied, run, describe, export (read by
# Python's csv module), print (read by pdftotext), render and edit show the
# saved rows without --db, and with --db retrieve as for source (no rows).
import argparse
import csv
import os
import subprocess
import sys

from fresh_db import fresh_database

HOSTILE = "O'Neil <b>&amp; \"q\" ]]>"


def fail(text):
    sys.exit("saved_rows: " + text)


def main():
    parser = argparse.ArgumentParser()
    for name in ("cli", "sql", "report", "work"):
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    os.makedirs(a.work, exist_ok=True)
    db = os.path.join(a.work, "sample.db")
    con = fresh_database(db, a.sql)
    con.execute("UPDATE employees SET last_name = ? WHERE emp_id = 304", (HOSTILE,))
    con.commit()

    def lv(*args, expect=0, stdin=None):
        done = subprocess.run([a.cli] + list(args), capture_output=True, text=True, input=stdin)
        if done.returncode != expect:
            fail("%s: exit %d, expected %d\n%s%s" % (" ".join(args), done.returncode, expect, done.stdout,
                                                      done.stderr))
        return done.stdout

    source_rows = lv("run", a.report, "--db", "sqlite:" + db)
    count = len(source_rows.splitlines())
    if count < 10 or HOSTILE not in source_rows:
        fail("the source's own rows: %r" % source_rows)
    files = {
        "compound": os.path.join(a.work, "employees.qmr"),
        "portable": os.path.join(a.work, "portable.qmr"),
        "export": os.path.join(a.work, "exported.qmr"),
    }
    lv("save", a.report, "--db", "sqlite:" + db, "--out", files["compound"])
    lv("save", a.report, "--db", "sqlite:" + db, "--portable", "--out", files["portable"])
    lv("export", a.report, "--db", "sqlite:" + db, "--as", "report", "--out", files["export"])
    # The rows now live in the files only.
    con.execute("PRAGMA foreign_keys = OFF")
    con.execute("DELETE FROM employees")
    con.commit()
    con.close()

    for kind, saved in files.items():
        def check(what, ok):
            if not ok:
                fail("%s file, %s" % (kind, what))

        check("run", lv("run", saved) == source_rows)
        check("run --db retrieves", lv("run", saved, "--db", "sqlite:" + db) == "")
        check("describe", lv("describe", saved, 'evaluate("rowcount()",0)') == "%d\n" % count)
        out = os.path.join(a.work, kind + ".csv")
        lv("export", saved, "--as", "csv", "--out", out)
        with open(out, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        check("export csv", len(rows) == count and any(HOSTILE in row for row in rows))
        pdf = os.path.join(a.work, kind + ".pdf")
        said = lv("print", saved, "--pdf", pdf)
        check("print says %r" % said, said.startswith(pdf + ": "))
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
        check("print", HOSTILE in text and "Jonas" in text)
        pages = os.path.join(a.work, kind + "_pages")
        listed = lv("render", saved, "--png", pages).split()
        check("render", listed and all(os.path.getsize(p) > 0 for p in listed))
        edited = lv("edit", saved, "--script", "-", stdin="rows\n")
        check("edit", source_rows in edited)


if __name__ == "__main__":
    main()
