#!/usr/bin/env python3
# Every ampersand of a value or a title is escaped in every HTML form: read
# in Chromium, the html, htmlpage and xhtml exports and the served pages
# (plain and XHTML) show each value exactly as the row holds it, a value
# that reads "&amp;" or "&nbsp;" included, as text and in edit controls,
# and the exported pages' title shows the report's document name as
# written. Without this the html forms wrote "&amp;" and "&nbsp;" as they
# stand, and the browser showed "&" and a blank.
import argparse
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from example_pages import run  # noqa: E402

TITLE = "R &amp; D"
# The values of the shown column (text) and of the edited one (a control).
SHOWN = ["&amp;", "a &nbsp; b", "&lt;x&gt;", "Cedar & Pine", "&#38;"]
EDITED = ["&amp;x", "&nbsp;", "&quot;", "1 & 2", "&"]
REPORT = """release 10;
lorvantine(units=1 print.documentname="{title}")
detail(height=16)
table(column=(type=long name=id dbname="t.id" key=yes)
 column=(type=char(40) name=shown dbname="t.shown")
 column=(type=char(40) name=edited dbname="t.edited" update=yes) update="t")
column(band=detail id=1 x="1" y="1" height="12" width="30")
column(band=detail id=2 x="40" y="1" height="12" width="200")
column(band=detail id=3 x="250" y="1" height="12" width="200" tabsequence=10)
data({rows})
""".format(title=TITLE, rows=", ".join('%d, "%s", "%s"' % (i + 1, s, e) for i, (s, e) in enumerate(zip(SHOWN, EDITED))))

def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--node", required=True)
    p.add_argument("--work", required=True)
    a = p.parse_args()
    work = os.path.abspath(a.work)
    shutil.rmtree(work, ignore_errors=True)
    out = os.path.join(work, "pages")
    os.makedirs(out)
    report = os.path.join(work, "values.lxs")
    with open(report, "w") as f:
        f.write(REPORT)

    pages = []  # (form, page_dump address)
    for form in ("html", "htmlpage", "xhtml"):
        target = os.path.join(out, "values" if form == "xhtml" else "values.%s.html" % form)
        run([a.cli, "export", report, "--as", form, "--out", target])
        pages.append((form, "http:" + ("values/values.html" if form == "xhtml" else "values.%s.html" % form)))
    server = subprocess.Popen([a.cli, "serve", report, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        m = re.match(r"listening on (http://127\.0\.0\.1:\d+)/", server.stdout.readline())
        if not m:
            sys.exit("serve did not start")
        pages += [("served", m.group(1) + "/values"), ("served xhtml", m.group(1) + "/values?form=xhtml")]
        dumped = json.loads(run([a.node, os.path.join(HERE, "page_dump.js"), out] + [p[1] for p in pages]).stdout)
    finally:
        server.terminate()
        server.wait()

    failed = []
    for (form, _), result in zip(pages, dumped):
        dump = result["dump"]
        if dump is None:
            failed.append("%s: the page did not load: %r" % (form, result["errors"]))
            continue
        # A value is shown as text or in a text control (the served pages
        # show read-only columns in controls too).
        texts = [t["text"] for t in dump["texts"] if t["shown"]]
        controls = [c["value"] for c in dump["controls"] if c["shown"] and c["tag"] == "input" and
                    c["type"] == "text"]
        missing = [v for v in SHOWN + EDITED if v not in texts + controls]
        if missing:
            failed.append("%s: %r not shown as written; the page shows %r" % (form, missing, texts + controls))
        # The edited column is an edit control on the pages that edit rows.
        if form in ("htmlpage", "served", "served xhtml") and not set(EDITED) <= set(controls):
            failed.append("%s: the edit controls hold %r, not %r" % (form, controls, EDITED))
        if not form.startswith("served") and dump.get("title") != TITLE:
            failed.append("%s: the title reads %r, not %r" % (form, dump.get("title"), TITLE))
    if failed:
        sys.exit("\n".join(failed))
    print("every value and title as written: %s" % ", ".join(p[0] for p in pages))


main()
