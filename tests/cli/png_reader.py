# The pixels of the PNG pages the command line writes, read without
# outside modules (8-bit RGB or RGBA, not interlaced), and the upright
# shapes of one colour among them.
import struct
import zlib


def near(pixel, want):
    """True when each channel of the pixel is within 8 of the wanted colour's."""
    return all(abs(p - w) <= 8 for p, w in zip(pixel, want))


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or color not in (2, 6) or interlace != 0:
                raise ValueError("%s: unexpected PNG form %d/%d/%d" % (path, depth, color, interlace))
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def columns(rows, colour):
    """Upright shapes of a colour: (left, right, top, bottom), left to right."""
    width, found, current = len(rows[0]), [], None
    for x in range(width + 1):
        ys = [y for y in range(len(rows)) if x < width and rows[y][x] == colour]
        if ys:
            current = [x, x, min(ys), max(ys)] if current is None else [current[0], x, min(current[2], min(ys)),
                                                                        max(current[3], max(ys))]
        elif current is not None:
            found.append(tuple(current))
            current = None
    return found
