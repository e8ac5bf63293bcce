// What a caller may do with a chart's text report beyond the rendering's own
// use of it: take its window over, and change the texts' expressions and
// formats in the living report through Modify requests.
#pragma once

#include "platform/win/types.h"

class GraphModel;
class GraphValue;

// Makes the report when the chart has none (-1 when it still has none),
// moves its window under parent and gives it to the caller: the chart
// stops destroying it, and the next rendering makes a new report without
// touching this one. 0 with the window in *window.
int GraphGetTextReport(GraphModel* graph, HWND parent, HWND* window, int mode);
// Makes the report when the chart has none: 0 with its window, or -1 with
// null.
int GraphGetTextReportWindow(GraphModel* graph, HWND* window);
// The chart owns (and destroys) its report's window again: 0.
int GraphSetOwnsTextReport(GraphModel* graph);

// Gives the display field of text 1..9 a new expression in the living
// report: 0 taken as an expression, 1 taken as a text (an expression that
// does not compile shows as written), -1 refused (or no report, or a bad
// text).
int GraphModifyTextExpression(GraphModel* graph, int text, const char16_t* expression);
// Gives the display field of text 1..9 a new display format: 0, -1 refused
// (or no report, or a bad text).
int GraphModifyTextFormat(GraphModel* graph, int text, const char16_t* format);
// Sends every text's current expression in turn: 0, or -1 when one was
// refused outright.
int GraphModifyAllExpressions(GraphModel* graph);
// The value kind (1 text .. 5 time) of text 1..9's display field; -1 for
// another kind, a bad text or no report.
int GraphDisplayColumnKind(GraphModel* graph, int text);
// Every text's display format kind becomes its display field's value
// kind: 0, or -1 without report.
int GraphApplyDisplayColumnKinds(GraphModel* graph);
// Stores a value into a column of row 1: the value's store result, or -1
// without report.
int GraphStoreTextReportValue(GraphModel* graph, const GraphValue& value, int column);
