# What the graph tests of the command line share: failing with a message,
# running a command that must succeed, and a fresh work folder with the
# sample database loaded.
import argparse
import os
import shutil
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


def sample_database(*extra):
    """Parses --cli, --sqlite3, --sql, --work and the extra options (all
    required), empties the work folder and loads the sample SQL into a
    database there: (arguments, database path)."""
    p = argparse.ArgumentParser()
    for name in ("cli", "sqlite3", "sql", "work") + extra:
        p.add_argument("--" + name, required=True)
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    db = os.path.join(a.work, "sample.db")
    with open(a.sql) as sql:
        subprocess.run([a.sqlite3, db], stdin=sql, check=True)
    return a, db
