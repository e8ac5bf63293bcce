#!/usr/bin/env python3
# What save writes, the commands read: a row holding a text of 9 million
# characters (SQLite) or of 10 MB (PostgreSQL) saved as a compound file and
# in the portable form, both larger than the 16 MiB report source may be,
# and each read back by run and export with the text whole. A stored report
# larger than the bound save keeps (2 GiB) and report source larger than
# 16 MiB are refused with exit 1, naming the bound.
import argparse
import csv
import os
import subprocess
import sys

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(command, expect=0, **kw):
    done = subprocess.run(command, capture_output=True, **kw)
    if expect is not None and done.returncode != expect:
        sys.exit("exit code %d, expected %d: %s\n%s%s" % (done.returncode, expect, " ".join(command),
                                                          done.stdout.decode(errors="replace")[:2000],
                                                          done.stderr.decode(errors="replace")))
    return done


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--sqlite3")
    p.add_argument("--psql")
    p.add_argument("--conninfo-file")
    p.add_argument("--schema", default="cli_saved_large")
    a = p.parse_args()
    csv.field_size_limit(1 << 30)
    os.makedirs(a.work, exist_ok=True)
    pg = a.sqlite3 is None
    # The long value: 9 million characters, or 10 MB over PostgreSQL.
    long_text = ("x" * 10000000) if pg else ("x" * 9000000)
    if pg:
        with open(a.conninfo_file, encoding="utf-8") as f:
            base = f.readline().strip()
        conninfo = "%s options='-csearch_path=%s'" % (base, a.schema)
        run([a.psql, base, "-q", "-v", "ON_ERROR_STOP=1", "-c", "DROP SCHEMA IF EXISTS %s CASCADE" % a.schema,
             "-c", "CREATE SCHEMA %s" % a.schema])
        run([a.psql, conninfo, "-q", "-v", "ON_ERROR_STOP=1", "-c",
             "CREATE TABLE t (id integer PRIMARY KEY, body text); INSERT INTO t VALUES (1, 'short'), "
             "(2, repeat('x', 10000000))"])
        db = "postgresql:" + conninfo
    else:
        path = os.path.join(a.work, "large.db")
        if os.path.exists(path):
            os.remove(path)
        run([a.sqlite3, path, "CREATE TABLE t (id INTEGER PRIMARY KEY, body TEXT); "
                              "INSERT INTO t VALUES (1, 'short'), (2, printf('%.*c', 9000000, 'x'))"])
        db = "sqlite:" + path
    try:
        report = os.path.join(a.work, "large.lxs")
        run([a.cli, "generate", "--db", db, "--select", "SELECT id, body FROM t ORDER BY id", "--out", report])
        for form in ["compound", "portable"]:
            saved = os.path.join(a.work, "large_%s.qmr" % form)
            run([a.cli, "save", report, "--db", db, "--out", saved] + (["--portable"] if form == "portable" else []))
            check(os.path.getsize(saved) > 16 << 20, "the %s file is only %d bytes" % (form, os.path.getsize(saved)))
            printed = run([a.cli, "run", saved]).stdout.decode("utf-8")
            check(printed == "1\tshort\n2\t%s\n" % long_text, "run of the %s file printed %d characters" % (
                form, len(printed)))
            out = os.path.join(a.work, "large_%s.csv" % form)
            run([a.cli, "export", saved, "--as", "csv", "--out", out])
            with open(out, encoding="utf-8", newline="") as f:
                rows = list(csv.reader(f))
            check(rows == [["1", "short"], ["2", long_text]], "the %s file's export lost the text" % form)
        if not pg:
            # Files past the bounds: a stored report (a compound file's
            # first bytes) past 2 GiB, report source past 16 MiB.
            huge = os.path.join(a.work, "huge.qmr")
            with open(huge, "wb") as f:
                f.write(bytes([0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1]))
                f.truncate((2 << 30) + 1)
            done = run([a.cli, "run", huge], expect=1)
            check(b"is larger than 2 GiB" in done.stderr, "the huge file: %r" % done.stderr)
            os.remove(huge)
            source = os.path.join(a.work, "huge.lxs")
            with open(report, "rb") as f:
                text = f.read()
            with open(source, "wb") as f:
                f.write(text + b"\n" * ((16 << 20) + 1 - len(text)))
            done = run([a.cli, "run", source], expect=1)
            check(b"is larger than 16 MiB" in done.stderr, "the long source: %r" % done.stderr)
            os.remove(source)
    finally:
        if pg:
            subprocess.run([a.psql, base, "-q", "-c", "DROP SCHEMA IF EXISTS %s CASCADE" % a.schema],
                           capture_output=True)
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
