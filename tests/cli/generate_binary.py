#!/usr/bin/env python3
# Binary columns of a generated updatable report: the rows show each value
# as "0x" and two upper-case digits a byte, an edit takes that form (and
# lower-case digits) and the update writes those very bytes, which sqlite3
# reads back. A value that is not hexadecimal data is refused by the
# column's validation and nothing is written; an empty value is empty bytes
# and a null stays null. Updating another column of a row whose binary
# value is compared in the WHERE finds the row.
import argparse
import subprocess
import sys

SQL = """
CREATE TABLE files(id INTEGER PRIMARY KEY, name TEXT, data BLOB);
INSERT INTO files VALUES (1, 'one', x'00FF10AB'), (2, 'two', x''), (3, 'three', NULL),
                         (4, 'four', x'DEADBEEF0001');
"""


def lv(cli, *args, script=None):
    done = subprocess.run([cli] + list(args), capture_output=True, text=True, input=script)
    return done.returncode, done.stdout, done.stderr


def sqlite_rows(sqlite3, database, query):
    done = subprocess.run([sqlite3, "-separator", "\t", database, query], capture_output=True, text=True, check=True)
    return done.stdout.splitlines()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sqlite3", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    subprocess.run(["rm", "-rf", a.work], check=True)
    subprocess.run(["mkdir", "-p", a.work], check=True)
    database = a.work + "/files.db"
    subprocess.run([a.sqlite3, database], input=SQL, text=True, check=True)
    db = "sqlite:" + database
    report = a.work + "/files.lxs"

    rc, out, err = lv(a.cli, "generate", "--db", db, "--select", "SELECT id, name, data FROM files ORDER BY id",
                      "--out", report)
    if rc != 0:
        sys.exit("generate: exit %d\n%s%s" % (rc, out, err))

    # Shown: the one form, which the column's own validation accepts.
    rc, out, err = lv(a.cli, "run", report, "--db", db)
    want = ["1\tone\t0x00FF10AB", "2\ttwo\t", "3\tthree\t", "4\tfour\t0xDEADBEEF0001"]
    if rc != 0 or out.splitlines() != want:
        sys.exit("run: exit %d, rows\n%s%s" % (rc, out, err))

    # Values that are not binary data: each refused by the column's own
    # validation, nothing written.
    script = "set 3 data 0x1\nset 3 data 0xZZ\nset 3 data 12\nupdate\n"
    rc, out, err = lv(a.cli, "edit", report, "--db", db, "--script", "-", script=script)
    refused = [line for line in out.splitlines() if line.startswith("set 3 data")]
    if rc != 1 or len(refused) != 3 or any("must be binary hexadecimal data" not in line for line in refused):
        sys.exit("edit: exit %d, bad values not refused\n%s%s" % (rc, out, err))
    if sqlite_rows(a.sqlite3, database, "SELECT quote(data) FROM files WHERE id = 3") != ["NULL"]:
        sys.exit("a refused value was written")

    # Each value set as another was shown, in lower case, emptied; then
    # another column of rows whose binary values are in the WHERE.
    script = "\n".join([
        "set 1 data 0xDEADBEEF0001",
        "set 2 data 0x0aff",
        "set 4 data",
        "update",
        "set 1 name uno",
        "set 2 name dos",
        "update",
        "rows",
    ]) + "\n"
    rc, out, err = lv(a.cli, "edit", report, "--db", db, "--script", "-", script=script)
    lines = out.splitlines()
    if rc != 0 or [line for line in lines if line.startswith("update: done: ")] != [
            "update: done: 0 inserted, 3 updated, 0 deleted", "update: done: 0 inserted, 2 updated, 0 deleted"]:
        sys.exit("edit: exit %d, the updates did not all finish\n%s%s" % (rc, out, err))

    got = sqlite_rows(a.sqlite3, database,
                      "SELECT id, name, quote(data) FROM files ORDER BY id")
    want = ["1\tuno\tX'DEADBEEF0001'", "2\tdos\tX'0AFF'", "3\tthree\tNULL", "4\tfour\tX''"]
    if got != want:
        sys.exit("the database holds\n%s\nnot\n%s" % ("\n".join(got), "\n".join(want)))

    rc, out, err = lv(a.cli, "run", report, "--db", db)
    want = ["1\tuno\t0xDEADBEEF0001", "2\tdos\t0x0AFF", "3\tthree\t", "4\tfour\t"]
    if rc != 0 or out.splitlines() != want:
        sys.exit("run after the edit: exit %d\n%s%s" % (rc, out, err))
    print("binary values shown, accepted and written as 0x and hexadecimal digits")


if __name__ == "__main__":
    main()
