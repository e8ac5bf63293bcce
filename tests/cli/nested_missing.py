#!/usr/bin/env python3
# A nested report that cannot be made (its file is in no report folder, or
# it does not compile), at the first level or deeper: every command that
# reads the report says so once on standard error, naming the nested
# report, its report object and why, and goes on as before; every command
# that saves the report refuses (exit 1, the same words), writes no file
# and leaves a file of that name as it was, since the file would keep the
# report without those children.
import argparse
import os
import shutil
import subprocess
import sys
import time

from nested_fixture import make_database, write_reports

NOT_FOUND = ("the nested report '{0}' of report object '{0}' cannot be found (no library of the report holds it "
             "and no report folder holds {0}.lxs): the report shows none of its rows")


def fail(text):
    sys.exit("nested_missing: " + text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    db = "sqlite:" + os.path.join(a.work, "data.db")
    make_database(os.path.join(a.work, "data.db"))
    parent = os.path.join(a.work, "depts.lxs")
    out = lambda name: os.path.join(a.work, name)

    def run(args, stdin=None):
        if args[0] == "serve":
            server = subprocess.Popen([a.cli] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            said = server.stdout.readline()
            server.terminate()
            rest, err = server.communicate(timeout=30)
            if not said.startswith("listening on"):
                fail("serve never listened: %s%s%s" % (said, rest, err))
            return 0, said + rest, err
        done = subprocess.run([a.cli] + args, capture_output=True, text=True, input=stdin, timeout=120)
        return done.returncode, done.stdout, done.stderr

    reading = [
        ["check", parent],
        ["run", parent, "--db", db],
        ["print", parent, "--db", db, "--pdf", out("p.pdf")],
        ["render", parent, "--db", db, "--png", out("pages")],
        ["export", parent, "--db", db, "--as", "csv", "--out", out("e.csv")],
        ["export", parent, "--db", db, "--as", "html", "--out", out("e.html")],
        ["edit", parent, "--db", db, "--script", "-"],
        ["serve", parent, "--db", db, "--listen", "127.0.0.1:0"],
    ]
    # (command, the file it would write, standard input)
    saving = [
        (["save", parent, "--db", db, "--out", out("s.qmr")], out("s.qmr"), None),
        (["save", parent, "--db", db, "--portable", "--out", out("p.qmr")], out("p.qmr"), None),
        (["edit", parent, "--db", db, "--script", "-"], out("e.qmr"), "save %s\n" % out("e.qmr")),
        (["export", parent, "--db", db, "--as", "report", "--out", out("x.qmr")], out("x.qmr"), None),
    ]
    broken = lambda name: (lambda text: text.replace("detail(height=", "detail(heigth=", 1))
    cases = [
        # (what, the report taken away or broken, how, the words expected)
        ("a child missing", "staff", None, NOT_FOUND.format("staff")),
        ("a grandchild's child missing", "lines", None, NOT_FOUND.format("lines")),
        ("a grandchild that does not compile", "orders", broken("orders"),
         "the nested report 'orders' of report object 'orders' does not compile (%s: " % out("orders.lxs")),
    ]
    for what, name, change, words in cases:
        write_reports(a.work)
        path = out(name + ".lxs")
        if change is None:
            os.remove(path)
        else:
            with open(path, encoding="utf-8") as f:
                text = change(f.read())
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        for args in reading:
            rc, said, err = run(args, "rows\n" if args[0] == "edit" else None)
            warnings = [line for line in err.splitlines() if line.startswith("lorvantine %s: warning: " % args[0])]
            if rc != 0 or len(warnings) != 1 or words not in warnings[0] or len(err.splitlines()) != 1:
                fail("%s: %s: exit %d, said:\n%s" % (what, " ".join(args[:1] + args[2:]), rc, err))
            if not warnings[0].endswith(": the report shows none of its rows"):
                fail("%s: %s: %s" % (what, args[0], warnings[0]))
        for args, target, stdin in saving:
            # One file of that name stays as it was; without one none is made.
            for before in (b"kept as it was", None):
                if os.path.exists(target):
                    os.remove(target)
                if before is not None:
                    with open(target, "wb") as f:
                        f.write(before)
                rc, said, err = run(args, stdin)
                if rc != 1 or words not in said + err:
                    fail("%s: %s: exit %d, said:\n%s%s" % (what, " ".join(args[:1] + args[2:]), rc, said, err))
                if before is None and os.path.exists(target):
                    fail("%s: %s wrote %s" % (what, args[0], target))
                if before is not None and open(target, "rb").read() != before:
                    fail("%s: %s changed the file that was there" % (what, args[0]))


if __name__ == "__main__":
    main()
