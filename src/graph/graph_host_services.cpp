/*
 * Turns a host's calls on one chart into operations on its graph model. Whole-chart settings
 * mostly go to engine functions, while calls on a series or point first look up the object by its
 * number and return an error code, null or a neutral value when it does not exist. Setters that
 * write model fields directly also mark the graph dirty. Host values are converted into temporary
 * graph values that are freed before the call returns. Texts, numbers and date-times handed back
 * by pointer may live in members of this object, so a later call can overwrite them.
 */
#include "graph/graph_host_services.h"

#include "graph/graph_axis.h"
#include "graph/graph_color.h"
#include "graph/graph_data_files.h"
#include "graph/graph_functions.h"
#include "graph/graph_legend.h"
#include "graph/graph_model.h"
#include "graph/graph_render.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_types.h"
#include "graph/graph_value.h"

namespace {

// The attribute holder of a point (point > 0) or of a series (point 0).
GraphAttributeHolder* HolderOf(GraphModel* graph, int series, int point) {
    GraphSeries* s = graph->Series(series);
    if (s == nullptr || point < 0) return nullptr;
    // The cast gives both branches a common pointer type; a series and a point are otherwise
    // unrelated pointers to the conditional operator.
    return point == 0 ? static_cast<GraphAttributeHolder*>(s) : s->Point(point);
}

// The style field (line style or symbol) of a series (point 0) or of one
// of its points: null when there is no such series or point.
template <class Field>
Field* StyleOf(GraphModel* graph, int series, int point, Field GraphSeries::*ofSeries,
               Field GraphDataPoint::*ofPoint) {
    GraphSeries* s = graph->Series(series);
    if (s == nullptr) return nullptr;
    if (point == 0) return &(s->*ofSeries);
    GraphDataPoint* p = s->Point(point);
    return p != nullptr ? &(p->*ofPoint) : nullptr;
}

}  // namespace

int EngineServices::LoadSampleData(int withSeries) {
    // Any non-zero flag counts as true.
    return GraphLoadSampleData(graph_, withSeries != 0);
}

int EngineServices::Paint(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) {
    // An empty rectangle or a missing device context is refused before the painter is reached.
    if (dc == nullptr || width <= 0 || height <= 0) return -1;
    return GraphPaint(graph_, dc, dc, x, y, width, height);
}

int EngineServices::CopyToClipboard() {
    return GraphCopyToClipboard(graph_);
}

int EngineServices::Reset(int selector) {
    return GraphReset(graph_, selector);
}

int EngineServices::SaveAs(const char16_t* fileName, int format, int formatWithHeaders, int encoding) {
    return GraphSaveAs(graph_, fileName, format, formatWithHeaders, encoding);
}

int EngineServices::SaveAsCounting(const char16_t* fileName, int format, int formatWithHeaders, int encoding,
                                   GraphSaveLoss* loss) {
    return GraphSaveAs(graph_, fileName, format, formatWithHeaders, encoding, loss);
}

int EngineServices::ImportFile(const GraphImportRequest& request) {
    return GraphImportFile(graph_, request);
}

int EngineServices::HitTest(POINT point, int* element, int* series, int* dataPoint) {
    return GraphHitTest(graph_, point, element, series, dataPoint);
}

int EngineServices::GetType() {
    return graph_->type;
}

void EngineServices::SetType(int type) {
    GraphSetType(graph_, type, false);
}

const char16_t* EngineServices::GetTitle() {
    // Null can mean either that there is no title object or that its label has no text block yet.
    return graph_->title != nullptr ? graph_->title->label().text() : nullptr;
}

void EngineServices::SetTitle(const char16_t* title) {
    GraphSetTitle(graph_, title);
}

uint32_t EngineServices::GetColor() {
    return graph_->Color();
}

void EngineServices::SetColor(uint32_t color) {
    GraphSetColor(graph_, color);
}

uint32_t EngineServices::GetBackColor() {
    return graph_->BackColor();
}

void EngineServices::SetBackColor(uint32_t color) {
    GraphSetBackColor(graph_, color);
}

uint32_t EngineServices::GetShadeColor() {
    return graph_->ShadeColor();
}

void EngineServices::SetShadeColor(uint32_t color) {
    GraphSetShadeColor(graph_, color);
}

int EngineServices::GetHostOption() {
    return graph_->extraValue;
}

void EngineServices::SetHostOption(int option) {
    GraphSetExtraValue(graph_, option);
}

int32_t EngineServices::GetOverlap() {
    return GraphGetOverlap(graph_);
}

void EngineServices::SetOverlap(int32_t value) {
    GraphSetOverlap(graph_, value);
}

int32_t EngineServices::GetSpacing() {
    return GraphGetSpacing(graph_);
}

void EngineServices::SetSpacing(int32_t value) {
    GraphSetSpacing(graph_, value);
}

int16_t EngineServices::GetElevation() {
    // The model's value is narrowed to the 16 bits of the host interface, as in the rotation,
    // perspective and depth getters.
    return int16_t(graph_->GetElevation());
}

void EngineServices::SetElevation(int16_t value) {
    GraphSetElevation(graph_, value);
}

int16_t EngineServices::GetRotation() {
    return int16_t(graph_->GetRotation());
}

void EngineServices::SetRotation(int16_t value) {
    GraphSetRotation(graph_, value);
}

int16_t EngineServices::GetPerspective() {
    return int16_t(graph_->GetPerspective());
}

void EngineServices::SetPerspective(int16_t value) {
    GraphSetPerspective(graph_, value);
}

int16_t EngineServices::GetDepth() {
    return int16_t(GraphGetDepth(graph_));
}

void EngineServices::SetDepth(int16_t value) {
    GraphSetDepth(graph_, value);
}

int EngineServices::GetSeriesSort() {
    return graph_->seriesSort;
}

void EngineServices::SetSeriesSort(int sort) {
    GraphSetSeriesSort(graph_, sort);
}

int EngineServices::GetCategorySort() {
    return graph_->categories->sortOrder;
}

void EngineServices::SetCategorySort(int sort) {
    GraphSetCategorySort(graph_, sort);
}

int16_t EngineServices::GetPlotNullData() {
    return int16_t(graph_->plotNullData);
}

int EngineServices::SetPlotNullData(int on) {
    return GraphSetPlotNullData(graph_, on);
}

int EngineServices::GetLegendLocation() {
    // A chart without a legend object reports location 0.
    return graph_->legend != nullptr ? graph_->legend->location : 0;
}

void EngineServices::SetLegendLocation(int location) {
    GraphSetLegendLocation(graph_, location);
}

int EngineServices::GetTextAttributes(int text, void* attributes) {
    // The untyped pointer must refer to a GraphTextRecord; nothing here can check its type or
    // size.
    return GraphGetTextAttributes(graph_, text, static_cast<GraphTextRecord*>(attributes));
}

void EngineServices::SetTextAttributes(int text, const void* attributes) {
    if (attributes != nullptr) GraphSetTextAttributes(graph_, text, *static_cast<const GraphTextRecord*>(attributes));
}

int EngineServices::GetAxisAttributes(int axis, void* attributes) {
    GraphAxis* a = graph_->Axis(axis);
    if (a == nullptr || attributes == nullptr) return -1;
    return a->GetAttributes(static_cast<GraphAxisRecord*>(attributes));
}

void EngineServices::SetAxisAttributes(int axis, const void* attributes) {
    GraphAxis* a = graph_->Axis(axis);
    if (a == nullptr || attributes == nullptr) return;
    // Marked only after both checks, so a call with an unknown axis or no record causes no redraw
    // work.
    GraphMarkDirty(graph_);
    a->SetAttributes(*static_cast<const GraphAxisRecord*>(attributes));
}

// Converts with the category axis's value text and then checks that the kind suits the axis. The
// caller owns the result and must pass it to HeapDelete; null covers both a failed conversion and
// a wrong kind.
GraphValue* EngineServices::CategoryValue(const GraphHostValue* value) {
    GraphValue* v = nullptr;
    if (GraphConvertHostValue(graph_, graph_->categoryAxis->valueText, value, &v) != 0) return nullptr;
    if (GraphCheckAxisKind(graph_, graphAxisIdCategory, v->Kind()) != 0) {
        // The conversion succeeded, so the rejected value still has to be freed here.
        HeapDelete(v);
        return nullptr;
    }
    return v;
}

int EngineServices::InsertCategory(int position, const GraphHostValue* value) {
    GraphValue* v = CategoryValue(value);
    if (v == nullptr) return -2;
    const int result = graph_->categories->Insert(v, position, true);
    // The value is a temporary of this call and is freed whether or not the insertion worked, so
    // -2 stands for an unusable value and other results come from the category list.
    HeapDelete(v);
    return result;
}

int EngineServices::DeleteCategory(const GraphHostValue* value) {
    GraphValue* v = nullptr;
    // Unlike insertion, deleting and finding do not check the kind against the axis; the value is
    // only used to search.
    if (GraphConvertHostValue(graph_, graph_->categoryAxis->valueText, value, &v) != 0) return -2;
    const int result = graph_->categories->Delete(v);
    HeapDelete(v);
    return result;
}

int EngineServices::FindCategory(const GraphHostValue* value) {
    GraphValue* v = nullptr;
    if (GraphConvertHostValue(graph_, graph_->categoryAxis->valueText, value, &v) != 0) return -2;
    const int result = graph_->categories->Find(v);
    HeapDelete(v);
    return result;
}

int EngineServices::CategoryCount() {
    return graph_->categories->Count();
}

const char16_t* EngineServices::GetCategoryLabel(int category) {
    const GraphValue* v = graph_->categories->At(category);
    if (v == nullptr) return nullptr;
    // A text category returns the label's own characters without copying, with "" for a label that
    // has no block. Null is thus left to mean that there is no such category.
    if (v->Kind() == graphKindText) {
        return static_cast<const GraphLabel*>(v)->label().text() != nullptr
                   ? static_cast<const GraphLabel*>(v)->label().text()
                   : u"";
    }
    char16_t buffer[128] = {};
    const_cast<GraphValue*>(v)->Format(buffer, 128, nullptr);
    // Other kinds are formatted into a local buffer and kept in label_, so the pointer holds only
    // until label_ is next written, here or in GetDataValueObject.
    label_ = buffer;
    return label_.c_str();
}

int EngineServices::InsertData(int series, int position, const GraphHostValue* values, int count) {
    GraphSeries* s = graph_->Series(series);
    return s != nullptr ? s->InsertDataFromHost(position, values, count) : -1;
}

int EngineServices::SetData(int series, int point, const GraphHostValue* values, int count) {
    GraphSeries* s = graph_->Series(series);
    return s != nullptr ? s->SetDataFromHost(point, values, count) : -1;
}

int EngineServices::AddSeries(const char16_t* name, int position) {
    return GraphAddSeries(graph_, name, position);
}

int EngineServices::DeleteSeries(int series) {
    return GraphDeleteSeries(graph_, series);
}

int EngineServices::FindSeries(const char16_t* name) {
    return GraphFindSeries(graph_, name);
}

int EngineServices::SeriesCount() {
    return graph_->SeriesCount();
}

const char16_t* EngineServices::GetSeriesName(int series) {
    const GraphSeries* s = graph_->Series(series);
    if (s == nullptr || s->nameLabel == nullptr) return nullptr;
    // An unnamed series gives "", while null means that the series or its label does not exist.
    return s->nameLabel->label().text() != nullptr ? s->nameLabel->label().text() : u"";
}

int EngineServices::PointCount(int series) {
    const GraphSeries* s = graph_->Series(series);
    // -1 tells a missing series from one without points, which gives 0.
    return s != nullptr ? s->PointCount() : -1;
}

int EngineServices::DeleteDataPoint(int series, int point) {
    GraphSeries* s = graph_->Series(series);
    if (s == nullptr) return -1;
    const int result = s->DeletePoint(point);
    // A refused deletion changed nothing, so the graph is marked only on success.
    if (result == 0) GraphMarkDirty(graph_);
    return result;
}

double EngineServices::GetDataValue(int series, int point, int selector) {
    const GraphSeries* s = graph_->Series(series);
    if (s == nullptr) return 0;
    // Selector 2 returns the series number itself, 1 the point's value, and anything else falls
    // through to the x value.
    if (selector == 2) return series;
    if (selector == 1) return s->PointValue(point);
    const GraphDataPoint* p = s->Point(point);
    const GraphValue* x = p != nullptr ? p->x : nullptr;
    // Outside scatter charts a point without its own x takes the category at the same position.
    if (x == nullptr && graph_->baseType != graphBaseScatter) x = graph_->categories->At(point);
    double n = 0;
    // An x that is absent or has no numeric form is replaced by the point's position, so point 3
    // then gives 3.0.
    return x != nullptr && x->GetNumber(&n) == 0 ? n : double(point);
}

int32_t EngineServices::GetDataLong(int series, int point, int selector) {
    // The conversion drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    return int32_t(GetDataValue(series, point, selector));
}

int EngineServices::GetDataValueObject(int series, int point, int selector, GraphHostValue* value) {
    GraphSeries* s = graph_->Series(series);
    if (s == nullptr || value == nullptr) return -1;
    // Here the series number is the return value itself and the host value is left untouched.
    if (selector == 2) return series;
    if (selector != 0 && selector != 1) return -1;
    const GraphDataPoint* p = s->Point(point);
    GraphValue* v = p == nullptr ? nullptr : selector == 0 ? p->x : p->y;
    // The category stands in for a missing x as in GetDataValue, but there is no further fallback
    // to the position: without a value the call fails.
    if (v == nullptr && selector == 0 && graph_->baseType != graphBaseScatter) {
        v = const_cast<GraphValue*>(graph_->categories->At(point));
    }
    if (v == nullptr) return -1;
    switch (v->Kind()) {
    case graphKindText: {
        const char16_t* text = nullptr;
        v->GetText(&text);
        // The host value carries only a pointer, so the data is kept in label_, number_ or
        // dateTime_. A host must use or copy it before asking for another value of the same kind.
        label_ = text != nullptr ? text : u"";
        *value = GraphHostValue{label_.c_str(), graphValueFlags, graphValueText};
        break;
    }
    case graphKindNumber:
        v->GetNumber(&number_);
        *value = GraphHostValue{&number_, graphValueFlags, graphValueDouble};
        break;
    // Kinds other than text and number are read as a date-time, and the type tag then tells the
    // host whether it is a date, a time or both.
    default:
        v->GetDateTime(&dateTime_);
        *value = GraphHostValue{&dateTime_, graphValueFlags,
                                uint16_t(v->Kind() == graphKindDate   ? graphValueDate
                                         : v->Kind() == graphKindTime ? graphValueTime
                                                                      : graphValueDateTime)};
        break;
    }
    return 0;
}

int EngineServices::GetColor(int series, int point, int kind, uint32_t* color) {
    GraphAttributeHolder* h = HolderOf(graph_, series, point);
    if (h == nullptr || color == nullptr) return -1;
    switch (kind) {
    case 0: *color = h->Color(); return 0;
    case 1: *color = h->BackColor(); return 0;
    case 2: *color = h->ShadeColor(); return 0;
    case 3: {
        // The holder was found, so the series exists and needs no second null check.
        GraphSeries* s = graph_->Series(series);
        *color = point == 0 && s->lineSet != nullptr ? s->lineSet->color()->GetColor() : h->Color();
        return 0;
    }
    default: return -1;
    }
}

int EngineServices::SetColor(int series, int point, int kind, uint32_t color) {
    GraphAttributeHolder* h = HolderOf(graph_, series, point);
    if (h == nullptr) return -1;
    int result = -1;
    switch (kind) {
    case 0: result = h->SetColor(color); break;
    case 1: result = h->SetBackColor(color); break;
    case 2: result = h->SetShadeColor(color); break;
    case 3: {
        GraphSeries* s = graph_->Series(series);
        if (point == 0) {
            if (s->lineSet == nullptr && s->set() != nullptr) {
                // The first change of a series' line colour makes a separate copy of its attribute
                // set. Setting the colour in the shared set instead would also change the series'
                // ordinary colour.
                s->lineSet = HeapNewLike<GraphAttributeSet>(s, *s->set());
                // Records that the copy belongs to this series; the flag stays 0 when the
                // allocation failed.
                s->ownsLineSet = s->lineSet != nullptr ? 1 : 0;
            }
            result = s->lineSet != nullptr ? s->lineSet->color()->SetColor(color) : -1;
        } else {
            // Points have no line set here, so for them kind 3 acts like kind 0.
            result = h->SetColor(color);
        }
        break;
    }
    // An unknown kind leaves before the graph is marked dirty, while a known kind marks it even
    // when the holder refuses the colour.
    default: return -1;
    }
    GraphMarkDirty(graph_);
    return result;
}

int EngineServices::GetLineStyle(int series, int point, uint16_t* word) {
    // Only the low 16 bits of the stored style reach the host.
    const uint32_t* style = StyleOf(graph_, series, point, &GraphSeries::lineStyle, &GraphDataPoint::lineStyle);
    if (style == nullptr || word == nullptr) return -1;
    *word = uint16_t(*style);
    return 0;
}

int EngineServices::SetLineStyle(int series, int point, uint16_t word) {
    // Point 0 writes the series' own field and does not touch the fields of its points.
    uint32_t* style = StyleOf(graph_, series, point, &GraphSeries::lineStyle, &GraphDataPoint::lineStyle);
    if (style == nullptr) return -1;
    *style = word;
    GraphMarkDirty(graph_);
    return 0;
}

int EngineServices::GetFillPattern(int series, int point, int16_t* pattern) {
    GraphAttributeHolder* h = HolderOf(graph_, series, point);
    // The pattern is read from the attribute set, so a holder without one is an error and not
    // pattern 0.
    if (h == nullptr || pattern == nullptr || h->set() == nullptr) return -1;
    *pattern = int16_t(h->set()->pattern());
    return 0;
}

int EngineServices::SetFillPattern(int series, int point, int16_t pattern) {
    GraphAttributeHolder* h = HolderOf(graph_, series, point);
    if (h == nullptr) return -1;
    const int result = h->SetPattern(pattern);
    GraphMarkDirty(graph_);
    return result;
}

int EngineServices::GetSymbol(int series, int point, int16_t* symbol) {
    const int32_t* code = StyleOf(graph_, series, point, &GraphSeries::symbol, &GraphDataPoint::symbol);
    if (code == nullptr || symbol == nullptr) return -1;
    *symbol = int16_t(*code);
    return 0;
}

int EngineServices::SetSymbol(int series, int point, int16_t symbol) {
    int32_t* code = StyleOf(graph_, series, point, &GraphSeries::symbol, &GraphDataPoint::symbol);
    // The lookup serves only to prove that the series or point exists; the change itself goes
    // through the series' SetSymbol. Code 77 is refused for both.
    if (code == nullptr || symbol == 77) return -1;
    GraphMarkDirty(graph_);
    return graph_->Series(series)->SetSymbol(point, symbol);
}

int EngineServices::GetPieExplode(int series, int point, int32_t* percent) {
    GraphSeries* s = graph_->Series(series);
    if (s == nullptr || percent == nullptr) return -1;
    // Point 0 reads the first point as the sample for the whole series, so a series without points
    // fails.
    const GraphDataPoint* p = s->Point(point > 0 ? point : 1);
    if (p == nullptr) return -1;
    *percent = p->explode;
    return 0;
}

int EngineServices::SetPieExplode(int series, int point, int32_t percent) {
    GraphSeries* s = graph_->Series(series);
    if (s == nullptr) return -1;
    if (point == 0) {
        // Point 0 writes the value to each point separately, since the series stores none of its
        // own. Points added later are not covered, and a series without points still returns 0.
        for (int32_t i = 1; i <= s->PointCount(); ++i) {
            if (GraphDataPoint* p = s->Point(i)) p->explode = percent;
        }
    } else {
        GraphDataPoint* p = s->Point(point);
        if (p == nullptr) return -1;
        p->explode = percent;
    }
    GraphMarkDirty(graph_);
    return 0;
}

int EngineServices::GetOverlay(int series, int32_t* flag) {
    const GraphSeries* s = graph_->Series(series);
    if (s == nullptr || flag == nullptr) return -1;
    *flag = s->overlay;
    return 0;
}

int EngineServices::SetOverlay(int series, int32_t flag) {
    GraphSeries* s = graph_->Series(series);
    if (s == nullptr) return -1;
    const int result = s->SetOverlay(flag);
    GraphMarkDirty(graph_);
    return result;
}

int EngineServices::ResetDataStyle(int series, int point) {
    GraphSeries* s = graph_->Series(series);
    if (s == nullptr) return -1;
    if (point == 0) {
        // Point 0 recolours through the whole graph, not just the given series; the series number
        // is only checked for existence.
        GraphRecolorSeries(graph_);
        return 0;
    }
    GraphDataPoint* p = s->Point(point);
    if (p == nullptr) return -1;
    // The point goes back to its series' attribute set, so colours and pattern follow the series
    // again. Symbol, line style and explosion are stored in the point itself and have to be reset
    // one by one.
    p->UseSet(s->set(), false);
    p->symbol = 88;
    p->lineStyle = 88;
    p->explode = 0;
    GraphMarkDirty(graph_);
    return 0;
}
