# Reports nested three deep (tests/cli/nested_levels) over a database of
# their own, with a second child beside the first: departments show their
# staff and, beside them, their projects; each employee shows their
# orders, each order its lines. A department without staff, an employee
# without orders and an order without lines show children with no rows.
import os
import shutil
import sqlite3
import subprocess

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "nested_levels")
NAMES = ("depts", "staff", "orders", "lines", "projects")

# The rows of every level, as "run" writes them from the source.
with open(os.path.join(FOLDER, "run.expected"), encoding="utf-8") as _f:
    RUN = _f.read()


def write_reports(folder, names=NAMES):
    """Copies the reports named into the folder as NAME.lxs."""
    for name in names:
        shutil.copy(os.path.join(FOLDER, name + ".lxs"), os.path.join(folder, name + ".lxs"))


def make_database(path):
    if os.path.exists(path):
        os.remove(path)
    con = sqlite3.connect(path)
    with open(os.path.join(FOLDER, "data.sql"), encoding="utf-8") as f:
        con.executescript(f.read())
    con.commit()
    con.close()


def runner(cli, fail):
    """A function that runs the CLI with the arguments (and standard input)
    given and returns what it wrote; any exit but 0, or anything written to
    standard error, fails."""
    def lv(*args, stdin=None):
        done = subprocess.run([cli] + list(args), capture_output=True, text=True, input=stdin)
        if done.returncode != 0 or done.stderr:
            fail("%s: exit %d\n%s%s" % (" ".join(args), done.returncode, done.stdout, done.stderr))
        return done.stdout
    return lv


def save_commands(lv, parent, db):
    """Every command that writes the report as a saved-report file: (name,
    a function saving it into the path given)."""
    return [
        ("save", lambda out: lv("save", parent, "--db", db, "--out", out)),
        ("save --portable", lambda out: lv("save", parent, "--db", db, "--out", out, "--portable")),
        ("edit save", lambda out: lv("edit", parent, "--db", db, "--script", "-", stdin="save %s\n" % out)),
        ("export --as report", lambda out: lv("export", parent, "--db", db, "--as", "report", "--out", out)),
    ]
