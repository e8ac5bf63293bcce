#!/usr/bin/env python3
# What a page must hold between the print margins, in print and in print
# preview alike: the employee list, the orders grouped by sales person and
# the mailing labels under a table of margins. Where print refuses the
# margins (exit 1, no file, the room they leave less than what they need),
# render --preview refuses them in the same words and writes no page (and
# export --as pdf gives them as its reason); where
# print prints, every row is printed once and whole (an order with its
# group's header above it, a label with its name and its reference on one
# page), every page holds rows, the summary or labels, and the preview has
# as many pages (pdftotext reads the print).
import os
import re
import sqlite3
import subprocess
import sys
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from graph_cli import sample_database  # noqa: E402

SINCE = "since=2000-01-01 00:00:00"

# (report, margins put into its report element). The orders sweep runs up to
# past the margins that leave no room for a page header, a sales person's
# header, an order and the person's trailer (116 pixels of the 1056).
CASES = (
    [("employee_list", "print.margin.top=%d" % top) for top in (650, 700, 705, 760)]
    + [("orders_by_employee", "print.margin.top=%d" % top) for top in range(900, 966, 5)]
    + [("orders_by_employee", "print.margin.top=962"), ("orders_by_employee", "print.margin.top=450 print.margin.bottom=470")]
    + [("mailing_labels", "print.margin.top=%d" % top) for top in (0, 500, 800, 930, 1000, 1040)]
    + [("mailing_labels", "print.margin.left=200 print.margin.top=500"), ("mailing_labels", "print.margin.left=600"),
       ("mailing_labels", "label.topdown=yes print.margin.top=800")]
)

REFUSAL = re.compile(r"the print margins \((?:top|left) \d+, (?:bottom|right) \d+, in pixels\) leave (\d+) of the page's "
                     r"(height|width) of (\d+) to print on, and (.+) needs? (\d+) (on every page|across)")


def rows_of(db):
    con = sqlite3.connect(db)
    people = {str(i): f + " " + l for i, f, l in con.execute("SELECT emp_id, first_name, last_name FROM employees")}
    orders = [str(i) for (i,) in con.execute("SELECT order_id FROM orders")]
    return people, orders


def pages_of(pdf, stdout):
    """The report's pages of a printed PDF, each the text of its sheets
    across (the command says how many of both it printed)."""
    got = re.search(r"(\d+) pages?(?: \((\d+) sheets\))?", stdout)
    pages = int(got.group(1))
    sheets = int(got.group(2) or pages)
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
    split = text.split("\f")[:sheets]
    across = sheets // pages
    return ["\n".join(split[i * across:(i + 1) * across]) for i in range(pages)]


def check_pages(report, pages, people, orders):
    faults = []
    seen = Counter()
    for number, page in enumerate(pages, 1):
        if report == "employee_list":
            ids = re.findall(r"^\s*(\d{3}) ", page, re.M)
            held = ids or "employees" in page
        elif report == "orders_by_employee":
            ids = re.findall(r"^\s*(5\d{3}) ", page, re.M)
            held = ids or "open orders" in page
            # An order's sales person heads the page it is on.
            for order in ids:
                line = page[:page.index(order)]
                if not any(name in line for name in people.values()):
                    faults.append("page %d: order %s under no sales person" % (number, order))
        else:
            ids = re.findall(r"Ref\.\s+(\d{3})", page)
            held = ids
            for i in ids:
                if people[i] not in page:
                    faults.append("page %d: the label of %s without its name %r" % (number, i, people[i]))
        seen.update(ids)
        if not held:
            faults.append("page %d of %d holds nothing: %r" % (number, len(pages), page.strip()[:200]))
    want = orders if report == "orders_by_employee" else list(people)
    if sorted(seen.elements()) != sorted(want):
        twice = sorted(i for i, n in seen.items() if n > 1)
        missing = sorted(set(want) - set(seen))
        faults.append("%d rows printed, %d wanted; twice %s, missing %s" % (sum(seen.values()), len(want), twice, missing))
    return faults


def check(a, db, people, orders, report, margins):
    name = "%s with %s" % (report, margins)
    with open(os.path.join(a.examples, report + ".lxs")) as f:
        source = f.read()
    source = source.replace("lorvantine(", "lorvantine(%s " % margins, 1)
    stem = os.path.join(a.work, re.sub(r"[^a-z0-9]+", "-", name))
    with open(stem + ".lxs", "w") as f:
        f.write(source)
    common = [stem + ".lxs", "--db", "sqlite:" + db] + (["--arg", SINCE] if report == "orders_by_employee" else [])
    printed = subprocess.run([a.cli, "print"] + common + ["--pdf", stem + ".pdf"], capture_output=True, text=True,
                             timeout=600)
    shown = subprocess.run([a.cli, "render"] + common + ["--preview", "--png", stem], capture_output=True, text=True,
                           timeout=600)
    pngs = [f for f in os.listdir(stem) if f.endswith(".png")] if os.path.isdir(stem) else []
    faults = []
    refusal = REFUSAL.search(printed.stderr)
    if printed.returncode != 0:
        if printed.returncode != 1 or refusal is None or os.path.exists(stem + ".pdf"):
            return ["%s: print exit %d %r" % (name, printed.returncode, printed.stderr)]
        left, need = int(refusal.group(1)), int(refusal.group(5))
        if left >= need:
            faults.append("%s: the refusal reads %r" % (name, printed.stderr))
        if report == "mailing_labels" and need < (110 if refusal.group(2) == "height" else 250):
            faults.append("%s: a label needs more than the refusal says: %r" % (name, printed.stderr))
        said = shown.stderr.replace("lorvantine render: ", "lorvantine print: ")
        if shown.returncode != 1 or said != printed.stderr or pngs:
            faults.append("%s: print refuses %r, but the preview exits %d with %r and %d pages" % (
                name, printed.stderr, shown.returncode, shown.stderr, len(pngs)))
        # The PDF export prints as print does, and says why it cannot.
        exported = subprocess.run([a.cli, "export"] + common + ["--as", "pdf", "--out", stem + "-export.pdf"],
                                  capture_output=True, text=True, timeout=600)
        why = printed.stderr.split(": ", 1)[1].strip()
        if exported.returncode != 1 or why not in exported.stderr or os.path.exists(stem + "-export.pdf"):
            faults.append("%s: print refuses %r, but the export exits %d with %r" % (
                name, why, exported.returncode, exported.stderr))
        return faults
    pages = pages_of(stem + ".pdf", printed.stdout)
    faults += ["%s: %s" % (name, f) for f in check_pages(report, pages, people, orders)]
    if shown.returncode != 0 or len(pngs) != len(pages):
        faults.append("%s: print gives %d pages, the preview exits %d with %d pages %s" % (
            name, len(pages), shown.returncode, len(pngs), shown.stderr))
    return faults


def main():
    a, db = sample_database("examples")
    people, orders = rows_of(db)
    faults = []
    for report, margins in CASES:
        faults += check(a, db, people, orders, report, margins)
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
