#!/usr/bin/env python3
"""A report whose filter, computed field, group columns, sort, graph list or
crosstab list does not compile (a misspelt column), or whose filter holds an
aggregate (itself or in a computed field it reads), is refused by every
command that compiles it, as the check refuses it: exit 1, the same
"FILE:LINE:COLUMN: the value ... does not compile" line once on standard
error, nothing on standard output and no output file. Without this a run
wrote no rows, a summary blank totals, a group one group a row, a sort
sorted nothing and a graph an empty chart, all exiting 0; a crosstab was
refused by the commands that run it only.

    compile_refusals.py --cli CLI --sqlite3 SQLITE3 --sql SAMPLE.SQL --work DIR
"""
import os
import shutil
import signal
import subprocess

from graph_cli import fail, sample_database
from orders_fixture import orders_report

# name: (what the table gains, an element after it, the value refused).
FIXTURES = {
    "filter": (' filter="amout >= 1"', "", "amout >= 1"),
    "computed field": ("", 'compute(band=summary name=c_total expression="sum(amout for all)" '
                           'x="1" y="1" height="10" width="50")', "sum(amout for all)"),
    "group columns": ("", 'group(level=1 header.height=10 trailer.height=10 by=("amout"))', "amout"),
    "table sort": (' sort="order_dat A"', "", "order_dat A"),
    "group sort": ("", 'group(level=1 header.height=10 trailer.height=10 by=("order_id") '
                       'sort="sum(amout for group 1) D")', "sum(amout for group 1) D"),
    # An aggregate is worked out over the rows the filter keeps.
    "aggregate filter": (' filter="amount > avg(amount for all)"', "", "amount > avg(amount for all)"),
    # ... also when it reads a computed field that reads one that holds it.
    "filter over a total": (' filter="amount > c_share"',
                            'compute(band=summary name=c_grand expression="sum(amount for all)" x="1" y="1" '
                            'height="10" width="50")\ncompute(band=detail name=c_share expression="c_grand / 20" '
                            'x="120" y="1" height="10" width="50")', "amount > c_share"),
    "graph values": ("", 'graph(band=summary x="1" y="1" height="100" width="200" graphtype="9" '
                         'category="order_id" values="sum(amout for graph)")', "sum(amout for graph)"),
    "graph category": ("", 'graph(band=summary x="1" y="1" height="100" width="200" graphtype="9" '
                           'category="order_dat" values="sum(amount for graph)")', "order_dat"),
}

# name: (the crosstab's list, as generated, and its misspelling).
CROSSTABS = {
    "crosstab values": ("values", "sum(amount for crosstab)", "sum(amout for crosstab)"),
    "crosstab columns": ("columns", "quarter", "quartre"),
}


def commands(report, db, out):
    """Every command that compiles report source, as its arguments, and the
    files it would write."""
    database = ["--db", "sqlite:" + db]
    script = out + ".script"
    with open(script, "w") as f:
        f.write("rows\n")
    return [
        (["check", report], []),
        (["syntax", report], []),
        (["image", report, out + ".lxc"], [out + ".lxc"]),
        (["run", report, *database], []),
        (["describe", report, "lorvantine.units"], []),
        (["render", report, *database, "--png", out + ".png"], [out + ".png"]),
        (["print", report, *database, "--pdf", out + ".pdf"], [out + ".pdf"]),
        (["save", report, *database, "--out", out + ".lxr"], [out + ".lxr"]),
        (["export", report, *database, "--as", "csv", "--out", out + ".csv"], [out + ".csv"]),
        (["edit", report, *database, "--script", script], []),
        (["library", out + ".lxl", "add", report], [out + ".lxl"]),
        (["serve", report, *database, "--listen", "127.0.0.1:0"], []),
        (["view", report, *database], []),
    ]


def start_display(work):
    """A virtual display of the test's own for view (None without Xvfb)."""
    if shutil.which("Xvfb") is None:
        return None, None
    ready = os.path.join(work, "display")
    with open(ready, "w") as f:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(f.fileno()), "-screen", "0", "640x480x24",
                                 "-nolisten", "tcp"], pass_fds=(f.fileno(),), stderr=subprocess.DEVNULL)
    for _ in range(300):
        if os.path.getsize(ready) > 0:
            break
        if xvfb.poll() is not None:
            return None, None
        subprocess.run(["sleep", "0.1"])
    with open(ready) as f:
        number = f.read().strip()
    env = dict(os.environ, DISPLAY=":" + number, GSETTINGS_BACKEND="memory",
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    return xvfb, env


def call(cli, args, env):
    try:
        return subprocess.run([cli, *args], capture_output=True, text=True, env=env, timeout=60)
    except subprocess.TimeoutExpired as e:
        fail("%s did not end (it took a refused report): %r" % (" ".join(args), e.stdout))


def crosstab_report(a, db, name, attribute, good, bad):
    """A crosstab report generated over the sales, its list misspelt."""
    path = os.path.join(a.work, name.replace(" ", "_") + ".lxs")
    r = subprocess.run([a.cli, "generate", "--db", "sqlite:" + db, "--select",
                        "SELECT region, quarter, amount FROM sales", "--style", "crosstab", "--columns", "quarter",
                        "--rows", "region", "--values", "sum(amount for crosstab)", "--out", path],
                       capture_output=True, text=True)
    if r.returncode != 0:
        fail("generate: exit %d, %r" % (r.returncode, r.stderr))
    with open(path) as f:
        source = f.read()
    written = '%s="%s"' % (attribute, good)
    if written not in source:
        fail("the generated crosstab holds no %s" % written)
    with open(path, "w") as f:
        f.write(source.replace(written, written.replace(good, bad)))
    return path


def reports(a, db):
    """Each case's name, report and the value refused."""
    for name, (table, element, value) in FIXTURES.items():
        yield name, orders_report(os.path.join(a.work, name.replace(" ", "_") + ".lxs"), table=table,
                                  element=element), value
    for name, (attribute, good, bad) in CROSSTABS.items():
        yield name, crosstab_report(a, db, name, attribute, good, bad), bad


def main():
    a, db = sample_database()
    xvfb, view_env = start_display(a.work)
    try:
        for name, report, value in reports(a, db):
            out = os.path.join(a.work, "out")
            checked = call(a.cli, ["check", report], None)
            said = [l for l in checked.stderr.splitlines() if l.startswith(report + ":")]
            if checked.returncode != 1 or len(said) != 1 or \
                    (': the value "%s" does not compile' % value) not in said[0]:
                fail("check of the %s: exit %d, said %r" % (name, checked.returncode, checked.stderr))
            refusal = said[0]
            for args, files in commands(report, db, out):
                if args[0] == "view" and view_env is None:
                    continue
                r = call(a.cli, args, view_env if args[0] == "view" else None)
                if r.returncode != 1 or r.stdout != "" or r.stderr.count(refusal) != 1 or "Line " in r.stderr:
                    fail("%s with a misspelt %s: exit %d\nstdout: %r\nstderr: %r\nwanted: %r" %
                         (args[0], name, r.returncode, r.stdout, r.stderr, refusal))
                written = [p for p in files if os.path.exists(p)]
                if written:
                    fail("%s wrote %r for a refused report" % (args[0], written))
        if view_env is None:
            print("view not tried: Xvfb is missing")
        print("ok")
    finally:
        if xvfb is not None:
            xvfb.send_signal(signal.SIGTERM)
            xvfb.wait()


main()
