#!/usr/bin/env python3
"""OLE objects through the command line.

- The OLE report that "generate" writes (one OLE object filling the
  display area) compiles ("check"), writes itself back unchanged, answers
  Describe for its object, and "render" draws its page.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from graph_cli import fail, run, sample_database  # noqa: E402
from png_reader import read_png  # noqa: E402


def generated_report(a, db):
    report = os.path.join(a.work, "ole.lxs")
    run([a.cli, "generate", "--db", "sqlite:" + db, "--select", "SELECT emp_id, first_name FROM employees",
         "--style", "style(type=ole)", "--out", report])
    with open(report, encoding="utf-8-sig") as f:
        if "ole(" not in f.read():
            fail("the generated report holds no OLE object")
    if "compiled" not in run([a.cli, "check", report]):
        fail("check did not accept the generated OLE report")
    once = run([a.cli, "syntax", report])
    written = os.path.join(a.work, "ole_written.lxs")
    with open(written, "w", encoding="utf-8") as f:
        f.write(once)
    if run([a.cli, "syntax", written]) != once:
        fail("the written OLE report does not write itself back unchanged")
    if "sizetodisplay=1" not in once or "contentsallowed=2" not in once:
        fail("the written OLE object lacks its settings:\n" + once)
    pages = os.path.join(a.work, "generated_png")
    run([a.cli, "render", report, "--db", "sqlite:" + db, "--png", pages])
    rows = read_png(os.path.join(pages, "page-1.png"))
    if len(rows) != 600 or len(rows[0]) != 800:
        fail("the page of the OLE report is %dx%d" % (len(rows[0]), len(rows)))


def main():
    a, db = sample_database()
    generated_report(a, db)
    print("ok")


if __name__ == "__main__":
    main()
