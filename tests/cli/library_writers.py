#!/usr/bin/env python3
# Two processes that write one object library do not write over each other:
# "library add" waits while another holds the library's folder (here this
# script, with the same flock a writer takes), and twelve adds run at once
# all end up in the library.
import argparse
import fcntl
import os
import shutil
import subprocess
import sys
import time

REPORT = """release 10;
lorvantine(units=1 processing=0)
detail(height=18)
table(column=(type=long name=id dbname="t.id") retrieve="SELECT id FROM t")
column(band=detail id=1 x="2" y="1" height="16" width="40")
"""


def fail(text):
    sys.exit("library_writers: " + text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    names = ["r%02d" % i for i in range(12)]
    for name in names:
        with open(os.path.join(a.work, name + ".lxs"), "w", encoding="utf-8") as f:
            f.write(REPORT)
    library = os.path.join(a.work, "shared.lib")

    def listed():
        done = subprocess.run([a.cli, "library", library, "list"], capture_output=True, text=True)
        if done.returncode != 0:
            fail("list: %s%s" % (done.stdout, done.stderr))
        return done.stdout

    def add(name):
        return subprocess.Popen([a.cli, "library", library, "add", os.path.join(a.work, name + ".lxs")],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    first = add(names[0])
    out, err = first.communicate()
    if first.returncode != 0:
        fail("the first add: %s%s" % (out, err))
    # While another holds the folder, an add waits; it goes on once let go.
    folder = os.open(a.work, os.O_RDONLY)
    fcntl.flock(folder, fcntl.LOCK_EX)
    waiting = add(names[1])
    time.sleep(1.5)
    if waiting.poll() is not None:
        fail("an add did not wait for the library's other writer: %s" % (waiting.communicate(),))
    fcntl.flock(folder, fcntl.LOCK_UN)
    os.close(folder)
    out, err = waiting.communicate(timeout=60)
    if waiting.returncode != 0:
        fail("the waiting add: %s%s" % (out, err))
    # Many writers at once: every entry is kept.
    running = [add(name) for name in names[2:]]
    for p in running:
        out, err = p.communicate(timeout=120)
        if p.returncode != 0:
            fail("an add failed: %s%s" % (out, err))
    text = listed()
    missing = [name for name in names if name + ".lxo" not in text]
    if missing:
        fail("entries lost: %s\n%s" % (missing, text))


if __name__ == "__main__":
    main()
