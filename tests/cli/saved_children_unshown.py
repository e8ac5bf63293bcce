#!/usr/bin/env python3
# A report with child reports saved before any child was shown ("save", and
# "edit ... save" without "rows") keeps every child's definition and every
# row's child rows: with the database and the child report's source gone,
# "run" of the saved file writes exactly what "run" of the source did.
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys


def fail(text):
    sys.exit("saved_children_unshown: " + text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sql", required=True)
    parser.add_argument("--report", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    examples = os.path.dirname(os.path.abspath(a.report))
    parent = os.path.join(a.work, os.path.basename(a.report))
    child = os.path.join(a.work, "department_employees.lxs")
    db = os.path.join(a.work, "sample.db")

    def lv(*args, stdin=None):
        done = subprocess.run([a.cli] + list(args), capture_output=True, text=True, input=stdin)
        if done.returncode != 0:
            fail("%s: exit %d\n%s%s" % (" ".join(args), done.returncode, done.stdout, done.stderr))
        return done.stdout

    saves = [
        ("save", lambda out: lv("save", parent, "--db", "sqlite:" + db, "--out", out)),
        ("save --portable", lambda out: lv("save", parent, "--db", "sqlite:" + db, "--out", out, "--portable")),
        ("edit save", lambda out: lv("edit", parent, "--db", "sqlite:" + db, "--script", "-", stdin="save %s\n" % out)),
    ]
    for name, save in saves:
        shutil.copy(a.report, parent)
        shutil.copy(os.path.join(examples, "department_employees.lxs"), child)
        if os.path.exists(db):
            os.remove(db)
        con = sqlite3.connect(db)
        with open(a.sql, encoding="utf-8") as f:
            con.executescript(f.read())
        con.close()
        want = lv("run", parent, "--db", "sqlite:" + db)
        children = [line for line in want.splitlines() if line.startswith("  ")]
        if len(children) < 10:
            fail("the source shows too few child rows:\n" + want)
        saved = os.path.join(a.work, name.replace(" ", "_").replace("-", "") + ".qmr")
        save(saved)
        # Only the saved file is left to show the children.
        os.remove(db)
        os.remove(child)
        got = lv("run", saved)
        if got != want:
            fail("%s: run of the saved file:\n%s\nwhere the source gives:\n%s" % (name, got, want))


if __name__ == "__main__":
    main()
