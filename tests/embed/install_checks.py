# What the tests of the installed library share: failing with a message,
# running a command that must succeed, a fresh work folder, and the files
# an installation holds against the public headers it must hold.
import argparse
import os
import shutil
import subprocess
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(cmd, **kw):
    """The finished command, which must succeed."""
    r = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if r.returncode != 0:
        fail("%s: exit %d\n%s%s" % (" ".join(cmd), r.returncode, r.stdout, r.stderr))
    return r


def work_folder():
    """Parses --build, --source and --work and empties the work folder:
    the arguments."""
    p = argparse.ArgumentParser()
    for name in ("build", "source", "work"):
        p.add_argument("--" + name, required=True)
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    return a


def files_below(root):
    """Every file below a folder, as paths from it, sorted."""
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)


def public_headers(source):
    """The names of the public headers of the source tree, sorted."""
    return sorted(f for f in os.listdir(os.path.join(source, "include")) if f.endswith(".h"))
