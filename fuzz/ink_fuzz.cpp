// Fuzz target: any bytes as stored ink. Refused ink leaves no strokes; read
// ink never holds more points than the limit, and its strokes draw onto a
// small picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ole/ole_ink_draw.h"
#include "ole/ole_ink_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InkDrawing ink;
    std::string why;
    if (!DecodeInk(data, size, &ink, &why)) {
        if (!ink.strokes.empty() || why.empty()) std::abort();
        return 0;
    }
    size_t points = 0;
    for (const InkStroke& stroke : ink.strokes) {
        if (stroke.points.empty()) std::abort();
        points += stroke.points.size();
    }
    if (points > inkMaxPackets) std::abort();
    std::vector<uint32_t> pixels;
    if (!RenderInkPixels(ink, 16, 12, &pixels) || pixels.size() != 16 * 12) std::abort();
    return 0;
}
