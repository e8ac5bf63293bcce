#!/usr/bin/env python3
# Numbers in a column sized for the face the report names keep every digit:
# right-aligned amounts in Tahoma, MS Sans Serif, a face that is not
# installed and Arial, each box a little wider than the amount in that face,
# must show whole in print (pdftotext -bbox: every amount inside its box)
# and on the screen pages (render: no ink on the box's left edge, where a
# wider stand-in face would be cut). A box too narrow for its amount shows
# the overflow marks, never a shorter number.
import argparse
import html.parser
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_reader import read_png  # noqa: E402

PT_PER_PX = 72 / 96
MARGIN_PX, ROW_PX, TOP_PX, HEIGHT_PX = 96, 24, 4, 16
# The boxes of font_digits.lxs (x, width in pixels) and their faces.
BOXES = [(8, 50, "Tahoma"), (80, 50, "MS Sans Serif"), (152, 50, "a face that is not installed"), (224, 50, "Arial")]
NARROW = (296, 30)
AMOUNTS = ["98,000.00", "12,345.67", "99,999.99", "10,203.04", "0.50"]


class Words(html.parser.HTMLParser):
    """The words of pdftotext -bbox output: (text, xMin, yMin, xMax)."""

    def __init__(self):
        super().__init__()
        self.words, self.word = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "word":
            a = dict(attrs)
            self.word = [float(a["xmin"]), float(a["ymin"]), float(a["xmax"]), ""]

    def handle_data(self, data):
        if self.word is not None:
            self.word[3] += data

    def handle_endtag(self, tag):
        if tag == "word" and self.word is not None:
            x0, y0, x1, text = self.word
            self.words.append((text, x0, y0, x1))
            self.word = None


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("failed (%d): %s\n%s%s" % (done.returncode, " ".join(command), done.stdout, done.stderr))
    return done.stdout


def check_print(cli, report, work):
    pdf = os.path.join(work, "digits.pdf")
    run([cli, "print", report, "--pdf", pdf])
    parser = Words()
    parser.feed(run(["pdftotext", "-bbox", pdf, "-"]))
    faults = []
    for row, amount in enumerate(AMOUNTS):
        top = (MARGIN_PX + row * ROW_PX + TOP_PX) * PT_PER_PX
        line = [w for w in parser.words if top - 2 <= w[2] <= top + HEIGHT_PX * PT_PER_PX]
        for x, width, face in BOXES + [NARROW + ("the narrow box",)]:
            left, right = (MARGIN_PX + x) * PT_PER_PX, (MARGIN_PX + x + width) * PT_PER_PX
            # A word belongs to the box its right edge (right alignment) is in.
            inside = [w for w in line if left - 1 <= w[3] <= right + 1]
            texts = [w[0] for w in inside]
            if (x, width) == NARROW:
                if amount != "0.50" and (len(texts) != 1 or set(texts[0]) != {"#"}):
                    faults.append("print, row %d, the narrow box: %s, not the overflow marks" % (row + 1, texts))
                continue
            if texts != [amount]:
                faults.append("print, row %d, %s: %s, not %r" % (row + 1, face, texts, amount))
            elif inside[0][1] < left - 0.5:
                faults.append("print, row %d, %s: %r starts at %.1f pt, left of its box at %.1f pt" % (
                    row + 1, face, amount, inside[0][1], left))
    return faults


def check_screen(cli, report, work):
    folder = os.path.join(work, "pages")
    run([cli, "render", report, "--png", folder])
    pixels = read_png(os.path.join(folder, "page-1.png"))
    dark = lambda x, y: sum(pixels[y][x]) < 300  # noqa: E731
    faults = []
    for row in range(len(AMOUNTS)):
        top = row * ROW_PX + TOP_PX
        band = range(top, top + HEIGHT_PX)
        for x, width, face in BOXES:
            if not any(dark(px, y) for px in range(x, x + width) for y in band):
                faults.append("screen, row %d, %s: nothing drawn" % (row + 1, face))
            elif any(dark(px, y) for px in (x, x + 1) for y in band):
                faults.append("screen, row %d, %s: ink on the box's left edge (digits cut)" % (row + 1, face))
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--report", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    faults = check_print(args.cli, args.report, args.work) + check_screen(args.cli, args.report, args.work)
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
