#!/usr/bin/env python3
# The memory limit host (memory_limit_host.c) run with its address space
# held from 0 to 160 MiB above its start, 2 MiB apart: every run answers
# the print with success or "memory ran out", prints again once the limit
# is lifted, and ends by itself with exit 0 (never by a signal). Some
# limit must stop the first print.
import os
import subprocess
import sys


def main():
    host, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    faults, refused = [], 0
    for mib in range(0, 161, 2):
        try:
            done = subprocess.run([host, str(mib), work], capture_output=True, text=True, timeout=120)
        except subprocess.TimeoutExpired:
            faults.append("%d MiB: no answer in 120 s" % mib)
            continue
        said = (done.stdout + done.stderr).strip()
        if done.returncode != 0:
            how = "signal %d" % -done.returncode if done.returncode < 0 else "exit %d" % done.returncode
            faults.append("%d MiB: %s: %s" % (mib, how, said[-400:]))
        elif "under the limit: 1 " in done.stdout:
            refused += 1
    if refused == 0:
        faults.append("no limit stopped the print")
    if faults:
        sys.exit("\n".join(faults))
    print("%d limits, %d refused with memory ran out" % (81, refused))


if __name__ == "__main__":
    main()
