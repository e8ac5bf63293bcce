#!/usr/bin/env python3
# Crosstabs in saved-report files, as the commands meet them. A crosstab in
# each row of a composite report (tests/cli/nested_crosstab), saved by every
# command that writes a saved-report file: with the database and the child
# report's source gone, "run" of the file shows every row's crosstab as the
# source did. The crosstab example with a cell typed by "edit": its file
# shows the typed cell, also once saved again from itself, and made for
# another values list it counts from the rows the file kept.
import argparse
import os
import shutil
import sqlite3
import sys

from nested_fixture import runner, save_commands

COUNTS = "lorvantine.crosstab.values='count(amount for crosstab)'"


def fail(text):
    sys.exit("crosstab_saved_cells: " + text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sql", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    sources = os.path.join(a.work, "sources")
    saved = os.path.join(a.work, "saved")
    os.makedirs(saved)
    fixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), "nested_crosstab")

    lv = runner(a.cli, fail)

    def fresh():
        shutil.rmtree(sources, ignore_errors=True)
        os.makedirs(sources)
        for name in ("emp_sales.lxs", "emp_orders_xt.lxs"):
            shutil.copy(os.path.join(fixtures, name), sources)
        shutil.copy(os.path.join(a.examples, "sales_by_region_quarter.lxs"), sources)
        con = sqlite3.connect(os.path.join(sources, "sample.db"))
        with open(a.sql, encoding="utf-8") as f:
            con.executescript(f.read())
        con.close()
        return "sqlite:" + os.path.join(sources, "sample.db")

    parent = os.path.join(sources, "emp_sales.lxs")
    db = "sqlite:" + os.path.join(sources, "sample.db")
    for name, save in save_commands(lv, parent, db):
        fresh()
        want = lv("run", parent, "--db", db)
        if "\n  Atlas Freight\t\t22150.75\t\n" not in want:
            fail("the source shows no crosstab in its rows:\n" + want)
        out = os.path.join(saved, name.replace(" ", "_").replace("-", "") + ".qmr")
        save(out)
        shutil.rmtree(sources)
        got = lv("run", out)
        if got != want:
            fail("%s: run of the saved file:\n%s\nwhere the source gives:\n%s" % (name, got, want))

    # The example's first cell (Central's first quarter, empty) typed.
    db = fresh()
    example = os.path.join(sources, "sales_by_region_quarter.lxs")
    source = lv("run", example, "--db", db).splitlines()
    typed = os.path.join(saved, "typed.qmr")
    said = lv("edit", example, "--db", db, "--script", "-", stdin="set 1 amount 5\nsave %s\n" % typed)
    if "set 1 amount 5: accepted" not in said:
        fail("the cell was not typed:\n" + said)
    counts = lv("run", example, "--db", db, "--modify", COUNTS)
    shutil.rmtree(sources)
    want = [source[0].replace("Central\t\t", "Central\t5\t", 1)] + source[1:]
    if lv("run", typed).splitlines() != want:
        fail("the saved file lost the typed cell:\n" + lv("run", typed))
    again = os.path.join(saved, "typed_again.qmr")
    lv("save", typed, "--out", again)
    if lv("run", again).splitlines() != want:
        fail("the file saved from the saved one lost the typed cell:\n" + lv("run", again))
    if lv("run", typed, "--modify", COUNTS) != counts:
        fail("the saved file does not count from its rows:\n%s\nwhere the source gives:\n%s" %
             (lv("run", typed, "--modify", COUNTS), counts))


if __name__ == "__main__":
    main()
