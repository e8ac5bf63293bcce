#!/usr/bin/env python3
"""Reads window dumps that xwd wrote (the X server's own pixels, a 24- or
32-bit TrueColor ZPixmap) for the desktop tests.

  window_pixels.py same A B X Y W H   exit 0 when the rectangle of the two
                                      dumps holds the same pixels, else 1
                                      (the differing pixels are counted)
  window_pixels.py ink A X Y W H      prints how many pixels of the
                                      rectangle are dark (text, lines)
  window_pixels.py room A Y           prints how many pixels of the row of
                                      pixels at Y lie past the text drawn on
                                      the highlight (the selected row of a
                                      list) to its right end; -1 without one
"""
import struct
import sys


def read_dump(path):
    data = open(path, 'rb').read()
    header = struct.unpack('>25I', data[:100])
    header_size, pixmap_format, width, height = header[0], header[2], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, colours = header[7], header[11], header[12], header[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise SystemExit(f'{path}: not a TrueColor pixel dump')
    step = bytes_per_line // width
    start = header_size + colours * 12
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + (y + 1) * bytes_per_line]
        if byte_order == 0:  # least significant byte first: blue, green, red
            rows.append([(line[x * step + 2], line[x * step + 1], line[x * step]) for x in range(width)])
        else:
            rows.append([tuple(line[x * step + step - 3:x * step + step]) for x in range(width)])
    return rows


HIGHLIGHT = (10, 36, 106)  # the window system's selection colour


def room(rows, y):
    line = rows[y]
    marked = [x for x, p in enumerate(line) if p == HIGHLIGHT]
    if not marked:
        return -1
    first, last = marked[0], marked[-1]
    text = [x for x in range(first, last + 1) if line[x] != HIGHLIGHT]
    return last - (text[-1] if text else first)


def rectangle(rows, x, y, w, h):
    return [row[x:x + w] for row in rows[y:y + h]]


def main(args):
    if args[0] == 'same':
        x, y, w, h = map(int, args[3:7])
        a = rectangle(read_dump(args[1]), x, y, w, h)
        b = rectangle(read_dump(args[2]), x, y, w, h)
        differ = sum(1 for ra, rb in zip(a, b) for pa, pb in zip(ra, rb) if pa != pb)
        if differ or len(a) != len(b):
            print(f'{differ} pixels differ')
            return 1
        return 0
    if args[0] == 'ink':
        x, y, w, h = map(int, args[2:6])
        print(sum(1 for row in rectangle(read_dump(args[1]), x, y, w, h) for p in row if max(p) < 128))
        return 0
    if args[0] == 'room':
        print(room(read_dump(args[1]), int(args[2])))
        return 0
    raise SystemExit(__doc__)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
