// Stored ink read into strokes. Ink picture cells keep the ink a pen drew
// in the ink serialized format: a version, the byte count of what follows,
// then tagged blocks (tags and counts as multi-byte integers, seven bits a
// byte, low group first): the tables of drawing attributes, stroke
// descriptors and transforms, the index tags that pick the current entry
// of each, and the strokes, whose packet values (x, y and whatever else
// the descriptor names) come compressed, property after property. The
// reader checks every count and length against the bytes it has and
// refuses damaged or unknown input with a reason; it never reads past the
// end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How a stroke is drawn. Sizes are in HIMETRIC (0.01 mm).
struct InkAttributes {
    uint32_t color = 0;        // 0x00BBGGRR
    uint32_t width = 53;
    uint32_t height = 53;
    uint32_t tip = 0;          // 0 ball, 1 rectangle
    uint32_t flags = 0;        // drawing flags (fit to curve, ignore pressure, ...)
    uint32_t transparency = 0; // 0 opaque .. 255 invisible
};

// A point of the ink space (HIMETRIC from the control's corner), after the
// stroke's transform.
struct InkPoint {
    double x = 0;
    double y = 0;
};

struct InkStroke {
    std::vector<InkPoint> points;
    InkAttributes attributes;
};

struct InkDrawing {
    std::vector<InkStroke> strokes;
};

// The most packets (points) one piece of ink may hold in all its strokes.
constexpr size_t inkMaxPackets = size_t(1) << 22;

// Reads the ink. False, with the reason in *why (when given) and *out
// empty, for bytes that are not ink of this format or are damaged.
bool DecodeInk(const uint8_t* bytes, size_t size, InkDrawing* out, std::string* why = nullptr);

// The codecs of packet values, by the algorithm byte that opens each
// property's data: 0x80 | index (0..7) is the variable-length code of that
// bit-length table, 0x00 | width (1..31) fixed-width two's complement
// values; 0x20 on either means the values are second differences
// (each value = code + 2 * previous - the one before it).
enum : uint8_t {
    inkCodecVariable = 0x80,
    inkCodecPacked = 0x00,
    inkCodecDeltaDelta = 0x20,
};

// The bit lengths of the variable-length codes: a run of n one bits ended
// by a zero picks row entry n; n = 0 is the value 0, else that many bits
// follow, the lowest of them the sign. A zero entry past the first ends a
// row.
extern const uint8_t inkVariableBits[8][11];
// The smallest magnitude of each code length of a table (index n).
int64_t InkVariableBase(int table, int n);
