#!/usr/bin/env python3
"""OLE objects that show no picture, through the command line.

- An object whose stored bytes do not load (random bytes, a compound file cut
  short, a compound file whose mini-stream chains loop) is drawn by render as
  its frame with the name of an unknown kind inside, and render says on
  standard error which object could not be loaded (exit 0: the rest of the
  report is drawn). The saved report keeps the bytes as they were.
- The name of an object's kind wider than its frame is fitted: broken into
  lines between its words when they fit the frame (several rows of the PNG
  page hold its ink), else one line ending in an ellipsis. Its picture as a
  program gets it (edit "ole snapshot ... picture", a Windows metafile whose
  texts stay text) holds only whole words or a text ending in "...", each
  inside the frame: no name is cut at both ends.
"""
import os
import struct
import subprocess
import sys

import olefile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from graph_cli import fail, run, saved_with_object, work_folder  # noqa: E402
from ole_stored import SIZED_REPORT  # noqa: E402
from png_reader import near, read_png  # noqa: E402

LONG_NAME = "Sales Chart Kind For Each Region"
ONE_WORD = "LorvantineExtraordinarilyLongChartKind"


def saved_with_bytes(a, object_bytes, name, width=64, height=64):
    path = os.path.join(a.work, name + ".ole")
    with open(path, "wb") as f:
        f.write(object_bytes)
    return saved_with_object(a, SIZED_REPORT % (width, height), path, name)


def make_object(a, name, *options):
    path = os.path.join(a.work, name + ".ole")
    run([a.fixture, "object", path] + list(options))
    with open(path, "rb") as f:
        return f.read()


def looping_mini_chains(good):
    """The object with every used entry of its mini-stream table pointing
    at itself: each small stream's chain loops."""
    data = bytearray(good)
    sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
    first_minifat = struct.unpack_from("<I", data, 0x3C)[0]
    at = (first_minifat + 1) * sector
    looped = 0
    for i in range(sector // 4):
        entry = struct.unpack_from("<I", data, at + 4 * i)[0]
        if entry != 0xFFFFFFFF:
            struct.pack_into("<I", data, at + 4 * i, i)
            looped += 1
    if looped == 0:
        fail("the fixture object has no mini-stream chain to loop")
    return bytes(data)


def dark(pixel):
    return sum(pixel) < 300


def render(a, saved, name):
    pages = os.path.join(a.work, name + "_png")
    result = subprocess.run([a.cli, "render", saved, "--png", pages], capture_output=True, text=True)
    if result.returncode != 0:
        fail("render of %s: exit %d\n%s" % (name, result.returncode, result.stderr))
    return read_png(os.path.join(pages, "page-1.png")), result.stderr


def saved_stream(path):
    with olefile.OleFileIO(path) as f:
        data = f.openstream("olestg/ole_1").read()
    return data[4:]


def unloadable(a, bytes_, name):
    saved = saved_with_bytes(a, bytes_, name)
    rows, said = render(a, saved, name)
    if "OLE object 'picture'" not in said or "cannot be loaded" not in said:
        fail("render of the %s object did not say it could not be loaded:\n%s" % (name, said))
    # The frame at 10,10 64 x 64: its top edge and left edge drawn.
    for x, y in ((40, 10), (10, 40), (73, 40), (40, 73)):
        if not dark(rows[y][x]):
            fail("the %s object has no frame at %d,%d: %s" % (name, x, y, rows[y][x]))
    if not near(rows[20][14], (255, 255, 255)):
        fail("inside the %s object's frame is %s, not the background" % (name, rows[20][14]))
    ink = sum(1 for y in range(13, 71) for x in range(13, 71) if dark(rows[y][x]))
    if ink == 0:
        fail("no kind's name is written inside the %s object's frame" % name)
    # Its rows still come, and a save keeps the object's bytes.
    again = os.path.join(a.work, name + "_again.qmr")
    run([a.cli, "save", saved, "--out", again])
    if saved_stream(again) != bytes_:
        fail("save changed the bytes of the %s object" % name)


def text_rows(rows, left, top, right, bottom):
    return [y for y in range(top, bottom) if any(dark(rows[y][x]) for x in range(left, right))]


def wmf_texts(path):
    """The META_EXTTEXTOUT records of a placeable Windows metafile:
    (x, y, text) each."""
    with open(path, "rb") as f:
        data = f.read()
    at = 22 if data[:4] == b"\xd7\xcd\xc6\x9a" else 0
    at += 2 * struct.unpack_from("<H", data, at + 2)[0]
    texts = []
    while at + 6 <= len(data):
        size, function = struct.unpack_from("<IH", data, at)
        if size < 3 or function == 0:
            break
        if function == 0x0A32:
            y, x, count, options = struct.unpack_from("<hhHH", data, at + 6)
            start = at + 14 + (8 if options & 0x6 else 0)
            texts.append((x, y, data[start:start + count].decode("cp1252")))
        at += 2 * size
    return texts


def snapshot_texts(a, saved, name):
    out = os.path.join(a.work, name + "_snapshot.wmf")
    said = subprocess.run([a.cli, "edit", saved, "--script", "-"], capture_output=True, text=True,
                          input="ole snapshot picture picture %s\n" % out)
    if said.returncode != 0 or not os.path.exists(out):
        fail("ole snapshot of %s failed:\n%s%s" % (name, said.stdout, said.stderr))
    return wmf_texts(out)


def fitted(a):
    # Words that fit as lines: several rows of text inside the frame, each
    # line of the snapshot a run of whole words of the name.
    saved = saved_with_bytes(a, make_object(a, "long", "--no-picture", "--type", LONG_NAME), "long", 64, 64)
    rows, _ = render(a, saved, "long")
    lines = text_rows(rows, 13, 13, 71, 71)
    if not lines or lines[-1] - lines[0] < 20:
        fail("the long name is not broken into lines inside its frame: ink on rows %s" % lines)
    for y in lines:
        for x in (11, 72):
            if dark(rows[y][x]):
                fail("the long name runs over the frame's inner edge at %d,%d" % (x, y))
    texts = snapshot_texts(a, saved, "long")
    shown = [t for _, _, t in texts]
    joined = " ".join(shown)
    if joined.endswith("..."):
        joined = joined[:-3]
    if len(shown) < 2 or not joined or not LONG_NAME.startswith(joined) or \
            any(t.endswith("...") for t in shown[:-1]):
        fail("the snapshot's lines are not the name broken between its words: %s" % shown)
    for x, _, t in texts:
        if x < 0 or x > 64:
            fail("the line %r starts outside the frame at %d" % (t, x))
    # One word wider than the frame, in a frame one line high: one line
    # that ends in an ellipsis and begins where the name begins.
    saved = saved_with_bytes(a, make_object(a, "word", "--no-picture", "--type", ONE_WORD), "word", 96, 20)
    texts = snapshot_texts(a, saved, "word")
    if len(texts) != 1:
        fail("the one-word name is not one line: %s" % texts)
    x, _, t = texts[0]
    if not t.endswith("...") or not ONE_WORD.startswith(t[:-3]) or len(t) < 4:
        fail("the one-word name is not fitted with an ellipsis at its end: %r" % t)
    if x < 0:
        fail("the one-word name starts left of its frame at %d" % x)


def main():
    a = work_folder("fixture")
    good = make_object(a, "good")
    unloadable(a, bytes(range(256)) * 8, "random")
    unloadable(a, good[:len(good) // 2], "truncated")
    unloadable(a, looping_mini_chains(good), "looping")
    fitted(a)
    print("ok")


if __name__ == "__main__":
    main()
