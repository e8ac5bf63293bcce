#!/usr/bin/env python3
# Values in the HTML exports as an HTML parser reads them: in the page of
# the report's web control (htmlpage) a line break in a value stays a line
# break of its edit control's value (never markup inside the attribute);
# in both a link from data to another host ("//host/x") is written as it is.
import argparse
import html.parser
import os
import subprocess
import sys

VALUES = {"note_0": "first line\nsecond line", "note_1": "one\r\ntwo"}
LINKS = ["//host.example/x", "//host.example/y"]


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.values, self.links = {}, []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "input" and a.get("name") in VALUES:
            self.values[a["name"]] = a.get("value")
        if tag == "a" and "href" in a:
            self.links.append(a["href"])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--report", required=True)
    p.add_argument("--work", required=True)
    args = p.parse_args()
    os.makedirs(args.work, exist_ok=True)
    failed = []
    for kind in ("html", "htmlpage"):
        out = os.path.join(args.work, "values." + kind + ".html")
        done = subprocess.run([args.cli, "export", args.report, "--as", kind, "--out", out],
                              capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit("export --as %s failed: %s%s" % (kind, done.stdout, done.stderr))
        page = Page()
        with open(out, encoding="utf-8", newline="") as f:
            page.feed(f.read())
        if kind == "htmlpage" and page.values != VALUES:
            failed.append("%s: edit values %r, expected %r" % (kind, page.values, VALUES))
        if [h for h in page.links if "host" in h] != LINKS:
            failed.append("%s: links %r, expected %r" % (kind, page.links, LINKS))
    if failed:
        sys.exit("\n".join(failed))
    print("htmlpage: line breaks kept in edit values; html and htmlpage: links as written")


main()
