#!/usr/bin/env python3
"""A stored OLE object through the command line.

The fixture maker writes, with libgsf, the compound file of an embedded
object whose server does not exist here (a cached 16 x 16 bitmap of four
coloured quadrants), and puts it into a saved report as "olestg/ole_1".

- save: the object's stream comes back byte for byte (read by olefile), from
  a compound file and through the portable form.
- library add: the object library's companion entry carries the same bytes.
- render: the page shows the cached bitmap in the object's rectangle; an
  object that cached no picture shows its frame with its kind's name.
- export html and xslfo: the page places the object's picture as an image
  written beside it, whose pixels are the cached bitmap's.
- run reads the saved report and its rows.
"""
import os
import struct
import sys

import olefile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from graph_cli import fail, run, saved_with_object, work_folder  # noqa: E402
from png_reader import near, read_png  # noqa: E402

# The report of one OLE object in its header, of a width and a height.
SIZED_REPORT = """release 10;
lorvantine(units=1 processing=0)
header(height=100)
detail(height=20)
table(column=(type=long name=id dbname="t.id")
 column=(type=char(20) name=name dbname="t.name"))
ole(band=header name=picture x="10" y="10" width="%d" height="%d" binaryindex=1)
column(band=detail id=2 x="0" y="2" height="14" width="96")
data(1, "Anna",
     2, "Bo")
"""
REPORT = SIZED_REPORT % (64, 64)


def ole_stream(path):
    with olefile.OleFileIO(path) as f:
        if not f.exists("olestg/ole_1"):
            fail(path + " has no olestg/ole_1")
        data = f.openstream("olestg/ole_1").read()
    (length,) = struct.unpack("<I", data[:4])
    if length != len(data) - 4:
        fail("%s: olestg/ole_1 says %d bytes and holds %d" % (path, length, len(data) - 4))
    return data[4:]


def byte_for_byte(a, saved, original):
    again = os.path.join(a.work, "again.qmr")
    run([a.cli, "save", saved, "--out", again])
    if ole_stream(again) != original:
        fail("save changed the stored object's bytes")
    portable = os.path.join(a.work, "again.lvp")
    run([a.cli, "save", saved, "--out", portable, "--portable"])
    back = os.path.join(a.work, "back.qmr")
    run([a.cli, "save", portable, "--out", back])
    if ole_stream(back) != original:
        fail("the stored object changed through the portable form")
    rows = run([a.cli, "run", saved])
    if "Anna" not in rows or "Bo" not in rows:
        fail("run of the saved report lost its rows:\n" + rows)


def library_companion(a, saved, original):
    library = os.path.join(a.work, "objects.lib")
    run([a.cli, "library", library, "add", saved, "picture"])
    companion = os.path.join(a.work, "picture.bin")
    run([a.cli, "library", library, "extract", "picture.bin", companion])
    with open(companion, "rb") as f:
        chain = f.read()
    if chain != struct.pack("<I", len(original)) + original:
        fail("the library's companion entry does not carry the object's bytes")
    # Named as LIB(NAME), the entry brings its object's data along: saved,
    # the object keeps its bytes, and rendered, it shows its picture.
    entry = library + "(picture)"
    from_library = os.path.join(a.work, "from_library.qmr")
    run([a.cli, "save", entry, "--out", from_library])
    if ole_stream(from_library) != original:
        fail("the report read from the library entry lost its object's bytes")
    picture_drawn(a, entry, "library")


def rendered(a, saved, name):
    pages = os.path.join(a.work, name + "_png")
    run([a.cli, "render", saved, "--png", pages])
    return read_png(os.path.join(pages, "page-1.png"))


def picture_drawn(a, saved, name="picture"):
    rows = rendered(a, saved, name)
    # The object is 64 x 64 at 10,10: one quadrant of the bitmap per 32 x 32.
    for (x, y), want, where in (((26, 26), (255, 0, 0), "top left"), ((58, 26), (0, 255, 0), "top right"),
                                ((26, 58), (0, 0, 255), "bottom left"), ((58, 58), (255, 255, 0), "bottom right")):
        if not near(rows[y][x], want):
            fail("the %s quadrant at %d,%d is %s, not %s" % (where, x, y, rows[y][x], want))
    if not near(rows[90][40], (255, 255, 255)):
        fail("the picture spills below its rectangle: %s at 40,90" % (rows[90][40],))


def frame_drawn(a, saved):
    rows = rendered(a, saved, "frame")
    edge = rows[10][40]
    inside = rows[20][14]
    if sum(edge) > 200:
        fail("the object without a picture has no frame at its top edge: %s" % (edge,))
    if not near(inside, (255, 255, 255)):
        fail("inside the frame is %s, not the background" % (inside,))
    # The name of its kind is written across the middle.
    dark = sum(1 for x in range(12, 73) if sum(rows[42][x]) < 300)
    if dark == 0:
        fail("no name is written inside the frame")


def placed_as_picture(a, saved):
    for kind, suffix in (("html", "html"), ("xslfo", "fo")):
        out = os.path.join(a.work, kind + "_page." + suffix)
        run([a.cli, "export", saved, "--as", kind, "--out", out])
        with open(out, "rb") as f:
            data = f.read()
        text = data.decode("utf-16" if data[:2] == b"\xff\xfe" else "utf-8", "replace")
        # The image beside the page: STEM_OBJECT_ROW.png.
        name = kind + "_page_picture_1.png"
        if name not in text:
            fail("the %s output does not place the object's picture %s:\n%s" % (kind, name, text[:2000]))
        rows = read_png(os.path.join(a.work, name))
        if len(rows) != 64 or len(rows[0]) != 64:
            fail("the %s picture is %dx%d, not the object's 64x64" % (kind, len(rows[0]), len(rows)))
        if not near(rows[16][16], (255, 0, 0)) or not near(rows[48][48], (255, 255, 0)):
            fail("the %s picture does not show the cached bitmap: %s %s" % (kind, rows[16][16], rows[48][48]))


def main():
    a = work_folder("fixture")
    picture = os.path.join(a.work, "picture.ole")
    plain = os.path.join(a.work, "plain.ole")
    run([a.fixture, "object", picture])
    run([a.fixture, "object", plain, "--no-picture"])
    with open(picture, "rb") as f:
        original = f.read()
    saved = saved_with_object(a, REPORT, picture, "picture")
    byte_for_byte(a, saved, original)
    library_companion(a, saved, original)
    picture_drawn(a, saved)
    placed_as_picture(a, saved)
    frame_drawn(a, saved_with_object(a, REPORT, plain, "plain"))
    print("ok")


if __name__ == "__main__":
    main()
