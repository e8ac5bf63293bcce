#!/usr/bin/env python3
"""render into a folder that an earlier, longer render filled: once the new
pages are written the folder holds them and no page of the earlier render
beyond them; files that are not render's pages (another name, a leading
zero, a folder) stay. A symbolic link at a page's name is replaced by the
page, never written through. A label report's last sheet block ends with its last
label: no page of the render is empty (png_reader).
"""
import os
import subprocess

from graph_cli import fail, run, sample_database
from png_reader import read_png

# Rows 1 to :last of a counted list, 20 pixels a row: 600-pixel pages.
COUNTED = ('release 10;\nlorvantine(units=1)\ndetail(height=20)\n'
           'table(column=(type=long name=n dbname="n")\n'
           ' retrieve="WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < :last)'
           ' SELECT n FROM c" arguments=(("last", number)))\n'
           'column(band=detail id=1 x="8" y="2" width="60" height="16")\n')


def pages_in(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith("page-") and n.endswith(".png")
                  and os.path.isfile(os.path.join(folder, n)))


def main():
    a, db = sample_database("examples")
    report = os.path.join(a.work, "counted.lxs")
    with open(report, "w", encoding="utf-8") as f:
        f.write(COUNTED)
    folder = os.path.join(a.work, "pages")
    render = [a.cli, "render", report, "--db", "sqlite:" + db, "--png", folder]
    long_list = run(render + ["--arg", "last=150"]).split()
    if len(long_list) < 5:
        fail("the long render wrote %r" % long_list)
    # Files of other names, and a folder with a page's name, are not its pages.
    others = ["page-07.png", "page-9.txt", "notes.png", "page-x.png", "page-1.png.bak"]
    for name in others:
        with open(os.path.join(folder, name), "w") as f:
            f.write("kept")
    os.makedirs(os.path.join(folder, "page-99.png"))
    short_list = run(render + ["--arg", "last=40"]).split()
    wanted = ["page-%d.png" % n for n in range(1, len(short_list) + 1)]
    if [os.path.basename(p) for p in short_list] != wanted or len(short_list) >= len(long_list):
        fail("the short render listed %r" % short_list)
    if pages_in(folder) != sorted(wanted + ["page-07.png", "page-x.png"]):
        fail("after the short render the folder holds %r, not %r and the others" % (pages_in(folder), wanted))
    for name in others + ["page-99.png"]:
        if not os.path.exists(os.path.join(folder, name)):
            fail("%s, not a page of render, was removed" % name)

    # A symbolic link standing at a page's name (to a file outside the
    # folder, to a name not there yet) is replaced by the page; what it
    # pointed to stays as it was. Screen pages and preview sheets alike.
    for extra in ([], ["--preview"]):
        linked = os.path.join(a.work, "linked")
        os.makedirs(linked, exist_ok=True)
        outside = os.path.join(a.work, "outside.txt")
        with open(outside, "w") as f:
            f.write("kept")
        absent = os.path.join(a.work, "absent.png")
        for name, target in (("page-1.png", outside), ("page-2.png", absent)):
            path = os.path.join(linked, name)
            if os.path.lexists(path):
                os.remove(path)
            os.symlink(target, path)
        written = run([a.cli, "render", report, "--db", "sqlite:" + db, "--arg", "last=80", "--png", linked] +
                      extra).split()
        if len(written) < 2:
            fail("render %s into the linked folder wrote %r" % (extra, written))
        with open(outside, "rb") as f:
            if f.read() != b"kept":
                fail("render %s wrote through the link at page-1.png" % extra)
        if os.path.exists(absent):
            fail("render %s made the file the link at page-2.png names" % extra)
        for name in ("page-1.png", "page-2.png"):
            path = os.path.join(linked, name)
            if os.path.islink(path) or read_png(path) is None:
                fail("render %s left %s a link, not its page" % (extra, name))

    # Each case: a label report and its arguments; every page it draws
    # shows something.
    labels = os.path.join(a.examples, "mailing_labels.lxs")
    cases = [
        ([labels], 3),
        ([labels, "--zoom", "50"], 2),
    ]
    for args, count in cases:
        out = os.path.join(a.work, "labels")
        written = run([a.cli, "render", *args, "--db", "sqlite:" + db, "--png", out]).split()
        if len(written) != count:
            fail("render %s wrote %d pages, not %d: %r" % (" ".join(args[1:]), len(written), count, written))
        for path in written:
            rows = read_png(path)
            paper = rows[0][0]
            if all(pixel == paper for row in rows for pixel in row):
                fail("render %s: %s is empty" % (" ".join(args[1:]), os.path.basename(path)))
    print("ok")


main()
