// Copying a chart's settings into another chart (what the property sheet
// applies from its working copy): each clears the target's rendered flag
// first and leaves it dirty. 0.
#pragma once

class GraphAxis;
class GraphModel;
class GraphText;
struct GraphAxisRecord;
struct GraphTextRecord;

// Type, spacing, overlap, the legend's texts (text ids 0 and 8), the pie
// labels' text (9), the legend location, the title and its text (1), the
// series sort (the series sorted again) and the category sort.
int GraphCopySettings(GraphModel* target, const GraphModel* source);
// Elevation and rotation (each kept within -90..90), perspective (1..100)
// and depth.
int GraphCopy3DView(GraphModel* target, const GraphModel* source);
// One axis's settings (GraphAxisId: 0 series, 1 category, 2 value) through
// the axis record; -1 for another id.
int GraphCopyAxisSettings(GraphModel* target, const GraphModel* source, int axis);
// A text record reads a self-sizing text's height as 0; written back so the
// text would lose the height it is measured and drawn by (its upper half
// cut off). These put the text's own height into the record: of one text,
// and of an axis's tick and title texts.
void GraphKeepTextHeight(const GraphText* text, GraphTextRecord* record);
void GraphKeepAxisTextHeights(const GraphAxis* axis, GraphAxisRecord* record);
