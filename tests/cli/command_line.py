#!/usr/bin/env python3
"""The conventions every command keeps on its command line.

`-` as an output argument is standard output, read back here by the output's
own reader (pdfinfo and pdftotext, file, zipfile, sqlite3, the command
line's syntax and check), and no file named "-" is written (the SQL export's
table is named after the report, as for a file named after it); an output that cannot go to
standard output (a folder of pages, an XHTML page's folder, an HTML page's
pictures, a library changed in place) is refused with a message that says why. A misspelt option names
the nearest one, an option given last without its value names the value it
misses, a command without a required option names it, `lorvantine help
COMMAND` shows the command's help (`help help` the list of commands), an
option's value may follow "=" ("--db=DB"), and a report or script file that
is not there is a refusal (exit 1), not a usage error.
"""
import io
import os
import sqlite3
import subprocess
import tempfile
import zipfile

from graph_cli import fail, sample_database

REPORT = ('release 10;\nlorvantine(units=1)\ndetail(height=20)\n'
          'table(column=(type=long name=emp_id dbname="employees.emp_id")\n'
          ' column=(type=char(30) name=last_name dbname="employees.last_name")\n'
          ' retrieve="SELECT emp_id, last_name FROM employees ORDER BY emp_id")\n'
          'column(band=detail id=1 x="8" y="2" width="60" height="16")\n'
          'column(band=detail id=2 x="80" y="2" width="200" height="16")\n')


def call(cli, args, cwd):
    return subprocess.run([cli, *args], capture_output=True, cwd=cwd)


PATH = object()  # where read_by puts the temporary file's path


def read_by(data, suffix, *command):
    """Runs command with data as a temporary file, for a reader that takes
    a path (at PATH, else at the end): its exit status and standard output."""
    f = tempfile.NamedTemporaryFile(suffix=suffix, delete=False)
    try:
        f.write(data)
        f.close()
        args = [f.name if c is PATH else c for c in command] + ([] if PATH in command else [f.name])
        r = subprocess.run(args, capture_output=True, text=True)
    finally:
        os.unlink(f.name)
    return r.returncode, r.stdout


def read_pdf(data, cli):
    rc, info = read_by(data, ".pdf", "pdfinfo")
    if rc != 0 or "Pages:" not in info:
        return "pdfinfo: exit %d" % rc
    rc, text = read_by(data, ".pdf", "pdftotext", PATH, "-")
    return None if rc == 0 and "Moreau" in text else "pdftotext: exit %d, %r" % (rc, text[:200])


def read_postscript(data, cli):
    rc, kind = read_by(data, ".ps", "file", "-b")
    return None if "PostScript" in kind else "file says %r" % kind


def read_compiled(data, cli):
    rc, back = read_by(data, ".lxc", cli, "syntax")
    return None if rc == 0 and "employees.last_name" in back else "syntax of the compiled report: exit %d" % rc


def read_source(data, cli):
    rc, _ = read_by(data, ".lxs", cli, "check")
    return None if rc == 0 and b"employees" in data else "generated source: exit %d" % rc


def read_workbook(data, cli):
    try:
        with zipfile.ZipFile(io.BytesIO(data)) as book:
            sheet = book.read("xl/worksheets/sheet1.xml").decode()
            shared = book.read("xl/sharedStrings.xml").decode() if "xl/sharedStrings.xml" in book.namelist() else ""
    except (zipfile.BadZipFile, KeyError) as e:
        return "not a workbook: %s" % e
    return None if "Moreau" in sheet + shared else "the workbook holds no Moreau"


def read_sql(data, cli):
    """Runs the statements into a fresh database: the table is named after
    the report, as it is for a file named after it."""
    db = sqlite3.connect(":memory:")
    try:
        db.executescript(data.decode())
        names = [r[0] for r in db.execute("SELECT last_name FROM staff ORDER BY emp_id")]
    except sqlite3.Error as e:
        return "the statements do not run: %s" % e
    return None if names[:1] == ["Moreau"] and len(names) > 10 else "the table staff holds %r" % names


def read_same(expected):
    return lambda data, cli: None if data == expected else "%d bytes, not the entry's %d" % (len(data), len(expected))


def standard_output(a, db, report, work):
    database = ["--db", "sqlite:" + db]
    library = os.path.join(work, "reports.lxl")
    if call(a.cli, ["library", library, "add", report, "staff"], work).returncode != 0:
        fail("library add failed")
    entry = os.path.join(work, "entry.lxo")
    if call(a.cli, ["library", library, "extract", "staff", entry], work).returncode != 0:
        fail("library extract to a file failed")
    with open(entry, "rb") as f:
        entry_bytes = f.read()
    # Each case: the arguments, the reader of what standard output got, and
    # what standard error says when the command also reports a count.
    cases = [
        (["print", report, *database, "--pdf", "-"], read_pdf, "standard output: 1 page"),
        (["print", report, *database, "--ps", "-"], read_postscript, "standard output: 1 page"),
        (["image", report, "-"], read_compiled, ""),
        (["image", report, "-", "--big-endian"], read_compiled, ""),
        (["export", report, *database, "--as", "pdf", "--out", "-"], read_pdf, "rows written to standard output"),
        (["export", report, *database, "--as", "xlsx", "--out", "-"], read_workbook,
         "rows written to standard output"),
        (["export", report, *database, "--as", "sql", "--out", "-"], read_sql, "rows written to standard output"),
        (["generate", *database, "--select", "SELECT emp_id, last_name FROM employees", "--out", "-"],
         read_source, ""),
        (["library", library, "extract", "staff", "-"], read_same(entry_bytes), ""),
    ]
    for args, reader, said in cases:
        r = call(a.cli, args, work)
        wrong = reader(r.stdout, a.cli) if r.returncode == 0 else "exit %d" % r.returncode
        if wrong or said.encode() not in r.stderr:
            fail("%s: %s\nstderr: %r" % (" ".join(args[:2]), wrong, r.stderr))
        if os.path.exists(os.path.join(work, "-")):
            fail("%s wrote a file named '-'" % " ".join(args))

    # Outputs standard output cannot take: refused, saying why, nothing written.
    graph = os.path.join(a.examples, "salary_by_department.lxs")
    refused = [
        (["render", report, *database, "--png", "-"], "--png writes a folder of PNG pages, not standard output"),
        (["export", report, *database, "--as", "xhtml", "--out", "-"], "--as xhtml writes a folder"),
        (["library", "-", "add", report], "LIB is a file read and changed in place, not standard output"),
        (["export", graph, *database, "--as", "html", "--out", "-"],
         "--as html wrote files beside the document (its pictures), which standard output cannot take"),
    ]
    for args, said in refused:
        r = call(a.cli, args, work)
        if r.returncode != 2 or r.stdout != b"" or said.encode() not in r.stderr:
            fail("%s: exit %d, stdout %d bytes, said %r" % (" ".join(args[:2]), r.returncode, len(r.stdout), r.stderr))
        if os.path.exists(os.path.join(work, "-")):
            fail("%s wrote a file named '-'" % " ".join(args))


def usage_errors(a, db, report, work):
    database = ["--db", "sqlite:" + db]
    out = os.path.join(work, "out")
    # Each case: the arguments, the exit status, and what standard error says.
    cases = [
        (["run", report, "--dbb", "sqlite:" + db], 2, "lorvantine run: unknown option '--dbb'; did you mean '--db'?"),
        (["print", report, *database, "--pfd", out + ".pdf"], 2, "unknown option '--pfd'; did you mean '--pdf'?"),
        (["export", report, "--as", "csv", "--otu", out], 2, "unknown option '--otu'; did you mean '--out'?"),
        (["image", report, out, "--big-endain"], 2, "unknown option '--big-endain'; did you mean '--big-endian'?"),
        (["syntax", report, "--modfy", "x"], 2, "unknown option '--modfy'; did you mean '--modify'?"),
        (["describe", report, "lorvantine.units", "--agr", "a=1"], 2, "did you mean '--arg'?"),
        (["run", report, "--zzzzzz"], 2, "unknown option '--zzzzzz' (lorvantine run --help lists them)"),
        (["run", report, "--db"], 2, "lorvantine run: --db is missing its value (sqlite:PATH|postgresql:CONNINFO)"),
        (["render", report, *database, "--png"], 2, "lorvantine render: --png is missing its value (DIR)"),
        (["export", report, *database, "--out", out, "--as"], 2, "lorvantine export: --as is missing its value (FORMAT)"),
        (["print", report, *database], 2,
         "lorvantine print: where to print (--pdf FILE|-, --ps FILE|- or --printer QUEUE) is missing"),
        (["export", report, *database, "--out", out], 2, "lorvantine export: --as FORMAT is missing"),
        (["render", report, *database], 2, "lorvantine render: --png DIR (the folder of the pages) is missing"),
        (["help", "prnt"], 2, "unknown command 'prnt'; did you mean 'print'?"),
        (["--versoin"], 2, "lorvantine: unknown option '--versoin'; did you mean '--version'?"),
        (["--"], 2, "lorvantine: unknown option '--' (lorvantine --help lists them)"),
        (["help", "--versoin"], 2, "lorvantine: unknown command '--versoin' (lorvantine --help lists them)"),
        (["run", report, "-db", "sqlite:" + db], 2, "lorvantine run: unknown option '-db'; did you mean '--db'?"),
        (["run", report, "--dbb=sqlite:" + db], 2, "lorvantine run: unknown option '--dbb'; did you mean '--db'?"),
        (["export", report, *database, "--as", "csv", "--out", out, "--headers=yes"], 2,
         "lorvantine export: --headers takes no value ('--headers=yes')"),
        (["library", out + ".lxl", "lst"], 2, "lorvantine library: unknown action 'lst'; did you mean 'list'?"),
        (["library", out + ".lxl", "extract"], 2, "lorvantine library: extract: NAME and OUT are missing"),
        (["library", out + ".lxl", "extract", "staff"], 2, "lorvantine library: extract: OUT is missing"),
        (["library", out + ".lxl", "delete", "a", "b"], 2, "lorvantine library: delete: unexpected argument 'b'"),
    ]
    missing = os.path.join(work, "nosuch.lxs")
    for args in (["check", missing], ["syntax", missing], ["image", missing, out], ["run", missing],
                 ["describe", missing, "lorvantine.units"], ["render", missing, "--png", out],
                 ["print", missing, "--pdf", out], ["save", missing, "--out", out],
                 ["export", missing, "--as", "csv", "--out", out], ["edit", missing, "--script", "-"],
                 ["view", missing], ["serve", missing, "--listen", "127.0.0.1:0"],
                 ["library", os.path.join(work, "lib.lxl"), "add", missing]):
        cases.append((args, 1, "cannot read '%s'" % missing))
    cases.append((["edit", report, "--script", missing], 1, "cannot read the script '%s'" % missing))
    for args, status, said in cases:
        r = call(a.cli, args, work)
        if r.returncode != status or said.encode() not in r.stderr:
            fail("%s: exit %d (not %d), said %r" % (" ".join(args), r.returncode, status, r.stderr))
    # An option's value after "=" is taken as after a blank.
    taken = call(a.cli, ["run", report, "--db=sqlite:" + db, "--filter=emp_id = 101"], work)
    if taken.returncode != 0 or taken.stdout.decode().split("\t")[-1].strip() != "Moreau":
        fail("run --db=DB --filter=TEXT: exit %d, %r, %r" % (taken.returncode, taken.stdout, taken.stderr))
    asked = call(a.cli, ["help", "help"], work)
    if asked.returncode != 0 or not asked.stdout.startswith(b"usage: lorvantine --help"):
        fail("help help: exit %d, %r" % (asked.returncode, asked.stdout[:200]))
    for command in ("print", "export", "render"):
        asked = call(a.cli, ["help", command], work)
        own = call(a.cli, [command, "--help"], work)
        if asked.returncode != 0 or asked.stdout != own.stdout or not asked.stdout.startswith(b"usage: lorvantine "):
            fail("help %s: exit %d, %r" % (command, asked.returncode, asked.stdout[:200]))


def main():
    a, db = sample_database("examples")
    report = os.path.join(a.work, "staff.lxs")
    with open(report, "w", encoding="utf-8") as f:
        f.write(REPORT)
    standard_output(a, db, report, a.work)
    usage_errors(a, db, report, a.work)
    print("ok")


main()
