/*
 * Turns the attribute expressions of a graph object into settings of a chart. ApplyChartSettings
 * does the whole job: it sets the type and chart-wide values, runs ApplyAxisSettings for the
 * series, category and values axes, then hands over the title, legend and pie label texts. The Map
 * functions translate the object's codes into the engine's and give a fixed result for codes they
 * don't know. Many attributes are applied only when they have an expression, so the chart keeps
 * its own value otherwise. ApplyFontHeights goes over the text heights alone, using the same
 * conversion to pixels.
 */
#include "graph/graph_settings.h"

#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "graph/graph_engine.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/graph.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"

namespace {

// Tested as a single bit in Color, but also passed whole as the background of a text that has
// none.
constexpr uint32_t kTransparent = 0x20000000u;

// An absent attribute counts as 0. Callers for whom 0 would be a wrong setting must test the
// expression for null first.
int32_t Long(LXInstance* instance, AttrExpr* value) {
    return value != nullptr ? EvalAttrLong(instance, value) : 0;
}

// A colour with its system-colour bits resolved; with allowTransparent a
// transparent colour passes as it is.
uint32_t Color(LXInstance* instance, AttrExpr* value, bool allowTransparent) {
    uint32_t c = uint32_t(Long(instance, value));
    if (allowTransparent && (c & kTransparent) != 0) {
        // Goes back with its other bits as they are, before ResolveColor can change it.
        return c;
    }
    return ResolveColor(c);
}

// The year alone marks a null date; ApplyAxisSettings writes this year itself to blank an end that
// has no expression.
bool IsNullDateTime(const shDateTime& d) {
    return d.year == shDateNullYear;
}

// Only the height is converted, to pixels at the current zoom; the other attributes go in as
// evaluated, and an absent one leaves 0. A height of 0 makes GDI choose its default size.
LOGFONTW DisplayLogFont(LXInstance* instance, const GraphDispRecord* d, HDC dc) {
    LOGFONTW lf{};
    lf.lfHeight = d->height != nullptr ? GraphFontHeight(instance, Long(instance, d->height), dc) : 0;
    lf.lfWidth = Long(instance, d->width);
    lf.lfEscapement = Long(instance, d->escapement);
    lf.lfOrientation = Long(instance, d->orientation);
    lf.lfWeight = Long(instance, d->weight);
    lf.lfItalic = BYTE(Long(instance, d->italic) != 0);
    lf.lfUnderline = BYTE(Long(instance, d->underline) != 0);
    lf.lfStrikeOut = BYTE(Long(instance, d->strikethrough) != 0);
    lf.lfCharSet = BYTE(Long(instance, d->charset));
    // GDI wants the pitch in the low four bits and the family in the high four. The family
    // attribute is an unshifted number: pitch 2 with family 1 gives 0x12.
    lf.lfPitchAndFamily = BYTE((Long(instance, d->pitch) & 0x0F) | ((Long(instance, d->family) & 0x0F) << 4));
    const char16_t* face = d->face != nullptr ? EvalAttrString(instance, d->face) : nullptr;
    // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator, so
    // a longer name is cut.
    for (int i = 0; face != nullptr && face[i] != 0 && i + 1 < LF_FACESIZE; ++i) {
        lf.lfFaceName[i] = face[i];
    }
    return lf;
}

// The display records of texts 1-8 (text 9 is chosen apart).
const GraphDispRecord* TextRecord(GraphDefinition* r, int text) {
    switch (text) {
    case graphTextTitle: return &r->titleDisp;
    case graphTextSeriesLabel: return &r->seriesAxis.label;
    case graphTextCategoryLabel: return &r->categoryAxis.label;
    case graphTextValuesLabel: return &r->valuesAxis.label;
    case graphTextSeriesAxis: return &r->seriesAxis.text;
    case graphTextCategoryAxis: return &r->categoryAxis.text;
    case graphTextValuesAxis: return &r->valuesAxis.text;
    case graphTextLegend: return &r->legendDisp;
    default: return &r->pieDisp;
    }
}

// The setter comes as a member pointer so that the line attributes of an axis share one rule: no
// expression, no call, and the chart keeps its line.
void SetLineStyle(Graph* g, void (Graph::*setter)(int, int), int axis, LXInstance* instance, AttrExpr* value) {
    if (value != nullptr) {
        (g->*setter)(axis, MapLineStyle(Long(instance, value)));
    }
}

}  // namespace

// The code is the index into the table. Entry 0 only fills the place, as 0 and codes above 17 give
// a bar chart: 1 is an area, 13 a pie, 18 a bar again.
int MapGraphType(int32_t code) {
    static constexpr int kTypes[18] = {
        graphTypeBar, graphTypeArea, graphTypeBar, graphTypeBar3D, graphTypeBar3DObjects, graphTypeStackedBar,
        graphTypeStackedBar3DObjects, graphTypeColumn, graphTypeColumn3D, graphTypeColumn3DObjects,
        graphTypeStackedColumn, graphTypeStackedColumn3DObjects, graphTypeLine, graphTypePie, graphTypeScatter,
        graphTypeArea3D, graphTypeLine3D, graphTypePie3D,
    };
    return code >= 1 && code <= 17 ? kTypes[code] : graphTypeBar;
}

int MapLegendLocation(int32_t code) {
    return code >= 0 && code <= 3 ? code : 4;
}

int MapGraphSort(int32_t code) {
    return code == 1 || code == 2 ? code : 0;
}

// Codes 1 to 5 become 0 to 4, with 1 served by the default, and 0 becomes 5, the style the series
// functions call none. An unknown code ends as style 0.
int MapLineStyle(int32_t code) {
    switch (code) {
    case 0: return 5;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return 0;
    }
}

// One less than the code for 1 to 4; code 3 reaches its 2 through the default, which 0 and unknown
// codes share.
int MapTicStyle(int32_t code) {
    switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 3;
    default: return 2;
    }
}

// Codes count from 1 and the engine's from 0, so 3 becomes 2; 0 and codes out of range fall
// together with code 1.
int MapScaleType(int32_t code) {
    return code >= 1 && code <= 3 ? code - 1 : 0;
}

int MapScaleValue(int32_t code) {
    return code >= 1 && code <= 4 ? code - 1 : 0;
}

int MapRoundToUnit(int32_t code) {
    return code >= 0 && code <= 7 ? code : 0;
}

// Codes 1 and 2 change places between the object and the engine; anything else becomes 0.
int MapTextAlignment(int32_t code) {
    return code == 1 ? 2 : code == 2 ? 1 : 0;
}

int MapAxisDataType(int exprType) {
    switch (exprType) {
    case exprString: case exprBoolean: return 1;
    case exprNumber: case exprDecimal: return 2;
    case exprDate: return 3;
    case exprTime: return 5;
    default: return 0;
    }
}

// A height of zero or more is in layout units, a negative one in points, and the result keeps the
// sign because LOGFONT reads a negative height as character height. At 96 dpi, -12 gives -16; a
// zoom of 150 makes that -24, and a preview zoom of 50 then -12.
int32_t GraphFontHeight(LXInstance* instance, int32_t h, HDC dc) {
    // Only the low 16 bits count, so a point size held as an unsigned word gets its sign back:
    // 65524 becomes -12.
    h = int16_t(h);
    int32_t pixels = 0;
    if (h >= 0) {
        pixels = UnitsToPixelsY(instance, h);
    } else {
        int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
        pixels = -MulDiv(-h, dpi > 0 ? dpi : 96, 72);
    }
    if (instance == nullptr) {
        return pixels;
    }
    // A zoom of 0 means none is set; multiplying by it would wipe out the height. The division
    // drops fractions, so -16 at 90 percent is -14.
    if (instance->zoom != 0) {
        pixels = pixels * instance->zoom / 100;
    }
    if (instance->Flag2(lxFlag2PrintPreview) && instance->previewZoom != 0) {
        pixels = pixels * instance->previewZoom / 100;
    }
    return pixels;
}

// Fills a whole record and sets it in one call, so attributes without an expression overwrite the
// chart's earlier ones with defaults. A null record leaves the text as it was.
void ApplyTextAttributes(LXInstance* instance, Graph* graph, const GraphDispRecord* d, int text, HDC dc) {
    if (graph == nullptr || d == nullptr) {
        return;
    }
    GraphTextAttributes a{};
    a.textColor = Color(instance, d->textColor, false);
    // Without a background colour a chart text shows what lies behind it.
    a.backColor = d->backColor != nullptr ? Color(instance, d->backColor, true) : kTransparent;
    a.autosize = Long(instance, d->autosize);
    a.alignment = MapTextAlignment(Long(instance, d->alignment));
    const char16_t* format = d->format != nullptr ? EvalAttrString(instance, d->format) : nullptr;
    a.format = format != nullptr ? format : u"";
    a.font = DisplayLogFont(instance, d, dc);
    // The expression's text is handed over unevaluated, and an empty string stands in so the field
    // is never null.
    a.displayExpression =
        d->displayExpression != nullptr && d->displayExpression->text != nullptr ? d->displayExpression->text : u"";
    graph->SetTextAttributes(text, a);
}

// Applies one axis: data type, lines, divisions, ends, rounding and scale, then its two texts and,
// for series and category, the sort order. The first item of the axis's list decides both whether
// the axis is used and its data type.
void ApplyAxisSettings(LXInstance* instance, GraphDefinition* r, Graph* g, int axis, HDC dc) {
    if (r == nullptr || g == nullptr) {
        return;
    }
    AttrExpr* list = axis == graphAxisSeries ? r->series : axis == graphAxisCategory ? r->category : r->values;
    AttrExpr* first = GraphListItem(list, 0);
    // A graph of one series (no series list) still has its series axis,
    // which 3D charts draw: its settings and title apply all the same.
    if (first == nullptr && axis != graphAxisSeries) {
        // A category or values axis without a list keeps everything the chart has, including its
        // label, texts and sort order.
        return;
    }
    GraphAxisBlock* block = axis == graphAxisSeries     ? &r->seriesAxis
                            : axis == graphAxisCategory ? &r->categoryAxis
                                                        : &r->valuesAxis;
    // Indexed by the gax constants; a null entry is an attribute the object does not give.
    AttrExpr** v = block->values;
    // The holder's type: a tree whose aggregates are registered has lost it.
    // (The unnamed series keeps the axis's own type.)
    if (first != nullptr) {
        const int type = MapAxisDataType(ExprResultType(first));
        if (axis == graphAxisSeries) {
            g->SetSeriesDataType(type);
        } else if (axis == graphAxisCategory) {
            g->SetCategoryDataType(type);
        } else {
            g->SetValueDataType(type);
        }
    }
    // The null tests in this function matter because Long answers 0 for a missing expression,
    // which would then replace the chart's own setting.
    if (v[gaxAutoscale] != nullptr) g->SetAxisAutoscale(axis, Long(instance, v[gaxAutoscale]));
    SetLineStyle(g, &Graph::SetAxisDropLines, axis, instance, v[gaxDropLines]);
    SetLineStyle(g, &Graph::SetAxisFrame, axis, instance, v[gaxFrame]);
    // An axis the object gives no label has no title (the chart's own
    // default title text is for charts of the host).
    const char16_t* label = v[gaxLabel] != nullptr ? EvalAttrString(instance, v[gaxLabel]) : nullptr;
    g->SetAxisLabel(axis, label != nullptr ? label : u"");
    if (v[gaxMajorDivisions] != nullptr) g->SetAxisMajorDivisions(axis, Long(instance, v[gaxMajorDivisions]));
    SetLineStyle(g, &Graph::SetAxisMajorGridLine, axis, instance, v[gaxMajorGridLine]);
    // Without the test an absent attribute would count as code 0, which MapTicStyle turns into
    // style 2.
    if (v[gaxMajorTic] != nullptr) g->SetAxisMajorTic(axis, MapTicStyle(Long(instance, v[gaxMajorTic])));

    AttrExpr* maximum = v[gaxMaximumValue];
    AttrExpr* minimum = v[gaxMinimumValue];
    // With both ends given, a null result counts as 0, and one call hands over the pair, so
    // neither is applied here against the other's old value.
    if (maximum != nullptr && minimum != nullptr) {
        double hi = EvalAttrDouble(instance, maximum);
        double lo = EvalAttrDouble(instance, minimum);
        if (hi == kExprNullNumber) hi = 0.0;
        if (lo == kExprNullNumber) lo = 0.0;
        g->SetAxisRange(axis, &lo, &hi);
    } else if (maximum != nullptr) {
        double hi = EvalAttrDouble(instance, maximum);
        g->SetAxisMaximum(axis, &hi);
    } else if (minimum != nullptr) {
        double lo = EvalAttrDouble(instance, minimum);
        g->SetAxisMinimum(axis, &lo);
    }
    AttrExpr* maxDate = v[gaxMaxValDateTime];
    AttrExpr* minDate = v[gaxMinValDateTime];
    if (maxDate != nullptr || minDate != nullptr) {
        shDateTime hi = EvalAttrDateTime(instance, maxDate);
        shDateTime lo = EvalAttrDateTime(instance, minDate);
        // An end without an expression is made null whatever its evaluation returned, so the tests
        // below treat missing and null ends alike.
        if (maxDate == nullptr) hi.year = shDateNullYear;
        if (minDate == nullptr) lo.year = shDateNullYear;
        // A null date end is dropped, not replaced: with one real end only that one is set, and
        // with none the axis keeps its range. This runs after the numeric ends.
        if (!IsNullDateTime(hi) && !IsNullDateTime(lo)) {
            g->SetAxisDateTimeRange(axis, &lo, &hi);
        } else if (!IsNullDateTime(hi)) {
            g->SetAxisMaximumDateTime(axis, &hi);
        } else if (!IsNullDateTime(lo)) {
            g->SetAxisMinimumDateTime(axis, &lo);
        }
    }

    if (v[gaxMinorDivisions] != nullptr) g->SetAxisMinorDivisions(axis, Long(instance, v[gaxMinorDivisions]));
    SetLineStyle(g, &Graph::SetAxisMinorGridLine, axis, instance, v[gaxMinorGridLine]);
    if (v[gaxMinorTic] != nullptr) g->SetAxisMinorTic(axis, MapTicStyle(Long(instance, v[gaxMinorTic])));
    SetLineStyle(g, &Graph::SetAxisOriginLine, axis, instance, v[gaxOriginLine]);
    SetLineStyle(g, &Graph::SetAxisPrimaryLine, axis, instance, v[gaxPrimaryLine]);
    if (v[gaxRoundTo] != nullptr) {
        double round = EvalAttrDouble(instance, v[gaxRoundTo]);
        // A null result means no rounding value and goes over as 0.
        g->SetAxisRoundTo(axis, round == kExprNullNumber ? 0.0 : round);
    }
    if (v[gaxRoundToUnit] != nullptr) g->SetAxisRoundToUnit(axis, MapRoundToUnit(Long(instance, v[gaxRoundToUnit])));
    if (v[gaxScaleType] != nullptr) g->SetAxisScaleType(axis, MapScaleType(Long(instance, v[gaxScaleType])));
    if (v[gaxScaleValue] != nullptr) g->SetAxisScaleValue(axis, MapScaleValue(Long(instance, v[gaxScaleValue])));
    SetLineStyle(g, &Graph::SetAxisSecondaryLine, axis, instance, v[gaxSecondaryLine]);
    if (v[gaxShadeBackEdge] != nullptr) g->SetAxisShadeBackEdge(axis, int16_t(Long(instance, v[gaxShadeBackEdge])));
    if (v[gaxDisplayEveryNLabels] != nullptr) {
        g->SetAxisLabelEvery(axis, Long(instance, v[gaxDisplayEveryNLabels]));
    }

    // The block's text record goes to the axis text and its label record to the label text;
    // TextRecord must keep the same pairing, or ApplyFontHeights would size the wrong text.
    if (axis == graphAxisValues) {
        ApplyTextAttributes(instance, g, &block->text, graphTextValuesAxis, dc);
        ApplyTextAttributes(instance, g, &block->label, graphTextValuesLabel, dc);
    } else if (axis == graphAxisCategory) {
        ApplyTextAttributes(instance, g, &block->text, graphTextCategoryAxis, dc);
        ApplyTextAttributes(instance, g, &block->label, graphTextCategoryLabel, dc);
        // Not guarded like the settings above: without a sort expression the order is set to 0.
        g->SetCategorySort(MapGraphSort(Long(instance, r->categorySort)));
    } else {
        ApplyTextAttributes(instance, g, &block->text, graphTextSeriesAxis, dc);
        ApplyTextAttributes(instance, g, &block->label, graphTextSeriesLabel, dc);
        g->SetSeriesSort(MapGraphSort(Long(instance, r->seriesSort)));
    }
}

void ApplyChartSettings(LXInstance* instance, GraphDefinition* r, Graph* g, HDC dc) {
    if (r == nullptr || g == nullptr) {
        return;
    }
    // Kept for the pie label choice at the end; an object without a type evaluates to 0 and so
    // becomes a bar chart.
    int type = MapGraphType(Long(instance, r->graphType));
    g->SetType(type);
    g->SetHostOption(0);
    // A colour the graph object does not give keeps the chart's own (black
    // on white, a grey shade) rather than turning into black.
    if (r->color != nullptr) g->SetColor(Color(instance, r->color, false));
    // Background and shade may stay transparent, whereas the foreground is always resolved.
    if (r->backColor != nullptr) g->SetBackColor(Color(instance, r->backColor, true));
    if (r->shadeColor != nullptr) g->SetShadeColor(Color(instance, r->shadeColor, true));
    if (r->perspective != nullptr) g->SetPerspective(int16_t(Long(instance, r->perspective)));
    if (r->rotation != nullptr) g->SetRotation(int16_t(Long(instance, r->rotation)));
    if (r->depth != nullptr) g->SetDepth(int16_t(Long(instance, r->depth)));
    if (r->elevation != nullptr) g->SetElevation(int16_t(Long(instance, r->elevation)));
    if (r->spacing != nullptr) g->SetSpacing(Long(instance, r->spacing));
    if (r->overlapPercent != nullptr) g->SetOverlap(Long(instance, r->overlapPercent));
    const char16_t* title = r->title != nullptr ? EvalAttrString(instance, r->title) : nullptr;
    g->SetTitle(title != nullptr ? title : u"");
    double plot = r->plotNullData != nullptr ? EvalAttrDouble(instance, r->plotNullData) : 0.0;
    // Any number but 0 switches it on; a null result or a missing expression switches it off.
    g->SetPlotNullData(plot != 0.0 && plot != kExprNullNumber ? 1 : 0);
    ApplyAxisSettings(instance, r, g, graphAxisSeries, dc);
    ApplyAxisSettings(instance, r, g, graphAxisCategory, dc);
    ApplyAxisSettings(instance, r, g, graphAxisValues, dc);
    // An absent legend would count as location 0, not as the 4 that MapLegendLocation gives
    // unknown codes, hence the test.
    if (r->legend != nullptr) g->SetLegendLocation(MapLegendLocation(Long(instance, r->legend)));
    ApplyTextAttributes(instance, g, &r->titleDisp, graphTextTitle, dc);
    ApplyTextAttributes(instance, g, &r->legendDisp, graphTextLegend, dc);
    bool pie = type == graphTypePie || type == graphTypePie3D;
    // Pie labels use their own record only on a pie chart and only if it gives a text or
    // background colour; a record with just a font does not count, and the legend's record is used
    // instead.
    bool pieStyled = r->pieDisp.textColor != nullptr || r->pieDisp.backColor != nullptr;
    ApplyTextAttributes(instance, g, pie && pieStyled ? &r->pieDisp : &r->legendDisp, graphTextPieLabels, dc);
}

// Sends only the font heights, so a changed zoom or device context takes effect without touching
// colours, formats or faces.
void ApplyFontHeights(LXInstance* instance, GraphDefinition* r, Graph* g, HDC dc) {
    if (r == nullptr || g == nullptr) {
        return;
    }
    // Relies on the text constants being consecutive from the title to the pie labels; the last
    // one gets its record from TextRecord's default case.
    for (int text = graphTextTitle; text <= graphTextPieLabels; ++text) {
        const GraphDispRecord* d = TextRecord(r, text);
        g->SetTextFontHeight(text, GraphFontHeight(instance, Long(instance, d->height), dc));
    }
}
