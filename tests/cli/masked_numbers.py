#!/usr/bin/env python3
"""A number typed into a masked column (the salary's "#,##0.00") with the
edit command is read as the mask reads it, in the locale's separators: a
text that does not fit the mask (its group separators out of place, more
decimals than the mask shows, the other locale's separators) is refused with
a message naming the mask, and the row keeps its value. Without this "2.500,00"
was taken as 2.50, "1,23,4.5" as 1234.5 and "1,000.555" rounded to 1000.56.

    masked_numbers.py --cli CLI --sqlite3 SQLITE3 --sql SAMPLE.SQL --report REPORT
        --locale_ini INI --work DIR
"""
import os
import subprocess

from graph_cli import fail, sample_database

REFUSED = None
# (locale, typed, the salary the row then holds; REFUSED: refused, kept)
CASES = [
    ("point", "2.500,00", REFUSED),
    ("point", "1.234,50", REFUSED),
    ("point", "1,23,4.5", REFUSED),
    ("point", "1,000.555", REFUSED),
    ("point", "12.345.678,9", REFUSED),
    ("point", "1000,5", REFUSED),
    ("point", "1,234,567.50", "1234567.50"),
    ("point", "1234567.5", "1234567.5"),
    ("point", "1,000.5", "1000.5"),
    ("comma", "2.500,00", "2500,00"),
    ("comma", "12.345.678,9", "12345678,9"),
    ("comma", "1,23,4.5", REFUSED),
    ("comma", "1.000,555", REFUSED),
    ("comma", "1,000.5", REFUSED),
]
KEPT = {"point": "98000", "comma": "98000"}


def main():
    a, db = sample_database("report", "locale_ini")
    script = os.path.join(a.work, "typed.script")
    for locale, typed, held in CASES:
        with open(script, "w") as f:
            f.write("set 1 salary %s\nrows\n" % typed)
        env = dict(os.environ)
        if locale == "comma":
            env["LORVANTINE_INI"] = a.locale_ini
        r = subprocess.run([a.cli, "edit", a.report, "--db", "sqlite:" + db, "--script", script],
                           capture_output=True, text=True, env=env)
        lines = r.stdout.splitlines()
        said = lines[0] if lines else ""
        salary = lines[1].split("\t")[-1] if len(lines) > 1 else None
        if held is REFUSED:
            wanted = "set 1 salary %s: refused: '%s' does not fit the edit mask #,##0.00 of the column salary." % (
                typed, typed)
            if r.returncode != 1 or said != wanted or salary != KEPT[locale]:
                fail("%s locale, %r: exit %d, said %r, salary %r; wanted the refusal %r and %s" %
                     (locale, typed, r.returncode, said, salary, wanted, KEPT[locale]))
        elif r.returncode != 0 or said != "set 1 salary %s: accepted" % typed or salary != held:
            fail("%s locale, %r: exit %d, said %r, salary %r; wanted it accepted as %s\n%s" %
                 (locale, typed, r.returncode, said, salary, held, r.stderr))
    print("ok")


main()
