#!/usr/bin/env python3
"""Refusals say what was wrong: an unknown column in --filter, --sort,
--find, a filter set by --modify, an edit script's filter, a computed
field's expression or a format's expression names the unknown word and the
columns nearest to it; a filter that breaks off says where; a SQLite
file that cannot be opened is named with the reason; a quote left open says
where it began.

    error_messages.py --cli CLI --sqlite3 SQLITE3 --sql SAMPLE.SQL --work DIR
"""
import os
import subprocess

from graph_cli import fail, sample_database
from orders_fixture import orders_report

def report(work, name, detail="", element=""):
    return orders_report(os.path.join(work, name + ".lxs"), detail=detail, element=element)


def main():
    a, db = sample_database()
    good = report(a.work, "good")
    script = os.path.join(a.work, "filter.script")
    with open(script, "w") as f:
        f.write("filter amout > 1\n")
    database = ["--db", "sqlite:" + db]
    missing = os.path.join(a.work, "no folder", "orders.db")
    open_quote = report(a.work, "open_quote", element='text(band=detail name=t x="1" y="1" height="9" width="9" '
                                                      'text="Orders)')
    # A quote left out: the next quote, on a later line, closes the text.
    run_on = report(a.work, "run_on", element='text(band=detail name=t x="1" y="1" height="9" width="9" '
                                              'text="Orders)\ntext(band=detail name=u x="1" y="20" '
                                              'height="9" width="9" text="Total")')
    # (arguments, exit code, texts standard error must hold)
    cases = [
        (["run", good, *database, "--filter", "amout >= 1"], 1,
         ['"amout" names no column; the nearest: amount.']),
        (["run", good, *database, "--sort", "order_dat A"], 1,
         ['"order_dat" names no column; the nearest: order_date.']),
        (["run", good, *database, "--filter", "sume(amount) > 1"], 1, ['"sume" names no function.']),
        # A filter that breaks off says where.
        (["run", good, *database, "--filter", "amount = 'abc"], 1,
         ["the filter is not a true/false expression: Expression is not valid. The quote at column 10 is never "
          "closed."]),
        (["run", good, *database, "--filter", "amount >"], 1,
         ["Expression is not valid. The text ends at column 9 before the expression does."]),
        (["run", good, *database, "--filter", "amount > 1)"], 1,
         ['It is not understood from column 11: ")".']),
        (["run", good, *database, "--modify", "lorvantine.table.filter='amout > 1'"], 1,
         ['the filter is not a true/false expression: Expression is not valid. "amout" names no column; '
          'the nearest: amount.']),
        (["run", good, *database, "--find", "amout > 1"], 1,
         ['the search is not a true/false expression: Expression is not valid. "amout" names no column; '
          'the nearest: amount.']),
        (["edit", good, *database, "--script", script], 1,
         ['"amout" names no column; the nearest: amount.']),
        (["check", report(a.work, "computed", element='compute(band=summary name=c_total '
                                                     'expression="sum(amout for all)" x="1" y="1" height="10" '
                                                     'width="50")')], 1,
         ['"amout" names no column; the nearest: amount.']),
        (["check", report(a.work, "format", detail=' format="[general]~tif(amuont > 100, \'#,##0\', \'0\')"')],
         1, ['"amuont" names no column; the nearest: amount.']),
        (["run", good, "--db", "sqlite:" + missing], 1,
         ['unable to open the database file "%s": No such file or directory' % missing]),
        (["check", open_quote], 1,
         [open_quote + ":10:63: incorrect syntax: the quote at line 10, column 63 is never closed."]),
        (["check", run_on], 1,
         [run_on + ":11:28: incorrect syntax: the text quoted from line 10, column 63 runs on to here; "
                   "its closing quote may be missing."]),
    ]
    for args, code, texts in cases:
        r = subprocess.run([a.cli, *args], capture_output=True, text=True)
        out = r.stdout + r.stderr
        if r.returncode != code or any(t not in out for t in texts):
            fail("%s: exit %d, said %r; wanted %r" % (" ".join(args), r.returncode, out, texts))
    print("ok")


main()
