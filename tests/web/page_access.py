#!/usr/bin/env python3
# The example reports' pages as a reader with assistive technology meets
# them, in every form: each example exported as HTML (the table and the
# page form) and XHTML (transformed by the browser, and by the server where
# the page is opened from its file), and served plain and as XHTML. Each
# page opened in headless Chromium says its language, uses each id once,
# gives every picture a text, and every form control a name in Chromium's
# accessibility tree; one row's radio buttons of a column are one group
# (one name, another row's another); the texts over a table's columns are
# its column headers; and tidy and xmllint read every exported page and
# side file without a word.
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from example_pages import HERE, Checks, Examples, Server, arguments, run  # noqa: E402

OBJECT = re.compile(r'^(text|column|compute)\(band=(header|detail) ([^\n]*)$', re.MULTILINE)


def number(attrs, name):
    m = re.search(r'\b%s="(-?\d+)"' % name, attrs)
    return int(m.group(1)) if m else None


def column_headers(source):
    """The texts over the columns of a table: the header's lowest line of
    texts, two or more, each standing over an object of the detail band."""
    texts, details = [], []
    for kind, band, attrs in OBJECT.findall(source):
        x, y, width = number(attrs, "x"), number(attrs, "y"), number(attrs, "width")
        if x is None or y is None or width is None:
            continue
        if band == "detail":
            details.append((x, x + width))
        elif kind == "text":
            m = re.search(r'\btext="([^"~]*)"', attrs)
            if m:
                texts.append((y, x, x + width, m.group(1)))
    if not texts:
        return []
    lowest = max(t[0] for t in texts)
    line = [t for t in texts if t[0] == lowest and any(a < t[2] and t[1] < b for a, b in details)]
    return [t[3] for t in line] if len(line) >= 2 else []



def check_page(checks, what, page, headers):
    dump = page["dump"]
    checks.expect(dump is not None, "%s: the page did not load %r" % (what, page["errors"][:3]))
    if dump is None:
        return
    checks.expect(bool((dump["lang"] or "").strip()), "%s: no language" % what)
    checks.expect(not dump["repeatedIds"], "%s: ids used more than once: %r" % (what, dump["repeatedIds"][:8]))
    checks.expect(not dump["imagesWithoutAlt"], "%s: pictures without alt: %r" % (what, dump["imagesWithoutAlt"][:3]))
    unnamed = [c for c in page["access"]["controls"] if not c["name"]]
    checks.expect(not unnamed, "%s: %d of %d controls without a name, as %r" %
                  (what, len(unnamed), len(page["access"]["controls"]), [(c["role"], c["html"]) for c in unnamed[:3]]))
    # One row's buttons of a column: one name; another row's: another name.
    names_of, holders_of = {}, {}
    for r in dump["radios"]:
        names_of.setdefault(r["holder"], set()).add(r["name"])
        holders_of.setdefault(r["name"], set()).add(r["holder"])
    split = [sorted(n) for n in names_of.values() if len(n) > 1]
    checks.expect(not split, "%s: one row's radio buttons in %d groups: %r" % (what, len(split[0]) if split else 0,
                                                                             split[:2]))
    shared = [n for n, h in holders_of.items() if len(h) > 1]
    checks.expect(not shared, "%s: radio groups spanning rows: %r" % (what, shared[:3]))
    missing = [h for h in headers if h not in page["access"]["headers"]]
    checks.expect(not missing, "%s: %r are not column headers (the headers are %r)" %
                  (what, missing, page["access"]["headers"][:10]))


def check_files(checks, what, path, tidy, xmllint):
    """What tidy says of a page, and xmllint of an XML page and its side
    files."""
    said = subprocess.run([tidy, "-q", "-e", path], capture_output=True, text=True)
    checks.expect(said.returncode == 0 and not said.stderr.strip(),
                  "%s: tidy says %s" % (what, said.stderr.strip()[:600]))
    if not path.endswith(".html.html") and not path.endswith(".htmlpage.html"):
        folder = os.path.dirname(path)
        for name in [path] + [os.path.join(folder, n) for n in sorted(os.listdir(folder))
                              if n.endswith(".xml") or n.endswith(".xsl")]:
            said = subprocess.run([xmllint, "--noout", name], capture_output=True, text=True)
            checks.expect(said.returncode == 0 and not said.stderr.strip(),
                          "%s: xmllint says of %s: %s" % (what, os.path.basename(name), said.stderr.strip()[:600]))


def main():
    p = arguments()
    p.add_argument("--tidy", required=True)
    p.add_argument("--xmllint", required=True)
    args = p.parse_args()
    ex = Examples(args.cli, args.sqlite3, args.examples, args.work)
    checks = Checks()
    wanted = []
    server = Server(ex)
    try:
        for example in ex.names:
            with open(ex.report(example), encoding="utf-8") as f:
                headers = column_headers(f.read())
            for form, page, path in ex.export(example):
                wanted.append(("%s %s" % (example, form), page, headers))
                if not page.startswith("file:"):
                    check_files(checks, "%s %s" % (example, form), path, args.tidy, args.xmllint)
            for form, address in server.pages(example):
                wanted.append(("%s %s" % (example, form), address, headers))
        dumped = run([args.node, os.path.join(HERE, "page_dump.js"), ex.out] + [w[1] for w in wanted], env=ex.env)
    finally:
        server.stop()
    pages = json.loads(dumped.stdout)
    for (what, _, headers), page in zip(wanted, pages):
        check_page(checks, what, page, headers)
    checks.finish(len(pages))


main()
