#!/usr/bin/env python3
"""Ink picture cells drawn from their strokes, through the command line over
SQLite.

A table holds per row the ink a pen drew, in the stored ink format (made
here: tagged blocks, packet values as fixed-width bits): row 1 a red
horizontal stroke 8 pixels wide, row 2 a blue vertical one picked from a
table of drawing attributes, row 3 bytes that are no ink, row 4 none; and
the background picture in the column the object's backimage names: row 1 a
BMP green on its left half and yellow on its right, stretched over the cell
(picturesizemode 3), row 3 bytes that are no picture, the others none.

- render (of the report, and of the report saved with its rows): row 1's
  picture is under its stroke; each stroke is in the PNG
  page where its points say, in its colour; the cells of rows 3 and 4 are
  empty frames.
- edit "ink picture": the cell's picture as PNG and BMP (read here) holds
  the stroke over the background picture; "ink save" writes the stored ink as it is, as a GIF of the
  strokes that carries the ink byte for byte (read by the GIF reader here),
  and as base64 text of that GIF; rows without readable ink fail.
"""
import argparse
import base64
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gif_reader import read_gif  # noqa: E402
from graph_cli import fail, run  # noqa: E402
from png_reader import near, read_png  # noqa: E402

REPORT = """release 10;
lorvantine(units=1 processing=0)
detail(height=80)
table(column=(type=long key=yes update=yes name=id dbname="notes.id")
 column=(type=blob name=ink dbname="notes.ink")
 retrieve="SELECT id FROM notes ORDER BY id" update="notes")
inkpic(band=detail id=2 x="10" y="2" height="64" width="96" table="notes" keyclause="id = :id" backimage="pic"
 inkpic.picturesizemode=3 name=sketch)
"""


def mb(value):
    out = bytearray()
    while True:
        low = value & 0x7F
        value >>= 7
        out.append(low | (0x80 if value else 0))
        if not value:
            return bytes(out)


def block(tag, body):
    return mb(tag) + mb(len(body)) + body


def packed(values, width=20):
    """One property's values: the algorithm byte (fixed width), the bits."""
    bits = "".join(format(v & ((1 << width) - 1), "0%db" % width) for v in values)
    bits += "0" * (-len(bits) % 8)
    return bytes([width]) + bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def stroke(xs, ys):
    return block(10, mb(len(xs)) + packed(xs) + packed(ys))


def attributes(colour, width):
    return mb(68) + mb(colour) + mb(69) + mb(width)


def ink(tags):
    return mb(0) + mb(len(tags)) + tags


# 96 pixels = 2540 HIMETRIC; pens of 212 HIMETRIC are 8 pixels wide.
RED_INK = ink(block(3, attributes(0x0000FF, 212)) + stroke([265, 1270, 2275], [794, 794, 794]))
BLUE_INK = ink(block(2, mb(len(attributes(0x00FF00, 26))) + attributes(0x00FF00, 26) +
                     mb(len(attributes(0xFF0000, 212))) + attributes(0xFF0000, 212)) +
               mb(9) + mb(1) + stroke([1270, 1270], [265, 1323]))


def bmp(width, height, colour_at):
    """A 24-bit BMP file, its rows bottom-up."""
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = colour_at(x, y)
            row += bytes([b, g, r])
        pixels += row + b"\0" * (stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    return header + info + bytes(pixels)


GREEN, YELLOW = (0, 160, 0), (255, 255, 0)
# Stretched over the 96 x 64 cell: green left of x 48, yellow right of it.
PICTURE = bmp(24, 16, lambda x, y: GREEN if x < 12 else YELLOW)


def check_page(rows):
    # Row 1's cell at 10,2: the red stroke along y 30 of the cell, x 10..86.
    for x in (22, 58, 94):
        if not near(rows[32][x], (255, 0, 0)):
            fail("row 1's stroke is not red at %d,32: %s" % (x, rows[32][x]))
    # Row 1's background picture under its stroke, stretched over the cell.
    for (x, y), want in (((30, 12), GREEN), ((90, 12), YELLOW), ((30, 55), GREEN), ((90, 55), YELLOW)):
        if not near(rows[y][x], want):
            fail("row 1's background picture is not %s at %d,%d: %s" % (want, x, y, rows[y][x]))
    # Row 2's cell at 10,82: the blue stroke along x 48 of the cell, y 10..50.
    for y in (94, 112, 130):
        if not near(rows[y][58], (0, 0, 255)):
            fail("row 2's stroke is not blue at 58,%d: %s" % (y, rows[y][58]))
    # Rows 3 and 4: nothing drawn inside their frames.
    for top in (160, 240):
        inside = [rows[y][x] for y in range(top + 5, top + 62) for x in range(15, 102)]
        if any(not near(p, (255, 255, 255)) for p in inside):
            fail("the cell at y %d shows something though its row holds no ink" % top)


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        fail(path + " is not a BMP")
    offset = struct.unpack("<I", data[10:14])[0]
    width, height, _, bits = struct.unpack("<iiHH", data[18:30])
    if bits != 24:
        fail("%s has %d bits a pixel" % (path, bits))
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        line = data[offset + (height - 1 - y) * stride:]
        rows.append([(line[3 * x + 2], line[3 * x + 1], line[3 * x]) for x in range(width)])
    return rows


def check_cell(rows, what, stroke_at, colour, background=(255, 255, 255)):
    if len(rows) != 64 or len(rows[0]) != 96:
        fail("%s is %dx%d, not the cell's 96x64" % (what, len(rows[0]), len(rows)))
    x, y = stroke_at
    if not near(rows[y][x], colour):
        fail("%s: no stroke at %d,%d: %s" % (what, x, y, rows[y][x]))
    if not near(rows[2][2], background):
        fail("%s is not %s away from the ink: %s" % (what, background, rows[2][2]))


def main():
    p = argparse.ArgumentParser()
    for name in ("cli", "sqlite3", "work"):
        p.add_argument("--" + name, required=True)
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    db = os.path.join(a.work, "notes.db")
    script = "CREATE TABLE notes (id INTEGER PRIMARY KEY, ink BLOB, pic BLOB);\n"
    for key, blob, pic in ((1, RED_INK, PICTURE), (2, BLUE_INK, None), (3, b"no ink at all", b"no picture"),
                           (4, None, None)):
        script += "INSERT INTO notes VALUES (%d, %s, %s);\n" % (
            key, "NULL" if blob is None else "x'%s'" % blob.hex(), "NULL" if pic is None else "x'%s'" % pic.hex())
    run([a.sqlite3, db], input=script)
    report = os.path.join(a.work, "notes.lxs")
    with open(report, "w", encoding="utf-8") as f:
        f.write(REPORT)
    pages = os.path.join(a.work, "pages")
    run([a.cli, "render", report, "--png", pages, "--db", "sqlite:" + db])
    check_page(read_png(os.path.join(pages, "page-1.png")))
    # A saved report carries each row's ink and picture: drawn the same.
    saved = os.path.join(a.work, "notes.qmr")
    run([a.cli, "save", report, "--db", "sqlite:" + db, "--out", saved])
    pages = os.path.join(a.work, "saved_pages")
    run([a.cli, "render", saved, "--png", pages])
    check_page(read_png(os.path.join(pages, "page-1.png")))

    out = {name: os.path.join(a.work, name) for name in ("one.png", "two.bmp", "one.gif", "one.isf", "one.txt")}
    script = "\n".join([
        "ink picture 1 sketch 2 " + out["one.png"],
        "ink picture 2 sketch 0 " + out["two.bmp"],
        "ink save 1 sketch 2 " + out["one.gif"],
        "ink save 1 sketch 0 " + out["one.isf"],
        "ink save 1 sketch 3 " + out["one.txt"],
    ]) + "\n"
    said = run([a.cli, "edit", report, "--db", "sqlite:" + db, "--script", "-"], input=script)
    if said.count(": written") != 5:
        fail("the ink was not written:\n" + said)
    check_cell(read_png(out["one.png"]), "row 1's PNG picture", (48, 30), (255, 0, 0), GREEN)
    check_cell(read_bmp(out["two.bmp"]), "row 2's BMP picture", (48, 30), (0, 0, 255))
    with open(out["one.gif"], "rb") as f:
        gif = f.read()
    rows, apps = read_gif(gif)
    check_cell(rows, "row 1's GIF", (48, 30), (255, 0, 0))
    if apps.get(b"LVINKISF1.0") != RED_INK:
        fail("the GIF does not carry row 1's ink: %s" % list(apps))
    with open(out["one.isf"], "rb") as f:
        if f.read() != RED_INK:
            fail("the ink saved as it is differs from the row's")
    with open(out["one.txt"], "rb") as f:
        if base64.b64decode(f.read()) != gif:
            fail("the base64 GIF is not the GIF's text")

    for line, want in (("ink picture 3 sketch 2 %s" % out["one.png"], "failed"),
                       ("ink picture 4 sketch 2 %s" % out["one.png"], "failed"),
                       ("ink save 1 sketch 7 %s" % out["one.isf"], "failed"),
                       ("ink save 1 nothing 0 %s" % out["one.isf"], "refused: there is no ink picture of that name"),
                       ("ink save 9 sketch 0 %s" % out["one.isf"], "refused: there is no row 9")):
        said = subprocess.run([a.cli, "edit", report, "--db", "sqlite:" + db, "--script", "-"], capture_output=True,
                              text=True, input=line + "\n").stdout
        if "%s: %s" % (line, want) not in said:
            fail("%r did not answer %r:\n%s" % (line, want, said))
    # A failed save left the earlier file as it was.
    check_cell(read_png(out["one.png"]), "row 1's PNG picture after the failures", (48, 30), (255, 0, 0), GREEN)
    print("ok")


if __name__ == "__main__":
    main()
