#!/usr/bin/env python3
# The exported pages' type and emphasis as print shows them, read in headless
# Chromium: each example exported as html, htmlpage and xhtml. Every text
# is set in its object's face, else in a sans-serif one (never the
# browser's own serif); the titles keep their face and weight; the salary
# report keeps its department headers bold on their grey, and its grand
# total bold in its box; the badges show their line and their buttons; and
# the two date-time columns of the orders, of one width and format, are
# as wide as each other and wrap alike: every date on one line.
import argparse
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

EXAMPLES = [
    ("orders_by_employee", ["--arg", "since=2024-01-01 00:00:00"]),
    ("salary_by_department", []),
    ("employee_badges", []),
]
FORMS = ("html", "htmlpage", "xhtml")
DATE_TIME = re.compile(r"^20[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}$")
AMOUNT = re.compile(r"^[0-9]{1,3}(,[0-9]{3})*\.[0-9]{2}$")

# The lines and buttons of the badges, each page: the rule under the header
# (grey) and the buttons with a label.
KLINES = """JSON.stringify({
  rules: Array.prototype.map.call(document.querySelectorAll('hr'), function (h) {
    var s = getComputedStyle(h);
    return { width: h.getBoundingClientRect().width, color: s.borderTopColor, shown: h.getClientRects().length > 0 };
  }),
  buttons: Array.prototype.map.call(document.querySelectorAll('button, input[type=button], input[type=submit]'),
                                    function (b) { return (b.value || b.textContent || '').trim(); })
})"""


def run(args, **kw):
    done = subprocess.run(args, capture_output=True, text=True, **kw)
    if done.returncode != 0:
        sys.exit("%s failed (%d): %s%s" % (" ".join(args), done.returncode, done.stdout, done.stderr))
    return done


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--node", required=True)
    p.add_argument("--sqlite3", required=True)
    p.add_argument("--examples", required=True)
    p.add_argument("--work", required=True)
    args = p.parse_args()
    work = os.path.abspath(args.work)
    out = os.path.join(work, "pages")
    os.makedirs(out, exist_ok=True)
    db = os.path.join(work, "sample.db")
    if os.path.exists(db):
        os.remove(db)
    with open(os.path.join(args.examples, "sample.sql")) as f:
        run([args.sqlite3, db], input=f.read())
    ini = os.path.join(work, "pages.ini")
    with open(ini, "w") as f:
        f.write("[Lorvantine]\nPictureFolders=%s\n" % os.path.join(args.examples, "pictures"))
    env = dict(os.environ, LORVANTINE_INI=ini)
    root = os.path.dirname(os.path.abspath(args.examples))

    wanted = []
    for example, extra in EXAMPLES:
        common = [args.cli, "export", os.path.join(args.examples, example + ".lxs"), "--db", "sqlite:" + db] + extra
        for form in FORMS:
            target = os.path.join(out, example if form == "xhtml" else "%s.%s.html" % (example, form))
            run(common + ["--as", form, "--out", target], env=env, cwd=root)
            page = "%s/%s.html" % (example, example) if form == "xhtml" else "%s.%s.html" % (example, form)
            wanted.append((example, form, page))
    dumped = run([args.node, os.path.join(HERE, "page_dump.js"), out] + ["http:" + w[2] for w in wanted], env=env)
    pages = json.loads(dumped.stdout)

    failed = []
    passed = [0]

    def expect(ok, what):
        if ok:
            passed[0] += 1
        else:
            failed.append(what)

    for (example, form, page), result in zip(wanted, pages):
        dump = result["dump"]
        what = "%s %s" % (example, form)
        expect(dump is not None, what + ": the page did not load")
        if dump is None:
            continue
        texts = [t for t in dump["texts"] if t["shown"] and t["tag"] not in ("button", "legend", "option")]
        # Each text in its face or a sans-serif one.
        serif = [(t["text"], t["family"]) for t in texts if "sans-serif" not in t["family"]]
        expect(not serif, "%s: texts in the browser's own face: %r" % (what, serif[:5]))
        by_text = {}
        for t in texts:
            by_text.setdefault(t["text"], []).append(t)
        if example == "orders_by_employee":
            title = by_text.get("Orders by sales person", [])
            expect(title and all("Arial" in t["family"] and int(t["weight"]) >= 700 for t in title),
                   "%s: the title in bold Arial: %r" % (what, title))
            # The dates of both columns, one line each.
            dates = [t for t in texts if DATE_TIME.match(t["text"])]
            lines = sorted(set(t["lines"] for t in dates))
            heights = sorted(set(round(t["textBox"]["h"]) for t in dates))
            widths = [t["box"]["w"] for t in dates]
            expect(len(dates) >= 20 and lines == [1] and len(heights) == 1 and max(widths) - min(widths) <= 1,
                   "%s: %d dates on %r lines, %r high, %r wide" % (what, len(dates), lines, heights,
                                                                  sorted(set(round(w) for w in widths))))
        if example == "salary_by_department":
            # The department headers (bold on their grey) and the grand
            # total (bold, in its box).
            grey = [t for t in texts if t["background"] == "rgb(240, 240, 240)"]
            expect(len(grey) >= 5 and all(int(t["weight"]) >= 700 for t in grey),
                   "%s: department headers bold on grey: %r" % (what, [(t["text"], t["weight"]) for t in grey]))
            # The grand total: the largest amount.
            amounts = [t["text"] for t in texts if AMOUNT.match(t["text"])]
            total = max(amounts, key=lambda a: float(a.replace(",", ""))) if amounts else None
            shown = by_text.get(total, [])
            expect(shown and all(int(t["weight"]) >= 700 and not t["border"].startswith("none") for t in shown),
                   "%s: the grand total %s bold in its box: %r" % (what, total, shown))
            bold = [t for t in texts if t["text"] in ("Employee", "Salary", "All departments")]
            expect(len(bold) >= 3 and all(int(t["weight"]) >= 700 for t in bold),
                   "%s: the headings bold: %r" % (what, [(t["text"], t["weight"]) for t in bold]))
        if example == "employee_badges":
            file = os.path.join(out, page)
            said = json.loads(run([args.node, os.path.join(HERE, "page_check.js"), file, KLINES], env=env).stdout)
            look = json.loads(said["value"])
            rules = [r for r in look["rules"] if r["shown"] and r["color"] == "rgb(128, 128, 128)"]
            expect(len(rules) == 1 and rules[0]["width"] > 700, "%s: the header's line: %r" % (what, look["rules"]))
            expect("Sort…" in look["buttons"] and "Update" in look["buttons"],
                   "%s: the buttons: %r" % (what, look["buttons"]))

    if failed:
        sys.exit("%d of %d checks failed:\n%s" % (len(failed), len(failed) + passed[0], "\n".join(failed)))
    print("%d checks passed over %d pages" % (passed[0], len(pages)))


main()
