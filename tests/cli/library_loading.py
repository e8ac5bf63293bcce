#!/usr/bin/env python3
# A command loads only the libraries it uses: running a report, its data
# exports and an import draw nothing, so the drawing libraries (cairo, Pango,
# fontconfig, FreeType), the print system's, the PostgreSQL client's and the
# HTTP server's stay unloaded; a PDF export draws and loads the drawing ones
# when it needs them. The loader's own account of the files it opens
# (LD_DEBUG=files) tells which were loaded.
import os
import re
import subprocess
import sys

from graph_cli import table_database, work_folder

DRAWING = {"libcairo", "libpango-1.0", "libpangocairo-1.0", "libfontconfig", "libfreetype"}
LATER = DRAWING | {"libcups", "libpq", "libmicrohttpd"}


def loaded(command):
    """Runs command; its exit status, standard output and the names (without
    the version suffix) of the libraries the loader opened."""
    env = dict(os.environ, LD_DEBUG="files")
    proc = subprocess.run(command, capture_output=True, env=env, timeout=120)
    names = {re.sub(r"\.so.*$", "", m) for m in re.findall(r"file=(\S+) ", proc.stderr.decode(errors="replace"))}
    return proc.returncode, proc.stdout.decode(errors="replace"), names


def main():
    a = work_folder()
    db = os.path.join(a.work, "rows.db")
    table_database(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)", "INSERT INTO t VALUES (?, ?)",
                   [(i, "row %d" % i) for i in range(1, 31)]).close()
    report = os.path.join(a.work, "rows.lxs")
    with open(report, "w") as f:
        f.write('release 10;\nlorvantine(units=1 processing=0)\ndetail(height=80)\n'
                'table(column=(type=long name=id dbname="t.id") column=(type=char(20) name=name dbname="t.name")\n'
                ' retrieve="SELECT id, name FROM t")\n'
                'column(band=detail id=1 x="10" y="4" height="60" width="300")\n'
                'column(band=detail id=2 x="330" y="4" height="60" width="600")\n')
    rows_csv = os.path.join(a.work, "in.csv")
    with open(rows_csv, "w") as f:
        f.write("1,one\n2,two\n")
    out = lambda name: os.path.join(a.work, name)
    sqlite = "sqlite:" + db
    failures = []
    # command, what its standard output or file must show, the libraries it
    # must not load, the libraries it must load
    cases = [
        ("run", [a.cli, "run", report, "--db", sqlite], ("stdout", "30\trow 30"), LATER, set()),
        ("export csv", [a.cli, "export", report, "--db", sqlite, "--as", "csv", "--out", out("rows.csv")],
         ("file", out("rows.csv"), "30,row 30"), LATER, set()),
        ("run --import", [a.cli, "run", report, "--import", rows_csv], ("stdout", "2\ttwo"), LATER, set()),
        ("export pdf", [a.cli, "export", report, "--db", sqlite, "--as", "pdf", "--out", out("rows.pdf")],
         ("pdf", out("rows.pdf"), "row 30"), {"libcups", "libpq", "libmicrohttpd"}, {"libcairo", "libpango-1.0"}),
    ]
    for name, command, shown, absent, present in cases:
        status, stdout, names = loaded(command)
        if status != 0:
            failures.append("%s: exit status %d" % (name, status))
            continue
        if shown[0] == "stdout":
            text = stdout
        elif shown[0] == "file":
            with open(shown[1], encoding="utf-8") as f:
                text = f.read()
        else:
            text = subprocess.run(["pdftotext", shown[1], "-"], capture_output=True, check=True).stdout.decode()
        if shown[-1] not in text:
            failures.append("%s: %r not in its output" % (name, shown[-1]))
        if names & absent:
            failures.append("%s loaded %s" % (name, ", ".join(sorted(names & absent))))
        if present - names:
            failures.append("%s did not load %s" % (name, ", ".join(sorted(present - names))))
    if failures:
        sys.exit("\n".join(failures))
    print("ok: %d commands" % len(cases))


if __name__ == "__main__":
    main()
