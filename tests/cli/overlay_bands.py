#!/usr/bin/env python3
# The background band under every other band and the foreground band over
# them, on screen (render), in print preview (render --preview) and in
# print (the PDF read by pdftotext and drawn by pdftoppm): a green rectangle
# of the background band shows behind the header and detail texts (their
# white boxes stay white), a red rectangle of the foreground band covers the
# detail rows, and each band's text is on every printed page. The graph
# report that "generate" writes (its graph in the background band) draws
# on its page.
import argparse
import os
import shutil
import struct
import subprocess
import sys
import zlib

WHITE, GREEN, RED = (255, 255, 255), (0, 255, 0), (255, 0, 0)
# Points of the report's own area (pixels from its top left corner) and
# the colour each must have: a header text's box over the background
# rectangle, the background rectangle alone, a detail row's box under the
# foreground rectangle, the foreground rectangle alone.
PROBES = [((50, 10), WHITE), ((250, 10), GREEN), ((150, 70), RED), ((350, 100), RED), ((250, 300), GREEN)]


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("failed (%d): %s\n%s%s" % (done.returncode, " ".join(command), done.stdout, done.stderr))
    return done.stdout


def read_png(path):
    """Width, height and rows of RGB triples of an 8-bit, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s is not a PNG" % path)
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        sys.exit("%s: an unexpected PNG form" % path)
    raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, cur = line[0], bytearray(line[1:])
        for i in range(stride):
            a = cur[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if kind == 1:
                cur[i] = (cur[i] + a) & 255
            elif kind == 2:
                cur[i] = (cur[i] + b) & 255
            elif kind == 3:
                cur[i] = (cur[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[i] = (cur[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(cur[x * channels:x * channels + 3]) for x in range(width)])
        prev = cur
    return width, height, rows


def check_page(path, origin, what):
    _, _, rows = read_png(path)
    for (x, y), colour in PROBES:
        got = rows[origin[1] + y][origin[0] + x]
        if got != colour:
            sys.exit("%s: at %d,%d of the report the colour is %r, expected %r" % (what, x, y, got, colour))


def main():
    p = argparse.ArgumentParser()
    for name in ("cli", "report", "sql", "sqlite3", "work"):
        p.add_argument("--" + name, required=True)
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    screen = os.path.join(a.work, "screen")
    pages = run([a.cli, "render", a.report, "--png", screen]).split()
    for page in pages:
        check_page(page, (0, 0), "screen " + os.path.basename(page))
    # The preview's sheet and the printed page: the report from the 96-pixel
    # margins on (the preview draws the sheet one pixel further up and left).
    preview = os.path.join(a.work, "preview")
    for page in run([a.cli, "render", a.report, "--png", preview, "--preview"]).split():
        check_page(page, (95, 95), "preview " + os.path.basename(page))
    pdf = os.path.join(a.work, "overlay.pdf")
    run([a.cli, "print", a.report, "--pdf", pdf])
    printed = run(["pdftotext", "-layout", pdf, "-"]).split("\f")
    printed = [page for page in printed if page.strip()]
    if len(printed) < 2:
        sys.exit("the print has %d pages" % len(printed))
    for number, text in enumerate(printed, 1):
        for wanted in ("Watermark", "Draft copy"):
            if wanted not in text:
                sys.exit("printed page %d lacks %r:\n%s" % (number, wanted, text))
    run(["pdftoppm", "-r", "96", "-png", pdf, os.path.join(a.work, "sheet")])
    for number in range(1, len(printed) + 1):
        check_page(os.path.join(a.work, "sheet-%d.png" % number), (96, 96), "printed page %d" % number)

    # A generated graph report: its one graph fills the background band.
    db = os.path.join(a.work, "values.db")
    with open(a.sql, encoding="utf-8") as f:
        subprocess.run([a.sqlite3, db], input=f.read(), text=True, check=True)
    graph = os.path.join(a.work, "graph.lxs")
    run([a.cli, "generate", "--db", "sqlite:" + db, "--select", "SELECT name, amount FROM vals",
         "--style", "style(type=graph)", "--out", graph])
    page = run([a.cli, "render", graph, "--db", "sqlite:" + db, "--png", os.path.join(a.work, "graph")]).split()[0]
    _, _, rows = read_png(page)
    drawn = sum(1 for row in rows for pixel in row if pixel != rows[300][400])
    if drawn < 500:
        sys.exit("the generated graph report draws %d pixels" % drawn)


main()
