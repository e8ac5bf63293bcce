# What the command-line tests share: failing with a message, running a
# command that must succeed, a fresh work folder (with the sample database
# loaded, or a table of the test's own rows), and a saved report that
# holds an OLE object.
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args, **kw):
    """The standard output of a command that must succeed."""
    result = subprocess.run(args, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        fail("%s: exit %d\n%s%s" % (" ".join(args), result.returncode, result.stdout, result.stderr))
    return result.stdout


def work_folder(*extra):
    """Parses --cli, --work and the extra options (all required) and
    empties the work folder: the arguments."""
    p = argparse.ArgumentParser()
    for name in ("cli", "work") + extra:
        p.add_argument("--" + name, required=True)
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    return a


def sample_database(*extra):
    """Parses --cli, --sqlite3, --sql, --work and the extra options (all
    required), empties the work folder and loads the sample SQL into a
    database there: (arguments, database path)."""
    a = work_folder("sqlite3", "sql", *extra)
    db = os.path.join(a.work, "sample.db")
    with open(a.sql) as sql:
        subprocess.run([a.sqlite3, db], stdin=sql, check=True)
    return a, db


def table_database(path, create, insert, rows):
    """A new SQLite database of one table: its CREATE statement, then the
    rows through the INSERT statement. The open connection."""
    con = sqlite3.connect(path)
    con.execute(create)
    con.executemany(insert, rows)
    con.commit()
    return con


def saved_with_object(a, report_text, object_path, name):
    """The report text saved as NAME.qmr in the work folder with the
    fixture maker's object (a compound file) put in as its first OLE
    object's stream: its path."""
    report = os.path.join(a.work, name + ".lxs")
    with open(report, "w", encoding="utf-8") as f:
        f.write(report_text)
    base = os.path.join(a.work, name + "_base.qmr")
    run([a.cli, "save", report, "--out", base])
    saved = os.path.join(a.work, name + ".qmr")
    run([a.fixture, "inject", base, object_path, saved])
    return saved
