// Borders and bevels of graphic objects: how far each border kind reaches
// outside an object's rectangle at the report's zoom, preview zoom and
// printer resolution, and the drawing of the kinds (boxes, a shadow box, a
// window-style resize frame, an underline and four bevels whose colours run
// from the outer to the inner edge channel by channel). Stateless; pens and
// brushes live only within one call.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct GobDefinition;
struct LXInstance;
struct PaintRecord;

// Border kinds of an object's border attribute (0 and above 8: none).
enum BorderKind : int {
    borderKindNone = 0,
    borderKindShadowBox = 1,
    borderKindBox = 2,
    borderKindResize = 3,
    borderKindUnderline = 4,
    borderKindLowered = 5,
    borderKindRaised = 6,
    borderKindButtonFace = 7,
    borderKindButtonPressed = 8,
};

class LXPaintAccentHelper {
public:
    // The zoom product of the report: ZOOM / 100 when set and not 100,
    // times the preview zoom / 100 in print preview when that is set and
    // not 100.
    static double ZoomFactor(const LXInstance* instance);
    // The zoom product times the printer scale of each direction.
    static double FactorX(const LXInstance* instance);
    static double FactorY(const LXInstance* instance);

    // The insets (left, top, right, bottom) of a kind; every scaled inset
    // is at least 1 (truncated). Kinds outside 1-8 give 0. With size, the
    // size is scaled by the x and y factors as well (at least 1 each).
    static RECT BorderInsets(const LXInstance* instance, int kind, SIZE* size = nullptr);
    // The object rectangle grown by the border's reach on each side, every
    // coordinate held to -32768 .. 32767.
    static RECT BorderOuterRect(const LXInstance* instance, int kind, const RECT& object);
    // Draws the border of a kind around the rectangle of an object (group
    // boxes take the etched and bump bevel colours) into the paint's device
    // context; exclusion (may be null) is left open (a group box caption).
    static void DrawBorder(LXInstance* instance, PaintRecord* paint, const GobDefinition* object, const RECT& rect,
                           int kind, const RECT* exclusion);

    // The drawing primitives. Rectangles are inclusive: outer holds the
    // outermost ring of pixels, inner the innermost; the frame covers both.
    // Colours of the gradient: outer top-left, inner top-left, inner
    // bottom-right, outer bottom-right. step is the width of one ring.
    static void GradientFrame(HDC dc, int step, const RECT& outer, const RECT& inner, const RECT* exclusion,
                              const COLORREF colors[4]);
    static void FillFrame(HDC dc, const RECT& outer, const RECT& inner, const RECT* exclusion, COLORREF color);
    // The window-style resize frame of a frame width (pixels) between the
    // two rectangles.
    static void ResizeFrame(HDC dc, int step, const RECT& outer, const RECT& inner, int frameWidth);
};
