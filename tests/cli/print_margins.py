#!/usr/bin/env python3
# Margins from nothing to the whole page: the employee list (landscape US
# Letter, 816 pixels high) printed with a table of top and bottom margins.
# Where the margins leave room for the header, the footer and a detail row
# (or the summary), every page holds the header, rows or the summary between
# it and the footer, and the footer, nothing overlapping, every row and the
# summary once, and no page without rows or summary; where they do not, the
# command prints nothing, exits 1 and names the margins and the page's
# height (pdftotext -bbox reads the pages).
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from graph_cli import sample_database  # noqa: E402
from pdf_words import lines, page_words  # noqa: E402

PAGE_PX = 816
ROWS = 19

# Top and bottom margins in pixels (the report's units), and whether they
# leave room: the header (52 and its separating pixel), the footer (20) and
# the summary (28, taller than a row) need 100 of what the margins leave
# (a margin narrower than the printer's unprintable strip, 4.2 mm, counts
# as the strip).
CASES = [(top, 0) for top in range(0, PAGE_PX + 1, 34)] + [
    (700, 0), (701, 0), (0, 700), (0, 701), (350, 350), (360, 360), (PAGE_PX, 0), (0, PAGE_PX),
    (2000, 0),
]


def fits(top, bottom):
    strip = 4.2 / 25.4 * 96
    return PAGE_PX - max(top, strip) - max(bottom, strip) >= 100 - 0.5


def check(args, source, top, bottom):
    name = "top %d, bottom %d" % (top, bottom)
    text = source.replace("print.orientation=1)",
                          "print.orientation=1 print.margin.top=%d print.margin.bottom=%d)" % (top, bottom))
    stem = os.path.join(args.work, "m%d-%d" % (top, bottom))
    with open(stem + ".lxs", "w") as f:
        f.write(text)
    if os.path.exists(stem + ".pdf"):
        os.remove(stem + ".pdf")
    done = subprocess.run([args.cli, "print", stem + ".lxs", "--db", "sqlite:" + args.db, "--pdf", stem + ".pdf"],
                          capture_output=True, text=True, timeout=600)
    if not fits(top, bottom):
        got = re.search(r"the print margins \(top (\d+), bottom (\d+), in pixels\) leave (\d+) of the page's height "
                        r"of (\d+) to print on, and the header, the footer and the summary need (\d+) on every page",
                        done.stderr)
        if done.returncode != 1 or not got or os.path.exists(stem + ".pdf"):
            return ["%s: printed (exit %d) %r" % (name, done.returncode, done.stdout + done.stderr)]
        left, page, need = int(got.group(3)), int(got.group(4)), int(got.group(5))
        if (int(got.group(1)), int(got.group(2))) != (top, bottom) or page != PAGE_PX or left >= need:
            return ["%s: the refusal reads %r" % (name, done.stderr)]
        return []
    if done.returncode != 0:
        return ["%s: exit %d %s%s" % (name, done.returncode, done.stdout, done.stderr)]
    pdf = subprocess.run(["pdftotext", "-bbox", stem + ".pdf", "-"], capture_output=True, text=True, check=True)
    pages, faults, seen, summaries = page_words(pdf.stdout), [], [], 0
    if ("%d page" % len(pages)) not in done.stdout:
        faults.append("%s: %d pages, but the command says %r" % (name, len(pages), done.stdout))
    for number, words in enumerate(pages, 1):
        page = lines(words, overlapping=True)
        heading = [l for l in page if l[0].startswith("Id Name")]
        footer = [l for l in page if l[0].startswith("Page ")]
        if len(heading) != 1 or [l[0] for l in footer] != ["Page %d of %d" % (number, len(pages))]:
            faults.append("%s: page %d lacks its header or footer: %s" % (name, number, [l[0] for l in page]))
            continue
        body = [l for l in page if l[1] > heading[0][1] and l is not footer[0]]
        if not body:
            faults.append("%s: page %d holds neither rows nor the summary" % (name, number))
        below = heading[0][2]
        for text_, y0, y1 in body:
            if y0 < below - 0.5 or y1 > footer[0][1] + 0.5:
                faults.append("%s: page %d: %r at %.1f-%.1f pt overlaps %.1f or the footer at %.1f" % (
                    name, number, text_, y0, y1, below, footer[0][1]))
            below = y1
            ids = [w for w in text_.split() if re.fullmatch(r"\d{3}", w)]
            if ids:
                seen += ids
            elif "employees" in text_:
                summaries += 1
    if len(seen) != ROWS or len(set(seen)) != ROWS or summaries != 1:
        faults.append("%s: %d rows (%d different) and %d summaries printed" % (
            name, len(seen), len(set(seen)), summaries))
    return faults


def main():
    args, db = sample_database("report")
    args.db = db
    with open(args.report) as f:
        source = f.read()
    faults = []
    for top, bottom in CASES:
        faults += check(args, source, top, bottom)
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
