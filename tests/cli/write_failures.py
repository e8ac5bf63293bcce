#!/usr/bin/env python3
# Outputs that cannot be written whole: print (PDF and PostScript), export and
# save onto a file size limit (a full disk as the process meets it) and onto
# /dev/full, and a print interrupted by SIGINT. Each fails with exit status 1
# and a message naming the file and the system's reason; the file of that
# name that was there keeps every byte, nothing is left beside it, and no
# temporary print file is left in the temporary folder. The files that are
# written are read back by their readers (pdftotext, Ghostscript).
import argparse
import hashlib
import os
import resource
import signal
import subprocess
import sys
import time

from fresh_db import fresh_database

SINCE = "since=2024-01-01 00:00:00"


def fail(text):
    sys.exit("write_failures: " + text)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def limited(limit):
    """A child with its file size limit set (SIGXFSZ as the shell leaves it)."""
    def set_limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return set_limit


def pdf_text(path):
    done = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True)
    if done.returncode != 0:
        fail("pdftotext cannot read %s: %s" % (path, done.stderr))
    return done.stdout


def writing_into(pid, folder, besides):
    """Whether the process has written to a file of the folder it holds
    open, other than the files named besides; the file being written may
    have no name yet."""
    try:
        names = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return False
    for name in names:
        fd = "/proc/%d/fd/%s" % (pid, name)
        try:
            link = os.readlink(fd)
            if (os.path.dirname(link) == folder and os.path.basename(link) not in besides and
                    os.stat(fd).st_size > 0):
                return True
        except OSError:
            continue
    return False


def main():
    parser = argparse.ArgumentParser()
    for name in ("cli", "sql", "orders", "employees", "work"):
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    os.makedirs(a.work, exist_ok=True)
    for name in os.listdir(a.work):
        path = os.path.join(a.work, name)
        if os.path.isfile(path):
            os.remove(path)
    tmp = os.path.join(a.work, "tmp")
    os.makedirs(tmp, exist_ok=True)
    env = dict(os.environ, TMPDIR=tmp)

    db = os.path.join(a.work, "sample.db")
    con = fresh_database(db, a.sql)
    # Enough orders that a print takes a while; customers with the hostile
    # texts of the sample's own.
    con.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                "INSERT INTO orders SELECT 100000 + i, 201 + i % 5, 'Cedar & Pine <' || i || '> \"O''Neil\"', "
                "'2024-05-01 10:00:00', NULL, i * 1.25, 'O' FROM n")
    con.commit()
    con.close()
    orders = [a.orders, "--db", "sqlite:" + db, "--arg", SINCE]
    employees = [a.employees, "--db", "sqlite:" + db]

    def lv(args, **kw):
        return subprocess.run([a.cli] + args, capture_output=True, text=True, env=env, **kw)

    # The files the failures must leave alone, written whole first and read
    # back by their readers.
    kept = {}
    for name, args in (("orders.pdf", ["print"] + orders + ["--pdf"]), ("orders.ps", ["print"] + orders + ["--ps"]),
                       ("export.pdf", ["export"] + orders + ["--as", "pdf", "--out"]),
                       ("rows.csv", ["export"] + employees + ["--as", "csv", "--out"]),
                       ("rows.xml", ["export"] + employees + ["--as", "xml", "--out"]),
                       ("rows.xlsx", ["export"] + employees + ["--as", "xlsx", "--out"]),
                       ("rows.qmr", ["save"] + employees + ["--out"]),
                       ("portable.qmr", ["save"] + employees + ["--portable", "--out"])):
        path = os.path.join(a.work, name)
        done = lv(args + [path])
        if done.returncode != 0:
            fail("%s: exit %d: %s" % (name, done.returncode, done.stderr))
        kept[path] = digest(path)
    text = pdf_text(os.path.join(a.work, "orders.pdf"))
    for value in ("Cedar & Pine <20000> \"O'Neil\"", "Daniel Reyes", "Northwind Traders"):
        if value not in text:
            fail("orders.pdf lacks %r" % value)
    converted = os.path.join(a.work, "from_ps.pdf")
    subprocess.run(["ps2pdf", "-dSAFER", os.path.join(a.work, "orders.ps"), converted], check=True)
    if "Cedar & Pine <20000>" not in pdf_text(converted):
        fail("orders.ps lacks the last order")

    def w(name):
        return os.path.join(a.work, name)

    # command, file, limit (None: the file is /dev/full), the reason.
    too_large = "File too large"
    full = "No space left on device"
    cases = [
        (["print"] + orders + ["--pdf", w("orders.pdf")], w("orders.pdf"), 8192, too_large),
        (["print"] + orders + ["--ps", w("orders.ps")], w("orders.ps"), 8192, too_large),
        (["print"] + orders + ["--pdf", "/dev/full"], "/dev/full", None, full),
        (["print"] + orders + ["--ps", "/dev/full"], "/dev/full", None, full),
        (["export"] + orders + ["--as", "pdf", "--out", w("export.pdf")], w("export.pdf"), 8192, too_large),
        (["export"] + orders + ["--as", "csv", "--out", w("rows.csv")], w("rows.csv"), 4096, too_large),
        (["export"] + orders + ["--as", "xml", "--out", w("rows.xml")], w("rows.xml"), 4096, too_large),
        (["export"] + orders + ["--as", "report", "--out", w("portable.qmr")], w("portable.qmr"), 4096, too_large),
        # The workbook's rows pass through a temporary file of their own.
        (["export"] + orders + ["--as", "xlsx", "--out", w("rows.xlsx")], w("rows.xlsx"), 200000, too_large),
        (["export"] + employees + ["--as", "csv", "--out", "/dev/full"], "/dev/full", None, full),
        (["save"] + orders + ["--out", w("rows.qmr")], w("rows.qmr"), 8192, too_large),
        (["save"] + employees + ["--portable", "--out", "/dev/full"], "/dev/full", None, full),
    ]
    for args, path, limit, reason in cases:
        done = lv(args, preexec_fn=limited(limit) if limit else None)
        said = "'%s': %s" % (path, reason)
        if done.returncode != 1 or said not in done.stderr:
            fail("%s: exit %d, expected 1 and %r:\n%s%s" % (" ".join(args[:1] + args[-2:]), done.returncode, said,
                                                          done.stdout, done.stderr))
    for path, before in kept.items():
        if digest(path) != before:
            fail("%s changed when a write failed" % path)
    left = [n for n in os.listdir(a.work) if n.startswith(".")]
    if left:
        fail("files left beside the outputs: %s" % left)

    # A print to a folder that is not there names the file and the reason.
    missing = w("no-such-folder/out.pdf")
    done = lv(["print"] + orders + ["--pdf", missing])
    if done.returncode != 1 or "'%s': No such file or directory" % missing not in done.stderr:
        fail("a missing folder: exit %d: %s" % (done.returncode, done.stderr))

    # SIGINT in the middle of a print: the file that was there stays whole.
    target = w("orders.pdf")
    child = subprocess.Popen([a.cli, "print"] + orders + ["--pdf", target], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    started = time.monotonic()
    while child.poll() is None and time.monotonic() - started < 60:
        if writing_into(child.pid, os.path.realpath(a.work), ("sample.db", "sample.db-journal")):
            break
        time.sleep(0.01)
    if child.poll() is not None:
        fail("the print ended before it could be interrupted (exit %d)" % child.returncode)
    child.send_signal(signal.SIGINT)
    if child.wait(60) != -signal.SIGINT:
        fail("the interrupted print ended with %d" % child.returncode)
    if digest(target) != kept[target]:
        fail("an interrupted print changed %s" % target)
    text = pdf_text(target)
    if "Cedar & Pine <20000>" not in text:
        fail("the kept file is no longer whole")
    printing = [n for n in os.listdir(tmp) if n.startswith("lorvantine-print-")]
    if printing:
        fail("temporary print files left: %s" % printing)


if __name__ == "__main__":
    main()
