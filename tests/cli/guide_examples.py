#!/usr/bin/env python3
"""Runs every example of the report-writing guide, so the guide never drifts
from the engine.

The guide's fenced blocks are of three kinds:
  ```lxs NAME     report source: written to NAME, and NAME must compile
  ```lxs! NAME    report source that the compiler refuses (shown on purpose)
  ```ini NAME     (or csv, tsv, txt) any other file the examples read
  ```console      lines "$ COMMAND" run by bash in the work folder, each
                  followed by the exact text it prints (standard output,
                  then standard error); a command must end with status 0
                  (an example that shows a refusal ends with "; echo $?").
Blocks run in order, so later examples may use files of earlier ones. The
work folder holds `sample.db`, the sample database, and `lorvantine` is the
executable under test. With --update the expected texts are rewritten from
what the commands print (for whoever edits the guide), never in a test run.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

FENCE = re.compile(r"^```(\S*)(?:\s+(\S+))?\s*$")
FILE_KINDS = {"lxs", "lxs!", "ini", "csv", "tsv", "txt", "sql"}


def blocks(lines):
    """(kind, name, first body line index, body lines) for each fenced block."""
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m or not m.group(1):
            i += 1
            continue
        start = i + 1
        end = start
        while end < len(lines) and lines[end].rstrip() != "```":
            end += 1
        if end == len(lines):
            raise SystemExit(f"guide line {i + 1}: a block that never ends")
        yield m.group(1), m.group(2), start, lines[start:end]
        i = end + 1


def commands(body):
    """(command, its index in the body, expected lines) of a console block."""
    out = []
    for i, line in enumerate(body):
        if line.startswith("$ "):
            out.append([line[2:], i, []])
        elif out:
            out[-1][2].append(line)
        elif line.strip():
            raise SystemExit(f"console block starts with output, not a command: {line!r}")
    return out


def normal(text_lines):
    lines = [line.rstrip() for line in text_lines]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--sqlite3", required=True)
    ap.add_argument("--sql", required=True)
    ap.add_argument("--guide", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--update", action="store_true")
    a = ap.parse_args()

    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(os.path.join(a.work, "config"))
    with open(a.sql, "rb") as sql:
        subprocess.run([a.sqlite3, os.path.join(a.work, "sample.db")], stdin=sql, check=True)
    bindir = os.path.join(a.work, "bin")
    os.makedirs(bindir)
    os.symlink(os.path.abspath(a.cli), os.path.join(bindir, "lorvantine"))
    env = {k: v for k, v in os.environ.items() if k != "LORVANTINE_INI"}
    env["PATH"] = bindir + os.pathsep + env.get("PATH", "/usr/bin:/bin")
    env["XDG_CONFIG_HOME"] = os.path.join(a.work, "config")

    with open(a.guide, encoding="utf-8") as f:
        lines = f.read().split("\n")
    failures = []
    replacements = []  # (first, last, new lines) of expected texts
    ran = 0
    for kind, name, start, body in blocks(lines):
        where = f"{os.path.basename(a.guide)}:{start}"
        if kind in FILE_KINDS:
            if not name:
                failures.append(f"{where}: a {kind} block needs a file name")
                continue
            path = os.path.join(a.work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(body) + "\n")
            if kind.startswith("lxs"):
                r = subprocess.run(["lorvantine", "check", name], cwd=a.work, env=env,
                                   capture_output=True, text=True)
                compiled = r.returncode == 0
                if compiled != (kind == "lxs"):
                    failures.append(f"{where}: {name} {'compiles' if compiled else 'is refused'}: "
                                    f"{r.stdout}{r.stderr}".rstrip())
                ran += 1
            continue
        if kind != "console":
            continue
        for command, index, expected in commands(body):
            first = start + index + 1  # the line after the command
            r = subprocess.run(["bash", "-c", command], cwd=a.work, env=env, capture_output=True, text=True,
                               timeout=300)
            ran += 1
            got = normal((r.stdout + r.stderr).split("\n"))
            if a.update:
                replacements.append((first, first + len(normal(expected)), got))
            elif got != normal(expected):
                failures.append(f"{where}: $ {command}\n--- the guide says\n" + "\n".join(normal(expected)) +
                                "\n--- the engine prints\n" + "\n".join(got))
            if r.returncode != 0:
                failures.append(f"{where}: $ {command}\nexit status {r.returncode}\n{r.stderr}")

    if a.update:
        for first, last, new in sorted(replacements, reverse=True):
            lines[first:last] = new
        with open(a.guide, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if ran == 0:
        print("FAIL: the guide has no examples", file=sys.stderr)
        return 1
    print(f"{ran} examples of the guide run, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
