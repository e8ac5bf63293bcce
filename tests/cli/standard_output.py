#!/usr/bin/env python3
"""What a command writes to standard output, written whole or failed.

- Every command that prints to standard output (help, the version, check,
  syntax, describe, run, library list, generate, render's list of pages,
  edit's lines) fails with exit status 1 and a message on standard error
  when its output cannot be written: onto /dev/full, and onto a file under
  a file size limit (the shell's `ulimit -f 1`) that the output outgrows.
- An edit script's "save -" and "changes save -" write their file to
  standard output, as the commands take "-", with the script's lines on
  standard error; no file named "-" is made. The bytes are the file the
  same command writes under a name. Two commands of one script cannot both
  write there.
"""
import os
import resource
import subprocess

from graph_cli import fail, run, sample_database

LIMIT = 1024  # `ulimit -f 1`: one block of 1024 bytes

# A report whose source, written back, is longer than the limit.
LONG = ('release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n'
        'table(column=(type=long name=id dbname="t.id")\n'
        ' column=(type=char(20) name=name dbname="t.name"))\n' +
        "".join('text(band=detail text="%s" x="%d" y="2" width="60" height="16" name=t%d)\n' % ("w" * 40, i, i)
                for i in range(30)) +
        'data(1, "Anna", 2, "Bo")\n')

EDITED = ('release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n'
          'table(column=(type=long name=id dbname="t.id" key=yes)\n'
          ' column=(type=char(20) name=name dbname="t.name" update=yes)\n'
          ' update="t")\n'
          'column(band=detail id=2 x="8" y="2" width="80" height="16")\n'
          'data(1, "Anna", 2, "Bo")\n')


def limited():
    resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, LIMIT))


def main():
    a, db = sample_database("examples")
    w = lambda name: os.path.join(a.work, name)  # noqa: E731
    long_report = w("long.lxs")
    with open(long_report, "w", encoding="utf-8") as f:
        f.write(LONG)
    employees = os.path.join(a.examples, "employee_list.lxs")
    library = w("reports.lxl")
    run([a.cli, "library", library, "add", employees])
    for i in range(40):
        run([a.cli, "library", library, "add", employees, "employee_list_number_%02d" % i])
    script = w("rows.script")
    with open(script, "w") as f:
        f.write("".join("set 1 name N%d\n" % i for i in range(80)) + "rows\n")
    # Each command and whether its output outgrows the limit.
    cases = [
        (["--version"], False),
        (["version"], False),
        (["help"], True),
        (["help", "export"], True),
        (["help", "help"], True),
        (["export", "--help"], True),
        (["check", employees], False),
        (["syntax", long_report], True),
        (["describe", long_report, "lorvantine.units"], False),
        (["describe", employees, "lorvantine.table.select", "--db", "sqlite:" + db], False),
        (["run", employees, "--db", "sqlite:" + db], True),
        (["library", library, "list"], True),
        (["generate", "--db", "sqlite:" + db, "--select", "SELECT * FROM employees"], True),
        (["generate", "--db", "sqlite:" + db, "--select", "SELECT * FROM employees", "--out", "-"], True),
        (["render", employees, "--db", "sqlite:" + db, "--png", w("pages")], False),
        (["edit", long_report, "--script", script], True),
    ]
    for args, outgrows in cases:
        said = " ".join(args[:2])
        ok = subprocess.run([a.cli] + args, capture_output=True)
        if ok.returncode != 0 or not ok.stdout:
            fail("%s: exit %d with %d bytes out\n%s" % (said, ok.returncode, len(ok.stdout), ok.stderr.decode()))
        if outgrows != (len(ok.stdout) > LIMIT):
            fail("%s writes %d bytes: the case's table is wrong" % (said, len(ok.stdout)))
        targets = [("/dev/full", None)]
        if outgrows:
            targets.append((w("out.txt"), limited))
        for target, limit in targets:
            with open(target, "wb") as out:
                done = subprocess.run([a.cli] + args, stdout=out, stderr=subprocess.PIPE, preexec_fn=limit)
            error = done.stderr.decode()
            if done.returncode != 1 or "cannot write" not in error:
                fail("%s > %s%s: exit %d, expected 1 and a message:\n%s" %
                     (said, target, " (limited)" if limit else "", done.returncode, error))

    # The edit script's "-": the saved report, or the changes, on standard
    # output; the lines of the script on standard error.
    report = w("edited.lxs")
    with open(report, "w", encoding="utf-8") as f:
        f.write(EDITED)
    folder = w("edit")
    os.makedirs(folder)

    def edit(script, **kw):
        return subprocess.run([a.cli, "edit", report, "--script", "-"], input=script.encode(), capture_output=True,
                              cwd=folder, **kw)

    # Each verb, and how its file from standard output reads back: the
    # saved report runs with the edited rows, the changes apply to the
    # report's own rows.
    body = "set 1 name Zora\ninsert id=3 name=Cy\n"
    for verb, read_back in (("save", lambda path: run([a.cli, "run", path])),
                            ("changes save", lambda path: run([a.cli, "edit", report, "--script", "-"],
                                                              input="changes apply %s\nrows\n" % path))):
        done = edit(body + verb + " -\n")
        made = os.path.exists(os.path.join(folder, "-"))
        said = done.stderr.decode()
        if done.returncode != 0 or made:
            fail("%s -: exit %d, file '-' %s:\n%s" % (verb, done.returncode, "made" if made else "none", said))
        if "set 1 name Zora: accepted" not in said or (verb + " -: ") not in said or "failed" in said:
            fail("%s -: the script's lines are not on standard error:\n%s" % (verb, said))
        named = os.path.join(folder, "named")
        run([a.cli, "edit", report, "--script", "-"], input=body + verb + " " + named + "\n")
        if os.path.getsize(named) != len(done.stdout):
            fail("%s -: %d bytes on standard output, the file holds %d" % (verb, len(done.stdout),
                                                                          os.path.getsize(named)))
        with open(named, "wb") as f:
            f.write(done.stdout)
        rows = read_back(named)
        if "Zora" not in rows or "Cy" not in rows or "Anna" in rows:
            fail("%s -: what standard output got reads back as %r" % (verb, rows))
        with open("/dev/full", "wb") as out:
            full = subprocess.run([a.cli, "edit", report, "--script", "-"], input=(body + verb + " -\n").encode(),
                                  stdout=out, stderr=subprocess.PIPE, cwd=folder)
        if full.returncode != 1 or b"cannot be written" not in full.stderr:
            fail("%s - > /dev/full: exit %d:\n%s" % (verb, full.returncode, full.stderr.decode()))
    two = edit("save -\nchanges save -\n")
    if two.returncode != 2 or b"line 1" not in two.stderr or two.stdout:
        fail("two files to standard output: exit %d:\n%s" % (two.returncode, two.stderr.decode()))
    print("ok")


main()
