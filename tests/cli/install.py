#!/usr/bin/env python3
"""cmake --install into a fresh prefix gives a working installation: the
executable runs from there with the library installed beside it, finds its
desktop module, and `man lorvantine` shows the page, which names every
command the executable lists.
"""
import argparse
import os
import shutil
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--work", required=True)
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    prefix = os.path.join(a.work, "prefix")
    r = subprocess.run(["cmake", "--install", a.build, "--prefix", prefix], capture_output=True, text=True)
    if r.returncode != 0:
        fail("cmake --install: %s%s" % (r.stdout, r.stderr))
    cli = os.path.join(prefix, "bin", "lorvantine")
    installed = [os.path.relpath(os.path.join(d, f), prefix) for d, _, fs in os.walk(prefix) for f in fs]
    for wanted in ("bin/lorvantine", "include/lorvantine.h", "share/man/man1/lorvantine.1",
                   "share/lorvantine/valgrind.supp"):
        if wanted not in installed:
            fail("%s is not installed: %r" % (wanted, installed))
    if not any(f.endswith("lorvantine/lorvantine-desktop.so") for f in installed):
        fail("no desktop module installed: %r" % installed)

    # The installed executable takes the installed library, not the build's.
    env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", "DISPLAY", "WAYLAND_DISPLAY")}
    libraries = subprocess.run(["ldd", cli], capture_output=True, text=True, env=env).stdout
    line = next((l for l in libraries.splitlines() if "liblorvantine.so" in l), "")
    if os.path.realpath(prefix) not in os.path.realpath(line.split("=>")[-1].split("(")[0].strip() or "/"):
        fail("the executable loads %r" % line)
    version = subprocess.run([cli, "--version"], capture_output=True, text=True, env=env)
    if version.returncode != 0 or not version.stdout.startswith("lorvantine "):
        fail("--version: %r %r" % (version.stdout, version.stderr))
    # With no display the view stops there, after loading its module.
    report = os.path.join(a.work, "one.lxs")
    with open(report, "w") as f:
        f.write('release 10;\nlorvantine(units=1)\ntable(column=(type=long name=a dbname="a") retrieve="SELECT 1 AS a")\n')
    view = subprocess.run([cli, "view", report], capture_output=True, text=True, env=env)
    if "cannot open the display" not in view.stderr:
        fail("view from the installation: %r" % view.stderr)

    page = subprocess.run(["man", "lorvantine"], capture_output=True, text=True,
                          env=dict(env, MANPATH=os.path.join(prefix, "share", "man"), MANPAGER="cat",
                                   PAGER="cat", MANWIDTH="80"))
    if page.returncode != 0 or "lorvantine - compile, run" not in page.stdout:
        fail("man lorvantine: %r %r" % (page.stdout[:300], page.stderr))
    listed = subprocess.run([cli, "--help"], capture_output=True, text=True, env=env).stdout
    commands = [l.split()[0] for l in listed.split("commands:\n")[1].split("\n\n")[0].splitlines()]
    text = page.stdout.replace("\u2010", "-")
    missing = [c for c in commands if "\n       " + c not in text]
    if missing:
        fail("the manual page does not name %r" % missing)
    print("ok")


main()
