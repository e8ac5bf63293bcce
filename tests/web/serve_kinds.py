#!/usr/bin/env python3
# Every kind of column a database offers, on a served page: "generate"
# writes the report of the table of kinds (the one the command-line test
# uses), serve_copy_row.js types the text every control of one row shows
# into another row's controls and saves, and the database's own client then
# reads the same value in both rows of every column typed.
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
import db_kinds  # noqa: E402


def main():
    p = db_kinds.arguments("web_kinds")
    p.add_argument("--node", required=True)
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    pg = a.sqlite3 is None
    run = db_kinds.run
    report = os.path.join(a.work, "kinds_page_%s.lxs" % ("pg" if pg else "sqlite"))
    db, query, drop = db_kinds.load_kinds(a, "kinds_page.db")
    failures = []
    try:
        run([a.cli, "generate", "--db", db, "--select", "SELECT * FROM kinds ORDER BY id", "--out", report])
        driver = os.path.join(os.path.dirname(os.path.abspath(__file__)), "serve_copy_row.js")
        # PostgreSQL: the first row holds the widest values (a 28-place
        # numeric, a bigint, times with offsets); SQLite: the second (a
        # 64-bit integer, a date-time with a fraction of a second, one at
        # midnight).
        source, target = ("0", "1") if pg else ("1", "0")
        done = run([a.node, driver, a.cli, report, db, source, target, "id"], expect=None)
        if done.returncode != 0 or not done.stdout.endswith("done\n"):
            sys.exit("the page did not save (%d):\n%s%s" % (done.returncode, done.stdout, done.stderr))
        copied = json.loads(done.stdout.strip().split("\n")[-2])
        print(done.stdout, end="")
        if len(copied) < 5:
            failures.append("only these were typed: %s" % copied)
        # Values the database computes take no typing.
        for column in ["g", "ida"] if pg else ["g", "v"]:
            if column in copied:
                failures.append("%s was typed into" % column)
        for column in sorted(copied):
            # SQLite keeps date-times as texts: compared as the instants
            # they name (".5" and ".500" are one time).
            value = "julianday(%s)" % column if not pg and column in ("d", "dt", "tm", "dm") else column
            # A timetz typed as UTC is the same instant at another offset.
            value = "(ttz AT TIME ZONE 'UTC')" if column == "ttz" else value
            rows = query("SELECT %s FROM kinds WHERE id IN (1, 2) ORDER BY id" % value)
            if len(rows) != 2 or rows[0] != rows[1]:
                failures.append("%s typed as %r: the rows hold %s" % (column, copied[column], rows))
    finally:
        drop()
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
