"""Writes small Windows and enhanced metafiles for the tests: one drawing
(a filled background, pens, brushes, lines, a polyline, a polygon, a
rectangle, an ellipse, a text and a bitmap) in a window of 400 x 300 logical
units whose origin is (100, 50), as each format records it.

wmf(placeable) -> bytes of a Windows metafile (with the 22-byte placeable
header when asked: what LibreOffice and libwmf read as a file; without it:
what an object caches).
emf() -> bytes of an enhanced metafile of 200 x 150 reference pixels.
"""
import struct

ORIGIN = (100, 50)
EXTENT = (400, 300)


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


BACK = rgb(224, 240, 255)
RED = rgb(220, 0, 0)
GREEN = rgb(0, 170, 0)
BLUE = rgb(0, 0, 200)
YELLOW = rgb(255, 220, 0)
BLACK = rgb(0, 0, 0)


def dib():
    """An 8 x 8 bitmap, 24 bits a pixel, in quadrants: red top left, green
    top right, blue bottom left, white bottom right."""
    pixels = b""
    for y in reversed(range(8)):  # bottom row first
        line = b""
        for x in range(8):
            r, g, b = ((255, 0, 0) if x < 4 else (0, 255, 0)) if y < 4 else ((0, 0, 255) if x < 4 else (255, 255, 255))
            line += bytes((b, g, r))
        pixels += line + b"\0" * (-len(line) % 4)
    header = struct.pack("<IiiHHIIiiII", 40, 8, 8, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return header, pixels


def at(x, y):
    """A point of the drawing in the window's units."""
    return ORIGIN[0] + x, ORIGIN[1] + y


# ---- Windows metafile ----

def _wrec(function, params=b""):
    if len(params) % 2:
        params += b"\0"
    return struct.pack("<IH", 3 + len(params) // 2, function) + params


def _w16(*values):
    return struct.pack("<%dh" % len(values), *values)


def wmf(placeable=True):
    records = []
    objects = 0

    def create(function, params):
        nonlocal objects
        records.append(_wrec(function, params))
        index = objects
        objects += 1
        return index

    records.append(_wrec(0x0103, _w16(8)))  # MM_ANISOTROPIC
    records.append(_wrec(0x020B, _w16(ORIGIN[1], ORIGIN[0])))
    records.append(_wrec(0x020C, _w16(EXTENT[1], EXTENT[0])))
    records.append(_wrec(0x0102, _w16(1)))  # transparent texts
    # Objects: pens and brushes (each made, selected and deleted in turn).
    null_pen = create(0x02FA, struct.pack("<HhhI", 5, 0, 0, 0))
    back = create(0x02FC, struct.pack("<HIH", 0, BACK, 0))
    records.append(_wrec(0x012D, _w16(null_pen)))
    records.append(_wrec(0x012D, _w16(back)))
    x0, y0 = at(0, 0)
    x1, y1 = at(400, 300)
    records.append(_wrec(0x041B, _w16(y1 + 1, x1 + 1, y0, x0)))
    red = create(0x02FA, struct.pack("<HhhI", 0, 8, 0, RED))
    records.append(_wrec(0x012D, _w16(red)))
    pts = [at(20, 280), at(80, 200), at(140, 270), at(200, 190)]
    records.append(_wrec(0x0325, struct.pack("<h", len(pts)) + b"".join(_w16(x, y) for x, y in pts)))
    black = create(0x02FA, struct.pack("<HhhI", 0, 2, 0, BLACK))
    green = create(0x02FC, struct.pack("<HIH", 0, GREEN, 0))
    records.append(_wrec(0x012D, _w16(black)))
    records.append(_wrec(0x012D, _w16(green)))
    tri = [at(220, 280), at(300, 160), at(380, 280)]
    records.append(_wrec(0x0324, struct.pack("<h", len(tri)) + b"".join(_w16(x, y) for x, y in tri)))
    yellow = create(0x02FC, struct.pack("<HIH", 0, YELLOW, 0))
    records.append(_wrec(0x012D, _w16(yellow)))
    a, b = at(20, 20), at(120, 100)
    records.append(_wrec(0x041B, _w16(b[1], b[0], a[1], a[0])))
    blue = create(0x02FC, struct.pack("<HIH", 0, BLUE, 0))
    records.append(_wrec(0x012D, _w16(blue)))
    a, b = at(150, 20), at(270, 100)
    records.append(_wrec(0x0418, _w16(b[1], b[0], a[1], a[0])))
    records.append(_wrec(0x0214, _w16(*reversed(at(20, 140)))))
    records.append(_wrec(0x0213, _w16(*reversed(at(380, 140)))))
    # The text: 40 units high, black, from the top-left corner of its cell.
    font = create(0x02FB, struct.pack("<hhhhhBBBBBBBB", -40, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0) +
                  b"Liberation Sans\0")
    records.append(_wrec(0x012D, _w16(font)))
    records.append(_wrec(0x0209, struct.pack("<I", BLACK)))
    records.append(_wrec(0x012E, _w16(0)))  # TA_TOP | TA_LEFT
    text = b"Metafile"
    tx, ty = at(150, 150)
    records.append(_wrec(0x0521, struct.pack("<h", len(text)) + text + _w16(ty, tx)))
    # The bitmap stretched over 80 x 60 units.
    header, pixels = dib()
    dx, dy = at(300, 20)
    records.append(_wrec(0x0F43, struct.pack("<IH", 0x00CC0020, 0) + _w16(8, 8, 0, 0, 60, 80, dy, dx) + header +
                         pixels))
    records.append(_wrec(0x0000))
    body = b"".join(records)
    largest = max(struct.unpack_from("<I", r)[0] for r in records)
    head = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, objects, largest, 0)
    data = head + body
    if not placeable:
        return data
    words = [0xCDD7, 0x9AC6, 0, x0, y0, x1, y1, 96, 0, 0]
    check = 0
    for w in words:
        check ^= w & 0xFFFF
    return struct.pack("<IHhhhhHIH", 0x9AC6CDD7, 0, x0, y0, x1, y1, 96, 0, check) + data


# ---- enhanced metafile ----

def _erec(kind, params=b""):
    params += b"\0" * (-len(params) % 4)
    return struct.pack("<II", kind, 8 + len(params)) + params


def _i32(*values):
    return struct.pack("<%di" % len(values), *values)


def emf():
    # 200 x 150 reference pixels at 96 to the inch; the window of 400 x 300
    # units at (100, 50) shown on that viewport.
    width, height = 200, 150
    records = []
    records.append(_erec(17, _i32(8)))  # MM_ANISOTROPIC
    records.append(_erec(10, _i32(*ORIGIN)))
    records.append(_erec(9, _i32(*EXTENT)))
    records.append(_erec(12, _i32(0, 0)))
    records.append(_erec(11, _i32(width, height)))
    records.append(_erec(18, _i32(1)))
    records.append(_erec(38, _i32(1, 5, 0, 0, 0)))  # pen 1: null
    records.append(_erec(39, struct.pack("<IIII", 2, 0, BACK, 0)))  # brush 2
    records.append(_erec(37, _i32(1)))
    records.append(_erec(37, _i32(2)))
    x0, y0 = at(0, 0)
    x1, y1 = at(400, 300)
    records.append(_erec(43, _i32(x0, y0, x1 + 1, y1 + 1)))
    records.append(_erec(38, struct.pack("<IIiiI", 3, 0, 8, 0, RED)))  # pen 3: red, 8 wide
    records.append(_erec(37, _i32(3)))
    pts = [at(20, 280), at(80, 200), at(140, 270), at(200, 190)]
    records.append(_erec(4, _i32(0, 0, 0, 0, len(pts)) + b"".join(_i32(x, y) for x, y in pts)))
    records.append(_erec(38, struct.pack("<IIiiI", 4, 0, 2, 0, BLACK)))
    records.append(_erec(39, struct.pack("<IIII", 5, 0, GREEN, 0)))
    records.append(_erec(37, _i32(4)))
    records.append(_erec(37, _i32(5)))
    tri = [at(220, 280), at(300, 160), at(380, 280)]
    records.append(_erec(86, _i32(0, 0, 0, 0, len(tri)) + b"".join(struct.pack("<hh", x, y) for x, y in tri)))
    records.append(_erec(39, struct.pack("<IIII", 6, 0, YELLOW, 0)))
    records.append(_erec(37, _i32(6)))
    a, b = at(20, 20), at(120, 100)
    records.append(_erec(43, _i32(a[0], a[1], b[0], b[1])))
    records.append(_erec(39, struct.pack("<IIII", 7, 0, BLUE, 0)))
    records.append(_erec(37, _i32(7)))
    a, b = at(150, 20), at(270, 100)
    records.append(_erec(42, _i32(a[0], a[1], b[0], b[1])))
    records.append(_erec(27, _i32(*at(20, 140))))
    records.append(_erec(54, _i32(*at(380, 140))))
    face = "Liberation Sans".encode("utf-16-le")
    face += b"\0" * (64 - len(face))
    logfont = struct.pack("<iiiiiBBBBBBBB", -40, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0) + face
    records.append(_erec(82, _i32(8) + logfont))
    records.append(_erec(37, _i32(8)))
    records.append(_erec(24, _i32(BLACK)))
    records.append(_erec(22, _i32(0)))
    text = "Metafile".encode("utf-16-le")
    tx, ty = at(150, 150)
    off_string = 8 + 16 + 12 + 8 + 4 + 4 + 4 + 16 + 4
    records.append(_erec(84, _i32(0, 0, 0, 0, 1) + struct.pack("<ff", 0, 0) + _i32(tx, ty, len(text) // 2, off_string, 0,
                                                                                0, 0, 0, 0, 0) + text))
    header, pixels = dib()
    dx, dy = at(300, 20)
    fixed = 80
    records.append(_erec(81, _i32(0, 0, 0, 0, dx, dy, 0, 0, 8, 8, fixed, len(header), fixed + len(header),
                                  len(pixels), 0) + struct.pack("<I", 0x00CC0020) + _i32(80, 60) + header + pixels))
    body = b"".join(records)
    eof = _erec(14, _i32(0, 16, 20))
    count = len(records) + 2
    frame = (0, 0, width * 2540 // 96, height * 2540 // 96)
    size = 88 + len(body) + len(eof)
    head = struct.pack("<II", 1, 88) + _i32(0, 0, width - 1, height - 1) + _i32(*frame) + \
        struct.pack("<IIIIHHIII", 0x464D4520, 0x10000, size, count, 9, 0, 0, 0, 0) + \
        _i32(1920, 1080, 508, 286)
    return head + body + eof
