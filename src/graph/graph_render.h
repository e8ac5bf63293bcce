// Rendering and painting a chart: the full pipeline from the model to the
// display list drawn into a device context, the title and axis label
// elements, the kept picture (rendered once until something changes) and
// its painting, stretching and copying to the clipboard, and the
// highlighting of a part.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

class GraphModel;

// The pipeline, into the display list's contexts: 0.
int GraphRender(GraphModel* graph);
// Into the kept picture made for dc: 0, or -1 when no picture can be had
// (dc is then drawn into directly and the chart stays dirty).
int GraphRenderToImage(GraphModel* graph, HDC dc);
// Straight into dc at (x, y), measuring on reference.
int GraphRenderDirect(GraphModel* graph, HDC reference, HDC dc, int32_t x, int32_t y, int32_t width,
                      int32_t height);
// The kept picture copied to dc at (x, y), rendered first when the chart
// changed or has none; a new size renders at the new size.
int GraphPaint(GraphModel* graph, HDC reference, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height);
// A new picture at the chart's size stretched into the rectangle: 0 or -1.
int GraphPaintStretched(GraphModel* graph, HDC reference, HDC dc, int32_t x, int32_t y, int32_t width,
                        int32_t height);
// The source chart's picture stretched to this chart's size.
int GraphCopyImageFrom(GraphModel* graph, HDC reference, const GraphModel* source);
// 0 placed on the clipboard, -2 the clipboard is held by another window,
// -1 the chart could not be rendered.
int GraphCopyToClipboard(GraphModel* graph);
// Makes the picture the display list's drawing context (to redraw one
// element in place): 0, or -1 without a picture.
int GraphSelectImage(GraphModel* graph);
int GraphReleaseImageDC(GraphModel* graph);
// Inverts the polygon of a part of the chart in a window's context: 0, or
// -1 for a part outside 4..12 (part 12 inverts nothing).
int GraphInvertPart(GraphModel* graph, HWND window, int32_t x, int32_t y, int part);
// Fills a layout rectangle (one pixel taller) with the background.
int GraphEraseRect(GraphModel* graph, int rectangle);

// The title and the axis labels as text elements in their rectangles.
int GraphAddTitle(GraphModel* graph);
int GraphAddHorizontalAxisLabel(GraphModel* graph);
int GraphAddVerticalAxisLabel(GraphModel* graph);
// The series axis label of a 3D chart.
int GraphAddSeriesAxisLabel(GraphModel* graph);
