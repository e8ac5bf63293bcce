#!/usr/bin/env python3
# Characters in print: the scripts a report may hold draw from fonts made for
# them (pdffonts lists a font of each script), and a character that no font
# has shows as a mark at the text's size (the page drawn by pdftoppm: its
# line's ink no taller and not much wider than plain letters), not as a box
# of hexadecimal digits that fills and overflows its field.
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_reader import read_png  # noqa: E402

MARGIN_PX, ROW_PX = 96, 40
# Rows 2-4 of glyph_fallback.lxs hold a character no font has between two
# letters; row 1 the two letters alone.
MISSING_ROWS = [1, 2, 3]
SCRIPTS = ["Devanagari", "Thai", "Bengali", "Tamil", "Ethiopic", "Khmer", "Sinhala"]


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("failed (%d): %s\n%s%s" % (done.returncode, " ".join(command), done.stdout, done.stderr))
    return done.stdout


def ink(pixels, row):
    """The ink's box (left, top, right, bottom) in a row of the detail band."""
    top = MARGIN_PX + row * ROW_PX
    points = [(x, y) for y in range(top, top + ROW_PX) for x in range(MARGIN_PX, MARGIN_PX + 320)
              if sum(pixels[y][x]) < 400]
    if not points:
        return None
    return (min(p[0] for p in points), min(p[1] for p in points), max(p[0] for p in points),
            max(p[1] for p in points))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--report", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    pdf = os.path.join(args.work, "glyphs.pdf")
    run([args.cli, "print", args.report, "--pdf", pdf])
    faults = []
    fonts = run(["pdffonts", pdf]).lower()
    for script in SCRIPTS:
        if script.lower() not in fonts:
            faults.append("no %s font drew the %s row:\n%s" % (script, script, fonts))
    stem = os.path.join(args.work, "page")
    run(["pdftoppm", "-r", "96", "-png", "-f", "1", "-l", "1", pdf, stem])
    pixels = read_png(stem + "-1.png")
    plain = ink(pixels, 0)
    if plain is None:
        sys.exit("the first row drew nothing")
    height, width = plain[3] - plain[1], plain[2] - plain[0]
    for row in MISSING_ROWS:
        box = ink(pixels, row)
        if box is None:
            faults.append("row %d drew nothing" % (row + 1))
        elif box[3] - box[1] > height * 1.3 + 1 or box[2] - box[0] > width * 2:
            faults.append("row %d: the missing character's mark makes the ink %dx%d pixels, letters alone %dx%d" % (
                row + 1, box[2] - box[0], box[3] - box[1], width, height))
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
