// How the tick labels of an axis fit along it, each shown whole or not at
// all. The layout measures the labels; when the widest does not fit the
// distance between two ticks (or the strip beside the plot), an
// automatically sized tick text is made smaller, down to a floor; labels
// along a horizontal axis that still do not fit are staggered on two lines
// or turned upright; and then only every n-th label is shown, unless the
// axis says which (displayeverynlabels). The axis drawer places each label
// and leaves out one that would leave the chart or its strip or meet a
// label already placed.
#pragma once

#include "platform/win/types.h"

class GraphAxis;
class GraphModel;

// The distance between two ticks of an axis drawn over a length (0 when it
// has one label only).
double GraphAxisTickPitch(const GraphModel* graph, const GraphAxis* axis, double length);

// Plans the tick labels of an axis drawn horizontally or not, its ticks
// pitch apart (0: no limit along it), its strip at most cap deep; sets the
// axis's fitEvery, fitMode and fitText, and the tick text's height when
// it sizes itself. again plans a second time in the same layout (with the
// distance known): the first plan's text height is where it starts, and its
// floor stays. The strip's depth the labels need, their tick marks
// included (0 for an axis drawn without labels).
int GraphFitAxisLabels(GraphModel* graph, GraphAxis* axis, HDC dc, bool horizontal, double pitch, int cap,
                       bool again = false);
