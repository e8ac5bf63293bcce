# The pixels and application data of a GIF file, read without outside
# modules: the first image, its colour table, its LZW codes.
import struct


def _lzw(raw, min_size, count):
    clear, end = 1 << min_size, (1 << min_size) + 1
    size, table, out, prev, bit = min_size + 1, None, [], None, 0

    def fresh():
        return [[i] for i in range(clear)] + [None, None]

    table = fresh()
    while bit + size <= len(raw) * 8 and len(out) < count:
        code = 0
        for i in range(size):
            if (raw[(bit + i) >> 3] >> ((bit + i) & 7)) & 1:
                code |= 1 << i
        bit += size
        if code == clear:
            size, table, prev = min_size + 1, fresh(), None
            continue
        if code == end:
            break
        if prev is None:
            entry = table[code]
        else:
            entry = table[code] if code < len(table) else prev + [prev[0]]
            table.append(prev + [entry[0]])
            if len(table) == (1 << size) and size < 12:
                size += 1
        out += entry
        prev = entry
    return out[:count]


def _blocks(data, pos):
    parts = []
    while data[pos]:
        parts.append(data[pos + 1:pos + 1 + data[pos]])
        pos += 1 + data[pos]
    return parts, pos + 1


def read_gif(data):
    """(rows of (r, g, b), {application name + code: data}) of GIF bytes."""
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise ValueError("not a GIF")
    flags = data[10]
    pos, colours, apps = 13, [], {}
    if flags & 0x80:
        n = 2 << (flags & 7)
        colours = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(n)]
        pos += 3 * n
    while pos < len(data):
        kind = data[pos]
        pos += 1
        if kind == 0x21:
            label = data[pos]
            parts, pos = _blocks(data, pos + 1)
            if label == 0xFF and parts:
                apps[bytes(parts[0])] = b"".join(parts[1:])
        elif kind == 0x2C:
            _, _, w, h, iflags = struct.unpack("<HHHHB", data[pos:pos + 9])
            pos += 9
            if iflags & 0x80:
                n = 2 << (iflags & 7)
                colours = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(n)]
                pos += 3 * n
            min_size = data[pos]
            parts, pos = _blocks(data, pos + 1)
            indices = _lzw(b"".join(parts), min_size, w * h)
            return [[colours[indices[y * w + x]] for x in range(w)] for y in range(h)], apps
        else:
            break
    raise ValueError("the GIF holds no image")
