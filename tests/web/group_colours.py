#!/usr/bin/env python3
# A group header's and trailer's attribute expressions are worked out over
# their own group, as their values are: each group's header and total are
# red when its sum passes 1000, else green, in every output that draws
# them. Read as their readers show them: the rendered and the printed page
# (pdftoppm) as pixels, the html, htmlpage and xhtml exports in Chromium,
# and Describe's evaluate. Without this an aggregate in an attribute gave
# null everywhere but in Describe, and every group took the constant's
# colour.
import argparse
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "cli"))
from png_reader import read_png  # noqa: E402
sys.path.insert(0, HERE)
from example_pages import run  # noqa: E402

COLOUR = 'color="0~tif(sum(amount for group 1) > 1000, 255, 32768)"'
REPORT = """release 10;
lorvantine(units=1)
detail(height=14)
table(column=(type=char(10) name=team dbname="t.team")
 column=(type=decimal(2) name=amount dbname="t.amount"))
group(level=1 header.height=18 trailer.height=18 by=("team"))
compute(band=header.1 name=head expression="team" x="1" y="1" height="14" width="80" font.height="-12"
 font.weight="700" {colour})
column(band=detail id=2 x="100" y="1" height="12" width="80")
compute(band=trailer.1 name=total expression="sum(amount for group 1)" x="100" y="1" height="14" width="80"
 font.height="-12" font.weight="700" {colour})
data("small", 10.5, "small", 20, "large", 900, "large", 600, "tiny", 2, "tiny", 3)
""".format(colour=COLOUR)

RED, GREEN = (255, 0, 0), (0, 128, 0)
# Each group's header and total, top to bottom, with the colour it must have.
SHOWN = [("small", GREEN), ("30.5", GREEN), ("large", RED), ("1500", RED), ("tiny", GREEN), ("5", GREEN)]


def colour_runs(path):
    """The colours of the red and green texts on a page, top to bottom: one
    entry per run of pixel rows that hold the colour."""
    runs = []
    last = None
    for row in read_png(path):
        kinds = set()
        for r, g, b in row:
            if r > 200 and g < 90 and b < 90:
                kinds.add(RED)
            elif g > 90 and r < 70 and b < 70:
                kinds.add(GREEN)
        kind = kinds.pop() if len(kinds) == 1 else None
        if kind is not None and kind != last:
            runs.append(kind)
        last = kind
    return runs


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--node", required=True)
    p.add_argument("--pdftoppm", required=True)
    p.add_argument("--work", required=True)
    a = p.parse_args()
    work = os.path.abspath(a.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    report = os.path.join(work, "groups.lxs")
    with open(report, "w") as f:
        f.write(REPORT)
    failed = []
    wanted = [c for _, c in SHOWN]

    # Drawn: the rendered page, and print's and the PDF export's pages.
    run([a.cli, "render", report, "--png", os.path.join(work, "render")])
    pages = {"render": os.path.join(work, "render", "page-1.png")}
    for name, args in (("print", ["print", report, "--pdf"]), ("export pdf", ["export", report, "--as", "pdf",
                                                                          "--out"])):
        pdf = os.path.join(work, name.replace(" ", "_") + ".pdf")
        run([a.cli, *args, pdf])
        run([a.pdftoppm, "-r", "96", "-png", "-singlefile", pdf, pdf[:-4]])
        pages[name] = pdf[:-4] + ".png"
    for name, png in pages.items():
        runs = colour_runs(png)
        if runs != wanted:
            failed.append("%s: colours %r, wanted %r" % (name, runs, wanted))

    # The exported pages in Chromium.
    out = os.path.join(work, "pages")
    os.makedirs(out)
    forms = []
    for form in ("html", "htmlpage", "xhtml"):
        target = os.path.join(out, "groups" if form == "xhtml" else "groups.%s.html" % form)
        run([a.cli, "export", report, "--as", form, "--out", target])
        forms.append((form, "http:groups/groups.html" if form == "xhtml" else "http:groups.%s.html" % form))
    dumped = json.loads(run([a.node, os.path.join(HERE, "page_dump.js"), out] + [page for _, page in forms]).stdout)
    for (form, _), result in zip(forms, dumped):
        texts = [t for t in (result["dump"] or {"texts": []})["texts"] if t["shown"]]
        for text, colour in SHOWN:
            seen = [t["color"] for t in texts if t["text"] == text]
            if seen != ["rgb(%d, %d, %d)" % colour]:
                failed.append("%s: %r shown in %r, wanted %r" % (form, text, seen, colour))

    # Describe's evaluate at each group's last row (1-based).
    expression = COLOUR[len('color="0~t'):-1].replace("'", "~'")
    for row, colour in ((2, 32768), (4, 255), (6, 32768)):
        said = run([a.cli, "describe", report, "evaluate('%s', %d)" % (expression, row)]).stdout.strip()
        if said != str(colour):
            failed.append("describe evaluate at row %d: %r, wanted %d" % (row, said, colour))

    if failed:
        sys.exit("\n".join(failed))
    print("each group's header and total in its own colour: %s, html, htmlpage, xhtml, describe"
          % ", ".join(pages))


main()
