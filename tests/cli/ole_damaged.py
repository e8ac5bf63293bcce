#!/usr/bin/env python3
"""A saved report whose OLE object stream "olestg/ole_1" is damaged.

Loaded, the report would lose its object and a save would write the file
without it. Every command that loads the file refuses it instead: exit 1, a
message naming the stream, and a save in place leaves the file byte for
byte as it was. The damaged variants are made from a good saved report with
an object (the fixture maker's compound file), by the fixture maker and by
rewriting the file's allocation tables here.
"""
import os
import struct
import subprocess
import sys

import olefile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from graph_cli import fail, run, work_folder  # noqa: E402
from ole_stored import REPORT  # noqa: E402


class Compound:
    """Just enough of a compound file to find a stream's sector chain and
    point it back on itself."""

    def __init__(self, data):
        self.data = bytearray(data)
        self.size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_size = 1 << struct.unpack_from("<H", data, 0x20)[0]
        self.cutoff = struct.unpack_from("<I", data, 0x38)[0]
        self.difat = [s for s in struct.unpack_from("<109I", data, 0x4C) if s < 0xFFFFFFFA]

    def offset(self, sector):
        return (sector + 1) * self.size

    def fat_at(self, sector):
        per = self.size // 4
        return self.offset(self.difat[sector // per]) + (sector % per) * 4

    def chain(self, start, at=None):
        at = at or self.fat_at
        out = []
        while start < 0xFFFFFFFA and len(out) < 100000:
            out.append(start)
            start = struct.unpack_from("<I", self.data, at(start))[0]
        return out

    def entries(self):
        start = struct.unpack_from("<I", self.data, 0x30)[0]
        for sector in self.chain(start):
            for i in range(self.size // 128):
                yield self.offset(sector) + i * 128

    def entry(self, name):
        want = name.encode("utf-16-le")
        for at in self.entries():
            length = struct.unpack_from("<H", self.data, at + 0x40)[0]
            if length == len(want) + 2 and bytes(self.data[at:at + len(want)]) == want:
                return at
        fail("no directory entry " + name)

    def minifat_at(self, sector):
        start = struct.unpack_from("<I", self.data, 0x3C)[0]
        sectors = self.chain(start)
        return self.offset(sectors[(sector * 4) // self.size]) + (sector * 4) % self.size

    def loop(self, name):
        """Points the stream's second sector back at its first."""
        at = self.entry(name)
        start, size = struct.unpack_from("<II", self.data, at + 0x74)
        table = self.minifat_at if size < self.cutoff else self.fat_at
        sectors = self.chain(start, table)
        if len(sectors) < 2:
            fail("%s has %d sectors, too few to loop" % (name, len(sectors)))
        struct.pack_into("<I", self.data, table(sectors[1]), sectors[0])
        return "mini stream" if size < self.cutoff else "file"


def inject(a, base, name, payload, how=None):
    blob = os.path.join(a.work, name + ".bin")
    with open(blob, "wb") as f:
        f.write(payload)
    out = os.path.join(a.work, name + ".qmr")
    run([a.fixture, "inject", base, blob, out] + ([how] if how else []))
    return out


def looped(path, name):
    with open(path, "rb") as f:
        cf = Compound(f.read())
    where = cf.loop(name)
    with open(path, "wb") as f:
        f.write(cf.data)
    return where


def variants(a, base, obj):
    framed = struct.pack("<I", len(obj)) + obj
    cases = [
        ("length longer than the stream", inject(a, base, "longer", struct.pack("<I", len(obj) + 1) + obj, "--raw")),
        ("length shorter than the stream", inject(a, base, "shorter", struct.pack("<I", len(obj) - 1) + obj, "--raw")),
        ("fewer than 4 bytes", inject(a, base, "three", b"\x10\x00\x00", "--raw")),
        ("a storage where the stream belongs", inject(a, base, "storage", framed, "--storage")),
    ]
    # The object's stream is past the mini stream's cutoff: its sectors chain
    # in the file's own allocation table. A small stream chains in the mini
    # stream's.
    large = inject(a, base, "file_loop", framed, "--raw")
    if looped(large, "ole_1") != "file":
        fail("the object's stream is in the mini stream")
    cases.append(("a looping file sector chain", large))
    small = bytes(range(256)) * 4
    small = inject(a, base, "mini_loop", struct.pack("<I", len(small)) + small, "--raw")
    if looped(small, "ole_1") != "mini stream":
        fail("the small stream is not in the mini stream")
    cases.append(("a looping mini-stream sector chain", small))
    return cases


def refused(a, label, path):
    with open(path, "rb") as f:
        before = f.read()
    commands = (["save", path, "--out", path], ["run", path],
                ["render", path, "--png", os.path.join(a.work, "pages")])
    for command in commands:
        result = subprocess.run([a.cli] + command, capture_output=True, text=True)
        if result.returncode != 1:
            fail("%s: %s exits %d, not 1\n%s%s" % (label, command[0], result.returncode, result.stdout,
                                                 result.stderr))
        if "olestg/ole_1" not in result.stderr:
            fail("%s: %s does not name the stream:\n%s" % (label, command[0], result.stderr))
    with open(path, "rb") as f:
        if f.read() != before:
            fail("%s: the refused save changed the file" % label)


def main():
    a = work_folder("fixture")
    report = os.path.join(a.work, "report.lxs")
    with open(report, "w", encoding="utf-8") as f:
        f.write(REPORT)
    base = os.path.join(a.work, "base.qmr")
    run([a.cli, "save", report, "--out", base])
    picture = os.path.join(a.work, "picture.ole")
    run([a.fixture, "object", picture])
    with open(picture, "rb") as f:
        obj = f.read()
    # The good file is the measure: it saves in place and keeps its object.
    good = inject(a, base, "good", obj)
    run([a.cli, "save", good, "--out", good])
    with olefile.OleFileIO(good) as f:
        if f.openstream("olestg/ole_1").read() != struct.pack("<I", len(obj)) + obj:
            fail("the good saved report lost its object's bytes in a save in place")
    if "Anna" not in run([a.cli, "run", good]):
        fail("the good saved report does not run")
    for label, path in variants(a, base, obj):
        refused(a, label, path)
    print("ok")


if __name__ == "__main__":
    main()
