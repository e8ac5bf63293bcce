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
- print (PDF and PostScript, read by pdftotext) writes the kind's name in
  the frame at the size the screen shows it, not in the pixels of the
  printer; "ole snapshot ... picture" of an object that does not load is
  its frame with the kind's name.
- An object whose own compound file is damaged where it still opens (its
  directory's sector chain loops, a cached presentation declares more
  bytes than its stream holds) warns that it cannot be loaded.
- A stream "olestg/ole_N" that no object of the report reads is kept byte
  for byte by every save (save, export --as report, an edit's save).
"""
import os
import re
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


def looping_directory(good):
    """The object with its directory's first sector chained to itself."""
    data = bytearray(good)
    sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
    first_dir = struct.unpack_from("<I", data, 0x30)[0]
    per_fat = sector // 4
    fat_sector = struct.unpack_from("<I", data, 0x4C + 4 * (first_dir // per_fat))[0]
    struct.pack_into("<I", data, (fat_sector + 1) * sector + 4 * (first_dir % per_fat), first_dir)
    return bytes(data)


def overlong_presentation(a, good):
    """The object with its cached picture declaring 1,000 bytes more than
    its stream holds."""
    path = os.path.join(a.work, "overlong.ole")
    with open(path, "wb") as f:
        f.write(good)
    with olefile.OleFileIO(path, write_mode=True) as f:
        data = bytearray(f.openstream("\x02OlePres000").read())
        # marker, format, device (4: none), aspect, lindex, advf, reserved,
        # width, height, then the picture's length
        at = 36
        (length,) = struct.unpack_from("<I", data, at)
        if length != len(data) - at - 4:
            fail("the fixture's presentation is not laid out as expected")
        struct.pack_into("<I", data, at, length + 1000)
        f.write_stream("\x02OlePres000", bytes(data))
    with open(path, "rb") as f:
        return f.read()


def warned(a, bytes_, name):
    saved = saved_with_bytes(a, bytes_, name)
    _, said = render(a, saved, name)
    if "OLE object 'picture'" not in said or "cannot be loaded" not in said:
        fail("render of the %s object did not say it could not be loaded:\n%s" % (name, said))


def word_boxes(pdf):
    """(word, height in points) of each word pdftotext -bbox finds."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True)
    if out.returncode != 0:
        fail("pdftotext cannot read %s: %s" % (pdf, out.stderr))
    return [(m.group(3), float(m.group(2)) - float(m.group(1)))
            for m in re.finditer(r'<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>',
                                 out.stdout)]


def printed(a):
    # The kind's name in a frame wide enough for it, printed: as high as
    # the screen's 16 pixels make it (12 points), within a reader's slack.
    saved = saved_with_bytes(a, bytes(range(256)) * 8, "printed", 240, 64)
    pdf = os.path.join(a.work, "printed.pdf")
    ps = os.path.join(a.work, "printed.ps")
    run([a.cli, "print", saved, "--pdf", pdf])
    run([a.cli, "print", saved, "--ps", ps])
    from_ps = os.path.join(a.work, "printed_ps.pdf")
    run(["ps2pdf", "-dSAFER", ps, from_ps])
    for path in (pdf, from_ps):
        boxes = word_boxes(path)
        heights = [h for w, h in boxes if w in ("Unknown", "Type")]
        if len(heights) != 2 or any(h < 9 or h > 18 for h in heights):
            fail("%s: the kind's name is drawn %s points high (words %s)" %
                 (os.path.basename(path), heights, boxes))


def snapshot_of_unloadable(a):
    saved = saved_with_bytes(a, bytes(range(256)) * 8, "snapped", 240, 64)
    texts = [t for _, _, t in snapshot_texts(a, saved, "snapped")]
    if " ".join(texts) != "Unknown Type":
        fail("the picture of an object that does not load writes %s, not its kind's name" % texts)


def stream_of(path, name):
    with olefile.OleFileIO(path) as f:
        if not f.exists(name):
            return None
        return f.openstream(name).read()


def kept_streams(a, good):
    # Streams no object reads (object 1 is the report's only one), small
    # (in the mini stream) and large, kept as they were by every save.
    saved = saved_with_bytes(a, good, "kept")
    extra = {"ole_7": b"seven " * 10, "ole_12": bytes(range(256)) * 40}
    for name, data in extra.items():
        path = os.path.join(a.work, name + ".bin")
        with open(path, "wb") as f:
            f.write(data)
        out = os.path.join(a.work, "kept_" + name + ".qmr")
        run([a.fixture, "inject", saved, path, out, "--raw", "--name", name])
        saved = out
    again = os.path.join(a.work, "kept_saved.qmr")
    exported = os.path.join(a.work, "kept_exported.qmr")
    edited = os.path.join(a.work, "kept_edited.qmr")
    run([a.cli, "save", saved, "--out", again])
    run([a.cli, "export", saved, "--as", "report", "--out", exported])
    run([a.cli, "edit", saved, "--script", "-"], input="set 1 name Zed\nsave %s\n" % edited)
    # The save of a save keeps them too, and so does the portable form
    # (export's), read back through a save.
    twice = os.path.join(a.work, "kept_twice.qmr")
    run([a.cli, "save", again, "--out", twice])
    from_portable = os.path.join(a.work, "kept_from_portable.qmr")
    run([a.cli, "save", exported, "--out", from_portable])
    for path in (again, from_portable, edited, twice):
        for name, data in extra.items():
            if stream_of(path, "olestg/" + name) != data:
                fail("%s does not keep olestg/%s as it was" % (os.path.basename(path), name))
        if saved_stream(path) != good:
            fail("%s changed the object's own stream" % os.path.basename(path))


def main():
    a = work_folder("fixture")
    good = make_object(a, "good")
    unloadable(a, bytes(range(256)) * 8, "random")
    unloadable(a, good[:len(good) // 2], "truncated")
    unloadable(a, looping_mini_chains(good), "looping")
    warned(a, looping_directory(good), "looping_directory")
    warned(a, overlong_presentation(a, good), "overlong")
    fitted(a)
    printed(a)
    snapshot_of_unloadable(a)
    kept_streams(a, good)
    print("ok")


if __name__ == "__main__":
    main()
