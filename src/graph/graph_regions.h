// The parts of a chart as the user sees them: the five-point polygon of
// each layout region (in a 3D chart the axis strips lie on the faces of
// the projected plot box and the axis labels wherever their texts were
// drawn), the axis under a point, the two tests of which side of the plot
// box the view shows, and the depth of the box in pixels.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

class GraphModel;

// The depth in pixels: the width of the horizontal value strip times the
// chart's depth fraction, rounded; the inner depth is two pixels less.
int32_t GraphDepthPixels(const GraphModel* graph);
int32_t GraphDepthPixelsInner(const GraphModel* graph);
// 1 when the back of the plot box projects above its front (3D charts).
int GraphViewFromAbove(const GraphModel* graph);
// 1 when the back of the plot box projects right of its front.
int GraphViewFromLeft(const GraphModel* graph);
// The polygon of region 0..9 moved by (dx, dy), the first corner repeated:
// 0, or -1 when the region has none (the plot regions of a 3D chart, a
// label region without its text element).
int GraphRegionPolygon(GraphModel* graph, int region, int32_t dx, int32_t dy, POINT points[5]);
// The axis whose value strip lies under the point: kind gets 9 (series),
// 10 (category) or 11 (value) on a hit and is left alone otherwise. 0.
int GraphHitTestAxes(GraphModel* graph, int32_t x, int32_t y, int* kind);
