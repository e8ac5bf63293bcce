#!/usr/bin/env python3
"""The graph of the salaries example wherever the report goes as a page: the
HTML page and the XHTML page show it as a PNG image written beside them, the
XSL-FO document places the same image, and the PDF the formatter makes from
it holds it (pdfimages). Each image is the graph's size (480 x 200) and
shows one column per department of the sample database, in the first
series' red.
"""
import html.parser
import os
import sqlite3
import subprocess

from graph_cli import fail, run, sample_database
from png_reader import read_png

RED = (255, 0, 0)


class Images(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.sources = []

    def handle_starttag(self, tag, attrs):
        if tag == "img":
            self.sources.append(dict(attrs).get("src", ""))


def graph_images(page):
    parser = Images()
    with open(page, encoding="utf-8") as f:
        parser.feed(f.read())
    return [s for s in parser.sources if s.endswith(".png")]


def columns(rows):
    """The runs of red along the x axis: the columns of the chart."""
    red = [any(row[x] == RED for row in rows) for x in range(len(rows[0]))]
    return sum(1 for x in range(len(red)) if red[x] and (x == 0 or not red[x - 1]))


def check_image(what, path, departments):
    if not os.path.isfile(path):
        fail("%s: no image at %s" % (what, path))
    rows = read_png(path)
    if (len(rows[0]), len(rows)) != (480, 200):
        fail("%s: the image is %d x %d" % (what, len(rows[0]), len(rows)))
    if columns(rows) != departments:
        fail("%s: %d red columns for %d departments" % (what, columns(rows), departments))


def main():
    a, db = sample_database("report")
    source = ["--db", "sqlite:" + db]
    departments = sqlite3.connect(db).execute(
        "SELECT COUNT(DISTINCT dept_id) FROM employees").fetchone()[0]

    # The HTML page: the image beside it, named after the page.
    page = os.path.join(a.work, "salaries.html")
    run([a.cli, "export", a.report, *source, "--as", "htmlpage", "--out", page])
    images = graph_images(page)
    if len(images) != 1 or "/" in images[0]:
        fail("the HTML page shows %r" % images)
    check_image("html", os.path.join(a.work, images[0]), departments)

    # The XHTML page: the image in its folder.
    folder = os.path.join(a.work, "xhtml")
    run([a.cli, "export", a.report, *source, "--as", "xhtml", "--out", folder])
    pages = [f for f in os.listdir(folder) if f.endswith(".html")]
    images = graph_images(os.path.join(folder, pages[0])) if len(pages) == 1 else []
    if not images or any(i != images[0] for i in images):
        fail("the XHTML page %r shows %r" % (pages, images))
    check_image("xhtml", os.path.join(folder, images[0]), departments)

    # XSL-FO: the image beside the document, placed at the graph's size.
    fo = os.path.join(a.work, "salaries.fo")
    run([a.cli, "export", a.report, *source, "--as", "xslfo", "--out", fo])
    with open(fo, encoding="utf-16-le") as f:
        text = f.read()
    at = text.find("<fo:external-graphic src=\"")
    name = text[at + 26:text.find("\"", at + 26)] if at >= 0 else ""
    if not name.endswith(".png") or 'content-height="2.083in" content-width="5.000in"' not in text[at:at + 200]:
        fail("the XSL-FO places %r" % text[at:at + 200])
    check_image("xslfo", os.path.join(a.work, name), departments)

    # Its PDF through the formatter: the image inside, read by pdfimages.
    fop_report = os.path.join(a.work, "salaries_fop.lxs")
    with open(a.report, encoding="utf-8") as f:
        report_text = f.read()
    with open(fop_report, "w", encoding="utf-8") as f:
        f.write(report_text.rstrip("\n") + "\nexport.pdf(method=1)\n")
    pdf = os.path.join(a.work, "salaries.pdf")
    run([a.cli, "export", fop_report, *source, "--as", "pdf", "--out", pdf])
    listed = run(["pdfimages", "-list", pdf]).splitlines()[2:]
    if len(listed) != 1 or listed[0].split()[3:5] != ["480", "200"]:
        fail("pdfimages lists %r" % listed)
    run(["pdfimages", "-png", pdf, os.path.join(a.work, "pdf")])
    check_image("pdf", os.path.join(a.work, "pdf-000.png"), departments)

    # Two graphs side by side whose names differ only in characters a file
    # name leaves out: the page shows two images of their own, not one twice.
    graph = next(l for l in report_text.splitlines() if l.startswith("graph("))
    twins = report_text.replace(graph, "%s\n%s" % (graph.replace("name=g_salaries", "name=g$1"),
                                                   graph.replace("name=g_salaries", "name=g#1")
                                                   .replace('x="24"', 'x="520"')))
    twin_report = os.path.join(a.work, "twins.lxs")
    with open(twin_report, "w", encoding="utf-8") as f:
        f.write(twins)
    page = os.path.join(a.work, "twins.html")
    run([a.cli, "export", twin_report, *source, "--as", "htmlpage", "--out", page])
    images = graph_images(page)
    if len(images) != 2 or images[0] == images[1]:
        fail("the page of two graphs shows %r" % images)
    for image in images:
        check_image("twin", os.path.join(a.work, image), departments)
    print("ok")


main()
