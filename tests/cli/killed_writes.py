#!/usr/bin/env python3
# A command killed (SIGKILL) while it writes its output leaves nothing
# behind: export as CSV, Excel 5 and xlsx and save (a compound file) are
# each killed as soon as the file they write is open; the file of that name
# that was there keeps every byte, the folder holds nothing new and the
# temporary folder stays empty. Run to the end, each writes its file.
import argparse
import os
import signal
import sqlite3
import subprocess
import sys
import time

REPORT = """release 10;
lorvantine(units=1 processing=0)
detail(height=24)
table(column=(type=long name=id dbname="big.id" key=yes)
 column=(type=char(40) name=name dbname="big.name")
 column=(type=char(80) name=note dbname="big.note")
 retrieve="SELECT id, name, note FROM big ORDER BY id")
column(band=detail id=1 x="1" y="1" height="16" width="60")
column(band=detail id=2 x="70" y="1" height="16" width="200")
column(band=detail id=3 x="280" y="1" height="16" width="400")
"""

EARLIER = b"the earlier file\n"


def fail(text):
    sys.exit("killed_writes: " + text)


def open_into(pid, folder):
    """Whether the process holds a file of the folder open (the one it
    writes), by its descriptors' links; an unnamed file's link names the
    folder too."""
    try:
        names = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return False
    for name in names:
        try:
            link = os.readlink("/proc/%d/fd/%s" % (pid, name))
        except OSError:
            continue
        if link.startswith(folder + "/"):
            return True
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    work = os.path.realpath(a.work)
    for sub in ("db", "out", "tmp"):
        os.makedirs(os.path.join(work, sub), exist_ok=True)
        for name in os.listdir(os.path.join(work, sub)):
            os.remove(os.path.join(work, sub, name))
    out = os.path.join(work, "out")
    tmp = os.path.join(work, "tmp")
    db = os.path.join(work, "db", "big.db")
    report = os.path.join(work, "db", "big.lxs")
    with open(report, "w") as f:
        f.write(REPORT)
    con = sqlite3.connect(db)
    con.execute("CREATE TABLE big (id INTEGER PRIMARY KEY, name TEXT, note TEXT)")
    con.executemany("INSERT INTO big VALUES (?, ?, ?)",
                    ((i, "name %d" % i, "a note of some length for row %d" % i) for i in range(1, 16001)))
    con.commit()
    con.close()
    env = dict(os.environ, TMPDIR=tmp)

    cases = [
        ("orders.csv", ["export", report, "--db", "sqlite:" + db, "--as", "csv"]),
        ("orders.xls", ["export", report, "--db", "sqlite:" + db, "--as", "excel5"]),
        ("orders.xlsx", ["export", report, "--db", "sqlite:" + db, "--as", "xlsx"]),
        ("orders.lxr", ["save", report, "--db", "sqlite:" + db]),
    ]
    for name, command in cases:
        target = os.path.join(out, name)
        # A busy machine may let a command finish between two looks: it is
        # started again (the earlier file put back) until one is caught.
        killed = False
        for attempt in range(10):
            with open(target, "wb") as f:
                f.write(EARLIER)
            proc = subprocess.Popen([a.cli] + command + ["--out", target], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 300
            while proc.poll() is None and time.monotonic() < deadline:
                if open_into(proc.pid, out):
                    proc.send_signal(signal.SIGKILL)
                    killed = True
                    break
            proc.wait()
            if killed:
                break
        if not killed:
            fail("%s: the command ended each time before it could be killed" % name)
        left = sorted(os.listdir(out))
        if left != [name]:
            fail("%s: the folder holds %s after the kill" % (name, left))
        with open(target, "rb") as f:
            if f.read() != EARLIER:
                fail("%s: the earlier file was changed" % name)
        if os.listdir(tmp):
            fail("%s: the temporary folder holds %s" % (name, os.listdir(tmp)))
        # Left to finish, the command puts its file in place and nothing else.
        done = subprocess.run([a.cli] + command + ["--out", target], env=env, capture_output=True, text=True)
        if done.returncode != 0:
            fail("%s: exit %d: %s" % (name, done.returncode, done.stderr))
        with open(target, "rb") as f:
            written = f.read()
        heads = {".csv": b"1,", ".xlsx": b"PK\x03\x04", ".xls": b"\xd0\xcf\x11\xe0", ".lxr": b"\xd0\xcf\x11\xe0"}
        if not written.startswith(heads[os.path.splitext(name)[1]]) or len(written) < 100000:
            fail("%s: the file was not written whole (%d bytes)" % (name, len(written)))
        if name.endswith(".csv") and b"16000,name 16000," not in written:
            fail("%s: the last row is missing" % name)
        if sorted(os.listdir(out)) != [name] or os.listdir(tmp):
            fail("%s: files left beside it: %s %s" % (name, os.listdir(out), os.listdir(tmp)))
        os.remove(target)
    print("killed_writes: every killed write left the earlier file alone and nothing beside it")


if __name__ == "__main__":
    main()
