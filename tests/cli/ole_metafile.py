#!/usr/bin/env python3
"""OLE objects whose cached presentation is a vector metafile, through the
command line: a Windows metafile and an enhanced metafile made here
(metafile_writer.py: a filled background, pens, brushes, a line, a polyline,
a polygon, a rectangle, an ellipse, a text and a bitmap, in an anisotropic
window with its origin away from 0,0) are cached by an object the fixture
maker writes, which a saved report holds. render draws the object's
rectangle as LibreOffice draws the same metafile: both pictures, cut to the
picture and brought to one grid, agree cell by cell within a tolerance. The
picture is the metafile's drawing, not one of its bitmaps stretched over
the rectangle.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import metafile_writer  # noqa: E402
from graph_cli import fail, run, saved_with_object, work_folder  # noqa: E402
from png_reader import read_png  # noqa: E402

REPORT = """release 10;
lorvantine(units=1 processing=0)
header(height=180)
detail(height=20)
table(column=(type=long name=id dbname="t.id"))
ole(band=header name=picture x="10" y="10" width="200" height="150" binaryindex=1)
column(band=detail id=1 x="0" y="2" height="14" width="96")
data(1, 2)
"""

GRID_W, GRID_H = 40, 30


def grid(rows, left, top, width, height):
    """The pixels of a box averaged over a GRID_W x GRID_H grid."""
    out = []
    for gy in range(GRID_H):
        line = []
        y0, y1 = top + gy * height // GRID_H, top + (gy + 1) * height // GRID_H
        for gx in range(GRID_W):
            x0, x1 = left + gx * width // GRID_W, left + (gx + 1) * width // GRID_W
            cells = [rows[y][x][:3] for y in range(y0, max(y1, y0 + 1)) for x in range(x0, max(x1, x0 + 1))]
            line.append(tuple(sum(c[i] for c in cells) / len(cells) for i in range(3)))
        out.append(line)
    return out


def picture_box(rows):
    """The box of the pixels that are not the page's white."""
    ys = [y for y, row in enumerate(rows) if any(p[:3] != (255, 255, 255) for p in row)]
    xs = [x for row in rows for x, p in enumerate(row) if p[:3] != (255, 255, 255)]
    if not xs:
        fail("LibreOffice drew nothing")
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def compare(ours, theirs, what):
    worse = [(x, y) for y in range(GRID_H) for x in range(GRID_W)
             if max(abs(a - b) for a, b in zip(ours[y][x], theirs[y][x])) > 70]
    # Text and edges are drawn with other fonts and smoothing: a few cells.
    if len(worse) > GRID_W * GRID_H * 8 // 100:
        sample = [(x, y, tuple(int(v) for v in ours[y][x]), tuple(int(v) for v in theirs[y][x]))
                  for x, y in worse[:12]]
        fail("%s: %d of %d cells differ from LibreOffice's picture: %s" % (what, len(worse), GRID_W * GRID_H,
                                                                         sample))
    return len(worse)


def libreoffice(a, path):
    out = os.path.join(a.work, "lo")
    subprocess.run([a.soffice, "-env:UserInstallation=file://" + os.path.abspath(a.work) + "/profile", "--headless",
                    "--convert-to", "png", "--outdir", out, path], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=400)
    name = os.path.splitext(os.path.basename(path))[0] + ".png"
    rows = read_png(os.path.join(out, name))
    return grid(rows, *picture_box(rows))


def rendered(a, kind, metafile):
    path = os.path.join(a.work, kind + ".bin")
    with open(path, "wb") as f:
        f.write(metafile)
    obj = os.path.join(a.work, kind + ".ole")
    # Cached at 200 x 150 pixels (0.01 mm).
    run([a.fixture, "object", obj, "--metafile", kind, path, "5292", "3969"])
    saved = saved_with_object(a, REPORT, obj, kind)
    pages = os.path.join(a.work, kind + "_png")
    run([a.cli, "render", saved, "--png", pages])
    return grid(read_png(os.path.join(pages, "page-1.png")), 10, 10, 200, 150)


def main():
    a = work_folder("fixture", "soffice")
    results = []
    for kind, ours_bytes, theirs_bytes, ext in (
            ("wmf", metafile_writer.wmf(placeable=False), metafile_writer.wmf(placeable=True), "wmf"),
            ("emf", metafile_writer.emf(), metafile_writer.emf(), "emf")):
        theirs_path = os.path.join(a.work, "reference_" + kind + "." + ext)
        with open(theirs_path, "wb") as f:
            f.write(theirs_bytes)
        ours = rendered(a, kind, ours_bytes)
        theirs = libreoffice(a, theirs_path)
        results.append("%s %d" % (kind, compare(ours, theirs, kind)))
    print("metafiles drawn as LibreOffice draws them (cells apart: %s)" % ", ".join(results))


if __name__ == "__main__":
    main()
