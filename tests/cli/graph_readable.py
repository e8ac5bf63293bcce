#!/usr/bin/env python3
"""Charts read as a reader reads them: what pdftotext finds on the printed
page and what the rendered pixels show.

- Tick labels are whole or absent, never cut: a stacked bar chart of
  salaries whose value axis runs to 600,000 labels it with multiples of
  100000 (never "1000"), a date axis over one day with whole dates and
  times, and a column chart of 1,000 categories with some of its labels
  (Q0001 .. Q1000, each whole), no two of them overlapping.
- Tiny values (1e-9 to 3e-9 and -2e-9) scale their axis: the columns stand
  in the ratios of their values, the negative one below the others, and the
  labels of the axis use one notation; huge ones (5e14 to 2.5e15) too, and
  a logarithmic axis of 1 to 1e18.
- A null value keeps its category: a line through Q1 .. Q5 with Q2 null
  leaves Q2's place on the axis empty (the symbols keep their distances),
  breaks there without plotnulldata and goes through with it, in 2D and in
  3D; a column chart shows no column there; the graph's data export writes
  Q2 with an empty value. A null category is kept as a blank one, in the
  chart and in the export; an export in the ANSI code page warns of the
  characters it cannot carry.
- A legend entry too long for its place ends in an ellipsis and meets no
  other entry.
- A graph without axis labels shows no "(None)", in 2D and in 3D.
- Every category keeps a label: long names wrap within their place or end
  in an ellipsis, in column, line and bar charts, with a name of 3,000
  characters and with a category font of 30 pixels; no two labels meet.
- 3D charts fit their labels to the distances their view leaves: four
  names on 3D area, line and column charts, the value axis of a 3D bar
  chart of 1,000 categories and the upright labels of a 3D column chart
  of them, each whole and none over another.
- A legend leaves the plot room: a pie 200 and 300 pixels wide beside its
  legend keeps its size, every entry listed; 40 series are all named in a
  side or bottom legend, or as many as have room and "+N more"; and each
  of them has a colour of its own.
"""
import argparse
import html
import os
import re
import shutil
import sqlite3
import subprocess
import sys

from png_reader import columns, read_png

RED = (255, 0, 0)
REGIONS = ["East", "Northern Territories and Outlying Island Groups", "West",
           "Southern Administrative Regions of the Coastal Belt"]
TOWNS = ["North", "East", "South", "Western " + "Reach " * 498]
DEPTS = ["Admin", "Engineering", "Marketing", "Sales"]
FRUIT = {"short": ["Apple", "Fig", "Pear", "Plum"],
         "long": ["Apple", "Figs from the southern orchards of the old valley estate", "Pear", "Plum"]}


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args):
    result = subprocess.run(args, capture_output=True, text=True)
    if result.returncode != 0:
        fail("%s: exit %d\n%s%s" % (" ".join(args), result.returncode, result.stdout, result.stderr))
    return result.stdout


class Charts:
    def __init__(self, cli, work):
        self.cli, self.work = cli, work
        self.db = os.path.join(work, "charts.db")

    def source(self, name, table, graph, summary=330):
        path = os.path.join(self.work, name + ".lxs")
        with open(path, "w") as f:
            f.write("release 10;\nlorvantine(units=1 color=16777215 processing=0)\n"
                    "summary(height=%d)\n%s\n%s\n" % (summary, table, graph))
        return path

    def words(self, name, table, graph):
        """The words pdftotext finds on the printed page: (text, x0, y0, x1, y1)."""
        pdf = os.path.join(self.work, name + ".pdf")
        run([self.cli, "print", self.source(name, table, graph), "--db", "sqlite:" + self.db, "--pdf", pdf])
        out = run(["pdftotext", "-bbox", pdf, "-"])
        found = []
        for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
                             out):
            found.append((html.unescape(m.group(5)), float(m.group(1)), float(m.group(2)), float(m.group(3)),
                          float(m.group(4))))
        return found

    def pixels(self, name, table, graph):
        folder = os.path.join(self.work, name)
        run([self.cli, "render", self.source(name, table, graph), "--db", "sqlite:" + self.db, "--png", folder])
        return read_png(os.path.join(folder, "page-1.png"))


def overlapping(boxes):
    """A pair of boxes (text, x0, y0, x1, y1) that overlap, or None."""
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            if a[1] < b[3] and b[1] < a[3] and a[2] < b[4] and b[2] < a[4]:
                return a, b
    return None


def hollow_boxes(rows, color, side=7):
    """Centres of squares whose outline is the colour."""
    h, w, r = len(rows), len(rows[0]), side // 2
    found = []
    for y in range(r, h - r):
        for x in range(r, w - r):
            edge = [(x + k, y - r) for k in range(-r, r + 1)] + [(x + k, y + r) for k in range(-r, r + 1)] + \
                   [(x - r, y + k) for k in range(-r, r + 1)] + [(x + r, y + k) for k in range(-r, r + 1)]
            if all(rows[py][px] == color for px, py in edge):
                found.append((x, y))
    return found


def stacked_labels(charts):
    # A stacked bar chart of salaries by department: its value axis runs
    # to 600,000 along the bottom.
    salaries = ("table(column=(type=char(20) name=dept dbname=\"salaries.dept\")\n"
                " column=(type=char(20) name=who dbname=\"salaries.who\")\n"
                " column=(type=number name=salary dbname=\"salaries.salary\")\n"
                " retrieve=\"SELECT dept, who, salary FROM salaries\")")
    words = charts.words("stacked", salaries,
                         "graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"400\" graphtype=\"5\" "
                         "category=\"dept\" series=\"who\" values=\"sum(salary for graph)\" legend=\"0\")")
    numbers = [int(w[0]) for w in words if re.fullmatch(r"\d+", w[0])]
    if len(numbers) < 3 or any(n % 100000 for n in numbers):
        fail("stacked bar: the value axis reads %s, not multiples of 100000" % numbers)


def date_labels(charts):
    # A date axis over one day: each label a whole date, or date and time,
    # each tick's its own, none over another.
    day = ("table(column=(type=datetime name=t dbname=\"day.t\")\n"
           " column=(type=number name=v dbname=\"day.v\")\n"
           " retrieve=\"SELECT t, v FROM day ORDER BY t\")")
    words = charts.words("day", day,
                         "graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"500\" graphtype=\"14\" "
                         "category=\"t\" values=\"v\" legend=\"0\")")
    # The words of the labels below the plot, joined into lines.
    lowest = max((w[2] for w in words if "/" in w[0]), default=0)
    below = [w for w in sorted(words, key=lambda w: w[1]) if abs(w[2] - lowest) < 2]
    line = " ".join(w[0] for w in below)
    pattern = r"\d+/\d+/\d{4}(?: \d+:\d\d:\d\d [AP]M)?"
    labels = re.findall(pattern, line)
    if len(labels) < 2 or len(set(labels)) != len(labels) or re.sub(pattern, "", line).strip() or \
            overlapping(below):
        fail("date axis: the labels read %r" % line)


def many_labels(charts):
    # 1,000 categories: some labels, each whole, none over another.
    many = ("table(column=(type=char(5) name=q dbname=\"many.q\")\n"
            " column=(type=number name=amount dbname=\"many.amount\")\n"
            " retrieve=\"SELECT q, amount FROM many\")")
    words = charts.words("many", many,
                         "graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"500\" graphtype=\"7\" "
                         "category=\"q\" values=\"sum(amount for graph)\" legend=\"0\")")
    categories = [w for w in words if w[0].startswith("Q")]
    if len(categories) < 10 or any(not re.fullmatch(r"Q\d{4}", w[0]) for w in categories):
        fail("1,000 categories: the labels read %s" % [w[0] for w in categories])
    pair = overlapping(categories)
    if pair:
        fail("1,000 categories: the labels %s and %s overlap" % pair)


def tiny_values(charts):
    tiny = ("table(column=(type=char(5) name=c dbname=\"tiny.c\")\n"
            " column=(type=number name=v dbname=\"tiny.v\")\n"
            " retrieve=\"SELECT c, v FROM tiny ORDER BY c\")")
    graph = ("graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"400\" graphtype=\"7\" "
             "category=\"c\" values=\"sum(v for graph)\" legend=\"0\")")
    found = columns(charts.pixels("tiny", tiny, graph), RED)
    if len(found) != 4:
        fail("tiny values: %d columns: %s" % (len(found), found))
    (a, b, c, d) = found
    base = a[3]
    heights = [base - col[2] for col in (a, b, c)]
    if heights[2] < 50 or any(abs(h / heights[2] - k / 3) > 0.05 for h, k in zip(heights, (1, 2, 3))):
        fail("tiny values: columns of 1e-9, 2e-9, 3e-9 are %s pixels high" % heights)
    if not d[3] > base + 20 or abs((d[3] - d[2]) / heights[2] - 2 / 3) > 0.05:
        fail("tiny values: the column of -2e-9 is %s (the others stand on %d)" % (d, base))
    # One notation for the labels of an axis, a logarithmic one too.
    logarithmic = graph.replace("legend=", "values.scaletype=\"2\" legend=")
    for name, table, chart in (("tiny", tiny, graph), ("huge", tiny.replace("tiny", "huge"), graph),
                               ("powers", tiny.replace("tiny", "powers"), logarithmic)):
        words = charts.words(name + "_text", table, chart)
        numbers = [w[0] for w in words if re.fullmatch(r"-?[\d.]+(?:e[-+]\d+)?", w[0])]
        exponents = [n for n in numbers if "e" in n]
        if len(numbers) < 3 or len(exponents) not in (0, len(numbers)):
            fail("%s values: the axis reads %s" % (name, numbers))


def null_values(charts):
    quarters = ("table(column=(type=char(5) name=q dbname=\"quarters.q\")\n"
                " column=(type=number name=v dbname=\"quarters.v\")\n"
                " retrieve=\"SELECT q, v FROM quarters ORDER BY q\")")

    def line(plot):
        return ("graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"400\" graphtype=\"12\" "
                "category=\"q\" values=\"v\" legend=\"0\" plotnulldata=\"%d\")" % plot)

    words = [w[0] for w in charts.words("null_line", quarters, line(0))]
    if not all(q in words for q in ("Q1", "Q2", "Q3", "Q4", "Q5")):
        fail("null value: the category axis reads %s" % words)
    for plot in (0, 1):
        rows = charts.pixels("null_line%d" % plot, quarters, line(plot))
        symbols = sorted(hollow_boxes(rows, RED))
        if len(symbols) != 4:
            fail("null value: %d symbols: %s" % (len(symbols), symbols))
        xs = [s[0] for s in symbols]
        pitch = xs[2] - xs[1]
        if abs(xs[3] - xs[2] - pitch) > 1 or abs(xs[1] - xs[0] - 2 * pitch) > 2:
            fail("null value: Q2 lost its place: the symbols stand at %s" % xs)
        # Red between Q1 and Q3, away from both symbols: the line.
        between = [(x, y) for y in range(len(rows)) for x in range(xs[0] + 6, xs[1] - 5) if rows[y][x] == RED]
        if plot == 0 and between:
            fail("null value: the line goes through Q2 without plotnulldata: %s" % between[:5])
        if plot == 1 and len(between) < pitch:
            fail("null value: the line does not go through Q2 with plotnulldata")

    column = line(0).replace("graphtype=\"12\"", "graphtype=\"7\"")
    found = columns(charts.pixels("null_column", quarters, column), RED)
    if len(found) != 4:
        fail("null value: %d columns: %s" % (len(found), found))
    lefts = [c[0] for c in found]
    pitch = lefts[2] - lefts[1]
    if abs(lefts[1] - lefts[0] - 2 * pitch) > 2:
        fail("null value: Q2's column place is not empty: columns at %s" % lefts)
    out = os.path.join(charts.work, "quarters.csv")
    run([charts.cli, "export", charts.source("null_export", quarters, column), "--db", "sqlite:" + charts.db,
         "--graph", "g", "--as", "csv", "--out", out])
    with open(out, encoding="utf-8") as f:
        lines = [l.strip() for l in f if l.strip()]
    if lines != [",Q1,10", ",Q2,", ",Q3,30", ",Q4,20", ",Q5,40"]:
        fail("null value: the graph's data reads %s" % lines)

    # A 3D line goes on through Q2 with plotnulldata, and breaks there
    # without it: its ribbon (red, its shaded top dark red) over Q2's place.
    ribbon = {(255, 0, 0), (127, 0, 0)}
    spans = []
    for plot in (0, 1):
        rows = charts.pixels("null_line3d%d" % plot, quarters,
                             line(plot).replace("graphtype=\"12\"", "graphtype=\"16\""))
        xs = sorted({x for row in rows for x, p in enumerate(row) if p in ribbon})
        gaps = [b - a for a, b in zip(xs, xs[1:]) if b - a > 1]
        spans.append((xs[0], xs[-1], max(gaps, default=0)))
    if not spans[0][2] > 10 or spans[1][2] > 1 or spans[1][1] < spans[0][1] - 1:
        fail("null value: the 3D line runs %s without plotnulldata and %s with it (first x, last x, widest gap)"
             % tuple(spans))

    # A null category keeps its row: a blank category between East and
    # West, in the chart and in the graph's data.
    places = ("table(column=(type=char(5) name=q dbname=\"places.q\")\n"
              " column=(type=number name=v dbname=\"places.v\")\n"
              " retrieve=\"SELECT q, v FROM places ORDER BY n\")")
    found = columns(charts.pixels("null_category", places, column), RED)
    lefts = [c[0] for c in found]
    if len(found) != 3 or abs((lefts[2] - lefts[1]) - (lefts[1] - lefts[0])) > 1:
        fail("null category: columns at %s" % lefts)
    out = os.path.join(charts.work, "places.csv")
    run([charts.cli, "export", charts.source("null_category_export", places, column), "--db",
         "sqlite:" + charts.db, "--graph", "g", "--as", "csv", "--out", out])
    with open(out, encoding="utf-8") as f:
        lines = [l.strip() for l in f if l.strip()]
    if lines != [",East,10", ",,20", ",West,30"]:
        fail("null category: the graph's data reads %s" % lines)

    # The graph's data in the ANSI code page warns of the characters it
    # cannot carry, as the data exports do.
    towns = places.replace("places", "cities")
    result = subprocess.run([charts.cli, "export", charts.source("ansi_export", towns, column), "--db",
                             "sqlite:" + charts.db, "--graph", "g", "--as", "csv", "--encoding", "ansi", "--out",
                             os.path.join(charts.work, "cities.csv")], capture_output=True, text=True)
    if result.returncode != 0 or "2 characters that the csv file cannot carry" not in result.stderr or \
            "column Category, row 1" not in result.stderr:
        fail("ansi graph data: exit %d, %r" % (result.returncode, result.stderr))


def legend(charts):
    names = ("table(column=(type=char(250) name=c dbname=\"slices.c\")\n"
             " column=(type=number name=v dbname=\"slices.v\")\n"
             " retrieve=\"SELECT c, v FROM slices ORDER BY c\")")
    words = charts.words("legend", names,
                         "graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"500\" graphtype=\"13\" "
                         "category=\"c\" values=\"sum(v for graph)\" legend=\"4\")")
    entries = [w for w in words if w[0].startswith(("Apple", "Banana", "Cherry", "Long"))]
    long = [w for w in entries if w[0].startswith("Long")]
    if len(entries) < 4 or not long or not long[0][0].endswith("\u2026") or len(long[0][0]) >= 200:
        fail("legend: the entries read %s" % [w[0] for w in entries])
    pair = overlapping(entries)
    if pair:
        fail("legend: the entries %s and %s overlap" % pair)


def long_names(charts):
    # Every category keeps a label: two long names among four in column,
    # line and bar charts, a 3,000-character name, and a category font of
    # 30 pixels. Each name shows from its first word (wrapped), or as its
    # first characters and an ellipsis; no label meets another.
    regions = ("table(column=(type=char(60) name=c dbname=\"regions.c\")\n"
               " column=(type=number name=v dbname=\"regions.v\")\n"
               " retrieve=\"SELECT c, v FROM regions ORDER BY n\")")
    towns = regions.replace("regions", "towns").replace("char(60)", "char(3000)")
    depts = regions.replace("regions", "depts")

    def graph(kind, font=""):
        return ("graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"400\" graphtype=\"%s\" "
                "category=\"c\" values=\"sum(v for graph)\" legend=\"0\" %s)" % (kind, font))

    big = "category.dispattr.font.height=\"-30\""
    cases = [("names_column", regions, graph(7), REGIONS), ("names_line", regions, graph(12), REGIONS),
             ("names_bar", regions, graph(2), REGIONS), ("names_town", towns, graph(7), TOWNS),
             ("names_font", depts, graph(7, big), DEPTS), ("names_font_long", regions, graph(7, big), REGIONS)]
    for name, table, chart, names in cases:
        words = charts.words(name, table, chart)
        labels = []
        for full in names:
            first = full.split()[0]
            found = [w for w in words if w[0] == first or
                     (w[0].endswith("\u2026") and len(w[0]) >= 2 and full.startswith(w[0][:-1]))]
            if not found:
                fail("%s: no label of %r among %s" % (name, full[:60], [w[0] for w in words]))
            labels.append(found[0])
        pair = overlapping([w for w in words if not re.fullmatch(r"[\d.]+", w[0])])
        if pair:
            fail("%s: the labels %s and %s overlap" % ((name,) + pair))


def labels_3d(charts):
    # 3D charts fit their labels as flat ones do, to the distances the view
    # leaves between their ticks: 3D area, line and column charts over four
    # departments show each name apart from the others; with 1,000
    # categories a 3D bar chart's value axis reads whole numbers and a 3D
    # column chart's upright labels meet no other.
    depts = ("table(column=(type=char(60) name=c dbname=\"depts.c\")\n"
             " column=(type=number name=v dbname=\"depts.v\")\n"
             " retrieve=\"SELECT c, v FROM depts ORDER BY n\")")
    many = ("table(column=(type=char(5) name=q dbname=\"many.q\")\n"
            " column=(type=number name=amount dbname=\"many.amount\")\n"
            " retrieve=\"SELECT q, amount FROM many\")")

    def graph(kind, category):
        return ("graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"400\" graphtype=\"%s\" "
                "category=\"%s\" values=\"sum(%s for graph)\" legend=\"0\")" %
                (kind, category, "v" if category == "c" else "amount"))

    for kind in ("15", "16", "8"):
        words = charts.words("depts3d_" + kind, depts, graph(kind, "c"))
        names = [w for w in words if w[0] in DEPTS]
        if sorted(w[0] for w in names) != sorted(DEPTS):
            fail("3D type %s: the categories read %s" % (kind, [w[0] for w in words]))
        pair = overlapping(names)
        if pair:
            fail("3D type %s: the labels %s and %s overlap" % ((kind,) + pair))
    words = charts.words("many3d_bar", many, graph("3", "q"))
    numbers = [w for w in words if re.fullmatch(r"\d+", w[0])]
    if len(numbers) < 3 or any(int(w[0]) % 500 for w in numbers) or overlapping(numbers):
        fail("3D bar of 1,000 categories: the value axis reads %s" % [w[0] for w in numbers])
    words = charts.words("many3d_column", many, graph("8", "q"))
    labels = [w for w in words if w[0].startswith("Q")]
    if len(labels) < 5 or any(not re.fullmatch(r"Q\d{4}", w[0]) for w in labels):
        fail("3D column of 1,000 categories: the labels read %s" % [w[0] for w in labels])
    pair = overlapping(labels)
    if pair:
        fail("3D column of 1,000 categories: the labels %s and %s overlap" % pair)


def legend_room(charts):
    # A legend leaves the plot room: a pie 200 pixels wide beside a legend
    # of four short names, and one 300 pixels wide beside a long name, keep
    # a pie of some size, every name listed.
    fruit = ("table(column=(type=char(60) name=c dbname=\"fruit.c\")\n"
             " column=(type=number name=v dbname=\"fruit.v\")\n"
             " retrieve=\"SELECT c, v FROM fruit WHERE k = '%s' ORDER BY c\")")
    for kind, width, least in (("short", 200, 30), ("long", 300, 45)):
        pie = ("graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"%d\" graphtype=\"13\" "
               "category=\"c\" values=\"sum(v for graph)\" legend=\"2\" title=\"\")" % width)
        rows = charts.pixels("pie_" + kind, fruit % kind, pie)
        # The slices: the palette's red, green, blue and yellow, left of the
        # legend (whose colour boxes are the same colours).
        slices = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row[:width + 10])
                  if p in ((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0))]
        xs = sorted(x for x, _ in slices)
        # The pie is the run of slice colours from the left; the legend's
        # boxes stand apart from it to the right.
        run = [xs[0]]
        for x in xs[1:]:
            if x - run[-1] > 3:
                break
            run.append(x)
        across = run[-1] - run[0] + 1
        if across < least:
            fail("%s pie beside its legend: %d pixels across (%d at least)" % (kind, across, least))
        words = [w[0] for w in charts.words("pie_" + kind, fruit % kind, pie)]
        for name in FRUIT[kind]:
            first = name.split()[0]
            if not any(w == first or (w.endswith("\u2026") and name.startswith(w[:-1])) for w in words):
                fail("%s pie: no legend entry of %r among %s" % (kind, name, words))
    # 40 series: the side and the bottom legend list every series, named, or
    # as many as have room and "+N more" for the rest.
    forty = ("table(column=(type=char(20) name=s dbname=\"forty.s\")\n"
             " column=(type=char(5) name=c dbname=\"forty.c\")\n"
             " column=(type=number name=v dbname=\"forty.v\")\n"
             " retrieve=\"SELECT s, c, v FROM forty ORDER BY s, c\")")
    for location in (2, 4):
        chart = ("graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"400\" graphtype=\"7\" "
                 "category=\"c\" series=\"s\" values=\"sum(v for graph)\" legend=\"%d\")" % location)
        words = [w[0] for w in charts.words("forty_%d" % location, forty, chart)]
        named = [int(n) for s, n in zip(words, words[1:]) if s == "Series" and re.fullmatch(r"\d\d", n)]
        more = [int(w[1:]) for w, n in zip(words, words[1:]) if re.fullmatch(r"\+\d+", w) and n == "more"]
        if len(named) < 10 or sorted(named) != list(range(1, len(named) + 1)) or len(named) + sum(more) != 40:
            fail("40 series, legend %d: it names %s and %s more" % (location, named, more))
    # Each of 40 series in a colour of its own.
    wide = ("graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"1000\" graphtype=\"7\" "
            "category=\"c\" series=\"s\" values=\"sum(v for graph)\" legend=\"0\")")
    one = forty.replace("ORDER BY s, c", "WHERE c = 'Q1' ORDER BY s, c")
    rows = charts.pixels("forty_colours", one, wide)
    # The columns' colours: those that fill their insides (not the edges'
    # blends), other than the paper's white and the outlines' black.
    count = {}
    for row in rows:
        for p in row:
            count[p] = count.get(p, 0) + 1
    colours = [p for p, n in count.items() if n >= 50 and p not in ((255, 255, 255), (0, 0, 0))]
    if len(colours) < 40:
        fail("40 series in %d colours: %s" % (len(colours), colours))


def no_none(charts):
    quarters = ("table(column=(type=char(5) name=q dbname=\"quarters.q\")\n"
                " column=(type=number name=v dbname=\"quarters.v\")\n"
                " retrieve=\"SELECT q, v FROM quarters ORDER BY q\")")
    for kind in ("7", "8", "16"):
        words = [w[0] for w in charts.words("plain" + kind, quarters,
                                             "graph(band=summary name=g x=\"10\" y=\"10\" height=\"300\" width=\"400\" "
                                             "graphtype=\"%s\" category=\"q\" values=\"sum(v for graph)\" "
                                             "legend=\"0\")" % kind)]
        if "(None)" in words or not words:
            fail("graph type %s without axis labels reads %s" % (kind, words))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--case", action="append", help="run only this case (stacked_labels, tiny_values, ...)")
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    charts = Charts(a.cli, a.work)
    db = sqlite3.connect(charts.db)
    db.executescript("""
        CREATE TABLE salaries(dept TEXT, who TEXT, salary REAL);
        INSERT INTO salaries VALUES ('Admin', 'a', 150000), ('Admin', 'b', 61500), ('Engineering', 'a', 300000),
            ('Engineering', 'b', 206500), ('Sales', 'a', 200000), ('Sales', 'b', 111500), ('Research', 'a', 95500);
        CREATE TABLE day(t TEXT, v REAL);
        INSERT INTO day VALUES ('2024-03-10 00:30:00', 5), ('2024-03-10 06:00:00', 9), ('2024-03-10 12:00:00', 3),
            ('2024-03-10 18:00:00', 7), ('2024-03-10 23:30:00', 4);
        CREATE TABLE many(q TEXT, amount REAL);
        WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1000)
            INSERT INTO many SELECT printf('Q%04d', i), i * 3.5 FROM c;
        CREATE TABLE tiny(c TEXT, v REAL);
        INSERT INTO tiny VALUES ('A', 1e-9), ('B', 2e-9), ('C', 3e-9), ('D', -2e-9);
        CREATE TABLE huge(c TEXT, v REAL);
        INSERT INTO huge VALUES ('A', 5e14), ('B', 1e15), ('C', 2.5e15);
        CREATE TABLE powers(c TEXT, v REAL);
        INSERT INTO powers VALUES ('A', 1), ('B', 1e6), ('C', 1e12), ('D', 1e18);
        CREATE TABLE quarters(q TEXT, v REAL);
        INSERT INTO quarters VALUES ('Q1', 10), ('Q2', NULL), ('Q3', 30), ('Q4', 20), ('Q5', 40);
        CREATE TABLE places(n INTEGER, q TEXT, v REAL);
        INSERT INTO places VALUES (1, 'East', 10), (2, NULL, 20), (3, 'West', 30);
        CREATE TABLE cities(n INTEGER, q TEXT, v REAL);
        INSERT INTO cities VALUES (1, '\u6771\u4eac', 10), (2, 'Paris', 20);
        CREATE TABLE slices(c TEXT, v REAL);
        INSERT INTO slices VALUES ('Apple', 3), ('Banana', 2), ('Cherry', 4), ('Long' || printf('%.196c', 'x'), 1);
        CREATE TABLE regions(n INTEGER, c TEXT, v REAL);
        CREATE TABLE towns(n INTEGER, c TEXT, v REAL);
        CREATE TABLE depts(n INTEGER, c TEXT, v REAL);
        CREATE TABLE fruit(k TEXT, c TEXT, v REAL);
        CREATE TABLE forty(s TEXT, c TEXT, v REAL);
        WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 40)
            INSERT INTO forty SELECT printf('Series %02d', i), q, i + length(q) FROM k,
                (SELECT 'Q1' AS q UNION ALL SELECT 'Q2' UNION ALL SELECT 'Q3');
    """)
    for kind, names in FRUIT.items():
        db.executemany("INSERT INTO fruit VALUES (?, ?, ?)", [(kind, c, v) for c, v in zip(names, (3, 1, 2, 4))])
    for table, names in (("regions", REGIONS), ("towns", TOWNS), ("depts", DEPTS)):
        db.executemany("INSERT INTO %s VALUES (?, ?, ?)" % table,
                       [(i, c, 10 * (i + 1)) for i, c in enumerate(names)])
    db.commit()
    db.close()
    for case in (stacked_labels, date_labels, many_labels, tiny_values, null_values, legend, long_names, labels_3d,
                 legend_room, no_none):
        if not a.case or case.__name__ in a.case:
            case(charts)
    print("ok")


main()
