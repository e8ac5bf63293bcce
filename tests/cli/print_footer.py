#!/usr/bin/env python3
# The page footer prints on every page at the bottom of the printed area,
# whatever the margins and the paper: the report prints with several top and
# bottom margins on Letter, Legal, A4, A5, A3 and a custom size, and the PDF
# read by pdfinfo and pdftotext -bbox must have the paper's size, "Page N of
# M" on every page just above the bottom margin, and every row once, in
# order, between the top margin and the footer.
import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pdf_words import lines, page_words  # noqa: E402

PT_PER_PX = 72 / 96
UNPRINTABLE_PT = 4.2 / 25.4 * 72  # the PDF printer's unprintable strip
FOOTER_PX, TEXT_Y_PX, ROWS = 24, 4, 100

# Paper size code (and custom millimetres), expected points, top and bottom
# margins in pixels.
CASES = [
    ("1", (612, 792), 0, 96),
    ("1", (612, 792), 32, 96),
    ("1", (612, 792), 34, 96),
    ("1", (612, 792), 48, 96),
    ("1", (612, 792), 96, 96),
    ("1", (612, 792), 200, 0),
    ("1", (612, 792), 96, 200),
    ("5", (612, 1008), 120, 40),
    ("9", (595.28, 841.89), 150, 50),
    ("11", (419.53, 595.28), 60, 60),
    ("8", (841.89, 1190.55), 300, 120),
    ("256 print.custompage.width=150 print.custompage.length=200", (425.2, 566.93), 80, 80),
]


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("failed (%d): %s\n%s%s" % (done.returncode, " ".join(command), done.stdout, done.stderr))
    return done.stdout


def check(cli, source, work, paper, size, top, bottom):
    name = "paper %s, top %d, bottom %d" % (paper.split()[0], top, bottom)
    text = re.sub(r"print\.margin\.top=\d+", "print.margin.top=%d" % top, source)
    text = re.sub(r"print\.margin\.bottom=\d+", "print.margin.bottom=%d" % bottom, text)
    text = re.sub(r"print\.paper\.size=\d+", "print.paper.size=" + paper, text)
    stem = os.path.join(work, "p%s-%d-%d" % (paper.split()[0], top, bottom))
    with open(stem + ".lxs", "w") as f:
        f.write(text)
    run([cli, "print", stem + ".lxs", "--pdf", stem + ".pdf"])
    info = run(["pdfinfo", stem + ".pdf"])
    got = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
    if not got or abs(float(got.group(1)) - size[0]) > 1 or abs(float(got.group(2)) - size[1]) > 1:
        return ["%s: the paper is %s, not %s x %s points" % (name, got and got.group(0), size[0], size[1])]
    pages, faults, seen = page_words(run(["pdftotext", "-bbox", stem + ".pdf", "-"])), [], []
    # The footer band ends at the bottom margin (or the unprintable strip).
    footer_top = size[1] - max(bottom * PT_PER_PX, UNPRINTABLE_PT) - FOOTER_PX * PT_PER_PX
    top_edge = max(top * PT_PER_PX, UNPRINTABLE_PT)
    for number, words in enumerate(pages, 1):
        footer = [l for l in lines(words) if l[0].startswith("Page ")]
        want = "Page %d of %d" % (number, len(pages))
        if [l[0] for l in footer] != [want]:
            faults.append("%s: page %d has footer %s, not %r" % (name, number, [l[0] for l in footer], want))
        elif abs(footer[0][1] - (footer_top + TEXT_Y_PX * PT_PER_PX)) > 2:
            faults.append("%s: page %d's footer is at %.1f pt, not %.1f pt" % (
                name, number, footer[0][1], footer_top + TEXT_Y_PX * PT_PER_PX))
        for text, y0, y1 in lines(words):
            if not text.startswith("Row "):
                continue
            seen.append(int(text.split()[1]))
            if y0 < top_edge - 0.5 or y1 > footer_top + 0.5:
                faults.append("%s: %r on page %d at %.1f-%.1f pt is outside %.1f-%.1f pt" % (
                    name, text, number, y0, y1, top_edge, footer_top))
    if seen != list(range(1, ROWS + 1)):
        lost = sorted(set(range(1, ROWS + 1)) - set(seen))
        faults.append("%s: rows printed out of order or lost (lost: %s)" % (name, lost))
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--report", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    with open(args.report) as f:
        source = f.read()
    faults = []
    for paper, size, top, bottom in CASES:
        faults += check(args.cli, source, args.work, paper, size, top, bottom)
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
