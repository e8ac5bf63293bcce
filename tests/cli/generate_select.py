#!/usr/bin/env python3
# What "lorvantine generate" makes of a select, as a user meets it:
# - text columns SQLite declares without a length are drawn as wide as their
#   values, so the report prints one sheet wide (tabular and group styles);
# - a result column without a declared type (an aggregate) takes the type
#   of its values: sums sort as numbers, as sqlite3 sorts them;
# - a statement that is not a query is refused, the database and the output
#   file untouched;
# - a style string with a group beyond the columns, a group of no column or
#   units the report cannot have warns and writes a report that compiles;
# - the README's label example prints its labels within US Letter sheets,
#   as many a sheet as it says across and down.
import argparse
import os
import re
import subprocess
import sys

SQL = """
CREATE TABLE notes(who TEXT, topic TEXT, said TEXT, place TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
INSERT INTO notes SELECT 'person ' || i, 'topic ' || (i % 5), substr('a fairly long remark that goes on ', 1, 10 + i), 'room ' || i FROM n;
CREATE TABLE long_notes(id INTEGER PRIMARY KEY, body TEXT);
INSERT INTO long_notes VALUES (1, printf('%.300c', 'x')), (2, 'short');
"""


def run(command, **kw):
    return subprocess.run(command, capture_output=True, text=True, **kw)


def fail(what, done):
    sys.exit("%s: exit %d\n%s%s" % (what, done.returncode, done.stdout, done.stderr))


def pdf_pages(path):
    info = run(["pdfinfo", path]).stdout
    m = re.search(r"^Pages:\s+(\d+)", info, re.M)
    return int(m.group(1)) if m else -1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sqlite3", required=True)
    parser.add_argument("--sql", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    subprocess.run(["rm", "-rf", a.work], check=True)
    os.makedirs(a.work)
    database = a.work + "/sample.db"
    with open(a.sql) as f:
        subprocess.run([a.sqlite3, database], stdin=f, check=True)
    subprocess.run([a.sqlite3, database], input=SQL, text=True, check=True)
    db = "sqlite:" + database

    def generate(name, select, style=None, expect=0):
        out = "%s/%s.lxs" % (a.work, name)
        command = [a.cli, "generate", "--db", db, "--select", select, "--out", out]
        if style is not None:
            command += ["--style", style]
        done = run(command)
        if done.returncode != expect:
            fail("generate %s" % name, done)
        return out, done

    # Widths: four TEXT columns of short values, one sheet wide in print,
    # as a tabular and as a group report; a 300-character value is capped.
    for name, select, style in [
        ("notes", "SELECT who, topic, said, place FROM notes", None),
        ("notes_group", "SELECT topic, who, said, place FROM notes ORDER BY topic", "style(type=group) group(1)"),
        ("long_notes", "SELECT id, body FROM long_notes", None),
    ]:
        report, _ = generate(name, select, style)
        pdf = "%s/%s.pdf" % (a.work, name)
        done = run([a.cli, "print", report, "--db", db, "--pdf", pdf])
        if done.returncode != 0:
            fail("print %s" % name, done)
        pages = pdf_pages(pdf)
        if pages != 1:
            sys.exit("%s: the rows print on %d sheets, not one" % (name, pages))
        text = open(report).read()
        widths = [int(w) for w in re.findall(r"column\(band=detail id=\d+ x=\"\d+\" y=\"\d+\" height=\"\d+\" width=\"(\d+)\"", text)]
        if not widths or max(widths) > 1200:
            sys.exit("%s: column widths %s" % (name, widths))
    print("text columns without a length print one sheet wide")

    # Types from values: the sums sort as numbers.
    select = ("SELECT d.name AS department, SUM(e.salary) AS total_salary, COUNT(*) AS people, AVG(e.salary) AS mean "
              "FROM employees e JOIN departments d ON d.dept_id = e.dept_id GROUP BY d.name")
    report, _ = generate("totals", select)
    text = open(report).read()
    columns = re.findall(r"column=\(type=(\S+) [^)]*?name=(\S+)", text)
    if len(columns) != 4 or any(not re.fullmatch(r"long|number|real|decimal\(\d+\)", t) for t, _ in columns[1:]):
        sys.exit("totals: the aggregates are not number columns: %s" % columns)
    done = run([a.cli, "run", report, "--db", db, "--sort", "%s d" % columns[1][1]])
    if done.returncode != 0:
        fail("run totals", done)
    got = [line.split("\t")[0] for line in done.stdout.splitlines()]
    want = run([a.sqlite3, database, select + " ORDER BY SUM(e.salary) DESC"]).stdout.splitlines()
    want = [line.split("|")[0] for line in want]
    if got != want:
        sys.exit("totals sorted by total_salary: %s, sqlite3: %s" % (got, want))
    print("aggregates are numbers and sort as sqlite3 sorts them")

    # Statements that are not queries are refused; nothing changes.
    before = run([a.sqlite3, database, ".dump"]).stdout
    for statement in ["DELETE FROM notes", "DROP TABLE notes", "INSERT INTO notes VALUES ('a', 'b', 'c', 'd')",
                      "UPDATE notes SET who = 'x'", "CREATE TABLE other(a)", "PRAGMA user_version = 7",
                      "ATTACH '%s/other.db' AS other" % a.work, "BEGIN"]:
        out = a.work + "/refused.lxs"
        if os.path.exists(out):
            os.remove(out)
        done = run([a.cli, "generate", "--db", db, "--select", statement, "--out", out])
        if done.returncode != 1 or "only reads" not in done.stderr or os.path.exists(out):
            fail("generate over %r" % statement, done)
    if run([a.sqlite3, database, ".dump"]).stdout != before or os.path.exists(a.work + "/other.db"):
        sys.exit("a refused statement changed the database")
    print("statements that are not queries are refused")

    # Style strings the report cannot follow: a warning, and text that
    # compiles (the groups that name columns are kept).
    for name, style, group in [
        ("group9", "style(type=group) group(9)", None),
        ("group0", "style(type=group) group(0)", None),
        ("groupneg", "style(type=group) group(-1)", None),
        ("group29", "style(type=group) group(2, 9)", "topic"),
        ("units5", "lorvantine(units=5)", None),
    ]:
        report, done = generate(name, "SELECT who, topic FROM notes", style)
        if "warning: Style string" not in done.stderr:
            fail("generate with %r gives no warning" % style, done)
        check = run([a.cli, "check", report])
        if check.returncode != 0:
            sys.exit("generate with %r wrote text check refuses:\n%s%s" % (style, check.stdout, check.stderr))
        text = open(report).read()
        if group is not None and not re.search(r'group\(level=1 [^)]*by=\( "%s"' % group, text):
            sys.exit("generate with %r lost its group:\n%s" % (style, text))
        done = run([a.cli, "run", report, "--db", db])
        if done.returncode != 0 or len(done.stdout.splitlines()) != 30:
            fail("run %s" % name, done)
    print("style strings the report cannot follow warn and compile")

    # The README's label example, as written there.
    line = next(l for l in open(a.readme) if "style(type=label)" in l and "generate" in l)
    style = re.search(r"--style '([^']*)'", line).group(1)
    select = re.search(r'--select "([^"]*)"', line).group(1)
    across = int(re.search(r"label\.columns=(\d+)", style).group(1))
    down = int(re.search(r"label\.rows=(\d+)", style).group(1))
    report, _ = generate("address_labels", select, style)
    pdf = a.work + "/address_labels.pdf"
    done = run([a.cli, "print", report, "--db", db, "--pdf", pdf])
    if done.returncode != 0:
        fail("print the label example", done)
    people = int(run([a.sqlite3, database, "SELECT count(*) FROM employees"]).stdout)
    sheets = -(-people // (across * down))
    if pdf_pages(pdf) != sheets:
        sys.exit("the label example prints %d sheets, not %d" % (pdf_pages(pdf), sheets))
    bbox = run(["pdftotext", "-bbox", pdf, "-"]).stdout
    page = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', bbox)
    width, height = float(page.group(1)), float(page.group(2))
    words = [(float(x0), float(y0), float(x1), float(y1)) for x0, y0, x1, y1 in
             re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)"', bbox)]
    if (width, height) != (612.0, 792.0) or not words or any(x1 > width or y1 > height for _, _, x1, y1 in words):
        sys.exit("the label example does not fit US Letter (%s x %s)" % (width, height))
    names = run([a.sqlite3, database, "SELECT last_name FROM employees"]).stdout.split()
    text = run(["pdftotext", pdf, "-"]).stdout
    if any(name not in text for name in names):
        sys.exit("the label example leaves people out")
    print("the README's label example fits US Letter, %d across and %d down" % (across, down))


if __name__ == "__main__":
    main()
