#!/usr/bin/env python3
# The example reports' pages as a reader meets them: every example exported
# as HTML (the table and the page form) and as XHTML (transformed by the
# browser over HTTP, and by the server where the page is opened from its
# file), and served by "lorvantine serve" plain and as XHTML, each page
# opened in headless Chromium beside the report's own render (its PNG
# pages). Amounts, ids, totals and crosstab numbers stand where print puts
# them; a colour given by an expression takes each row's own value (as
# many red amounts on every page as the database has rows it marks, and as
# the render shows); every picture a page names loads (answered 200 over
# HTTP, or a file beside the exported page); the pages say their language
# and title and name every picture.
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_reader import read_png  # noqa: E402
from example_pages import HERE, Checks, Examples, Server, arguments, run  # noqa: E402

AMOUNT = re.compile(r"^-?[0-9]{1,3}(,[0-9]{3})*\.[0-9]{2}$")
PLAIN_AMOUNT = re.compile(r"^-?[0-9]+\.[0-9]+$")

# Texts that print right-aligned (r), centred (c) or left-aligned (l) in
# their boxes, by example: a text, or a pattern every shown match of which
# is so; with a weight, only the texts of that weight (bold or normal).
ALIGNED = {
    "employee_list": [("Id", "r"), ("Salary", "r"), ("Active", "c"), (AMOUNT, "r"), (re.compile(r"^[0-9]{3}$"), "r")],
    "orders_by_employee": [("Amount", "r"), (AMOUNT, "r")],
    "salary_by_department": [(AMOUNT, "r")],
    # The crosstab: the header's "Grand Total" left, the summary's right; the
    # cells and each region's total right, each quarter's total left (as
    # the report places them; the cells are filled from the database below).
    "sales_by_region_quarter": [("Grand Total", "l", "normal"), ("Grand Total", "r", "bold"), ("Region", "l")],
}

# Objects whose colour an expression gives by row, with the colour it gives
# the rows it marks and the query that counts them: the amounts of large
# orders since the report's date are red.
MARKED = {"orders_by_employee": ("amount", (255, 0, 0),
                                 "SELECT COUNT(*) FROM orders WHERE amount > 10000 AND order_date >= '2024-01-01'")}



def rgb(text):
    m = re.match(r"rgba?\((\d+), (\d+), (\d+)", text or "")
    return tuple(int(g) for g in m.groups()) if m else None


def matches(want, text):
    return want.match(text) is not None if hasattr(want, "match") else text == want


def weight_of(t):
    return "bold" if int(t["weight"]) > 500 else "normal"


ALIGNS = {"r": ("right", "end"), "l": ("left", "start"), "c": ("center",)}
SAID = {"r": "right-aligned", "l": "left-aligned", "c": "centred"}


def check_alignment(checks, example, page, form, cases):
    for case in cases:
        want, align = case[0], case[1]
        found = [t for t in page["texts"] if t["shown"] and matches(want, t["text"]) and
                 (len(case) < 3 or weight_of(t) == case[2])]
        # Values shown in edit controls (a served page's editable and
        # read-only columns): their text stands as their alignment says.
        edits = [c for c in page["controls"] if c["shown"] and c["tag"] == "input" and c["type"] == "text" and
                 matches(want, c["value"])] if len(case) < 3 else []
        label = want.pattern if hasattr(want, "pattern") else want
        checks.expect(found or edits, "%s %s: no text %r shown" % (example, form, label))
        for t in found:
            b, tb = t["box"], t["textBox"]
            left_gap = tb["x"] - b["x"]
            right_gap = b["x"] + b["w"] - (tb["x"] + tb["w"])
            if align == "r":
                ok = t["align"] in ALIGNS[align] and right_gap < 6 and left_gap > right_gap
            elif align == "l":
                ok = t["align"] in ALIGNS[align] and left_gap < 6
            else:
                ok = t["align"] in ALIGNS[align] and abs(left_gap - right_gap) < 6
            checks.expect(ok, "%s %s: %r is %s (gaps %.0f left, %.0f right), printed %s" %
                          (example, form, t["text"], t["align"], left_gap, right_gap, SAID[align]))
        for c in edits:
            checks.expect(c["align"] in ALIGNS[align], "%s %s: %r in its control is %s, printed %s" %
                          (example, form, c["value"], c["align"], SAID[align]))


def lines_in_render(pngs, x0, x1, colour):
    """Lines of text drawn in the colour (its glyphs' edges blended into the
    white page) between x0 and x1 on the render's pages."""
    def near(p):
        return all(abs(p[i] - colour[i]) < 90 for i in range(3)) and p != (255, 255, 255)
    lines = 0
    for png in pngs:
        rows = read_png(png)
        last = -100
        for y, row in enumerate(rows):
            if any(near(row[x]) for x in range(max(0, x0), min(len(row), x1))):
                if y - last > 4:
                    lines += 1
                last = y
    return lines


def check_marked(checks, example, page, form, marked_rows):
    if example not in MARKED:
        return
    name, colour, _ = MARKED[example]
    amounts = [t for t in page["texts"] if t["shown"] and AMOUNT.match(t["text"])]
    marked = [t for t in amounts if rgb(t["color"]) == colour]
    # The detail amounts only: the totals are black.
    checks.expect(len(marked) == marked_rows[example], "%s %s: %d amounts shown in %s, the database marks %d" %
                  (example, form, len(marked), colour, marked_rows[example]))


def check_pictures(checks, example, page, form, requests, path):
    """Every picture the page names loads: answered 200 over HTTP, or a file
    beside a page opened from its file; and each says what it shows."""
    status = {r["url"]: r["status"] for r in requests}
    for p in page["pictures"]:
        checks.expect(p["alt"] is not None and p["alt"].strip() != "",
                      "%s %s: picture %s has no text" % (example, form, p["attr"]))
        if p["src"].startswith("http://"):
            checks.expect(status.get(p["src"]) == 200, "%s %s: picture %s answered %s" %
                          (example, form, p["attr"], status.get(p["src"])))
        elif path is not None:
            local = os.path.join(os.path.dirname(path), p["attr"] or "")
            checks.expect(p["attr"] and os.path.isfile(local), "%s %s: picture %s not beside the page" %
                          (example, form, p["attr"]))
        else:
            checks.expect(False, "%s %s: picture %s is not the server's" % (example, form, p["src"]))
        if p["tag"] == "img" and p["shown"]:
            checks.expect(p["loaded"], "%s %s: picture %s did not load" % (example, form, p["attr"]))
    for b in page["backgrounds"]:
        for url in re.findall(r'url\("?([^")]*)"?\)', b):
            checks.expect(url.startswith("data:") or status.get(url) == 200 or url.startswith("file:"),
                          "%s %s: background %s answered %s" % (example, form, url, status.get(url)))


# The pictures print draws (the bitmaps that read, the computed field's star
# on each active row, the buttons' pictures): the pages show them too.
PICTURES = {"employee_badges": [("b_logo", 1), ("b_key", 1), ("c_star", 17), ("p_retrieve", 1), ("p_next", 1),
                                ("b_stripe", 19)]}

# Pictures as print draws them, by example: (name, the box it fills, the
# size of the picture file the page shows, drawn repeated at its own size).
# A picture stretched over its box fills it; one of a name another picture
# or a graph of the page also wants shows its own file.
SIZES = {
    "employee_badges": [("b_key", (24, 24), (16, 16), False), ("b_stripe", (764, 8), None, True)],
    "page_pictures": [("b_g6", (40, 40), (40, 40), False), ("b_next", (20, 20), (20, 20), False),
                      ("b_wide", (80, 20), (40, 40), False), ("g", (300, 130), (300, 130), False),
                      ("p_next", None, (16, 16), False)],
}

# Pictures whose transparent pixels stay transparent on the page (their own,
# and those of the key colour they name): their top left pixel.
CLEAR_CORNERS = {"employee_badges": ["c_star", "b_key", "p_star", "b_logo"]}

# Texts on and in the shapes print draws, by example: (text or pattern, the
# text's colour, the colour that shows behind it, the least number of frames
# around it, how many print shows (None: any)).
UNDER = {
    "employee_badges": [(re.compile(r"^[A-Z]{2}$"), "rgb(255, 255, 255)", "rgb(72, 162, 200)", 0, 19),
                        ("All employees", None, "rgb(240, 240, 240)", 1, 1),
                        ("First name:", None, None, 2, 19), ("Person", None, None, 1, 19),
                        ("Work", None, None, 1, 19)],
    # The crosstab's grid lines around every number.
    "sales_by_region_quarter": [(PLAIN_AMOUNT, None, None, 1, None)],
}

# Frames print draws around pictures and objects, by their size: (width,
# height, at least how many).
FRAMES = {"employee_badges": [(56, 56, 19), (56, 30, 19), (24, 24, 2), (764, 132, 1)]}

# Lines print draws, by example: (the box the line spans, its pen as a
# border style, its colour, only on the XHTML forms).
STROKES = {"page_pictures": [((392, None), "dotted", "rgb(0, 0, 255)", False),
                             ((80, 40), "solid", "rgb(255, 0, 0)", True)]}


def near(a, b, slack=2):
    return a is None or b is None or abs(a - b) <= slack


def check_sizes(checks, example, dump, form):
    for name, shown, natural, tiled in SIZES.get(example, []):
        found = [p for p in dump["pictures"] if p["alt"] == name and p["shown"]]
        checks.expect(found, "%s %s: picture %s not shown" % (example, form, name))
        b = found[0]["box"] if found else None
        if shown is not None and found:
            sizes = sorted(set((round(p["box"]["w"]), round(p["box"]["h"])) for p in found
                               if not (near(p["box"]["w"], shown[0]) and near(p["box"]["h"], shown[1]))))
            checks.expect(not sizes, "%s %s: %s shown %r, print %dx%d" % (example, form, name, sizes, shown[0], shown[1]))
        if natural is not None:
            own = sorted(set(tuple(p["natural"]) for p in found if p["tag"] == "img" and p["natural"] != list(natural)))
            checks.expect(not own, "%s %s: %s shows pictures of %r, its own is %r" % (example, form, name, own, natural))
        if tiled and b is not None:
            flat = sorted(set((p["tag"], p.get("repeat")) for p in found
                              if p["tag"] == "img" or p.get("repeat") in (None, "no-repeat")))
            checks.expect(not flat, "%s %s: %s is not repeated across its box: %r" % (example, form, name, flat))


def check_corners(checks, example, dump, form):
    for name in CLEAR_CORNERS.get(example, []):
        read = [p["cornerAlpha"] for p in dump["pictures"] if p["alt"] == name and p["cornerAlpha"] is not None]
        checks.expect(all(a == 0 for a in read), "%s %s: %s's transparent corner is drawn (alpha %r)" %
                      (example, form, name, read))


def check_shapes(checks, example, dump, form, exported):
    """A served page shows a page of the rows, its computed fields maybe in
    controls: what it shows of them stands where print draws it."""
    for want, colour, behind, frames, count in UNDER.get(example, []):
        label = want.pattern if hasattr(want, "pattern") else want
        found = [t for t in dump["texts"] if t["shown"] and matches(want, t["text"]) and
                 (colour is None or t["color"] == colour)]
        if exported:
            checks.expect(found and (count is None or len(found) == count),
                          "%s %s: %d texts %r shown, print shows %s" % (example, form, len(found), label, count))
        wrong = [(t["text"], t.get("behind"), t.get("frames")) for t in found
                 if (behind is not None and t.get("behind") != behind) or (t.get("frames") or 0) < frames]
        checks.expect(not wrong, "%s %s: %r not on %s in %d frames as print draws it: %r" %
                      (example, form, label, behind, frames, wrong[:3]))
    for width, height, count in FRAMES.get(example, []):
        framed = [f for f in dump["frames"] if near(f["box"]["w"], width, 3) and near(f["box"]["h"], height, 3)]
        checks.expect(len(framed) >= (count if exported else 1), "%s %s: %d frames of %dx%d, print draws %d" %
                      (example, form, len(framed), width, height, count))
    for (width, height), style, colour, xhtml_only in STROKES.get(example, []):
        if xhtml_only and not form.startswith("xhtml") and form != "served xhtml":
            continue
        drawn = [d for d in dump["strokes"] if near(d["box"]["w"], width, 4) and near(d["box"]["h"], height, 4) and
                 d["style"] == style and d["color"] == colour]
        checks.expect(drawn, "%s %s: no %s line of %r in %s: %r" %
                      (example, form, style, (width, height), colour, dump["strokes"][:4]))


def check_buttons(checks, example, dump, form):
    """Picture buttons as large as print draws them."""
    if example != "employee_badges" or not (form.startswith("xhtml") or form == "served xhtml"):
        return
    buttons = [c for c in dump["controls"] if c["type"] == "image" and c["shown"]]
    checks.expect(buttons, "%s %s: no picture buttons" % (example, form))
    for c in buttons:
        checks.expect(near(c["box"]["w"], 28, 1) and near(c["box"]["h"], 28, 1), "%s %s: button %s is %.0fx%.0f, print 28x28" %
                      (example, form, c["label"], c["box"]["w"], c["box"]["h"]))


# The forms that show a report's columns in input controls.
EDITABLE = ("htmlpage", "served", "served xhtml")


# Each row's look of an editable amount, by the amount: (colour, background,
# bold, italic, underlined), as row_inputs' expressions give it.
def row_look(amount):
    return ("rgb(255, 0, 0)" if amount > 90000 else "rgb(0, 0, 0)",
            "rgb(255, 255, 0)" if amount < 50000 else "rgb(255, 255, 255)",
            amount > 90000, 60000 <= amount < 70000, 80000 <= amount < 90000)


def check_inputs(checks, example, dump, form):
    """Editable inputs show their own row's colours and emphasis; a null
    code-table value is a blank choice, selected, and no choice offers two
    blanks."""
    if example != "row_inputs" or form not in EDITABLE:
        return
    amounts = [c for c in dump["controls"] if c["tag"] == "input" and c["type"] == "text" and
               re.match(r"^[0-9,]+\.[0-9]{2}$", c["value"] or "")]
    checks.expect(len(amounts) >= 10, "%s %s: %d amounts in inputs" % (example, form, len(amounts)))
    wrong = []
    for c in amounts:
        look = c["look"]
        shown = (look["color"], look["background"], int(look["weight"]) > 500, look["style"] == "italic",
                 "underline" in look["decoration"])
        if shown != row_look(float(c["value"].replace(",", ""))):
            wrong.append((c["value"], shown))
    checks.expect(not wrong, "%s %s: inputs not in their rows' looks: %r" % (example, form, wrong[:4]))
    # Each row's department choice after its first name; Samuel's
    # department is null.
    choices, name = [], None
    for c in dump["controls"]:
        if c["tag"] == "input" and c["type"] == "text" and re.match(r"^[A-Z][a-z]+$", c["value"] or ""):
            name = c["value"]
        elif c["tag"] == "select" and any(o[1] == "Alpha" for o in c.get("options", [])):
            choices.append((name, c))
    checks.expect(any(n == "Samuel" for n, _ in choices), "%s %s: no department choice of Samuel's row" % (example, form))
    wrong = [(n, c["selectedText"]) for n, c in choices if (c["selectedText"] == "") != (n == "Samuel")]
    checks.expect(not wrong, "%s %s: departments shown as %r" % (example, form, wrong[:4]))
    blanks = [(n, len([o for o in c["options"] if o[1] == ""])) for n, c in choices]
    # One blank for the null value; none where a blank would be refused.
    many = [(n, b) for n, b in blanks if b != (1 if n == "Samuel" else 0)]
    checks.expect(not many, "%s %s: blank choices offered: %r" % (example, form, many[:4]))


# Controls named by the texts before them on their lines: each row of the
# example has one control of each name.
ONE_A_ROW = {"employee_badges": ["First name", "Last name", "Department", "Salary"]}


def check_names(checks, example, dump, form):
    names = ONE_A_ROW.get(example)
    if not names or form not in EDITABLE:
        return
    counts = {n: len([c for c in dump["controls"] if c["shown"] and c["label"] == n]) for n in names}
    checks.expect(len(set(counts.values())) == 1 and counts[names[0]] > 0,
                  "%s %s: controls by name %r, one each a row" % (example, form, counts))


def main():
    p = arguments()
    args = p.parse_args()
    ex = Examples(args.cli, args.sqlite3, args.examples, args.work, [os.path.join(HERE, n) for n in ("page_pictures.lxs", "row_inputs.lxs")])
    work, db = ex.work, ex.db
    # The rows each marked object's expression marks, as the database says.
    marked_rows = {example: int(ex.query(sql)[0]) for example, (_, _, sql) in MARKED.items()}

    # The crosstab's cells and totals as the database sums them.
    def sums(sql):
        said = run([args.sqlite3, db, sql]).stdout.split()
        return sorted(set(said))
    ALIGNED["sales_by_region_quarter"] += [(v, "r") for v in sums(
        "SELECT printf('%.2f', sum(amount)) FROM sales GROUP BY region, quarter")]
    ALIGNED["sales_by_region_quarter"] += [(v, "r") for v in sums(
        "SELECT printf('%.2f', sum(amount)) FROM sales GROUP BY region")]
    ALIGNED["sales_by_region_quarter"] += [(v, "l") for v in sums(
        "SELECT printf('%.2f', sum(amount)) FROM sales GROUP BY quarter UNION SELECT printf('%.2f', sum(amount)) FROM sales")]

    checks = Checks()
    wanted = []
    renders = {}
    server = Server(ex)
    try:
        for example in ex.names:
            for form, page, path in ex.export(example):
                wanted.append((example, form, page, path))
            for form, address in server.pages(example):
                wanted.append((example, form, address, None))
            renders[example] = ex.render(example)
        dumped = run([args.node, os.path.join(HERE, "page_dump.js"), ex.out] + [w[2] for w in wanted], env=ex.env)
    finally:
        server.stop()
    pages = json.loads(dumped.stdout)
    for (example, form, where, path), page in zip(wanted, pages):
        dump = page["dump"]
        checks.expect(dump is not None, "%s %s: the page did not load" % (example, form))
        if dump is None:
            continue
        checks.expect(not page["errors"], "%s %s: script errors %r" % (example, form, page["errors"][:3]))
        if form.startswith("xhtml"):
            want = "browser" if form == "xhtml" else "server"
            checks.expect(dump["transform"] == want, "%s %s: transformed by %r" % (example, form, dump["transform"]))
        with open(ex.report(example), encoding="utf-8") as f:
            source = f.read()
        if path is not None:
            # An exported page's title: the document name the report prints
            # under, else the report's name.
            m = re.search(r'print\.documentname="([^"]*)"', source)
            title = m.group(1) if m and m.group(1).strip() else example
            checks.expect(dump["title"] == title, "%s %s: title %r, expected %r" %
                          (example, form, dump["title"], title))
        checks.expect(bool(dump["lang"]), "%s %s: no language" % (example, form))
        checks.expect(dump["doctype"] == "html", "%s %s: document type %r" % (example, form, dump["doctype"]))
        checks.expect(dump["charset"] == "UTF-8", "%s %s: character set %r" % (example, form, dump["charset"]))
        check_alignment(checks, example, dump, form, ALIGNED.get(example, []))
        check_pictures(checks, example, dump, form, page["requests"], path)
        check_marked(checks, example, dump, form, marked_rows)
        check_sizes(checks, example, dump, form)
        check_corners(checks, example, dump, form)
        check_shapes(checks, example, dump, form, path is not None)
        check_buttons(checks, example, dump, form)
        check_inputs(checks, example, dump, form)
        check_names(checks, example, dump, form)
        for name, count in PICTURES.get(example, []):
            shown = [p for p in dump["pictures"] if p["alt"] == name and p["shown"] and
                     (p["loaded"] or p["tag"] != "img")]
            checks.expect(len(shown) == count, "%s %s: %d pictures of %s shown, print draws %d" %
                          (example, form, len(shown), name, count))
        # Buttons print: a document shows them, none acts (a served page
        # shows those its reader can use).
        if example == "employee_badges" and path is not None:
            labels = sorted(c["label"] for c in dump["controls"] if c["type"] in ("button", "submit", "image"))
            checks.expect("Sort…" in labels and "Update" in labels, "%s %s: buttons %r" % (example, form, labels))

    # Print's own red amounts, counted in the render's column of amounts.
    for example, (name, colour, _) in MARKED.items():
        with open(ex.report(example), encoding="utf-8") as f:
            source = f.read()
        m = re.search(r'column\(band=detail id=\d+ x="(\d+)" y="\d+" height="\d+" width="(\d+)"[^\n]*color="0~tif', source)
        x, width = int(m.group(1)), int(m.group(2))
        lines = lines_in_render(renders[example], x, x + width, colour)
        checks.expect(lines == marked_rows[example], "%s render: %d red amounts, the database marks %d" %
                      (example, lines, marked_rows[example]))

    checks.finish(len(pages))


main()
