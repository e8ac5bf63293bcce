#!/usr/bin/env python3
# A report whose children have children of their own, three levels deep,
# with a second child beside the first and children that have no rows,
# saved by every command that writes a saved-report file: with the
# database and every child report's source gone, "run" of the saved file
# writes every level exactly as "run" of the source did, the file saved
# again from itself keeps them, and "print" puts the deepest rows on paper
# (read back by pdftotext).
import argparse
import os
import shutil
import subprocess
import sys

from nested_fixture import RUN, make_database, runner, save_commands, write_reports


def fail(text):
    sys.exit("nested_levels_saved: " + text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    sources = os.path.join(a.work, "sources")
    saved = os.path.join(a.work, "saved")
    os.makedirs(saved)

    lv = runner(a.cli, fail)
    parent = os.path.join(sources, "depts.lxs")
    db = "sqlite:" + os.path.join(sources, "data.db")
    for name, save in save_commands(lv, parent, db):
        os.makedirs(sources)
        write_reports(sources)
        make_database(os.path.join(sources, "data.db"))
        if lv("run", parent, "--db", db) != RUN:
            fail("the source runs as:\n" + lv("run", parent, "--db", db))
        out = os.path.join(saved, name.replace(" ", "_").replace("-", "") + ".qmr")
        save(out)
        # Only the saved file is left.
        shutil.rmtree(sources)
        got = lv("run", out)
        if got != RUN:
            fail("%s: run of the saved file:\n%s" % (name, got))
        again = out + ".again.qmr"
        lv("save", out, "--out", again)
        if lv("run", again) != RUN:
            fail("%s: run of the file saved from the saved one:\n%s" % (name, lv("run", again)))

    pdf = os.path.join(saved, "printed.pdf")
    lv("print", os.path.join(saved, "save.qmr"), "--pdf", pdf)
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
    words = text.split()
    for word in ("Acme", "nuts", "bolts", "gears", "Crane", "Dyne", "cogs", "Catalogue"):
        if word not in words:
            fail("the printed saved file lacks %s:\n%s" % (word, text))


if __name__ == "__main__":
    main()
