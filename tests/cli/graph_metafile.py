#!/usr/bin/env python3
"""Graphs in metafiles.

- A graph that fills the display (the graph style: a background graph with
  sizetodisplay, whose own position and size are placeholders) exported as
  an enhanced metafile: the picture has the screen's size, as the report's
  window would, and LibreOffice Draw, reading it, shows the chart's coloured
  columns across a good part of it.
- A report holding a column graph exported as an enhanced and a Windows
  metafile: the graph's drawing is kept as records like the rest of the
  page (read back here: polygons for the columns, lines for the axes, texts
  for its title, labels and axis titles; no bitmap of the page), so the
  files stay small; LibreOffice's PDF of the enhanced metafile and libwmf's
  SVG of the Windows metafile show the graph's texts as text.
"""
import os
import re
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from graph_cli import fail, run, sample_database  # noqa: E402
from png_reader import read_png  # noqa: E402

REPORT = """release 10;
lorvantine(units=1 color=16777215 processing=3)
detail(height=0)
table(column=(type=number name=amount dbname="orders.amount")
 column=(type=char(1) name=status dbname="orders.status")
 retrieve="SELECT amount, status FROM orders")
graph(band=background name=g x="1" y="1" height="1" width="1" graphtype="7" sizetodisplay=1
 category="status" values="sum(amount for graph)" legend="0" title="Orders")
"""


PAGE_REPORT = """release 10;
lorvantine(units=1 color=16777215 processing=0)
header(height=330)
detail(height=16)
table(column=(type=number name=amount dbname="orders.amount")
 column=(type=char(1) name=status dbname="orders.status")
 retrieve="SELECT amount, status FROM orders ORDER BY status")
graph(band=header name=g x="10" y="10" height="300" width="500" graphtype="7" legend="0"
 category="status" values="sum(amount for graph)" title="Quarterly Orders"
 category.label="Order State" values.label="Amount Total")
column(band=detail id=2 x="10" y="1" height="14" width="60")
"""

GRAPH_TEXTS = ("Quarterly Orders", "Order State", "Amount Total")


def emf_records(data):
    """Counts of an enhanced metafile's records by type, and the texts of its
    EMR_EXTTEXTOUTW records."""
    counts, texts, at = {}, [], 0
    while at + 8 <= len(data):
        kind, size = struct.unpack_from("<II", data, at)
        if size < 8 or at + size > len(data):
            fail("an enhanced metafile record at %d has size %d" % (at, size))
        counts[kind] = counts.get(kind, 0) + 1
        if kind == 84:
            chars, offset = struct.unpack_from("<II", data, at + 44)
            texts.append(data[at + offset:at + offset + 2 * chars].decode("utf-16-le"))
        if kind == 81:
            # No bitmap as wide as the page: the page is no picture.
            cx, cy = struct.unpack_from("<ii", data, at + 72)
            width = struct.unpack_from("<i", data, 16)[0] - struct.unpack_from("<i", data, 8)[0] + 1
            if cx >= width - 8:
                fail("the enhanced metafile holds a bitmap %d pixels wide: the page as a picture" % cx)
        at += size
        if kind == 14:
            break
    return counts, texts


def wmf_records(data):
    counts, texts = {}, []
    at = 22 + 18
    while at + 6 <= len(data):
        size, function = struct.unpack_from("<IH", data, at)
        if size < 3:
            fail("a Windows metafile record at %d has size %d" % (at, size))
        counts[function] = counts.get(function, 0) + 1
        if function == 0x0A32:
            count, options = struct.unpack_from("<HH", data, at + 10)
            start = at + 14 + (8 if options & 0x6 else 0)
            texts.append(data[start:start + count].decode("cp1252"))
        if function == 0:
            break
        at += 2 * size
    return counts, texts


def graph_records(a, db):
    report = os.path.join(a.work, "page.lxs")
    with open(report, "w") as f:
        f.write(PAGE_REPORT)
    emf = os.path.join(a.work, "page.emf")
    wmf = os.path.join(a.work, "page.wmf")
    run([a.cli, "export", report, "--db", "sqlite:" + db, "--as", "emf", "--out", emf])
    run([a.cli, "export", report, "--db", "sqlite:" + db, "--as", "wmf", "--out", wmf])
    data = open(emf, "rb").read()
    counts, texts = emf_records(data)
    # Three columns (and their 3D sides, if any) as polygons; the axes and
    # ticks as lines; the graph's texts and the rows' as text.
    if counts.get(3, 0) + counts.get(8, 0) < 3:
        fail("the enhanced metafile has no polygons for the columns: %s" % counts)
    if counts.get(54, 0) + counts.get(4, 0) < 2:
        fail("the enhanced metafile has no lines for the axes: %s" % counts)
    for text in GRAPH_TEXTS + ("O", "S"):
        if not any(text in t for t in texts):
            fail("the enhanced metafile has no text %r: %s" % (text, texts))
    if len(data) > 200000:
        fail("the enhanced metafile is %d bytes" % len(data))
    wdata = open(wmf, "rb").read()
    wcounts, wtexts = wmf_records(wdata)
    if wcounts.get(0x0324, 0) + wcounts.get(0x0538, 0) < 3:
        fail("the Windows metafile has no polygons for the columns: %s" % wcounts)
    for text in GRAPH_TEXTS:
        if not any(text in t for t in wtexts):
            fail("the Windows metafile has no text %r: %s" % (text, wtexts))
    if len(wdata) > 200000:
        fail("the Windows metafile is %d bytes" % len(wdata))
    # Real readers show the texts as text.
    out = os.path.join(a.work, "pdf")
    subprocess.run([a.soffice, "-env:UserInstallation=file://" + os.path.abspath(a.work) + "/profile", "--headless",
                    "--convert-to", "pdf", "--outdir", out, emf], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=400)
    shown = subprocess.run(["pdftotext", "-layout", os.path.join(out, "page.pdf"), "-"], capture_output=True,
                           text=True, check=True).stdout
    for text in GRAPH_TEXTS:
        if text not in shown:
            fail("LibreOffice's PDF of the enhanced metafile has no text %r:\n%s" % (text, shown))
    svg = subprocess.run([a.wmf2svg, wmf], capture_output=True, text=True, check=True).stdout
    svg_texts = " ".join(re.findall(r"<text[^>]*>([^<]*)</text>", svg))
    for text in GRAPH_TEXTS:
        if text not in svg_texts:
            fail("libwmf's SVG of the Windows metafile has no text %r: %s" % (text, svg_texts[:2000]))
    print("graph records: %d bytes (emf), %d bytes (wmf), %d texts" % (len(data), len(wdata), len(texts)))


def main():
    a, db = sample_database("soffice", "wmf2svg")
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
    graph_records(a, db)


if __name__ == "__main__":
    main()
