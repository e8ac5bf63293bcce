#!/usr/bin/env python3
# "lorvantine serve" stopped as a person stops it: after pages of several
# reports were handed out (the HTML and XHTML forms, a graph's image), Ctrl+C
# (SIGINT) or SIGTERM ends it with exit status 0, and nothing but its log
# lines is written to the error output (a report or page destroyed twice
# aborts a sanitizer build here, and shows as a crash in any build).
import argparse
import os
import re
import signal
import subprocess
import sys
import urllib.request

LOG_LINE = re.compile(r"^(GET|POST) /\S* \d{3} \d+ [0-9.]+ms$")


def fail(text):
    sys.exit("serve_stop: " + text)


def fetch(url):
    with urllib.request.urlopen(url, timeout=120) as answer:
        return answer.status, answer.read().decode("utf-8", "replace")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--sqlite3", required=True)
    p.add_argument("--examples", required=True)
    p.add_argument("--work", required=True)
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    db = os.path.join(a.work, "sample.db")
    if os.path.exists(db):
        os.remove(db)
    with open(os.path.join(a.examples, "sample.sql"), "rb") as sql:
        subprocess.run([a.sqlite3, db], stdin=sql, check=True)
    reports = ["employee_list", "salary_by_department"]
    for stop in (signal.SIGINT, signal.SIGTERM):
        server = subprocess.Popen(
            [a.cli, "serve"] + [os.path.join(a.examples, r + ".lxs") for r in reports] +
            ["--db", "sqlite:" + db, "--listen", "127.0.0.1:0"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            first = server.stdout.readline()
            m = re.match(r"listening on (http://127\.0\.0\.1:\d+/)", first)
            if not m:
                fail("no address: %r %s" % (first, server.stderr.read() if server.poll() is not None else ""))
            base = m.group(1)
            for r in reports:
                for form in ("", "?form=xhtml"):
                    status, body = fetch(base + r + form)
                    if status != 200:
                        fail("%s%s answered %d" % (r, form, status))
                    if r == "salary_by_department" and not form:
                        image = re.search(r'src="/?([^"]+\.png)"', body, re.IGNORECASE)
                        if not image:
                            fail("the graph's page names no image")
                        if fetch(base + image.group(1))[0] != 200:
                            fail("the graph's image was not served")
            server.send_signal(stop)
            rc = server.wait(120)
        finally:
            if server.poll() is None:
                server.kill()
                server.wait()
        errors = [line for line in server.stderr.read().splitlines() if not LOG_LINE.match(line)]
        if rc != 0 or errors:
            fail("stopped by %s: exit status %d, error output:\n%s" % (stop.name, rc, "\n".join(errors[:80])))
        print("stopped by %s: exit status 0" % stop.name)
    print("done")


if __name__ == "__main__":
    main()
