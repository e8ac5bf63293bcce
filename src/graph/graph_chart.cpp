/*
 * Forwards chart operations to the functions of one GraphModel, which each method reaches through
 * graph_. Make obtains a pool, then a model from it, then the chart object that owns both, and the
 * destructor releases the model before the pool. Setters for the chart as a whole hand their value
 * straight to a model function. Setters that write an axis field look the axis up by id, change it
 * and mark the chart dirty, except for the label interval. The two paint methods check their
 * target and area before the renderer sees them.
 */
#include "graph/graph_chart.h"

#include <new>

#include "graph/graph_axis.h"
#include "graph/graph_functions.h"
#include "graph/graph_model.h"
#include "graph/graph_render.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_types.h"
#include "platform/shr/pool.h"

EngineChart* EngineChart::Make(LXInstance* owner, HWND window, int32_t width, int32_t height) {
    // The pool comes first because the model is created from it; a failure here leaves nothing to
    // undo.
    shPool* pool = shPoolCreateSized("graph");
    if (pool == nullptr) return nullptr;
    GraphModel* graph = GraphCreateForObject(owner, pool, window, width, height);
    // The nothrow form of new gives null instead of throwing, so a failed allocation ends in the
    // same cleanup branch as a failed model.
    EngineChart* chart = graph != nullptr ? new (std::nothrow) EngineChart(pool, graph) : nullptr;
    // Either step may have failed. Without a model only the pool is released; with a model but no
    // chart, the model goes before the pool it was made from.
    if (chart == nullptr) {
        if (graph != nullptr) GraphDestroy(graph);
        shPoolDestroy(pool);
    }
    return chart;
}

// The order matters: the model was created from the pool, so the pool must still exist while the
// model is destroyed.
EngineChart::~EngineChart() {
    GraphDestroy(graph_);
    shPoolDestroy(pool_);
}

Graph* MakeEngineChart(LXInstance* owner, HWND window, int32_t width, int32_t height) {
    return EngineChart::Make(owner, window, width, height);
}

namespace {

// Changes one axis (nothing for another id) and marks the chart dirty.
template <class Change>
void OnAxis(GraphModel* graph, int axis, Change change) {
    if (GraphAxis* a = graph->Axis(axis)) {
        // The new value is not compared with the old one, so storing the same value again still
        // marks the chart dirty.
        change(*a);
        GraphMarkDirty(graph);
    }
}

// A line style, tick code or flag stored into an axis field.
void SetField(GraphModel* graph, int axis, int32_t GraphAxis::*field, int32_t value) {
    // The member pointer selects the field, so one helper serves the int32_t fields of GraphAxis.
    // A field of another type needs its own lambda through OnAxis, as the divisions and the
    // rounding value do.
    OnAxis(graph, axis, [&](GraphAxis& a) { a.*field = value; });
}

}  // namespace

void EngineChart::Reset(int selector) {
    GraphReset(graph_, selector);
}

void EngineChart::LoadSampleData(int withSeries) {
    GraphLoadSampleData(graph_, withSeries != 0);
}

int EngineChart::AddSeries(std::u16string_view name, int position) {
    // A string view need not end in a NUL, but the model function takes a plain pointer, so the
    // name is copied first. SetTitle and SetAxisLabel do the same.
    const std::u16string text(name);
    return GraphAddSeries(graph_, text.c_str(), position);
}

int EngineChart::InsertData(int series, int position, const GraphHostValue pair[2], int kind) {
    GraphSeries* s = graph_->Series(series);
    // A series number the model does not know gives -1; otherwise the result is whatever the
    // series reports for the insertion.
    return s != nullptr ? s->InsertDataFromHost(position, pair, kind) : -1;
}

int EngineChart::SetDataNull(int series, int point) {
    GraphSeries* s = graph_->Series(series);
    // Uses the same -1 as InsertData for an unknown series.
    return s != nullptr ? s->ClearPoint(point) : -1;
}

void EngineChart::SetSeriesDataType(int type) {
    GraphSetAxisDataType(graph_, graphAxisIdSeries, type);
}

void EngineChart::SetCategoryDataType(int type) {
    GraphSetAxisDataType(graph_, graphAxisIdCategory, type);
}

void EngineChart::SetValueDataType(int type) {
    GraphSetAxisDataType(graph_, graphAxisIdValue, type);
}

void EngineChart::SetType(int type) {
    GraphSetType(graph_, type, false);
}

void EngineChart::SetHostOption(int option) {
    GraphSetExtraValue(graph_, option);
}

void EngineChart::SetColor(uint32_t color) {
    GraphSetColor(graph_, color);
}

void EngineChart::SetBackColor(uint32_t color) {
    GraphSetBackColor(graph_, color);
}

void EngineChart::SetShadeColor(uint32_t color) {
    GraphSetShadeColor(graph_, color);
}

void EngineChart::SetPerspective(int16_t value) {
    GraphSetPerspective(graph_, value);
}

void EngineChart::SetRotation(int16_t value) {
    GraphSetRotation(graph_, value);
}

void EngineChart::SetDepth(int16_t value) {
    GraphSetDepth(graph_, value);
}

void EngineChart::SetElevation(int16_t value) {
    GraphSetElevation(graph_, value);
}

void EngineChart::SetSpacing(int32_t value) {
    GraphSetSpacing(graph_, value);
}

void EngineChart::SetOverlap(int32_t value) {
    GraphSetOverlap(graph_, value);
}

void EngineChart::SetTitle(std::u16string_view title) {
    const std::u16string text(title);
    GraphSetTitle(graph_, text.c_str());
}

void EngineChart::SetPlotNullData(int on) {
    GraphSetPlotNullData(graph_, on);
}

void EngineChart::SetLegendLocation(int location) {
    GraphSetLegendLocation(graph_, location);
}

void EngineChart::SetCategorySort(int sort) {
    GraphSetCategorySort(graph_, sort);
}

void EngineChart::SetSeriesSort(int sort) {
    GraphSetSeriesSort(graph_, sort);
}

void EngineChart::SetAxisAutoscale(int axis, int32_t value) {
    // This setter and those down to SetAxisScaleValue differ only in the field they name. The
    // value is stored without a range check, and an axis id the model lacks is ignored without any
    // sign to the caller.
    SetField(graph_, axis, &GraphAxis::autoscale, value);
}
void EngineChart::SetAxisDropLines(int axis, int style) {
    SetField(graph_, axis, &GraphAxis::dropLines, style);
}
void EngineChart::SetAxisFrame(int axis, int style) {
    SetField(graph_, axis, &GraphAxis::frame, style);
}
void EngineChart::SetAxisMajorGridLine(int axis, int style) {
    SetField(graph_, axis, &GraphAxis::majorGridLine, style);
}
void EngineChart::SetAxisMinorGridLine(int axis, int style) {
    SetField(graph_, axis, &GraphAxis::minorGridLine, style);
}
void EngineChart::SetAxisOriginLine(int axis, int style) {
    SetField(graph_, axis, &GraphAxis::originLine, style);
}
void EngineChart::SetAxisPrimaryLine(int axis, int style) {
    SetField(graph_, axis, &GraphAxis::primaryLine, style);
}
void EngineChart::SetAxisSecondaryLine(int axis, int style) {
    SetField(graph_, axis, &GraphAxis::secondaryLine, style);
}
void EngineChart::SetAxisMajorTic(int axis, int tic) {
    SetField(graph_, axis, &GraphAxis::majorTic, tic);
}
void EngineChart::SetAxisMinorTic(int axis, int tic) {
    SetField(graph_, axis, &GraphAxis::minorTic, tic);
}
void EngineChart::SetAxisShadeBackEdge(int axis, int32_t value) {
    SetField(graph_, axis, &GraphAxis::shadeBackEdge, value);
}
void EngineChart::SetAxisScaleType(int axis, int type) {
    SetField(graph_, axis, &GraphAxis::scaleType, type);
}
void EngineChart::SetAxisScaleValue(int axis, int value) {
    SetField(graph_, axis, &GraphAxis::scaleValue, value);
}

void EngineChart::SetAxisLabel(int axis, std::u16string_view label) {
    const std::u16string text(label);
    // Labels go through the model's own function and not through OnAxis, so no dirty mark is set
    // at this level.
    GraphSetAxisLabel(graph_, axis, text.c_str());
}

void EngineChart::SetAxisMajorDivisions(int axis, int32_t value) {
    // The cast keeps only the low 16 bits: 65541 would be stored as 5. Callers have to stay within
    // the int16_t range.
    OnAxis(graph_, axis, [&](GraphAxis& a) { a.majorDivisions = int16_t(value); });
}

void EngineChart::SetAxisMinorDivisions(int axis, int32_t value) {
    OnAxis(graph_, axis, [&](GraphAxis& a) { a.minorDivisions = int16_t(value); });
}

// Does its own lookup because OnAxis would add the dirty mark. The interval is cut to 16 bits like
// the divisions.
void EngineChart::SetAxisLabelEvery(int axis, int32_t value) {
    // Changes only which labels the next rendering shows: not dirty.
    if (GraphAxis* a = graph_->Axis(axis)) a->displayEveryNLabels = int16_t(value);
}

void EngineChart::SetAxisRoundTo(int axis, double value) {
    OnAxis(graph_, axis, [&](GraphAxis& a) { a.roundTo = value; });
}

void EngineChart::SetAxisRoundToUnit(int axis, int unit) {
    // The axis's own method takes the unit, and the chart is marked dirty whatever that method
    // makes of it.
    OnAxis(graph_, axis, [&](GraphAxis& a) { a.SetRoundToUnit(unit); });
}

void EngineChart::SetAxisMaximum(int axis, const double* value) {
    // A null pointer means that no bound was given: the axis keeps its maximum and the chart is
    // not marked dirty. The minimum and the date-time bounds follow the same rule.
    if (value != nullptr) OnAxis(graph_, axis, [&](GraphAxis& a) { a.SetMaximum(*value); });
}

void EngineChart::SetAxisMinimum(int axis, const double* value) {
    if (value != nullptr) OnAxis(graph_, axis, [&](GraphAxis& a) { a.SetMinimum(*value); });
}

void EngineChart::SetAxisRange(int axis, const double* minimum, const double* maximum) {
    // A range needs both ends. With one of them null neither is applied, so a caller with a single
    // bound must use SetAxisMinimum or SetAxisMaximum.
    if (minimum != nullptr && maximum != nullptr) {
        OnAxis(graph_, axis, [&](GraphAxis& a) { a.SetRange(*minimum, *maximum); });
    }
}

void EngineChart::SetAxisMaximumDateTime(int axis, const shDateTime* value) {
    if (value != nullptr) OnAxis(graph_, axis, [&](GraphAxis& a) { a.SetMaximumDateTime(*value); });
}

void EngineChart::SetAxisMinimumDateTime(int axis, const shDateTime* value) {
    if (value != nullptr) OnAxis(graph_, axis, [&](GraphAxis& a) { a.SetMinimumDateTime(*value); });
}

void EngineChart::SetAxisDateTimeRange(int axis, const shDateTime* minimum, const shDateTime* maximum) {
    if (minimum != nullptr && maximum != nullptr) {
        OnAxis(graph_, axis, [&](GraphAxis& a) { a.SetDateTimeRange(*minimum, *maximum); });
    }
}

void EngineChart::SetTextAttributes(int text, const GraphTextAttributes& a) {
    // Empty braces zero the whole record, so a field not filled below, such as the pattern of an
    // unknown text, goes out as zero or null.
    GraphTextRecord record{};
    record.textColor = a.textColor;
    record.backColor = a.backColor;
    record.autosize = a.autosize;
    record.alignment = a.alignment;
    record.font = a.font;
    // The record holds bare pointers into these two copies, so both must stay in scope until
    // GraphSetTextAttributes has returned.
    const std::u16string format(a.format);
    const std::u16string expression(a.displayExpression);
    // No format keeps the text's own; no expression leaves the default.
    record.format = format.empty() ? nullptr : format.c_str();
    // Unlike the format, an empty expression is passed as an empty string and not as null.
    record.expression = expression.c_str();
    GraphText* target = graph_->TextById(text);
    // The pattern does not come from the caller's attributes. It is read back from the text's
    // current set, because the record would otherwise carry 0; a text without a set does get 0.
    if (target != nullptr) record.pattern = int16_t(target->set() != nullptr ? target->set()->pattern() : 0);
    GraphSetTextAttributes(graph_, text, record);
}

void EngineChart::SetTextFontHeight(int text, int32_t height) {
    GraphSetTextFontHeight(graph_, text, height);
}

void EngineChart::Paint(HDC measure, HDC target, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Only the target and the extent are checked; the measuring context is passed on as it came,
    // even when null.
    if (target == nullptr || width <= 0 || height <= 0) return;
    GraphPaint(graph_, measure, target, x, y, width, height);
}

void EngineChart::PaintDirect(HDC measure, HDC target, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Same guard as Paint; the two differ only in the renderer function they call.
    if (target == nullptr || width <= 0 || height <= 0) return;
    GraphRenderDirect(graph_, measure, target, x, y, width, height);
}
