#!/usr/bin/env python3
"""What a shell user meets first: every command answers --help with its
arguments within 80 columns; a misspelt command or export format is a usage
error (exit 2) that names the nearest one; and a report the compiler refuses
is reported on standard error, naming the file, the line and the column
once, by every command that takes a report, so `syntax bad > out` writes no
error into out.
"""
import os
import subprocess

from graph_cli import fail, sample_database


def call(cli, *args):
    return subprocess.run([cli, *args], capture_output=True, text=True)


def main():
    a, db = sample_database()
    listed = call(a.cli, "--help")
    if listed.returncode != 0 or any(len(l) > 80 for l in listed.stdout.splitlines()):
        fail("lorvantine --help:\n" + listed.stdout)
    commands = [l.split()[0] for l in listed.stdout.split("commands:\n")[1].split("\n\n")[0].splitlines()]
    if len(commands) < 10:
        fail("--help lists %r" % commands)
    for command in commands:
        for asking in (["--help"], ["-h"], ["REPORT", "--help"]):
            r = call(a.cli, command, *asking)
            lines = r.stdout.splitlines()
            if r.returncode != 0 or not lines or not lines[0].startswith("usage: lorvantine " + command):
                fail("%s %s: exit %d\n%s%s" % (command, " ".join(asking), r.returncode, r.stdout, r.stderr))
            wide = [l for l in lines if len(l) > 80]
            if wide:
                fail("%s --help: lines wider than 80 columns: %r" % (command, wide))
    formats = call(a.cli, "export", "--help").stdout
    for name in ("csv", "xlsx", "xml", "xhtml", "pdf", "htmlpage", "dbase3"):
        if name not in formats:
            fail("export --help does not list %s" % name)

    report = os.path.join(a.work, "bad.lxs")
    with open(report, "w", encoding="utf-8") as f:
        f.write('release 10;\nlorvantine(units=1)\n'
                'table(column=(type=long name=a dbname="t.a") retrieve="SELECT a FROM t")\n'
                'text(band=detail name=t x="1" y="1" height="10" width="10" text="x" nosuch="1")\n')
    good = os.path.join(a.work, "good.lxs")
    with open(good, "w", encoding="utf-8") as f:
        f.write('release 10;\nlorvantine(units=1)\n'
                'table(column=(type=long name=a dbname="t.a") retrieve="SELECT 1 AS a")\n')
    misspelt = [
        (["rn", good], "unknown command 'rn'; did you mean 'run'?"),
        (["export", good, "--as", "cvs", "--out", os.path.join(a.work, "x.csv")],
         "unknown format 'cvs'; did you mean 'csv'?"),
        (["export", good, "--graph", "g", "--as", "exel", "--out", os.path.join(a.work, "x.xls")],
         "unknown graph data format 'exel'; did you mean 'excel'?"),
    ]
    for args, said in misspelt:
        r = call(a.cli, *args)
        if r.returncode != 2 or said not in r.stderr:
            fail("%s: exit %d, said %r" % (" ".join(args), r.returncode, r.stderr))

    where = report + ':4:69: incorrect syntax: text has no attribute "nosuch". (93)'
    out = os.path.join(a.work, "out")
    database = ["--db", "sqlite:" + db]
    takers = [
        ["check", report], ["syntax", report], ["image", report, out + ".lxc"], ["run", report, *database],
        ["describe", report, "lorvantine.units"], ["render", report, *database, "--png", out],
        ["print", report, *database, "--pdf", out + ".pdf"], ["save", report, *database, "--out", out + ".lxr"],
        ["export", report, *database, "--as", "csv", "--out", out + ".csv"],
        ["library", os.path.join(a.work, "lib.lxl"), "add", report],
    ]
    for args in takers:
        r = call(a.cli, *args)
        if r.returncode != 1 or r.stdout != "" or r.stderr.count(where) != 1 or "Line 4" in r.stderr:
            fail("%s: exit %d\nstdout: %r\nstderr: %r" % (" ".join(args), r.returncode, r.stdout, r.stderr))
        if args[0] != "library" and any(os.path.exists(p) for p in (out + ".lxc", out + ".pdf", out + ".lxr")):
            fail("%s wrote a file for a refused report" % args[0])
    # --out - writes to standard output, and says how many rows on standard
    # error; nothing is left in the temporary folder.
    tmp = os.path.join(a.work, "tmp")
    os.makedirs(tmp)
    env = dict(os.environ, TMPDIR=tmp)
    r = subprocess.run([a.cli, "export", good, "--db", "sqlite:" + db, "--as", "csv", "--headers", "--out", "-"],
                       capture_output=True, env=env)
    if r.returncode != 0 or r.stdout != b"a\r\n1\r\n" and r.stdout != b"a\n1\n" or b"1 rows written" not in r.stderr:
        fail("export --out -: exit %d, %r, %r" % (r.returncode, r.stdout, r.stderr))
    r = subprocess.run([a.cli, "save", good, "--db", "sqlite:" + db, "--out", "-"], capture_output=True, env=env)
    if r.returncode != 0 or not r.stdout.startswith(b"\xd0\xcf\x11\xe0"):
        fail("save --out -: exit %d, %r, %r" % (r.returncode, r.stdout[:16], r.stderr))
    r = subprocess.run([a.cli, "export", good, "--as", "xhtml", "--out", "-"], capture_output=True, env=env)
    if r.returncode != 2:
        fail("export --as xhtml --out -: exit %d" % r.returncode)
    if os.listdir(tmp):
        fail("left behind: %r" % os.listdir(tmp))

    # Source that is not UTF-8 is refused where the first such byte stands.
    latin = os.path.join(a.work, "latin1.lxs")
    with open(latin, "wb") as f:
        f.write(b'release 10;\nlorvantine(units=1)\ntext(band=detail name=caf\xe9 x="1" y="1" height="9" width="9")\n')
    r = call(a.cli, "check", latin)
    if r.returncode != 1 or latin + ":3:26: the byte 0xE9 is not UTF-8 text. (93)" not in r.stderr:
        fail("check of Latin-1 source: exit %d, said %r" % (r.returncode, r.stderr))

    # A settings file that is not there is an error, not an empty setting.
    r = subprocess.run([a.cli, "check", good], capture_output=True, text=True,
                       env=dict(os.environ, LORVANTINE_INI=os.path.join(a.work, "nosuch.ini")))
    if r.returncode != 2 or "LORVANTINE_INI names '" not in r.stderr or "No such file" not in r.stderr:
        fail("a missing LORVANTINE_INI: exit %d, said %r" % (r.returncode, r.stderr))
    print("ok")


main()
