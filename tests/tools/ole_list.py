#!/usr/bin/python3
"""Reads a compound file with olefile, a reader independent of the engine.

ole_list.py FILE          one line per element, sorted: "storage PATH" or
                          "stream PATH SIZE" (PATH joined with "/", control
                          characters escaped)
ole_list.py FILE STREAM   the bytes of one stream as hex
"""
import sys

import olefile


def shown(path):
    return "/".join(path).encode("unicode_escape").decode("ascii")


def main():
    if not olefile.isOleFile(sys.argv[1]):
        print("not a compound file", file=sys.stderr)
        return 1
    with olefile.OleFileIO(sys.argv[1]) as ole:
        if len(sys.argv) > 2:
            print(ole.openstream(sys.argv[2]).read().hex())
            return 0
        lines = ["storage " + shown(p) for p in ole.listdir(streams=False, storages=True)]
        lines += ["stream %s %d" % (shown(p), ole.get_size("/".join(p)))
                  for p in ole.listdir(streams=True, storages=False)]
        for line in sorted(lines):
            print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
