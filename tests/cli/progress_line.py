#!/usr/bin/env python3
# Long commands show how far they got on standard error when it is a
# terminal (a pseudo-terminal here): an export the rows retrieved, a print
# the pages printed of the report's pages; the line is cleared before the
# command's own words (on the terminal too, when the output itself goes to
# standard output). With standard error a pipe nothing of it is written.
import os
import pty
import re
import select
import subprocess
import sys

from graph_cli import table_database, work_folder

ROWS = 10000


def under_terminal(command):
    """Runs command with standard error on a pseudo-terminal (standard
    output a pipe): its exit status, its standard output and what the
    terminal got."""
    master, slave = pty.openpty()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=slave, stdin=subprocess.DEVNULL)
    os.close(slave)
    seen = b""
    while True:
        ready, _, _ = select.select([master], [], [], 60)
        if not ready:
            proc.kill()
            sys.exit("no end: %s" % " ".join(command))
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal's other end closed
            break
        if not chunk:
            break
        seen += chunk
    out = proc.stdout.read().decode(errors="replace")
    proc.wait()
    os.close(master)
    return proc.returncode, out, seen.decode()


def main():
    a = work_folder()
    db = os.path.join(a.work, "rows.db")
    table_database(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)", "INSERT INTO t VALUES (?, ?)",
                   [(i, "row %d" % i) for i in range(1, ROWS + 1)]).close()
    report = os.path.join(a.work, "rows.lxs")
    with open(report, "w") as f:
        f.write('release 10;\nlorvantine(units=1 processing=0)\ndetail(height=200)\n'
                'table(column=(type=long name=id dbname="t.id") column=(type=char(20) name=name dbname="t.name")\n'
                ' retrieve="SELECT id, name FROM t WHERE id <= :last" arguments=(("last", number)))\n'
                'column(band=detail id=1 name=id x="2" y="2" height="16" width="40")\n')
    db = "sqlite:" + db
    export = [a.cli, "export", report, "--db", db, "--arg", "last=%d" % ROWS, "--as", "csv",
              "--out", os.path.join(a.work, "rows.csv")]
    # Each case: the command, what its progress line says, its own words on
    # standard output and what the terminal shows after the line is cleared.
    cases = [
        (export, r"lorvantine export: 4096 rows retrieved", "%d rows written" % ROWS, ""),
        ([a.cli, "print", report, "--db", db, "--arg", "last=30", "--pdf", os.path.join(a.work, "rows.pdf")],
         r"lorvantine print: 1 of (\d+) pages printed", "pages", ""),
        ([a.cli, "print", report, "--db", db, "--arg", "last=30", "--pdf", "-"],
         r"lorvantine print: 1 of (\d+) pages printed", "%PDF-", r"standard output: \d+ pages\r\n"),
        ([a.cli, "save", report, "--db", db, "--arg", "last=%d" % ROWS, "--out", os.path.join(a.work, "rows.qmr")],
         r"lorvantine save: 4096 rows retrieved", "", ""),
    ]
    for command, progress, said, told in cases:
        rc, out, terminal = under_terminal(command)
        if rc != 0 or said not in out:
            sys.exit("%s: exit %d\n%s\n%s" % (command[1], rc, out, terminal))
        shown = re.search(progress, terminal)
        if shown is None:
            sys.exit("%s: no progress on the terminal: %r" % (command[1], terminal))
        if shown.groups() and not re.search(r"%s of %s pages printed" % (shown.group(1), shown.group(1)), terminal):
            sys.exit("print: the last page is not shown: %r" % terminal)
        # The line ends cleared, so what follows stands alone.
        if not re.search(r"\r\x1b\[K" + told + r"\Z", terminal):
            sys.exit("%s: the progress line is not cleared: %r" % (command[1], terminal[-40:]))
        piped = subprocess.run(command, capture_output=True)
        if piped.returncode != 0 or not re.fullmatch(told.replace(r"\r\n", r"\n"), piped.stderr.decode()):
            sys.exit("%s: with standard error a pipe: exit %d, %r" % (command[1], piped.returncode, piped.stderr))


main()
