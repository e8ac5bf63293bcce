// How the tick labels of an axis fit along it. The layout measures the
// labels; when the widest does not fit the distance between two ticks (or
// the strip beside the plot), an automatically sized tick text is made
// smaller, down to a floor. Numbers and dates are shown whole or not at
// all: staggered on two lines, turned upright, then only every n-th one,
// unless the axis says which (displayeverynlabels). Names (categories,
// series) keep a label each where there is room for a few characters of
// each: wrapped, turned, or shortened with an ellipsis; only below that are
// every n-th shown, whole. The axis drawer places each label and leaves out
// one that would leave the chart or its strip or meet a label already
// placed.
#pragma once

#include "platform/win/types.h"

class GraphAxis;
class GraphModel;
class GraphText;
class GraphValue;

// The pixels between the two lines of staggered labels.
constexpr int graphStaggerGap = 3;

// The room left between two labels of a text: a third of its height, at
// least three pixels.
int GraphLabelGap(const GraphText* text);

// The distance between two ticks of an axis drawn over a length (0 when it
// has one label only): in the plot's model, and as the labels see it (on
// the screen, in a 3D chart's view).
double GraphModelTickPitch(const GraphModel* graph, const GraphAxis* axis, double length);
double GraphAxisTickPitch(const GraphModel* graph, const GraphAxis* axis, double length);
// Sets the share of their distances that the view of a 3D chart leaves
// between the ticks of its horizontal and vertical axes: true when that
// changed, and the chart is to be laid out again.
bool GraphFitLabelsToView(GraphModel* graph);

// Plans the tick labels of an axis drawn horizontally or not, its ticks
// pitch apart (0: no limit along it), its strip at most cap deep; sets the
// axis's fitEvery, fitMode and fitText, and the tick text's height when
// it sizes itself. again plans a second time in the same layout (with the
// distance known): the first plan's text height is where it starts, and its
// floor stays. The strip's depth the labels need, their tick marks
// included (0 for an axis drawn without labels).
int GraphFitAxisLabels(GraphModel* graph, GraphAxis* axis, HDC dc, bool horizontal, double pitch, int cap,
                       bool again = false);

// A label in at most room pixels (0: no limit) and lines lines: the cursor
// itself when it fits, else a new value in its place (the cursor deleted)
// of its text wrapped onto the lines, the last ending in an ellipsis.
GraphValue* GraphFittedLabel(GraphAxis* axis, GraphValue* cursor, HDC dc, int room, int lines);
