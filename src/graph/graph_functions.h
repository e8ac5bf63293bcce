// The graph-level functions through which hosts and graph objects set and
// read a chart: bar geometry, the 3D view, colours, sorting, axis data
// types, texts and the hit test. Results: 0 done, 1 already so or clamped
// to the nearest limit, -1 refused, -2 a needed object missing. Every
// change marks the chart dirty.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

class GraphModel;
struct GraphTextRecord;

// Percent values are kept as fractions; getters answer trunc(x * 100 + 0.5).
int GraphSetOverlap(GraphModel* graph, int percent);
int GraphGetOverlap(const GraphModel* graph);
int GraphSetSpacing(GraphModel* graph, int percent);
int GraphGetSpacing(const GraphModel* graph);
int GraphSetElevation(GraphModel* graph, int degrees);
int GraphSetRotation(GraphModel* graph, int degrees);
int GraphSetPerspective(GraphModel* graph, int value);
int GraphSetDepth(GraphModel* graph, int percent);
int GraphGetDepth(const GraphModel* graph);
int GraphSetPlotNullData(GraphModel* graph, int on);
int GraphSetLegendLocation(GraphModel* graph, int location);
// By the location's name, compared exactly: 0, or -1 for an unknown name.
int GraphSetLegendLocationByName(GraphModel* graph, const char16_t* name);
// The 3D flag: any for the 3D types (2, 7, 14, 15, 16), only 0 for others
// (-1).
int GraphSet3D(GraphModel* graph, int on);
int GraphSetSolid(GraphModel* graph, int on);
int GraphSetStacked(GraphModel* graph, int on);
int GraphSetBorder(GraphModel* graph, int on);
// The chart's fill pattern: the set's result, or -1 without a set.
int GraphSetPattern(GraphModel* graph, int32_t pattern);
// Whether the axis data type setters may change types (not dirty): 0.
int GraphSetDataTypeChangeAllowed(GraphModel* graph, int on);
int GraphSetExtraValue(GraphModel* graph, int32_t value);

// Colours: 1 when the colour is already the chart's, else 0.
int GraphSetColor(GraphModel* graph, uint32_t color);
int GraphSetBackColor(GraphModel* graph, uint32_t color);
int GraphSetShadeColor(GraphModel* graph, uint32_t color);

int GraphSetCategorySort(GraphModel* graph, int order);
// -1 when data type changes are not allowed, 1 unchanged, else the axis's
// change.
int GraphSetAxisDataType(GraphModel* graph, int axis, int type);

// Texts by GraphTextId (0..9): -1 for another id.
int GraphGetTextAttributes(GraphModel* graph, int text, GraphTextRecord* record);
int GraphSetTextAttributes(GraphModel* graph, int text, const GraphTextRecord& record);
int GraphSetTextFontHeight(GraphModel* graph, int text, int height);
// The font height in the low word; 0xFFFF for an id outside 0..9.
int32_t GraphGetTextFontHeight(GraphModel* graph, int text);
// The text report's item (column) of a text id.
int GraphGetTextItemNumber(const GraphModel* graph, int text);

// What lies under a point of the rendered chart: the element's code, the
// 1-based series (0 for none) and point; 0, or -1 when nothing is there.
int GraphHitTest(GraphModel* graph, POINT point, int* element, int* series, int* dataPoint);
// The same for the element alone.
int GraphHitElement(GraphModel* graph, POINT point, int* element);
