// Chart types: the seventeen types with their base types and flags, the
// change of type with its defaults (3D view, legend side, legend
// expression, axis defaults), the names of the types and the design-time
// sample data a chart shows while it has no real data.
#pragma once

class GraphModel;

// 1 when unchanged, else 0 (the sample is loaded again; with fixedSample
// the fixed-names sample).
int GraphSetType(GraphModel* graph, int type, bool fixedSample);
// 0, or -1 for a stored type above 16.
int GraphApplyTypeDefaults(GraphModel* graph);
// The name of a type 0..17 (17 "Invalid"); null for other codes.
const char16_t* GraphGetTypeName(int type);
// The code for 0..16, 88 for anything else.
int GraphValidateType(int type);
// The base type of a type 0..16 (-1 for another code).
int GraphBaseTypeOf(int type);
// The numbered sample ("Series 1" .. "Series 3", categories A..E).
int GraphLoadSampleData(GraphModel* graph, bool threeSeries);
// The fixed-names sample (one series for pies).
int GraphLoadFixedSampleData(GraphModel* graph);
// A 3D chart's axis tick texts that size themselves scaled with the 3D
// view: their font heights times (the view's scale + 2) / 3. 0.
int GraphScale3DAxisTexts(GraphModel* graph);
