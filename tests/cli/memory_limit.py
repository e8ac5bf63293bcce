#!/usr/bin/env python3
# Printing under a memory limit: the employee list printed to PDF with the
# address space held to sizes from too small for the program to start (the
# system's loader refuses it) up to enough to print, a mebibyte apart, and
# on above that to 64 MiB more, 4 MiB apart (where reading the font
# configuration on a thread of its own would run out). Where
# the drawing libraries cannot be mapped, the run says that memory ran out;
# every other refusal says so too, and no run ends by a signal (the font
# libraries' own end when they run out, an allocation the engine could not
# make escaping it as an exception).
import os
import resource
import subprocess
import sys

from graph_cli import sample_database

MB = 1 << 20


def main():
    args, db = sample_database("report")
    pdf = os.path.join(args.work, "list.pdf")
    faults, reached, printed = [], 0, 0
    limit = 16 * MB
    while (not printed or limit <= printed + 64 * MB) and limit <= 2048 * MB:
        def hold(size=limit):
            resource.setrlimit(resource.RLIMIT_AS, (size, size))
        if os.path.exists(pdf):
            os.remove(pdf)
        try:
            done = subprocess.run([args.cli, "print", args.report, "--db", "sqlite:" + db, "--pdf", pdf],
                                  capture_output=True, text=True, timeout=60, preexec_fn=hold)
        except subprocess.TimeoutExpired:
            limit += MB
            continue
        said = done.stdout + done.stderr
        if done.returncode < 0:
            faults.append("%d MiB: ended by signal %d: %r" % (limit // MB, -done.returncode, said[-300:]))
        elif done.returncode not in (0, 1, 127):
            faults.append("%d MiB: exit %d: %r" % (limit // MB, done.returncode, said[-300:]))
        if "the drawing libraries cannot be loaded" in said:
            reached += 1
            if done.returncode != 1 or "memory ran out" not in said:
                faults.append("%d MiB: exit %d: %r" % (limit // MB, done.returncode, said[-300:]))
        elif done.returncode == 1 and "memory" not in said.lower():
            faults.append("%d MiB: refused without saying memory ran out: %r" % (limit // MB, said[-300:]))
        if "terminate called" in said or "bad_alloc" in said:
            faults.append("%d MiB: the allocation that failed ended the process: %r" % (limit // MB, said[-300:]))
        if not printed and done.returncode == 0 and "1 page" in done.stdout and os.path.getsize(pdf) > 0:
            printed = limit
        limit += 4 * MB if printed else MB
    if not printed:
        faults.append("nothing printed under any limit")
    if reached == 0:
        faults.append("no limit stopped the drawing libraries from loading")
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
