#!/usr/bin/env python3
# "lorvantine run" asks on the terminal for a retrieval argument it was not
# given: the answer converts as the argument dialog converts typed text (a
# text that is no number is asked for again; a list's elements split at
# blanks and commas); without a terminal the run is refused instead.
import argparse
import os
import pty
import select
import sqlite3
import subprocess
import sys


def run_on_terminal(command, answers):
    """Runs command with a terminal as its stdin and stderr; writes each
    answer once the prompt that ends in ": " has shown, and the end of the
    input when none is left. Returns (rc, stdout, terminal text)."""
    master, slave = pty.openpty()
    proc = subprocess.Popen(command, stdin=slave, stderr=slave, stdout=subprocess.PIPE)
    os.close(slave)
    seen = b""
    out = b""
    pending = list(answers)
    prompts = 0
    # Both are read to their ends: the last words on the terminal (an error
    # written just before the run ended) may come after stdout closed.
    streams = [master, proc.stdout]
    while streams:
        ready, _, _ = select.select(streams, [], [], 60)
        if not ready:
            proc.kill()
            sys.exit("no progress; terminal so far:\n" + seen.decode(errors="replace"))
        if proc.stdout in ready:
            chunk = os.read(proc.stdout.fileno(), 65536)
            if chunk:
                out += chunk
            else:
                streams.remove(proc.stdout)
        if master in ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal's other end is closed: the run ended
                chunk = b""
            if not chunk:
                streams.remove(master)
                continue
            seen += chunk
            if seen.count(b"): ") > prompts:
                prompts += 1
                # No answers left: the end of the input (Ctrl-D).
                os.write(master, pending.pop(0).encode() + b"\n" if pending else b"\x04")
    rc = proc.wait()
    os.close(master)
    return rc, out.decode(), seen.decode(errors="replace")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--sql", required=True)
    p.add_argument("--items", required=True)
    p.add_argument("--list", required=True)
    p.add_argument("--work", required=True)
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    db = os.path.join(a.work, "prompt.db")
    if os.path.exists(db):
        os.remove(db)
    con = sqlite3.connect(db)
    con.executescript(open(a.sql).read())
    con.close()
    failures = []

    # A number: a word is asked for again, then 3 takes the rows from 3.
    rc, out, term = run_on_terminal([a.cli, "run", a.items, "--db", "sqlite:" + db], ["abc", "3"])
    if rc != 0 or out != "2\tpear's\t3.5\t\n":
        failures.append("number: rc %d out %r term %r" % (rc, out, term))
    if "low (Number): " not in term or "'abc' is not a valid Number" not in term:
        failures.append("number prompt: %r" % term)

    # A list: blanks and commas separate, quotes keep an element whole.
    rc, out, term = run_on_terminal([a.cli, "run", a.list, "--db", "sqlite:" + db], ["1, 4 '2'"])
    if rc != 0 or out != "1\tapple\n2\tpear's\n4\tplum\n":
        failures.append("list: rc %d out %r term %r" % (rc, out, term))
    if "ids (Number Array): " not in term:
        failures.append("list prompt: %r" % term)

    # The end of the input answers nothing: the argument is missing.
    rc, out, term = run_on_terminal([a.cli, "run", a.items, "--db", "sqlite:" + db], [])
    if rc == 0 or "no value was given for the retrieval argument 'low'" not in term:
        failures.append("no answer: rc %d term %r" % (rc, term))

    # No terminal: no question, the run is refused.
    done = subprocess.run([a.cli, "run", a.items, "--db", "sqlite:" + db], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True)
    if done.returncode == 0 or "(Number)" in done.stderr or "no value was given for the retrieval argument 'low'" not in done.stderr:
        failures.append("no terminal: rc %d err %r" % (done.returncode, done.stderr))

    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
