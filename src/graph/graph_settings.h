// The settings of a graph object handed to its chart: the record's values
// evaluated for the current row, mapped from the codes of report syntax to
// the engine's codes, and set in a fixed order (type, colours, 3-D view,
// title, plot-null-data, the three axes, the legend, the chart texts). Also
// the font heights of the chart texts for a drawing surface.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

class Graph;
struct GraphAxisBlock;
struct GraphDefinition;
struct GraphDispRecord;
struct LXInstance;

// Code mappings (a missing value counts as 0).
// graphtype 1-17 to the engine's GraphType; any other code gives Bar (1).
int MapGraphType(int32_t code);
// Legend 0-3 pass; any other value gives 4 (bottom).
int MapLegendLocation(int32_t code);
// Sorts 1 and 2 pass; any other value gives 0 (unsorted).
int MapGraphSort(int32_t code);
// Line styles: 0 gives 5 (none), 2-5 give 1-4, 1 and any other 0 (solid).
int MapLineStyle(int32_t code);
// Tics: 1 gives 0, 2 gives 1, 4 gives 3; 3 and any other 2 (outside).
int MapTicStyle(int32_t code);
// Scale type 1-3 to 0-2, scale value 1-4 to 0-3; any other value 0.
int MapScaleType(int32_t code);
int MapScaleValue(int32_t code);
// Round-to units 0-7 pass; any other value gives 0.
int MapRoundToUnit(int32_t code);
// Text alignment: 1 (right) gives 2, 2 (center) 1, any other 0 (left).
int MapTextAlignment(int32_t code);
// Axis data type from an ExprType: string and boolean 1, number and
// decimal 2, date or datetime 3, time 5, any other 0.
int MapAxisDataType(int exprType);

// The chart's global settings, axes, legend and texts 1, 8 and 9.
void ApplyChartSettings(LXInstance* instance, GraphDefinition* record, Graph* graph, HDC dc);
// One axis (GraphAxisId): data type, values, texts and the axis's sort.
void ApplyAxisSettings(LXInstance* instance, GraphDefinition* record, Graph* graph, int axis, HDC dc);
// One chart text from a display record.
void ApplyTextAttributes(LXInstance* instance, Graph* graph, const GraphDispRecord* disp, int text, HDC dc);
// The font heights of texts 1-9 for the drawing surface (null: the screen).
void ApplyFontHeights(LXInstance* instance, GraphDefinition* record, Graph* graph, HDC dc);
// The font height in device pixels of a display font height: report units
// when h >= 0, points when h < 0 (negated pixels); zoom and print-preview
// zoom applied.
int32_t GraphFontHeight(LXInstance* instance, int32_t h, HDC dc);
