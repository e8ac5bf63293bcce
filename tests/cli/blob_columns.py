#!/usr/bin/env python3
"""Blob columns through the command line, over SQLite or PostgreSQL.

A table holds per row an embedded object (a compound file made with libgsf
by the fixture maker: a cached 16 x 16 bitmap of four coloured quadrants, or
no picture) and an ink blob, in SQLite BLOB or PostgreSQL bytea columns. A
report shows the object by a table blob and the ink by an ink picture.

- render: the object's cached bitmap is drawn in the row's cell; a row
  without a blob, or whose bytes hold no object, shows an empty frame, an
  object without a picture its frame with its kind's name.
- save: the saved-report file (read by olefile) carries each blob byte for
  byte; saving it again gives the same rows, and rendering it without the
  database draws the same picture.
- edit: "blob" puts a file's bytes into a cell and "update" writes them to
  the row's blob through the key clause; the database's own client reads
  them back (the ink past 10,240 bytes too), and the blobs not changed keep
  their bytes.
"""
import argparse
import os
import shutil
import subprocess
import sys

import olefile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from graph_cli import fail, run  # noqa: E402
from png_reader import near, read_png  # noqa: E402

REPORT = """release 10;
lorvantine(units=1 processing=0)
detail(height=80)
table(column=(type=long key=yes update=yes name=id dbname="pics.id")
 column=(type=char(20) update=yes name=name dbname="pics.name")
 column=(type=blob name=obj dbname="pics.obj")
 column=(type=blob name=ink dbname="pics.ink")
 retrieve="SELECT id, name FROM pics ORDER BY id" update="pics")
column(band=detail id=2 x="200" y="2" height="14" width="96")
tableblob(band=detail id=3 x="10" y="2" height="64" width="64" table="pics" keyclause="id = :id"
 clientname="name" oleclass="Paint.Picture")
inkpic(band=detail id=4 x="100" y="2" height="64" width="64" table="pics" keyclause="id = :#1" backimage="")
"""


def pattern(n, seed):
    return bytes((seed + i * 7) % 256 for i in range(n))


class Sqlite:
    def __init__(self, a):
        self.exe = a.sqlite3
        self.path = os.path.join(a.work, "pics.db")
        self.db = "sqlite:" + self.path

    def load(self, rows):
        script = "CREATE TABLE pics (id INTEGER PRIMARY KEY, name TEXT, obj BLOB, ink BLOB);\n"
        for row in rows:
            script += "INSERT INTO pics VALUES (%d, '%s', %s, %s);\n" % (
                row[0], row[1], *("NULL" if b is None else "x'%s'" % b.hex() for b in row[2:]))
        run([self.exe, self.path], input=script)

    def blob(self, column, key):
        sql = "SELECT CASE WHEN %s IS NULL THEN 'null' ELSE hex(%s) END FROM pics WHERE id = %d" % (column, column, key)
        out = run([self.exe, self.path, sql])
        return None if out.strip() == "null" else bytes.fromhex(out.strip())

    def drop(self):
        pass


class Postgres:
    def __init__(self, a):
        self.exe = a.psql
        with open(a.conninfo_file, encoding="utf-8") as f:
            self.base = f.readline().strip()
        self.schema = a.schema
        self.conninfo = "%s options='-csearch_path=%s'" % (self.base, a.schema)
        self.db = "postgresql:" + self.conninfo

    def load(self, rows):
        run([self.exe, self.base, "-q", "-v", "ON_ERROR_STOP=1", "-c", "DROP SCHEMA IF EXISTS %s CASCADE" % self.schema,
             "-c", "CREATE SCHEMA %s" % self.schema])
        script = "CREATE TABLE pics (id integer PRIMARY KEY, name text, obj bytea, ink bytea);\n"
        for row in rows:
            script += "INSERT INTO pics VALUES (%d, '%s', %s, %s);\n" % (
                row[0], row[1], *("NULL" if b is None else "'\\x%s'::bytea" % b.hex() for b in row[2:]))
        run([self.exe, self.conninfo, "-q", "-v", "ON_ERROR_STOP=1"], input=script)

    def blob(self, column, key):
        out = run([self.exe, self.conninfo, "-q", "-X", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-c",
                   "SELECT coalesce(encode(%s, 'hex'), 'null') FROM pics WHERE id = %d" % (column, key)])
        return None if out.strip() == "null" else bytes.fromhex(out.strip())

    def drop(self):
        subprocess.run([self.exe, self.base, "-q", "-c", "DROP SCHEMA IF EXISTS %s CASCADE" % self.schema],
                       capture_output=True)


def check_page(rows, what):
    # Row 1 (y 0..80): the object at 10,2, 64 x 64, one quadrant per 32 x 32.
    for (x, y), want, where in (((26, 18), (255, 0, 0), "top left"), ((58, 18), (0, 255, 0), "top right"),
                                ((26, 50), (0, 0, 255), "bottom left"), ((58, 50), (255, 255, 0), "bottom right")):
        if not near(rows[y][x], want):
            fail("%s: row 1's %s quadrant at %d,%d is %s, not %s" % (what, where, x, y, rows[y][x], want))
    # Row 2 has no object: an empty frame, white inside.
    edge = min(sum(rows[y][40]) for y in range(80, 87))
    if edge > 600 or not near(rows[114][40], (255, 255, 255)):
        fail("%s: row 2 without an object is not an empty frame: %d %s" % (what, edge, rows[114][40]))
    # Row 3's object cached no picture: its frame with its kind's name.
    dark = sum(1 for x in range(12, 73) for y in range(190, 212) if sum(rows[y][x]) < 300)
    if dark == 0:
        fail("%s: row 3's object shows no name inside its frame" % what)
    # Row 4's bytes hold no object: an empty frame too.
    edge = min(sum(rows[y][40]) for y in range(240, 247))
    if edge > 600 or not near(rows[274][40], (255, 255, 255)):
        fail("%s: row 4 without an object is not an empty frame: %d %s" % (what, edge, rows[274][40]))


def rendered(a, report, db, name):
    pages = os.path.join(a.work, name)
    command = [a.cli, "render", report, "--png", pages]
    if db is not None:
        command += ["--db", db]
    run(command)
    return read_png(os.path.join(pages, "page-1.png"))


def data_stream(path):
    with olefile.OleFileIO(path) as f:
        return f.openstream("data").read()


def main():
    p = argparse.ArgumentParser()
    for name in ("cli", "fixture", "work"):
        p.add_argument("--" + name, required=True)
    for name in ("sqlite3", "psql", "conninfo-file"):
        p.add_argument("--" + name)
    p.add_argument("--schema", default="cli_blobs")
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    picture_path = os.path.join(a.work, "picture.ole")
    plain_path = os.path.join(a.work, "plain.ole")
    run([a.fixture, "object", picture_path])
    run([a.fixture, "object", plain_path, "--no-picture"])
    with open(picture_path, "rb") as f:
        picture = f.read()
    with open(plain_path, "rb") as f:
        plain = f.read()
    small_ink = pattern(10240, 3)
    big_ink = pattern(10241, 5)
    database = Sqlite(a) if a.sqlite3 else Postgres(a)
    not_object = b"plain bytes, not an object's compound file"
    database.load([(1, "Anna", picture, small_ink), (2, "Bo", None, big_ink), (3, "Cy", plain, None),
                   (4, "Di", not_object, None)])
    report = os.path.join(a.work, "pics.lxs")
    with open(report, "w", encoding="utf-8") as f:
        f.write(REPORT)
    try:
        check_page(rendered(a, report, database.db, "live"), "render from the database")

        saved = os.path.join(a.work, "pics.qmr")
        run([a.cli, "save", report, "--db", database.db, "--out", saved])
        data = data_stream(saved)
        for what, blob in (("row 1's object", picture), ("row 3's object", plain), ("the 10,240-byte ink", small_ink),
                           ("the 10,241-byte ink", big_ink), ("row 4's bytes", not_object)):
            if blob not in data:
                fail("the saved report's rows do not carry %s" % what)
        again = os.path.join(a.work, "again.qmr")
        run([a.cli, "save", saved, "--out", again])
        if data_stream(again) != data:
            fail("saving the saved report again changed its rows")
        check_page(rendered(a, saved, None, "saved"), "render of the saved report")

        new_ink = pattern(20000, 11)
        ink_path = os.path.join(a.work, "new.ink")
        with open(ink_path, "wb") as f:
            f.write(new_ink)
        script = "blob 2 obj %s\nblob 1 ink %s\nupdate\n" % (picture_path, ink_path)
        out = run([a.cli, "edit", report, "--db", database.db, "--script", "-"], input=script)
        if "blob 2 obj %s: %d bytes" % (picture_path, len(picture)) not in out or "update: done" not in out:
            fail("the edit did not take the blobs:\n" + out)
        for (column, key), want in ((("obj", 2), picture), (("ink", 1), new_ink), (("obj", 1), picture),
                                    (("obj", 3), plain), (("ink", 2), big_ink), (("ink", 3), None),
                                    (("obj", 4), not_object)):
            got = database.blob(column, key)
            if got != want:
                fail("after the update, %s of row %d holds %s bytes, not %s" % (
                    column, key, "no" if got is None else len(got), "none" if want is None else len(want)))

        refused = subprocess.run([a.cli, "edit", report, "--db", database.db, "--script", "-"], capture_output=True,
                                 text=True, input="blob 1 name %s\n" % picture_path).stdout
        if "blob 1 name %s: refused: the column name holds no blobs" % picture_path not in refused:
            fail("a blob for a text column was not refused:\n" + refused)
    finally:
        database.drop()
    print("ok")


if __name__ == "__main__":
    main()
