/*
 * Reads and changes a chart's series, data points, categories and axes through plain functions
 * that take the graph and an index. Series and point lookups go through SeriesOf and PointOf, axis
 * lookups through AxisOf, so a null graph and a missing object end in the same null test. What is
 * found is then changed in place or through its own method, with GraphMarkDirty called where the
 * change affects the drawing. Inherited symbols and line styles are resolved when they are read,
 * so a later change to a series shows in the points that follow it. Category calls on host values
 * build a temporary GraphValue, hand it to the category list and free it again.
 */
#include "graph/graph_series_functions.h"

#include <cstring>

#include "graph/graph_attributes.h"
#include "graph/graph_axis.h"
#include "graph/graph_color.h"
#include "graph/graph_model.h"
#include "graph/graph_names.h"
#include "graph/graph_series.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_value.h"

namespace {

// Accepts a null graph, so callers need a single null test for both a missing graph and a missing
// series.
GraphSeries* SeriesOf(const GraphModel* graph, int32_t series) {
    return graph != nullptr ? graph->Series(series) : nullptr;
}

// Null when the graph, the series or the point is missing. Callers that must tell a missing series
// from a missing point look the two up separately.
GraphDataPoint* PointOf(const GraphModel* graph, int32_t series, int32_t point) {
    GraphSeries* s = SeriesOf(graph, series);
    return s != nullptr ? s->Point(point) : nullptr;
}

// A style word without a width for the codes that mean no line.
uint16_t StyleWord(int style, int width) {
    // These three codes must stay bare: GraphGetDataLineStyleWidth compares the whole word with
    // 88, so a width in the high byte would stop a point from following its series.
    if (style == 5 || style == 88 || style == 99) return uint16_t(style);
    // Style in the low byte, width in the high byte: style 2 with width 3 gives 0x0302, which is
    // 770. Only the low 8 bits of the width survive.
    return uint16_t((style & 0xFF) | (uint16_t(width) << 8));
}

// Part 0 is the main colour, 1 the background, 2 the shade. Another part answers -1 and changes
// nothing.
int SetPart(GraphAttributeHolder* holder, int part, uint32_t color) {
    switch (part) {
    case 0: return holder->SetColor(color);
    case 1: return holder->SetBackColor(color);
    case 2: return holder->SetShadeColor(color);
    default: return -1;
    }
}

// Unlike SetPart, this has no failure answer: a part other than 0 or 1 reads the shade colour.
uint32_t GetPart(const GraphAttributeHolder* holder, int part) {
    switch (part) {
    case 0: return holder->Color();
    case 1: return holder->BackColor();
    default: return holder->ShadeColor();
    }
}

}  // namespace

// ---- series ----

int GraphSeriesCount(const GraphModel* graph) {
    // A missing graph or series list counts as 0, which lets the loops over all series run on a
    // null graph without a test of their own.
    return graph != nullptr && graph->seriesList != nullptr ? graph->SeriesCount() : 0;
}

// The text of the name label, not the name field that GraphGetSeriesNameText reads; the two can
// differ. Null means no series or no label, an empty string a label without text. The pointer is
// into the label's own storage, so the caller must not free it.
const char16_t* GraphGetSeriesName(const GraphModel* graph, int32_t series) {
    const GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr || s->nameLabel == nullptr) return nullptr;
    return s->nameLabel->label().text() != nullptr ? s->nameLabel->label().text() : u"";
}

const char16_t* GraphGetSeriesNameText(const GraphModel* graph, int32_t series) {
    const GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return nullptr;
    return s->name.text() != nullptr ? s->name.text() : u"";
}

// Changes the name field alone. The name label keeps its text, and the series keeps its place in
// the list even when the list is sorted by name.
int GraphSetSeriesNameText(GraphModel* graph, int32_t series, const char16_t* text) {
    GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr || text == nullptr) return -1;
    s->name.Assign(text);
    GraphMarkDirty(graph);
    return 0;
}

int GraphRelabelSeries(GraphModel* graph, int32_t series, const char16_t* text) {
    GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -1;
    GraphMarkDirty(graph);
    return s->SetLabel(text);
}

// -1 reports a missing output pointer and -2 a missing series; the output is left untouched in
// both cases. The line style, overlay and line colour getters for series use the same codes.
int GraphGetSeriesSymbol(const GraphModel* graph, int32_t series, int32_t* symbol) {
    if (symbol == nullptr) return -1;
    const GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -2;
    *symbol = s->symbol;
    return 0;
}

int GraphSetSeriesSymbol(GraphModel* graph, int32_t series, int32_t symbol) {
    GraphSeries* s = SeriesOf(graph, series);
    // Code 77 needs a picture name along with it, so it can only be set through
    // GraphSetSeriesBitmap.
    if (s == nullptr || symbol == 77) return -1;
    // The bitmap follows the new code when the series is next drawn.
    return s->SetSymbol(0, symbol);
}

int GraphSetSeriesBitmap(GraphModel* graph, int32_t series, const char16_t* name) {
    GraphSeries* s = SeriesOf(graph, series);
    return s != nullptr ? s->SetCustomSymbol(0, name) : -1;
}

int GraphGetSeriesLineStyle(const GraphModel* graph, int32_t series, uint8_t* style) {
    uint8_t width = 0;
    return GraphGetSeriesLineStyleWidth(graph, series, style, &width);
}

// Splits the stored word into its bytes: 0x0302 gives style 2 and width 3. A bare code such as 5
// gives width 0.
int GraphGetSeriesLineStyleWidth(const GraphModel* graph, int32_t series, uint8_t* style, uint8_t* width) {
    if (style == nullptr || width == nullptr) return -1;
    const GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -2;
    *style = uint8_t(s->lineStyle & 0xFF);
    *width = uint8_t((s->lineStyle >> 8) & 0xFF);
    return 0;
}

// Takes the word already packed, style low and width high, and stores it unchecked;
// GraphSetSeriesLineStyleWidth does the packing.
int GraphSetSeriesLineStyle(GraphModel* graph, int32_t series, uint16_t value) {
    GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -1;
    s->lineStyle = value;
    GraphMarkDirty(graph);
    return 0;
}

int GraphSetSeriesLineStyleWidth(GraphModel* graph, int32_t series, int style, int width) {
    return GraphSetSeriesLineStyle(graph, series, StyleWord(style, width));
}

int GraphGetSeriesOverlay(const GraphModel* graph, int32_t series, int32_t* flag) {
    if (flag == nullptr) return -1;
    const GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -2;
    *flag = s->overlay;
    return 0;
}

int GraphSetSeriesOverlay(GraphModel* graph, int32_t series, int32_t flag) {
    GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -1;
    const int base = graph->baseType;
    GraphMarkDirty(graph);
    // Line, pie and scatter charts hold no overlay series: the flag is forced to 0 and the answer
    // is 1, which is neither success (0) nor a missing series (-1).
    if (base == graphBaseLine || base == graphBasePie || base == graphBaseScatter) {
        s->overlay = 0;
        return 1;
    }
    s->overlay = flag != 0 ? 1 : 0;
    // Turning the overlay on replaces the series' line style and symbol. Turning it off clears
    // only the flag and does not bring the earlier style and symbol back.
    if (flag != 0) {
        s->lineStyle = 0;
        // Cycles through symbols 1 to 13 by series position: series 1 gets 1, series 13 gets 13
        // and series 14 starts again at 1.
        s->symbol = (series - 1) % 13 + 1;
    }
    return 0;
}

int GraphGetSeriesLineColor(const GraphModel* graph, int32_t series, uint32_t* color) {
    if (color == nullptr) return -1;
    GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -2;
    // Until a line set exists, lines take the colour of the series' general set. With neither set
    // the colour reads as 0 and the call still succeeds.
    GraphAttributeSet* set = s->lineSet != nullptr ? s->lineSet : s->set();
    *color = set != nullptr ? set->color()->GetColor() : 0;
    return 0;
}

int GraphSetSeriesLineColor(GraphModel* graph, int32_t series, uint32_t color) {
    GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -1;
    // The first line colour gives the series a line set copied from its general set. Without that
    // copy, colouring the line would recolour the fill too. The series is noted as the owner of
    // the copy.
    if (s->lineSet == nullptr && s->set() != nullptr) {
        s->lineSet = HeapNewLike<GraphAttributeSet>(s, *s->set());
        s->ownsLineSet = s->lineSet != nullptr ? 1 : 0;
    }
    // Reached with null when the series had no set to copy or the copy could not be made; nothing
    // has changed by then.
    if (s->lineSet == nullptr) return -1;
    GraphMarkDirty(graph);
    return s->lineSet->color()->SetColor(color);
}

// The part follows GetPart, so an unknown part yields the shade colour and 0, while
// GraphSetSeriesFillColor refuses it with -1.
int GraphGetSeriesFillColor(const GraphModel* graph, int32_t series, int part, uint32_t* color) {
    const GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr || color == nullptr) return -1;
    *color = GetPart(s, part);
    return 0;
}

int GraphSetSeriesFillColor(GraphModel* graph, int32_t series, int part, uint32_t color) {
    GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -1;
    GraphMarkDirty(graph);
    return SetPart(s, part, color);
}

// A series without an attribute set reads as pattern 0, but GraphSetSeriesPattern refuses such a
// series.
int GraphGetSeriesPattern(const GraphModel* graph, int32_t series, int16_t* pattern) {
    const GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr || pattern == nullptr) return -1;
    *pattern = int16_t(s->set() != nullptr ? s->set()->pattern() : 0);
    return 0;
}

int GraphSetSeriesPattern(GraphModel* graph, int32_t series, int32_t pattern) {
    GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr || s->set() == nullptr) return -1;
    GraphMarkDirty(graph);
    return s->SetPattern(pattern);
}

// A missing series totals 0, the same answer as a series whose values add up to 0.
double GraphGetSeriesTotal(const GraphModel* graph, int32_t series) {
    const GraphSeries* s = SeriesOf(graph, series);
    return s != nullptr ? s->Sum() : 0;
}

// The answer is 0 even when total is null or there are no series; in the latter case total
// receives 0.
int GraphGetAllSeriesTotal(const GraphModel* graph, double* total) {
    double sum = 0;
    for (int32_t i = 1; i <= GraphSeriesCount(graph); ++i) sum += GraphGetSeriesTotal(graph, i);
    if (total != nullptr) *total = sum;
    return 0;
}

int GraphApplySeriesTypeDefaults(GraphModel* graph) {
    // The position is passed along because the defaults are applied per series index, counted from
    // 1.
    for (int32_t i = 1; i <= GraphSeriesCount(graph); ++i) {
        if (GraphSeries* s = graph->Series(i)) s->ApplyTypeDefaults(i);
    }
    return 0;
}

// ---- data points ----

int GraphDataCount(const GraphModel* graph, int32_t series) {
    const GraphSeries* s = SeriesOf(graph, series);
    return s != nullptr ? s->PointCount() : -1;
}

// Removes the point itself, where GraphSetDataNull keeps its slot and only empties it. The point
// is looked up first so that an empty or missing slot answers -1.
int GraphDeleteData(GraphModel* graph, int32_t series, int32_t point) {
    GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr || s->Point(point) == nullptr) return -1;
    s->DeletePoint(point);
    GraphMarkDirty(graph);
    return 0;
}

int GraphSetDataNull(GraphModel* graph, int32_t series, int32_t point) {
    GraphSeries* s = SeriesOf(graph, series);
    if (point < 1 || s == nullptr) return -1;
    GraphDataPoint* p = s->Point(point);
    // A missing point already counts as null, so this is a success with nothing to redraw. Only an
    // index below 1 or a missing series is an error.
    if (p == nullptr) return 0;
    p->Clear();
    GraphMarkDirty(graph);
    return 0;
}

// A missing series or point reads as null (1), so callers need not check existence before asking.
int GraphIsDataNull(const GraphModel* graph, int32_t series, int32_t point) {
    const GraphDataPoint* p = PointOf(graph, series, point);
    return p != nullptr ? p->null : 1;
}

int GraphGetDataSymbol(const GraphModel* graph, int32_t series, int32_t point, int32_t* symbol) {
    if (symbol == nullptr) return -1;
    const GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -2;
    // Missing points read as 99, no symbol. A point holding 88 answers with the series' symbol:
    // with series symbol 3 it gives 3, so the caller never sees the point's 88.
    const GraphDataPoint* p = s->Point(point);
    *symbol = p == nullptr ? 99 : p->symbol == 88 ? s->symbol : p->symbol;
    return 0;
}

int GraphSetDataSymbol(GraphModel* graph, int32_t series, int32_t point, int32_t symbol) {
    GraphDataPoint* p = PointOf(graph, series, point);
    if (p == nullptr || symbol == 77) return -1;
    GraphMarkDirty(graph);
    return SeriesOf(graph, series)->SetSymbol(point, symbol);
}

int GraphSetDataBitmap(GraphModel* graph, int32_t series, int32_t point, const char16_t* name) {
    GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr || s->Point(point) == nullptr) return -1;
    return s->SetCustomSymbol(point, name);
}

int GraphGetDataLineStyle(const GraphModel* graph, int32_t series, int32_t point, uint8_t* style) {
    uint8_t width = 0;
    return GraphGetDataLineStyleWidth(graph, series, point, style, &width);
}

// Unlike the series version, this also writes its outputs on failure: a missing series gives style
// 99, width 0 and -2. A missing point gives the same style and width but answers 0.
int GraphGetDataLineStyleWidth(const GraphModel* graph, int32_t series, int32_t point, uint8_t* style,
                               uint8_t* width) {
    if (style == nullptr || width == nullptr) return -1;
    const GraphSeries* s = SeriesOf(graph, series);
    *width = 0;
    if (s == nullptr) {
        *style = 99;
        return -2;
    }
    const GraphDataPoint* p = s->Point(point);
    if (p == nullptr) {
        *style = 99;
        return 0;
    }
    // The whole word is inherited, width included. With a series word of 0x0302, a point holding
    // 88 reads as style 2, width 3; a point holding 0x0104 keeps its own style 4, width 1.
    const uint32_t word = p->lineStyle == 88 ? s->lineStyle : p->lineStyle;
    *style = uint8_t(word & 0xFF);
    *width = uint8_t((word >> 8) & 0xFF);
    return 0;
}

// Storing a bare 88 makes the point follow its series again.
int GraphSetDataLineStyle(GraphModel* graph, int32_t series, int32_t point, uint16_t value) {
    GraphDataPoint* p = PointOf(graph, series, point);
    if (p == nullptr) return -1;
    GraphMarkDirty(graph);
    p->lineStyle = value;
    return 0;
}

int GraphSetDataLineStyleWidth(GraphModel* graph, int32_t series, int32_t point, int style, int width) {
    return GraphSetDataLineStyle(graph, series, point, StyleWord(style, width));
}

int GraphGetDataExplode(const GraphModel* graph, int32_t series, int32_t point, int32_t* percent) {
    if (percent == nullptr) return -1;
    const GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -2;
    const GraphDataPoint* p = s->Point(point);
    if (p == nullptr) return -1;
    *percent = p->explode;
    return 0;
}

int GraphSetDataExplode(GraphModel* graph, int32_t series, int32_t point, int32_t percent) {
    GraphDataPoint* p = PointOf(graph, series, point);
    if (p == nullptr) return -1;
    GraphMarkDirty(graph);
    // Both ends are allowed: 0 and 500 are stored, while -1 and 501 answer -1 and leave the old
    // value.
    if (percent < 0 || percent > 500) return -1;
    p->explode = percent;
    return 0;
}

int GraphGetDataLineColor(const GraphModel* graph, int32_t series, int32_t point, uint32_t* color) {
    if (color == nullptr) return -1;
    const GraphSeries* s = SeriesOf(graph, series);
    if (s == nullptr) return -2;
    // PointLineSet is asked only for a point that exists; a missing one reads as colour 0 with a
    // successful answer, so 0 alone does not prove that a point is there.
    GraphAttributeSet* set = s->Point(point) != nullptr ? s->PointLineSet(point) : nullptr;
    *color = set != nullptr ? set->color()->GetColor() : 0;
    return 0;
}

int GraphSetDataLineColor(GraphModel* graph, int32_t series, int32_t point, uint32_t color) {
    GraphDataPoint* p = PointOf(graph, series, point);
    if (p == nullptr) return -1;
    GraphMarkDirty(graph);
    // The point's own set carries its line and symbol colour.
    const int result = p->SetColor(color);
    // Failures of the colour change are folded into -2, keeping -1 for a missing point.
    return result < 0 ? -2 : result;
}

int GraphGetDataFillColor(const GraphModel* graph, int32_t series, int32_t point, int part, uint32_t* color) {
    const GraphSeries* s = SeriesOf(graph, series);
    const GraphDataPoint* p = s != nullptr ? s->Point(point) : nullptr;
    if (p == nullptr || color == nullptr) return -1;
    *color = GetPart(p, part);
    // Slices of a pie without colours of their own show the palette.
    if (graph->baseType == graphBasePie && part != 1 && p->Color() == s->Color()) {
        // The palette entry follows the point's position, so a slice deleted or inserted ahead of
        // it can change the colour shown. Part 0 gives that colour and the shade its HalfColor,
        // while the background keeps the stored colour. The test compares colours, so a slice
        // explicitly given the series' colour counts as uncoloured too.
        const uint32_t c = DefaultPaletteColor(point);
        *color = part == 0 ? c : HalfColor(c);
    }
    return 0;
}

int GraphSetDataFillColor(GraphModel* graph, int32_t series, int32_t point, int part, uint32_t color) {
    GraphDataPoint* p = PointOf(graph, series, point);
    if (p == nullptr) return -1;
    GraphMarkDirty(graph);
    return SetPart(p, part, color);
}

// Mirrors the series pattern calls: a point without a set reads as 0, and GraphSetDataPattern
// refuses it.
int GraphGetDataPattern(const GraphModel* graph, int32_t series, int32_t point, int16_t* pattern) {
    const GraphDataPoint* p = PointOf(graph, series, point);
    if (p == nullptr || pattern == nullptr) return -1;
    *pattern = int16_t(p->set() != nullptr ? p->set()->pattern() : 0);
    return 0;
}

int GraphSetDataPattern(GraphModel* graph, int32_t series, int32_t point, int32_t pattern) {
    GraphDataPoint* p = PointOf(graph, series, point);
    if (p == nullptr || p->set() == nullptr) return -1;
    GraphMarkDirty(graph);
    return p->SetPattern(pattern);
}

int GraphResetDataColors(GraphModel* graph, int32_t series, int32_t point) {
    GraphSeries* s = SeriesOf(graph, series);
    GraphDataPoint* p = s != nullptr ? s->Point(point) : nullptr;
    if (p == nullptr) return -1;
    // Puts the point back on the series' set, which drops its own pattern as well as its colours.
    // In a pie its colour then equals the series' colour, so GraphGetDataFillColor answers with
    // the palette again.
    p->UseSet(s->set(), false);
    GraphMarkDirty(graph);
    return 0;
}

// ---- categories ----

namespace {

// A host value as a category of the category axis's type: -2 when it does
// not convert or is of another type. Only an insert may turn the axis to
// the value's type (which empties the chart's data); a search never does.
int CategoryValue(GraphModel* graph, const GraphHostValue* host, GraphValue** value, bool inserting) {
    *value = nullptr;
    // The category axis's value text guides the conversion. A conversion that reports success but
    // yields no value is treated as a failure, so on 0 the caller always has a value, which it
    // must free.
    if (GraphConvertHostValue(graph, graph->categoryAxis->valueText, host, value) != 0 || *value == nullptr) {
        return -2;
    }
    // The two cases differ in side effects: the insert check may change the axis, while the search
    // merely compares kinds. With a text axis and a numeric value, a search answers -2 and leaves
    // the data alone.
    const bool refused = inserting ? GraphCheckAxisKind(graph, graphAxisIdCategory, (*value)->Kind()) != 0
                                   : (*value)->Kind() != graph->categoryAxis->dataType;
    if (refused) {
        // The converted value is freed here and the output set back to null, so the caller has
        // nothing to release after -2.
        HeapDelete(*value);
        *value = nullptr;
        return -2;
    }
    return 0;
}

}  // namespace

// The graph must not be null here or in the other category calls; they do not go through SeriesOf.
// If the value turns the axis to a new kind, the old points and categories are already gone when
// Insert runs. A positive answer is the category's position, -2 an unsuitable value.
int GraphInsertCategory(GraphModel* graph, int32_t position, const GraphHostValue* value) {
    if (graph->categories == nullptr) return -1;
    GraphValue* v = nullptr;
    if (CategoryValue(graph, value, &v, true) != 0) return -2;
    const int32_t result = graph->categories->Insert(v, position, true);
    // The temporary value stays this function's to free, whether or not the insert succeeded.
    HeapDelete(v);
    if (result > 0) GraphMarkDirty(graph);
    return result;
}

// -2 means the value cannot be a category of this axis, -1 that it could be but is not in the list
// (or there is no list).
int GraphFindCategory(GraphModel* graph, const GraphHostValue* value) {
    if (graph->categories == nullptr) return -1;
    GraphValue* v = nullptr;
    if (CategoryValue(graph, value, &v, false) != 0) return -2;
    const int32_t result = graph->categories->Find(v);
    HeapDelete(v);
    return result > 0 ? result : -1;
}

int GraphDeleteCategory(GraphModel* graph, const GraphHostValue* value) {
    if (graph->categories == nullptr) return -1;
    GraphValue* v = nullptr;
    if (CategoryValue(graph, value, &v, false) != 0) return -2;
    const int result = graph->categories->Delete(v);
    HeapDelete(v);
    return result;
}

int GraphInsertCategoryText(GraphModel* graph, int32_t position, const char16_t* text) {
    if (graph->categories == nullptr) return -1;
    const int32_t result = graph->categories->InsertText(text, position, true);
    if (result > 0) GraphMarkDirty(graph);
    return result;
}

int GraphFindCategoryText(GraphModel* graph, const char16_t* text) {
    if (graph->categories == nullptr) return -1;
    const int32_t result = graph->categories->FindText(text);
    return result > 0 ? result : -1;
}

// Looks the text up first and then deletes by the list's own entry, so the value passed on has the
// kind the list holds.
int GraphDeleteCategoryText(GraphModel* graph, const char16_t* text) {
    const int32_t position = GraphFindCategoryText(graph, text);
    if (position < 1) return -1;
    return graph->categories->Delete(graph->categories->At(position));
}

// The search comes first, so repeated calls with one text keep answering the same position while
// the list is unchanged. Without a category list both steps answer -1.
int GraphFindOrInsertCategoryText(GraphModel* graph, const char16_t* text) {
    const int32_t position = GraphFindCategoryText(graph, text);
    return position > 0 ? position : GraphInsertCategoryText(graph, 0, text);
}

int GraphCategoryCount(const GraphModel* graph) {
    return graph->categories != nullptr ? graph->categories->Count() : -1;
}

// A text category returns a pointer to its own label text; other kinds are formatted first. Null
// means no list or no such category, an empty string a category without text.
const char16_t* GraphGetCategoryLabel(const GraphModel* graph, int32_t position) {
    if (graph->categories == nullptr) return nullptr;
    const GraphValue* v = graph->categories->At(position);
    if (v == nullptr) return nullptr;
    if (v->Kind() == graphKindText) {
        const char16_t* text = static_cast<const GraphLabel*>(v)->label().text();
        return text != nullptr ? text : u"";
    }
    // One buffer per thread, overwritten by the next non-text category read on that thread. A
    // caller comparing or keeping two such labels must copy the first before asking for the
    // second.
    static thread_local char16_t buffer[128];
    // Cleared first so that the previous category's text cannot come back if Format writes
    // nothing.
    buffer[0] = 0;
    const_cast<GraphValue*>(v)->Format(buffer, 128, nullptr);
    return buffer;
}

// ---- axes ----

namespace {

// Ties a keyword to its setting and says whether changing that setting must mark the graph dirty.
struct AxisField {
    const char16_t* keyword;
    GraphAxisSetting setting;
    bool dirty;
};

// Searched both ways: by keyword in GraphAxisSettingOfKeyword and by setting in
// GraphSetAxisSetting. A new setting needs a row here and a case in both switches below; without
// the row it has no keyword and never marks the graph dirty.
constexpr AxisField kAxisFields[] = {
    {u"autoscale", GraphAxisSetting::autoscale, true},
    {u"droplines", GraphAxisSetting::dropLines, true},
    {u"frame", GraphAxisSetting::frame, true},
    {u"displayeverynlabels", GraphAxisSetting::labelEvery, false},
    {u"majordivisions", GraphAxisSetting::majorDivisions, true},
    {u"minordivisions", GraphAxisSetting::minorDivisions, true},
    {u"majorgridline", GraphAxisSetting::majorGrid, true},
    {u"minorgridline", GraphAxisSetting::minorGrid, true},
    {u"majortic", GraphAxisSetting::majorTick, true},
    {u"minortic", GraphAxisSetting::minorTick, true},
    {u"originline", GraphAxisSetting::originLine, true},
    {u"primaryline", GraphAxisSetting::primaryLine, true},
    {u"secondaryline", GraphAxisSetting::secondaryLine, true},
    {u"roundtounit", GraphAxisSetting::roundToUnit, false},
    {u"scaletype", GraphAxisSetting::scaleType, true},
    {u"scalevalue", GraphAxisSetting::scaleValue, true},
    {u"shadebackedge", GraphAxisSetting::shadeBackEdge, true},
};

// Only axes 0 to 2 exist; the range is tested here so that graph->Axis is never called with
// another number.
GraphAxis* AxisOf(const GraphModel* graph, int axis) {
    return graph != nullptr && axis >= 0 && axis <= 2 ? graph->Axis(axis) : nullptr;
}

// Exact and case-sensitive, and neither string may be null. The loop stops at the first difference
// or at the end of a, so "frame" against "frames" compares 0 with 's' and fails.
bool Same(const char16_t* a, const char16_t* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

// The answer is the setting's enum value as an int, or -1 for a null or unknown keyword. The
// table's keywords are lower case, so "Frame" is not found.
int GraphAxisSettingOfKeyword(const char16_t* keyword) {
    if (keyword == nullptr) return -1;
    for (const AxisField& f : kAxisFields) {
        if (Same(f.keyword, keyword)) return int(f.setting);
    }
    return -1;
}

int32_t GraphGetAxisSetting(const GraphModel* graph, int axis, GraphAxisSetting setting) {
    const GraphAxis* a = AxisOf(graph, axis);
    if (a == nullptr) return -1;
    switch (setting) {
    case GraphAxisSetting::autoscale: return a->autoscale;
    case GraphAxisSetting::dropLines: return a->dropLines;
    case GraphAxisSetting::frame: return a->frame;
    case GraphAxisSetting::labelEvery: return a->displayEveryNLabels;
    case GraphAxisSetting::majorDivisions: return a->majorDivisions;
    case GraphAxisSetting::minorDivisions: return a->minorDivisions;
    case GraphAxisSetting::majorGrid: return a->majorGridLine;
    case GraphAxisSetting::minorGrid: return a->minorGridLine;
    case GraphAxisSetting::majorTick: return a->majorTic;
    case GraphAxisSetting::minorTick: return a->minorTic;
    case GraphAxisSetting::originLine: return a->originLine;
    case GraphAxisSetting::primaryLine: return a->primaryLine;
    case GraphAxisSetting::secondaryLine: return a->secondaryLine;
    case GraphAxisSetting::roundToUnit: return a->roundToUnit;
    case GraphAxisSetting::scaleType: return a->scaleType;
    case GraphAxisSetting::scaleValue: return a->scaleValue;
    case GraphAxisSetting::shadeBackEdge: return a->shadeBackEdge;
    }
    return -1;
}

int GraphSetAxisSetting(GraphModel* graph, int axis, GraphAxisSetting setting, int32_t value) {
    GraphAxis* a = AxisOf(graph, axis);
    if (a == nullptr) return -1;
    // Marks the graph dirty before the value is stored, and only for rows that ask for it:
    // labelEvery and roundToUnit do not.
    for (const AxisField& f : kAxisFields) {
        if (f.setting == setting && f.dirty) GraphMarkDirty(graph);
    }
    switch (setting) {
    case GraphAxisSetting::autoscale: a->autoscale = value; break;
    case GraphAxisSetting::dropLines: a->dropLines = value; break;
    case GraphAxisSetting::frame: a->frame = value; break;
    // This and the two division counts are narrowed to 16 bits, so callers should stay within
    // -32768 to 32767.
    case GraphAxisSetting::labelEvery: a->displayEveryNLabels = int16_t(value); break;
    case GraphAxisSetting::majorDivisions: a->majorDivisions = int16_t(value); break;
    case GraphAxisSetting::minorDivisions: a->minorDivisions = int16_t(value); break;
    case GraphAxisSetting::majorGrid: a->majorGridLine = value; break;
    case GraphAxisSetting::minorGrid: a->minorGridLine = value; break;
    case GraphAxisSetting::majorTick: a->majorTic = value; break;
    case GraphAxisSetting::minorTick: a->minorTic = value; break;
    case GraphAxisSetting::originLine: a->originLine = value; break;
    case GraphAxisSetting::primaryLine: a->primaryLine = value; break;
    case GraphAxisSetting::secondaryLine: a->secondaryLine = value; break;
    // The one setting with a setter of its own, whose result is passed on; the others store the
    // value unchecked and answer 0.
    case GraphAxisSetting::roundToUnit: return a->SetRoundToUnit(value);
    case GraphAxisSetting::scaleType: a->scaleType = value; break;
    case GraphAxisSetting::scaleValue: a->scaleValue = value; break;
    case GraphAxisSetting::shadeBackEdge: a->shadeBackEdge = value; break;
    }
    return 0;
}

// 0 also stands for a missing axis, so a caller that must tell the two apart has to check the axis
// number itself. The maximum and round-to getters behave the same way.
double GraphGetAxisMinimum(const GraphModel* graph, int axis) {
    const GraphAxis* a = AxisOf(graph, axis);
    return a != nullptr ? a->minimumValue : 0;
}

double GraphGetAxisMaximum(const GraphModel* graph, int axis) {
    const GraphAxis* a = AxisOf(graph, axis);
    return a != nullptr ? a->maximumValue : 0;
}

double GraphGetAxisRoundTo(const GraphModel* graph, int axis) {
    const GraphAxis* a = AxisOf(graph, axis);
    return a != nullptr ? a->roundTo : 0;
}

// The limit goes through the axis's own setter and its result is returned, so a 0 or an error here
// comes from the axis, except for the -1 of a missing axis.
int GraphSetAxisMinimum(GraphModel* graph, int axis, double value) {
    GraphAxis* a = AxisOf(graph, axis);
    if (a == nullptr) return -1;
    GraphMarkDirty(graph);
    return a->SetMinimum(value);
}

int GraphSetAxisMaximum(GraphModel* graph, int axis, double value) {
    GraphAxis* a = AxisOf(graph, axis);
    if (a == nullptr) return -1;
    GraphMarkDirty(graph);
    return a->SetMaximum(value);
}

// Hands both limits to the axis in one call, so it can judge them as a pair instead of meeting a
// new minimum next to an old maximum.
int GraphSetAxisRange(GraphModel* graph, int axis, double minimum, double maximum) {
    GraphAxis* a = AxisOf(graph, axis);
    if (a == nullptr) return -1;
    GraphMarkDirty(graph);
    return a->SetRange(minimum, maximum);
}

// Stored directly, without the setter the limits go through, so no value is refused here.
int GraphSetAxisRoundTo(GraphModel* graph, int axis, double value) {
    GraphAxis* a = AxisOf(graph, axis);
    if (a == nullptr) return -1;
    GraphMarkDirty(graph);
    a->roundTo = value;
    return 0;
}

// Null means no axis or no label object, an empty string a label without text. The pointer is into
// the axis's label and is not the caller's to free.
const char16_t* GraphGetAxisLabel(const GraphModel* graph, int axis) {
    const GraphAxis* a = AxisOf(graph, axis);
    if (a == nullptr || a->label == nullptr) return nullptr;
    return a->label->label().text() != nullptr ? a->label->label().text() : u"";
}
