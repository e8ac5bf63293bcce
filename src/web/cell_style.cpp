// CellStyle: the per-object presentation record of the text renderers and
// the values it starts from before each object.
#include <cstring>

#include "platform/shr/clock.h"
#include "web/text_renderer.h"

void CellStyle::Reset() {
    std::memset(this, 0, sizeof(*this));
    styleId = shUniqueNumber();
    x = y = width = height = -1;
    fontHeight = averageCharWidth = -1;
    borderWidth = -1;
    borderWidthKind = 3;
    borderColor = 0xffffffffu;
    codePage = 1252;
    tabIndex = -1;
    borderStyle = -1;
    textRows = -1;
    absolute = 1;
    enabled = 1;
    overflow = 4;
    wordBreak = 3;
    verticalAlign = 4;
}
