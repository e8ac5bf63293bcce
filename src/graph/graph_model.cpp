/*
 * Builds, copies, resets and destroys the chart model that ties together display list, attribute
 * set, texts, axes, categories, series, legend and layout. Create gives a chart its own pool owner
 * and places the chart under it, which lets GraphDestroy drop the chart by destroying that owner,
 * once images, symbols and text report are freed. Both constructors make the display list first,
 * then the attribute set, then the parts that are built on that set. Setters that change the size
 * discard the rendered image and set dirty.
 */
#include "graph/graph_model.h"

#include "graph/graph_axis.h"
#include "graph/graph_color.h"
#include "graph/graph_display_list.h"
#include "graph/graph_layout.h"
#include "graph/graph_legend.h"
#include "graph/graph_series.h"
#include "graph/graph_symbols.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_text_report.h"
#include "graph/graph_types.h"
#include "graph/graph_value.h"
#include "platform/win/gdi.h"
#include "resources/graph_strings.h"

namespace {

// Not an owning pointer. Create overwrites it on success, and GraphDestroy clears it if it names
// the chart being destroyed; it does not fall back to an older chart.
GraphModel* gLastCreated = nullptr;

// A value copied from another chart takes a text object of its own that
// serves this chart's display list.
void RehomeValue(GraphValue* value, GraphDisplayList* list) {
    // Null is accepted, so callers can pass optional labels and limits unchecked. A value without
    // a text of its own is left as it is.
    if (value == nullptr) return;
    if (GraphText* text = value->OwnText()) text->Rehome(list);
}

// After a copy nothing of the chart may refer to the source's objects.
void RehomeCopy(GraphModel* g) {
    // Walks the parts that a copy takes from its source. A new kind of copied part that holds a
    // text or an attribute set has to be added here as well.
    GraphDisplayList* list = g->displayList;
    for (GraphText* text : {g->defaultText, g->pieLabelText}) {
        if (text != nullptr) text->Rehome(list);
    }
    RehomeValue(g->title, list);
    if (g->legend != nullptr) {
        g->legend->Rehome(list);
        if (g->legend->text != nullptr) g->legend->text->Rehome(list);
    }
    for (GraphAxis* axis : {g->seriesAxis, g->categoryAxis, g->valueAxis}) {
        if (axis == nullptr) continue;
        axis->Rehome(list);
        RehomeValue(axis->label, list);
        if (axis->valueText != nullptr) axis->valueText->Rehome(list);
        RehomeValue(axis->minValDateTime, list);
        RehomeValue(axis->maxValDateTime, list);
    }
    if (g->categories != nullptr) {
        // Categories, series and points are counted from 1 throughout, with the count itself as
        // the last valid index.
        for (int32_t i = 1; i <= g->categories->Count(); ++i) {
            RehomeValue(g->categories->items.At<GraphValue>(i), list);
        }
    }
    for (int32_t i = 1; i <= g->SeriesCount(); ++i) {
        GraphSeries* s = g->Series(i);
        if (s == nullptr) continue;
        s->Rehome(list);
        RehomeValue(s->nameLabel, list);
        if (s->valueText != nullptr) s->valueText->Rehome(list);
        for (int32_t p = 1; p <= s->PointCount(); ++p) {
            GraphDataPoint* point = s->Point(p);
            if (point == nullptr) continue;
            point->Rehome(list);
            RehomeValue(point->x, list);
            RehomeValue(point->y, list);
        }
    }
}

}  // namespace

GraphModel::GraphModel(LXInstance* owner, HWND w, int32_t widthPixels, int32_t heightPixels, uint32_t color,
                       uint32_t backColor, uint32_t shadeColor)
    : window(w), ownerInstance(owner) {
    rendered = 0;
    dataTypeChangeAllowed = 1;
    plotNullData = 0;
    // Must come before CreateParts, which reads the default font to size the title. A chart 480
    // pixels high gives a default height of 24.
    GraphSetDefaultFontHeight(heightPixels / 20);
    width = widthPixels;
    height = heightPixels;
    // Margins are 8 percent of each side, rounded to the nearest pixel: 640 by 480 gives 51 and
    // 38.
    hMargin = int32_t(width * 0.08 + 0.5);
    vMargin = int32_t(height * 0.08 + 0.5);
    // GraphSetColors hands this display list to the attribute set it creates, so the list has to
    // exist first.
    displayList = HeapNewLike<GraphDisplayList>(this, this);
    SetDisplayList(displayList);
    // The chart owns no set yet, so this call creates one; CreateParts then passes it to the
    // texts, legend and axes.
    GraphSetColors(this, color, backColor, shadeColor, 0);
    CreateParts();
    ownsTextReport = 1;
    dirty = 1;
    textReport = nullptr;
    sampleMode = 0;
    image = nullptr;
}

void GraphModel::CreateParts() {
    // Comes first and gets its alignment at once, because the legend and the axes below start from
    // this text.
    defaultText = HeapNewLike<GraphText>(this, set());
    if (defaultText != nullptr) defaultText->SetAlignment(0, 1);
    pieLabelText = HeapNewLike<GraphText>(this, set());
    if (pieLabelText != nullptr) pieLabelText->SetAlignment(0, 1);
    legend = HeapNewLike<GraphLegend>(this, this, set(), *defaultText);
    if (legend != nullptr) legend->location = 4;
    categoryAxis = HeapNewLike<GraphAxis>(this, this, graphAxisIdCategory, set(), *defaultText);
    valueAxis = HeapNewLike<GraphAxis>(this, this, graphAxisIdValue, set(), *defaultText);
    seriesAxis = HeapNewLike<GraphAxis>(this, this, graphAxisIdSeries, set(), *defaultText);
    categories = HeapNewLike<GraphCategoryList>(this, this);
    seriesList = HeapNewLike<HeapPtrList>(this, 25);
    title = HeapNewLike<GraphLabel>(this, set(), nullptr);
    if (title != nullptr && title->text() != nullptr) {
        GraphText* t = title->text();
        // One and a half times the default, cut towards zero, with the sign kept: 24 gives 36 and
        // 13 gives 19. The weight of 700 below is bold.
        t->font().lfHeight = int32_t(GraphDefaultFont().lfHeight * 1.5);
        t->font().lfWeight = 700;
        t->SetAlignment(1, 0);
        t->ApplyAttributes(set());
    }
    layout = HeapNewLike<GraphLayout>(this);
}

// The base is default-constructed rather than copied, so the new chart does not take over the
// source's set; it builds its own from the source's colours. Without an owner argument it keeps
// the source's instance.
GraphModel::GraphModel(const GraphModel& source, LXInstance* owner)
    : GraphAttributeHolder(), window(source.window), ownerInstance(owner != nullptr ? owner : source.ownerInstance) {
    rendered = 0;
    width = source.width;
    height = source.height;
    hMargin = source.hMargin;
    vMargin = source.vMargin;
    displayList = HeapNewLike<GraphDisplayList>(this, this);
    SetDisplayList(displayList);
    const GraphAttributeSet* from = source.set();
    // A source without a set yields black on white with a grey shade and pattern 0.
    GraphSetColors(this, from != nullptr ? from->color()->GetColor() : 0,
                   from != nullptr ? from->back()->GetColor() : 0xFFFFFF,
                   from != nullptr ? from->shade()->GetColor() : 0x7F7F7F, from != nullptr ? from->pattern() : 0);
    if (source.defaultText != nullptr) {
        defaultText = HeapNewLike<GraphText>(this, *source.defaultText, set());
        if (defaultText != nullptr && source.defaultText->set() != nullptr) {
            // The text was built on the chart's set. It lets go of that set before taking the
            // source text's attributes.
            defaultText->UseSet(nullptr, false);
            defaultText->ApplyAttributes(source.defaultText->set());
        }
    }
    if (source.pieLabelText != nullptr) {
        pieLabelText = HeapNewLike<GraphText>(this, *source.pieLabelText, set());
        if (pieLabelText != nullptr && source.pieLabelText->set() != nullptr) {
            pieLabelText->UseSet(nullptr, false);
            pieLabelText->ApplyAttributes(source.pieLabelText->set());
        }
    }
    type = source.type;
    baseType = source.baseType;
    border = source.border;
    overlap = source.overlap;
    spacing = source.spacing;
    is3D = source.is3D;
    solid = source.solid;
    stacked = source.stacked;
    elevation = source.elevation;
    rotation = source.rotation;
    perspective = source.perspective;
    depth = source.depth;
    dataTypeChangeAllowed = source.dataTypeChangeAllowed;
    plotNullData = source.plotNullData;
    // The report is not copied. The new chart starts without one, so two charts never hold the
    // same pointer through this constructor.
    textReport = nullptr;
    ownsTextReport = 0;
    if (source.seriesAxis != nullptr) seriesAxis = HeapNewLike<GraphAxis>(this, this, *source.seriesAxis, set());
    if (source.categoryAxis != nullptr) categoryAxis = HeapNewLike<GraphAxis>(this, this, *source.categoryAxis, set());
    if (source.valueAxis != nullptr) valueAxis = HeapNewLike<GraphAxis>(this, this, *source.valueAxis, set());
    if (source.categories != nullptr) categories = HeapNewLike<GraphCategoryList>(this, this, *source.categories);
    if (source.title != nullptr) title = static_cast<GraphLabel*>(source.title->CloneTo(this));
    if (source.legend != nullptr) legend = HeapNewLike<GraphLegend>(this, this, *source.legend, set());
    // The layout starts with empty rectangles instead of the source's, so it must be computed
    // before sizes are read from it.
    layout = HeapNewLike<GraphLayout>(this);
    seriesList = HeapNewLike<HeapPtrList>(this, 25);
    for (int32_t i = 1; i <= source.SeriesCount(); ++i) {
        const GraphSeries* s = source.Series(i);
        // Series keep their index, so an empty position in the source does not shift the ones
        // after it.
        if (s != nullptr && seriesList != nullptr) seriesList->SetAt(i, HeapNewLike<GraphSeries>(this, this, *s));
    }
    seriesSort = source.seriesSort;
    sampleMode = source.sampleMode;
    // Has to follow the creation of all parts, since it visits the ones present at this moment.
    RehomeCopy(this);
    dirty = 1;
    image = nullptr;
}

GraphModel::~GraphModel() {
    rendered = 0;
    // Emptied before the parts go, because elements were given pointers to series, values and the
    // legend.
    if (displayList != nullptr) displayList->Clear();
    if (image != nullptr) DeleteObject(image);
    image = nullptr;
    delete textReport;
    textReport = nullptr;
    // The series are deleted one by one while the list can still be read, and the list itself
    // afterwards.
    for (int32_t i = SeriesCount(); i >= 1; --i) HeapDelete(Series(i));
    HeapDelete(seriesList);
    HeapDelete(defaultText);
    HeapDelete(pieLabelText);
    HeapDelete(categoryAxis);
    HeapDelete(valueAxis);
    HeapDelete(seriesAxis);
    HeapDelete(title);
    HeapDelete(categories);
    HeapDelete(layout);
    HeapDelete(legend);
    // The set was created with the display list, so it is released while that list still exists.
    // The last statement then keeps the base class from releasing it a second time.
    GraphAttributeHolder::Release();
    HeapDelete(displayList);
    SetReleaseOnDestroy(false);
}

// Answers 0 without a layout, as do the two functions after it.
int32_t GraphModel::GetPlotWidth() const {
    return layout != nullptr ? layout->width[graphRectPlotArea] : 0;
}

int32_t GraphModel::GetPlotHeight() const {
    return layout != nullptr ? layout->height[graphRectPlotArea] : 0;
}

int32_t GraphModel::GetDepthPixels() const {
    // Depth is a factor on the width of the horizontal value strip, rounded to the nearest pixel:
    // 400 pixels at 0.25 give 100.
    return layout != nullptr ? int32_t(layout->width[graphRectHorizontalValues] * depth + 0.5) : 0;
}

// Can return null for an index in range, when that position is empty; the loops in this module
// check for it.
GraphSeries* GraphModel::Series(int32_t index) const {
    return seriesList != nullptr ? seriesList->At<GraphSeries>(index) : nullptr;
}

int32_t GraphModel::SeriesCount() const {
    return seriesList != nullptr ? seriesList->count() : 0;
}

GraphAxis* GraphModel::Axis(int id) const {
    switch (id) {
    case graphAxisIdSeries: return seriesAxis;
    case graphAxisIdCategory: return categoryAxis;
    case graphAxisIdValue: return valueAxis;
    default: return nullptr;
    }
}

// Bar charts lie on their side, so value and category axes trade places here and in VerticalAxis.
GraphAxis* GraphModel::HorizontalAxis() const {
    return baseType == graphBaseBar ? valueAxis : categoryAxis;
}

GraphAxis* GraphModel::VerticalAxis() const {
    return baseType == graphBaseBar ? categoryAxis : valueAxis;
}

// Ids 2 to 4 are the axis labels and 5 to 7 the axis value texts, both in the order series,
// category, value. Ids 0 and 8 both name the legend's text. The result is null for an unknown id
// or an absent part, and the text stays owned by its part.
GraphText* GraphModel::TextById(int id) const {
    auto labelText = [](const GraphAxis* axis) -> GraphText* {
        return axis != nullptr && axis->label != nullptr ? axis->label->text() : nullptr;
    };
    switch (id) {
    case 0:
    case 8: return legend != nullptr ? legend->text : nullptr;
    case 1: return title != nullptr ? title->text() : nullptr;
    case 2: return labelText(seriesAxis);
    case 3: return labelText(categoryAxis);
    case 4: return labelText(valueAxis);
    case 5: return seriesAxis != nullptr ? seriesAxis->valueText : nullptr;
    case 6: return categoryAxis != nullptr ? categoryAxis->valueText : nullptr;
    case 7: return valueAxis != nullptr ? valueAxis->valueText : nullptr;
    case 9: return pieLabelText;
    default: return nullptr;
    }
}

// ---- creators ----

namespace {

// A new owner in the pool and the chart under it.
template <class... Args>
GraphModel* Create(shPool* pool, Args&&... args) {
    // Each failure leaves nothing behind: if the chart cannot be made, the owner just created is
    // destroyed too. The last-created pointer changes only on success.
    if (pool == nullptr) return nullptr;
    shPoolOwner* owner = shPoolOwnerCreate(pool, "graph");
    if (owner == nullptr) return nullptr;
    GraphModel* graph = HeapNew<GraphModel>(HeapPlace{pool, owner}, std::forward<Args>(args)...);
    if (graph == nullptr) {
        shPoolOwnerDestroy(pool, owner);
        return nullptr;
    }
    gLastCreated = graph;
    return graph;
}

}  // namespace

GraphModel* GraphCreateForObject(LXInstance* instance, shPool* pool, HWND window, int32_t width, int32_t height) {
    GraphModel* graph = Create(pool, instance, window, width, height, 0u, 0xFFFFFFu, 0x7F7F7Fu);
    if (graph == nullptr) return nullptr;
    // Has to run before the border is cleared, since the reset sets border to 1.
    GraphResetToDefaults(graph);
    // A report's graph object draws its own border around the chart.
    graph->border = 0;
    return graph;
}

GraphModel* GraphCreateStandalone(shPool* pool, HWND window, int32_t width, int32_t height, uint32_t color,
                                  uint32_t backColor) {
    // There is no owning instance here, and the shade colour is derived from the background with
    // HalfColor.
    GraphModel* graph = Create(pool, nullptr, window, width, height, color, backColor, HalfColor(backColor));
    if (graph == nullptr) return nullptr;
    GraphResetToDefaults(graph);
    // Follows the reset, which itself calls GraphResetExpressions and so must not come after the
    // defaults are set.
    GraphSetDefaultExpressions(graph);
    return graph;
}

// Without a pool the copy goes into the source's pool, under an owner of its own, so either chart
// can be destroyed separately. The copy also becomes the last created chart.
GraphModel* GraphCopy(const GraphModel* source, shPool* pool, LXInstance* owner) {
    if (source == nullptr) return nullptr;
    return Create(pool != nullptr ? pool : source->pool(), *source, owner);
}

GraphModel* GraphGetLastCreated() {
    return gLastCreated;
}

// Goes further than GraphDropImage by emptying the display list's cache too, and accepts a null
// chart with -1. The chart stays usable, as dirty is set again.
int GraphFreeImages(GraphModel* graph) {
    if (graph == nullptr) return -1;
    if (graph->displayList != nullptr && graph->displayList->cache() != nullptr) graph->displayList->cache()->Empty();
    if (graph->image != nullptr) DeleteObject(graph->image);
    graph->image = nullptr;
    graph->dirty = 1;
    return 0;
}

int GraphDestroy(GraphModel* graph) {
    if (graph == nullptr) return -1;
    // Images are GDI objects rather than pool memory, so they are freed explicitly while the chart
    // can still be read.
    GraphFreeImages(graph);
    if (graph->displayList != nullptr) SymbolBitmapFreeAll(graph->displayList->symbolCache());
    delete graph->textReport;
    // Cleared so that a destructor run afterwards finds nothing left to delete.
    graph->textReport = nullptr;
    if (gLastCreated == graph) gLastCreated = nullptr;
    // Pool and owner are read into locals first because the chart itself lives under that owner.
    // The pointer is invalid once the owner is destroyed.
    shPool* pool = graph->pool();
    shPoolOwner* owner = graph->owner();
    shPoolOwnerDestroy(pool, owner);
    return 0;
}

int GraphMarkDirty(GraphModel* graph) {
    if (graph != nullptr) graph->dirty = 1;
    return 0;
}

// Needs a valid chart, unlike GraphMarkDirty. It deletes the bitmap but leaves the display list's
// cache alone.
int GraphDropImage(GraphModel* graph) {
    if (graph->image != nullptr) DeleteObject(graph->image);
    graph->image = nullptr;
    graph->dirty = 1;
    return 0;
}

int GraphSetWidth(GraphModel* graph, int32_t width) {
    // Stored before GraphSizeFonts runs, since automatic font sizes are worked out from the
    // chart's size.
    graph->width = width;
    GraphSizeFonts(graph);
    return GraphDropImage(graph);
}

int GraphSetHeight(GraphModel* graph, int32_t height) {
    graph->height = height;
    GraphSizeFonts(graph);
    return GraphDropImage(graph);
}

int GraphSetColors(GraphModel* graph, uint32_t color, uint32_t backColor, uint32_t shadeColor, int32_t pattern) {
    // A chart that does not own its set gets a new one; otherwise the existing set is changed in
    // place and stays the same object. The result is -1 only if the new set cannot be allocated.
    if (!graph->ownsSet()) {
        GraphAttributeSet* set =
            HeapNewLike<GraphAttributeSet>(graph, graph->displayList, color, backColor, shadeColor, pattern);
        if (set == nullptr) return -1;
        graph->UseSet(set, true);
        return 0;
    }
    graph->set()->color()->SetColor(color);
    graph->set()->back()->SetColor(backColor);
    graph->set()->shade()->SetColor(shadeColor);
    graph->set()->SetPattern(pattern);
    return 0;
}

// The resolved values overwrite the stored ones, so the chart no longer knows which colours were
// system colours.
int GraphApplyColors(GraphModel* graph) {
    GraphAttributeSet* set = graph->set();
    if (set == nullptr) return -1;
    return GraphSetColors(graph, ResolveSystemColor(set->color()->GetColor()),
                          ResolveSystemColor(set->back()->GetColor()), ResolveSystemColor(set->shade()->GetColor()),
                          set->pattern());
}

void GraphSetDefaultFontHeight(GraphModel* graph) {
    // The height passes through 16 bits, so the result holds for heights up to 32767; 600 gives
    // 30.
    GraphSetDefaultFontHeight(int(int16_t(graph->height)) / 20);
}

int GraphResetToDefaults(GraphModel* graph) {
    // The flag is held at 0 while type, labels and expressions change, then put back, so the
    // caller sees it unchanged.
    const int32_t rendered = graph->rendered;
    graph->rendered = 0;
    GraphSetType(graph, 6, false);
    graph->overlap = 0;
    graph->spacing = 1.0;
    graph->border = 1;
    graph->seriesSort = 1;
    graph->categories->SetSortOrder(1);
    const char16_t* none = GraphString(1008);
    if (graph->title != nullptr) graph->title->SetText(none);
    // The three axes and the category list must exist here; the title and the pie label text may
    // be absent.
    for (GraphAxis* axis : {graph->seriesAxis, graph->categoryAxis, graph->valueAxis}) axis->SetLabelText(none);
    GraphResetExpressions(graph);
    graph->rendered = rendered;
    if (graph->pieLabelText != nullptr) {
        graph->pieLabelText->SetBackColor(graphColorTransparent);
        graph->pieLabelText->SetAlignment(0, 1);
    }
    GraphMarkDirty(graph);
    return 0;
}

// Modes 2 and 3 share a loader and differ in its flag. With another mode nothing is loaded and the
// answer is 1.
int GraphRefreshSampleData(GraphModel* graph) {
    switch (graph->sampleMode) {
    case 1: GraphLoadFixedSampleData(graph); return 0;
    case 2: GraphLoadSampleData(graph, false); return 0;
    case 3: GraphLoadSampleData(graph, true); return 0;
    default: return 1;
    }
}
