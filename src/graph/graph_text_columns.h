// A chart's use of its text report: made afresh for every rendering (and on
// demand between renderings), row 1 kept current with the values of the
// element about to be drawn, the display texts read back as values; the
// title and axis labels, whose changes keep columns 1 to 4 current; and
// the default display expressions of the nine texts.
#pragma once

#include <cstdint>

class GraphModel;
class GraphValue;
class HeapObject;

// 0, or -1 when no report could be made.
int GraphCreateTextReport(GraphModel* graph);
// Makes the report when the chart has none: 0, or -1.
int GraphEnsureTextReport(GraphModel* graph);
// Deletes the report the chart owns: 0, or 1 when it owns none.
int GraphDestroyTextReport(GraphModel* graph);
// The report's column of a text's display field.
int GraphDisplayColumn(const GraphModel* graph, int text);

int GraphUpdateGraphColumns(GraphModel* graph);
int GraphUpdateSeriesColumns(GraphModel* graph, int32_t series);
int GraphUpdateCategoryColumns(GraphModel* graph, int32_t category);
int GraphUpdatePointColumns(GraphModel* graph, int32_t series, int32_t point);

// The display value of a text for what row 1 holds now, made on the
// owner's heap with the text's own text object; null when it cannot be
// read.
GraphValue* GraphDisplayValue(GraphModel* graph, int text, const HeapObject* owner);

// The report syntax code of a chart type (the type plus one; 17 for 3D Pie).
int GraphTypeSyntaxCode(int type);

// The title and the axis labels (0 series, 1 category, 2 value): the result
// of setting the label's text.
int GraphSetTitle(GraphModel* graph, const char16_t* text);
int GraphSetAxisLabel(GraphModel* graph, int axis, const char16_t* text);

// Every text whose display expression is empty gets its default; or every
// text gets its default.
void GraphSetDefaultExpressions(GraphModel* graph);
void GraphResetExpressions(GraphModel* graph);
// The default expression of a text for the chart's type.
const char16_t* GraphDefaultExpression(const GraphModel* graph, int text);
