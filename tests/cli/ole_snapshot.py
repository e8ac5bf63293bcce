#!/usr/bin/env python3
"""What a program gets when an OLE object of a report is dragged onto it.

edit "ole snapshot OBJECT PART FILE" takes the object's snapshot as such a
program does and writes each part: the object's storage (read by olefile:
the streams and class of the object the fixture maker wrote with libgsf),
its object descriptor (read here by its published layout) and its picture,
a Windows metafile read by libwmf's wmf2svg: the cached bitmap's four
quadrants in the picture libwmf takes out of it, or, for an object that cached no picture, its frame with the
name of its kind as text at the size of its rectangle. An object that holds
nothing, a name that is no OLE object and a file that cannot be written
are refused; a refused or failed write leaves no file.
"""
import os
import re
import struct
import subprocess
import sys

import olefile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from graph_cli import fail, run, saved_with_object, work_folder  # noqa: E402
from png_reader import near, read_png  # noqa: E402

REPORT = """release 10;
lorvantine(units=1 processing=0)
header(height=100)
detail(height=20)
table(column=(type=long name=id dbname="t.id"))
ole(band=header name=picture x="10" y="10" width="64" height="48" binaryindex=1)
ole(band=header name=empty x="100" y="10" width="64" height="48")
column(band=detail id=1 x="0" y="2" height="14" width="96")
data(1, 2)
"""


def edit(a, saved, lines):
    result = subprocess.run([a.cli, "edit", saved, "--script", "-"], capture_output=True, text=True,
                            input="\n".join(lines) + "\n")
    return result.returncode, result.stdout + result.stderr


def streams(path):
    with olefile.OleFileIO(path) as f:
        return f.root.clsid, {"/".join(s): f.openstream(s).read() for s in f.listdir()}


def descriptor(path):
    with open(path, "rb") as f:
        d = f.read()
    size, = struct.unpack_from("<I", d, 0)
    if size != len(d):
        fail("the descriptor says %d bytes and has %d" % (size, len(d)))
    clsid = d[4:20]
    aspect, cx, cy, x, y, status, type_at, source_at = struct.unpack_from("<IiiiiIII", d, 20)

    def text(at):
        end = at
        while d[end:end + 2] != b"\0\0":
            end += 2
        return d[at:end].decode("utf-16-le")
    return clsid, aspect, (cx, cy), (x, y), status, text(type_at), text(source_at)


def clsid_bytes(text):
    """olefile's text form of a class back into its 16 bytes."""
    h = text.replace("-", "")
    return (bytes.fromhex(h[0:8])[::-1] + bytes.fromhex(h[8:12])[::-1] + bytes.fromhex(h[12:16])[::-1] +
            bytes.fromhex(h[16:32]))


def placeable(path):
    with open(path, "rb") as f:
        data = f.read()
    key, handle, left, top, right, bottom, inch, reserved, checksum = struct.unpack_from("<IHhhhhHIH", data)
    if key != 0x9AC6CDD7:
        fail("%s has no placeable header" % path)
    words = struct.unpack_from("<10H", data)
    sum_ = 0
    for w in words:
        sum_ ^= w
    if sum_ != checksum:
        fail("%s: the placeable header's checksum is wrong" % path)
    return (left, top, right, bottom), inch


def svg_of(a, path):
    result = subprocess.run([a.wmf2svg, "-o", path + ".svg", path], capture_output=True, text=True)
    if result.returncode != 0:
        fail("wmf2svg %s: exit %d %s" % (path, result.returncode, result.stderr))
    with open(path + ".svg", encoding="utf-8", errors="replace") as f:
        return f.read()


def main():
    a = work_folder("fixture", "wmf2svg")
    picture = os.path.join(a.work, "picture.ole")
    plain = os.path.join(a.work, "plain.ole")
    run([a.fixture, "object", picture])
    run([a.fixture, "object", plain, "--no-picture"])
    original_class, original = streams(picture)

    out = {name: os.path.join(a.work, name) for name in ("object.ole", "about.bin", "picture.wmf",
                                                          "plain.wmf", "plain.bin")}
    saved = saved_with_object(a, REPORT, picture, "picture")
    rc, said = edit(a, saved, ["ole snapshot picture object " + out["object.ole"],
                               "ole snapshot picture descriptor " + out["about.bin"],
                               "ole snapshot picture picture " + out["picture.wmf"]])
    if rc != 0 or said.count(": written") != 3:
        fail("the snapshot was not written:\n" + said)

    # The object as the program takes it: every stream and the class.
    got_class, got = streams(out["object.ole"])
    if got != original or got_class != original_class:
        fail("the object's storage differs: %s vs %s, %s vs %s" % (sorted(got), sorted(original), got_class,
                                                                   original_class))

    clsid, aspect, extent, point, status, kind, source = descriptor(out["about.bin"])
    if clsid != clsid_bytes(original_class):
        fail("the descriptor names another class")
    # The cached picture is 16 x 16 pixels: 423 x 423 in 0.01 mm.
    if (aspect, extent, point, status, kind, source) != (1, (423, 423), (0, 0), 0, "Lorvantine Test Picture",
                                                         "Quintalvaris"):
        fail("the descriptor says %s" % ((aspect, extent, point, status, kind, source),))

    # The picture: 16 x 16 at 96 to the inch, the cached bitmap's quadrants
    # as libwmf draws them.
    box, inch = placeable(out["picture.wmf"])
    if box != (0, 0, 16, 16) or inch != 96:
        fail("the picture's box is %s at %d to the inch" % (box, inch))
    svg = svg_of(a, out["picture.wmf"])
    # libwmf writes the metafile's bitmap beside the drawing and links it.
    images = re.findall(r'xlink:href="([^"]+\.png)"', svg)
    if len(images) != 1:
        fail("wmf2svg found %d pictures in the metafile:\n%s" % (len(images), svg[:2000]))
    rows = read_png(images[0])
    h, w = len(rows), len(rows[0])
    for (x, y), want, where in (((w // 4, h // 4), (255, 0, 0), "top left"),
                                ((3 * w // 4, h // 4), (0, 255, 0), "top right"),
                                ((w // 4, 3 * h // 4), (0, 0, 255), "bottom left"),
                                ((3 * w // 4, 3 * h // 4), (255, 255, 0), "bottom right")):
        if not near(rows[y][x], want):
            fail("the picture's %s quadrant is %s, not %s" % (where, rows[y][x], want))

    # An object that cached no picture: its frame and the name of its kind,
    # as text, over its 64 x 48 rectangle.
    rc, said = edit(a, saved_with_object(a, REPORT, plain, "plain"),
                    ["ole snapshot picture picture " + out["plain.wmf"],
                     "ole snapshot picture descriptor " + out["plain.bin"]])
    if rc != 0 or said.count(": written") != 2:
        fail("the snapshot of the object without a picture was not written:\n" + said)
    box, inch = placeable(out["plain.wmf"])
    if box != (0, 0, 64, 48) or inch != 96:
        fail("the frame's box is %s at %d to the inch" % (box, inch))
    svg = svg_of(a, out["plain.wmf"])
    # The name fitted to the frame: lines of its words, each whole or
    # ending in "...".
    texts = re.findall(r">([^<]*)</text>", svg)
    cores = [t[:-3] if t.endswith("...") else t for t in texts]
    if not texts or "<image" in svg or not all(c and c in "Lorvantine Test Picture" for c in cores) or \
            not cores[0].startswith("Lorvan"):
        fail("the frame's picture does not name the kind as text:\n" + svg[:3000])
    # The frame: its four sides painted with the frame's brush.
    if svg.count("<rect") != 4:
        fail("the frame's picture does not draw its four sides:\n" + svg[:3000])
    if descriptor(out["plain.bin"])[2] != (1693, 1270):
        fail("the descriptor of the object without a picture says %s" % (descriptor(out["plain.bin"])[2],))

    # Refusals: nothing is written.
    missing = os.path.join(a.work, "no", "such", "folder.wmf")
    for line, want in (("ole snapshot empty picture " + out["plain.bin"] + ".x",
                        "refused: the object holds no stored object"),
                       ("ole snapshot id picture " + out["plain.bin"] + ".x", "refused: there is no OLE object"),
                       ("ole snapshot picture picture " + missing, "failed: the file cannot be written")):
        rc, said = edit(a, saved, [line])
        if rc == 0 or line + ": " + want not in said:
            fail("%r did not answer %r:\n%s" % (line, want, said))
    if os.path.exists(out["plain.bin"] + ".x") or os.path.exists(missing):
        fail("a refused snapshot left a file")
    rc, said = edit(a, saved, ["ole snapshot picture thumbnail " + out["plain.bin"] + ".x"])
    if rc == 0 or "is not object, descriptor or picture" not in said:
        fail("an unknown part was taken:\n" + said)
    print("ok")


if __name__ == "__main__":
    main()
