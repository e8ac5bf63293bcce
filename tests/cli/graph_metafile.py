#!/usr/bin/env python3
"""A graph that fills the display (the graph style: a background graph with
sizetodisplay, whose own position and size are placeholders) exported as an
enhanced metafile: the picture has the screen's size, as the report's window
would, and LibreOffice Draw, reading it, shows the chart's coloured columns
across a good part of it (before, the picture was as small as the
placeholders and held no chart).
"""
import os
import struct
import subprocess

from graph_cli import fail, run, sample_database
from png_reader import read_png

REPORT = """release 10;
lorvantine(units=1 color=16777215 processing=3)
detail(height=0)
table(column=(type=number name=amount dbname="orders.amount")
 column=(type=char(1) name=status dbname="orders.status")
 retrieve="SELECT amount, status FROM orders")
graph(band=background name=g x="1" y="1" height="1" width="1" graphtype="7" sizetodisplay=1
 category="status" values="sum(amount for graph)" legend="0" title="Orders")
"""


def main():
    a, db = sample_database("soffice")
    report = os.path.join(a.work, "graph.lxs")
    with open(report, "w") as f:
        f.write(REPORT)
    emf = os.path.join(a.work, "graph.emf")
    run([a.cli, "export", report, "--db", "sqlite:" + db, "--as", "emf", "--out", emf])
    data = open(emf, "rb").read()
    left, top, right, bottom = struct.unpack_from("<4i", data, 8)
    width, height = right - left + 1, bottom - top + 1
    if width < 640 or height < 480:
        fail("the picture is %d x %d pixels" % (width, height))
    out = os.path.join(a.work, "png")
    subprocess.run([a.soffice, "-env:UserInstallation=file://" + os.path.abspath(a.work) + "/profile", "--headless",
                    "--convert-to", "png", "--outdir", out, emf], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=400)
    rows = read_png(os.path.join(out, "graph.png"))
    xs = [x for r in rows for x, p in enumerate(r) if max(p[:3]) - min(p[:3]) > 60]
    # Three columns across the plot: coloured from left of a third to right
    # of two thirds of the picture LibreOffice drew.
    if not xs or max(xs) - min(xs) < len(rows[0]) // 3:
        fail("LibreOffice shows coloured pixels from x %s to %s of %d: no columns"
             % (min(xs, default=None), max(xs, default=None), len(rows[0])))
    print("graph metafile: %d x %d, OK" % (width, height))


if __name__ == "__main__":
    main()
