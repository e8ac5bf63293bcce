// The graph functions for series, data points, categories and axes: each
// finds its object by 1-based number (a category by value or position, an
// axis by GraphAxisId) and hands the work to the object. Results as for the
// graph-level functions: 0 done, 1 unchanged or refused by the chart type,
// -1 refused or not found, -2 a needed object missing. Changes mark the
// chart dirty.
#pragma once

#include <cstdint>

#include "graph/graph_engine.h"

class GraphModel;

// ---- series ----
int GraphSeriesCount(const GraphModel* graph);
// The series label's text, or null.
const char16_t* GraphGetSeriesName(const GraphModel* graph, int32_t series);
// The full name text the series was added with, or null.
const char16_t* GraphGetSeriesNameText(const GraphModel* graph, int32_t series);
int GraphSetSeriesNameText(GraphModel* graph, int32_t series, const char16_t* text);
int GraphRelabelSeries(GraphModel* graph, int32_t series, const char16_t* text);
int GraphGetSeriesSymbol(const GraphModel* graph, int32_t series, int32_t* symbol);
// 77 (a bitmap of the host's) is refused; 0 also when unchanged.
int GraphSetSeriesSymbol(GraphModel* graph, int32_t series, int32_t symbol);
// The named picture as the series' symbol (77): one of the engine's
// symbol pictures by name, else a picture file of the picture folders. A
// null name leaves no symbol; -1 without the series or when the picture
// does not load (no symbol then either).
int GraphSetSeriesBitmap(GraphModel* graph, int32_t series, const char16_t* name);
// Line style words: the style in the low byte, the width in the high byte.
int GraphGetSeriesLineStyle(const GraphModel* graph, int32_t series, uint8_t* style);
int GraphGetSeriesLineStyleWidth(const GraphModel* graph, int32_t series, uint8_t* style, uint8_t* width);
int GraphSetSeriesLineStyle(GraphModel* graph, int32_t series, uint16_t value);
// Styles 5 (none), 88 (as the series) and 99 (undefined) keep no width.
int GraphSetSeriesLineStyleWidth(GraphModel* graph, int32_t series, int style, int width);
int GraphGetSeriesOverlay(const GraphModel* graph, int32_t series, int32_t* flag);
// Line, Pie and Scatter charts keep no overlays (1, flag 0); an overlay
// series loses its line style and takes the symbol of its position.
int GraphSetSeriesOverlay(GraphModel* graph, int32_t series, int32_t flag);
int GraphGetSeriesLineColor(const GraphModel* graph, int32_t series, uint32_t* color);
int GraphSetSeriesLineColor(GraphModel* graph, int32_t series, uint32_t color);
// Fill colours by part: 0 colour, 1 back colour, 2 shade colour.
int GraphGetSeriesFillColor(const GraphModel* graph, int32_t series, int part, uint32_t* color);
int GraphSetSeriesFillColor(GraphModel* graph, int32_t series, int part, uint32_t color);
int GraphGetSeriesPattern(const GraphModel* graph, int32_t series, int16_t* pattern);
int GraphSetSeriesPattern(GraphModel* graph, int32_t series, int32_t pattern);
// The sum of the series' values (a value that is no number adds its
// point's position); 0 without the series.
double GraphGetSeriesTotal(const GraphModel* graph, int32_t series);
int GraphGetAllSeriesTotal(const GraphModel* graph, double* total);
int GraphApplySeriesTypeDefaults(GraphModel* graph);

// ---- data points ----
int GraphDataCount(const GraphModel* graph, int32_t series);
int GraphDeleteData(GraphModel* graph, int32_t series, int32_t point);
// 0 and nothing changed for a point past the series' end.
int GraphSetDataNull(GraphModel* graph, int32_t series, int32_t point);
// 1 also when the series or the point does not exist.
int GraphIsDataNull(const GraphModel* graph, int32_t series, int32_t point);
// The point's symbol, the series' for 88, 99 for a missing point.
int GraphGetDataSymbol(const GraphModel* graph, int32_t series, int32_t point, int32_t* symbol);
int GraphSetDataSymbol(GraphModel* graph, int32_t series, int32_t point, int32_t symbol);
// The named picture as the point's symbol, as GraphSetSeriesBitmap; -1
// also without the point.
int GraphSetDataBitmap(GraphModel* graph, int32_t series, int32_t point, const char16_t* name);
// The point's line style (the series' for 88; 99 for a missing point).
int GraphGetDataLineStyle(const GraphModel* graph, int32_t series, int32_t point, uint8_t* style);
int GraphGetDataLineStyleWidth(const GraphModel* graph, int32_t series, int32_t point, uint8_t* style,
                               uint8_t* width);
int GraphSetDataLineStyle(GraphModel* graph, int32_t series, int32_t point, uint16_t value);
int GraphSetDataLineStyleWidth(GraphModel* graph, int32_t series, int32_t point, int style, int width);
int GraphGetDataExplode(const GraphModel* graph, int32_t series, int32_t point, int32_t* percent);
// 0..500 percent of the radius; outside it -1 (the chart marked dirty).
int GraphSetDataExplode(GraphModel* graph, int32_t series, int32_t point, int32_t percent);
int GraphGetDataLineColor(const GraphModel* graph, int32_t series, int32_t point, uint32_t* color);
int GraphSetDataLineColor(GraphModel* graph, int32_t series, int32_t point, uint32_t color);
// Fill colours by part; a pie slice without colours of its own answers the
// palette colour of its position (its half as the shade).
int GraphGetDataFillColor(const GraphModel* graph, int32_t series, int32_t point, int part, uint32_t* color);
int GraphSetDataFillColor(GraphModel* graph, int32_t series, int32_t point, int part, uint32_t color);
int GraphGetDataPattern(const GraphModel* graph, int32_t series, int32_t point, int16_t* pattern);
int GraphSetDataPattern(GraphModel* graph, int32_t series, int32_t point, int32_t pattern);
// The point shares its series' colours again.
int GraphResetDataColors(GraphModel* graph, int32_t series, int32_t point);

// ---- categories ----
// -1 without a category list, -2 for a value that does not convert to the
// category axis's type; else the position (insert, find) or 0 (delete,
// which also removes the category's points from every series).
int GraphInsertCategory(GraphModel* graph, int32_t position, const GraphHostValue* value);
int GraphFindCategory(GraphModel* graph, const GraphHostValue* value);
int GraphDeleteCategory(GraphModel* graph, const GraphHostValue* value);
int GraphInsertCategoryText(GraphModel* graph, int32_t position, const char16_t* text);
int GraphFindCategoryText(GraphModel* graph, const char16_t* text);
int GraphDeleteCategoryText(GraphModel* graph, const char16_t* text);
int GraphFindOrInsertCategoryText(GraphModel* graph, const char16_t* text);
int GraphCategoryCount(const GraphModel* graph);
// A text category's own text; another category formatted into a shared
// buffer of 128 characters (valid until the next call); null without it.
const char16_t* GraphGetCategoryLabel(const GraphModel* graph, int32_t position);

// ---- axes ----
// The settings of an axis that are whole numbers, by their report keyword
// ("autoscale", "droplines", "frame", "displayeverynlabels",
// "majordivisions", "minordivisions", "majorgridline", "minorgridline",
// "majortic", "minortic", "originline", "primaryline", "secondaryline",
// "roundtounit", "scaletype", "scalevalue", "shadebackedge").
enum class GraphAxisSetting : int {
    autoscale,
    dropLines,
    frame,
    labelEvery,
    majorDivisions,
    minorDivisions,
    majorGrid,
    minorGrid,
    majorTick,
    minorTick,
    originLine,
    primaryLine,
    secondaryLine,
    roundToUnit,
    scaleType,
    scaleValue,
    shadeBackEdge,
};
// The setting of a keyword (exact), or -1.
int GraphAxisSettingOfKeyword(const char16_t* keyword);
// -1 for an axis outside 0..2 (getters: the value, -1 for a bad axis).
int32_t GraphGetAxisSetting(const GraphModel* graph, int axis, GraphAxisSetting setting);
// Marks the chart dirty first, except "displayeverynlabels" and
// "roundtounit", which change no scale; "roundtounit" takes the axis's
// own checks.
int GraphSetAxisSetting(GraphModel* graph, int axis, GraphAxisSetting setting, int32_t value);
// The number ends and the rounding: getters answer 0 for a bad axis.
double GraphGetAxisMinimum(const GraphModel* graph, int axis);
double GraphGetAxisMaximum(const GraphModel* graph, int axis);
double GraphGetAxisRoundTo(const GraphModel* graph, int axis);
int GraphSetAxisMinimum(GraphModel* graph, int axis, double value);
int GraphSetAxisMaximum(GraphModel* graph, int axis, double value);
int GraphSetAxisRange(GraphModel* graph, int axis, double minimum, double maximum);
int GraphSetAxisRoundTo(GraphModel* graph, int axis, double value);
// The axis title (also into the text report's label item when there is
// one): the title's result.
const char16_t* GraphGetAxisLabel(const GraphModel* graph, int axis);
