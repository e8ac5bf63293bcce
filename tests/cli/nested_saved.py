#!/usr/bin/env python3
# A report with child reports saved by "edit ... save" keeps the rows of
# every row's children: those of filtered-out and deleted rows as well as
# shown ones, and the rows of the drop-down report of a child's column.
# With the database and the child reports' sources gone, the saved file
# alone shows a filtered department again with its staff, and prints the
# staff's grades by their drop-down labels (read back by pdftotext).
import argparse
import os
import sqlite3
import subprocess
import sys

PARENT = """release 10;
lorvantine(units=1 processing=0)
detail(height=40 height.autosize=yes)
table(column=(type=long key=yes name=dept_id dbname="departments.dept_id")
 column=(type=char(20) name=name dbname="departments.name")
 retrieve="SELECT dept_id, name FROM departments ORDER BY dept_id")
column(band=detail id=1 x="2" y="2" height="16" width="40")
column(band=detail id=2 x="50" y="2" height="16" width="200")
report(band=detail name=staff dataobject="staffgrades" x="10" y="20" height="20" width="300" height.autosize=yes nest_arguments=(("dept_id")))
"""

CHILD = """release 10;
lorvantine(units=1 processing=0)
detail(height=18)
table(column=(type=long key=yes name=emp_id dbname="employees.emp_id")
 column=(type=char(20) name=name dbname="employees.name")
 column=(type=long name=grade dbname="employees.grade")
 retrieve="SELECT emp_id, name, grade FROM employees WHERE dept_id = :dept ORDER BY emp_id"
 arguments=(("dept", number)))
column(band=detail id=2 x="2" y="1" height="16" width="100")
column(band=detail id=3 x="110" y="1" height="16" width="100" ddlx.name=grades ddlx.displaycolumn=label ddlx.datacolumn=id)
"""

GRADES = """release 10;
lorvantine(units=1 processing=0)
detail(height=18)
table(column=(type=long name=id dbname="grades.id")
 column=(type=char(20) name=label dbname="grades.label")
 retrieve="SELECT id, label FROM grades ORDER BY id")
column(band=detail id=2 x="2" y="1" height="16" width="100")
"""


def fail(text):
    sys.exit("nested_saved: " + text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    os.makedirs(a.work, exist_ok=True)
    sources = {"depts": PARENT, "staffgrades": CHILD, "grades": GRADES}
    for name, text in sources.items():
        with open(os.path.join(a.work, name + ".lxs"), "w", encoding="utf-8") as f:
            f.write(text)
    db = os.path.join(a.work, "staff.db")
    if os.path.exists(db):
        os.remove(db)
    con = sqlite3.connect(db)
    con.executescript("""
        CREATE TABLE departments (dept_id INTEGER PRIMARY KEY, name TEXT);
        CREATE TABLE employees (emp_id INTEGER PRIMARY KEY, dept_id INTEGER, name TEXT, grade INTEGER);
        CREATE TABLE grades (id INTEGER PRIMARY KEY, label TEXT);
        INSERT INTO departments VALUES (1, 'Office'), (2, 'Sales'), (3, 'Works');
        INSERT INTO employees VALUES (1, 1, 'Ann', 2), (2, 2, 'Bob', 1), (3, 2, 'Cid', 3), (4, 3, 'Dee', 2);
        INSERT INTO grades VALUES (1, 'Junior'), (2, 'Senior'), (3, 'Principal');
    """)
    con.commit()
    con.close()

    def lv(*args, stdin=None):
        done = subprocess.run([a.cli] + list(args), capture_output=True, text=True, input=stdin)
        if done.returncode != 0:
            fail("%s: exit %d\n%s%s" % (" ".join(args), done.returncode, done.stdout, done.stderr))
        return done.stdout

    parent = os.path.join(a.work, "depts.lxs")
    def printed(report, *more):
        pdf = os.path.join(a.work, "printed.pdf")
        lv("print", report, "--pdf", pdf, *more)
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
        return [" ".join(line.split()) for line in text.splitlines() if line.strip()]

    # The drop-down report shows each grade by its label.
    if printed(parent, "--db", "sqlite:" + db) != ["1 Office", "Ann Senior", "2 Sales", "Bob Junior", "Cid Principal",
                                                    "3 Works", "Dee Senior"]:
        fail("the source prints as:\n%s" % printed(parent, "--db", "sqlite:" + db))
    saved = os.path.join(a.work, "filtered.qmr")
    said = lv("edit", parent, "--db", "sqlite:" + db, "--script", "-",
              stdin="rows\nfilter dept_id <> 2\ndelete 2\nsave %s\n" % saved)
    if "1 rows saved" not in said:
        fail("the save says:\n" + said)
    # Only the saved file is left.
    os.remove(db)
    for name in sources:
        if name != "depts":
            os.remove(os.path.join(a.work, name + ".lxs"))
    back = lv("edit", saved, "--script", "-", stdin="filter dept_id > 0\nrows\n")
    lines = back.splitlines()
    want = ["1\tOffice", "  1\tAnn\t2", "2\tSales", "  2\tBob\t1", "  3\tCid\t3"]
    if [line for line in lines if not line.startswith("filter")] != want:
        fail("the filtered department came back as:\n" + back)
    run = lv("run", saved)
    if run.splitlines() != ["1\tOffice", "  1\tAnn\t2"]:
        fail("run of the saved file:\n" + run)
    # The child's drop-down report and its rows came with the file.
    if printed(saved) != ["1 Office", "Ann Senior"]:
        fail("the saved file prints as:\n%s" % printed(saved))


if __name__ == "__main__":
    main()
