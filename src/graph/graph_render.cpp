/*
 * Lays out and draws a whole chart, either into a bitmap kept with the model or straight into a
 * device context, and moves that bitmap to windows, other charts and the clipboard. GraphRender
 * does the drawing through the display list, whose reference and drawing contexts the caller must
 * set beforehand; GraphRenderToImage and GraphRenderDirect do so. GraphPaint renders again only
 * when the bitmap is absent, out of date or of another size. Outside a render, GraphSelectImage
 * and GraphReleaseImageDC bracket changes drawn into the finished bitmap.
 */
#include "graph/graph_render.h"

#include <cmath>
#include <string>

#include "graph/graph_attributes.h"
#include "graph/graph_axis.h"
#include "graph/graph_axis_draw.h"
#include "graph/graph_axis_fit.h"
#include "graph/graph_builders.h"
#include "graph/graph_display_list.h"
#include "graph/graph_elements.h"
#include "graph/graph_elements_3d.h"
#include "graph/graph_layout.h"
#include "graph/graph_legend.h"
#include "graph/graph_model.h"
#include "graph/graph_regions.h"
#include "graph/graph_series.h"
#include "graph/graph_text.h"
#include "graph/graph_text_columns.h"
#include "graph/graph_types.h"
#include "graph/graph_value.h"
#include "platform/win/clipboard.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/winconst.h"

namespace {

// Element codes of the title and the axis labels (the text id + 3).
constexpr int kTitleCode = 4;
constexpr int kSeriesLabelCode = 5;
constexpr int kCategoryLabelCode = 6;
constexpr int kValueLabelCode = 7;

// Text is measured on the reference context when there is one, so the sizes follow the target
// device and not the memory context that is drawn on.
HDC Measuring(const GraphModel* graph) {
    GraphDisplayList* list = graph->displayList;
    return list->reference() != nullptr ? list->reference() : list->drawing();
}

// The point of the model a 3D chart's axis label hangs from: the edge of
// its axis's value strip on the side the layout put it (and, for the
// series label, the back of the floor); the label keeps its offset from it.
GraphPoint3 LabelAnchor(const GraphModel* graph, int rectangle, int x, int y) {
    // The side of each strip is read by comparing it with the plot rectangle, so the layout must
    // be final before a label is anchored.
    const GraphLayout* L = graph->layout;
    const bool horizontalAbove = L->top[graphRectHorizontalValues] < L->top[graphRectPlot];
    const bool swapped = L->left[graphRectVerticalValues] > L->left[graphRectPlot];
    switch (rectangle) {
    case graphRectHorizontalLabel: {
        // The edge is the one away from the plot: a strip below it with top 300 and height 20
        // gives 320, a strip above it gives its own top.
        const int edge =
            L->top[graphRectHorizontalValues] + (horizontalAbove ? 0 : L->height[graphRectHorizontalValues]);
        return {x, edge, 0};
    }
    case graphRectVerticalLabel: {
        const int edge = L->left[graphRectVerticalValues] + (swapped ? L->width[graphRectVerticalValues] : 0);
        return {edge, y, 0};
    }
    default: {
        // The integer division cuts the half: a tick length of 5 gives k = 7, so a swapped strip's
        // edge moves out by 14 pixels.
        const int k = graph->seriesAxis->majorTicLength * 3 / 2;
        const int left = L->left[graphRectSeriesValues];
        const int edge = swapped ? left + L->width[graphRectSeriesValues] + 2 * k : left;
        // This repeats the formula of GraphDepthPixels, the full depth and not the inner one.
        return {edge, y, int32_t(L->width[graphRectHorizontalValues] * graph->depth + 0.5)};
    }
    }
}

// A text of the chart as a text element laid out in a layout rectangle;
// the axis labels of 3D charts are placed in the 3D view.
int AddLabel(GraphModel* graph, int code, int text, int rectangle) {
    GraphDisplayList* list = graph->displayList;
    // An element with this code is removed first, so calling again replaces the label instead of
    // adding a second one.
    if (GraphElement* old = graph->FindElement(code)) HeapDelete(old);
    GraphValue* value = GraphDisplayValue(graph, text, graph);
    if (value == nullptr) return -1;
    const GraphLayout* L = graph->layout;
    std::u16string buffer(4096, u'\0');
    value->Format(buffer.data(), 4096, nullptr);
    // PlaceText moves x and y from the rectangle's corner to where the text starts; without a
    // style they stay at the corner.
    int x = L->left[rectangle], y = L->top[rectangle];
    GraphText* style = value->text();
    if (style != nullptr) style->PlaceText(Measuring(graph), buffer.c_str(), L->width[rectangle], L->height[rectangle], &x, &y);
    GraphElementCodes c;
    c.objectType = c.subType = code;
    c.layer = graphNoLayer;
    if (graph->is3D != 0 && rectangle != graphRectTitle) {
        const GraphPoint3 anchor = LabelAnchor(graph, rectangle, x, y);
        // The offset is kept in flat pixels beside the anchor, and the rectangle is shifted back
        // by the same amount. With a text at y = 330 and an edge at 320, dy is 10 and a rectangle
        // top of 325 is passed as 315.
        const int dx = x - anchor.x, dy = y - anchor.y;
        auto* element = HeapNewLike<GraphText3DElement>(graph, list, graph, c, value, anchor, dx, dy, graphAlignOwn,
                                                        graphAlignOwn, L->left[rectangle] - dx,
                                                        L->top[rectangle] - dy, L->width[rectangle],
                                                        L->height[rectangle]);
        // The element holds the value once it exists; only when it could not be made must the
        // value be deleted here.
        if (element == nullptr) HeapDelete(value);
        return element != nullptr ? 0 : -1;
    }
    auto* element = HeapNewLike<GraphTextElement>(graph, list, graph, c, value, x, y, graphAlignOwn, graphAlignOwn,
                                                  L->left[rectangle], L->top[rectangle], L->width[rectangle],
                                                  L->height[rectangle]);
    if (element == nullptr) {
        HeapDelete(value);
        return -1;
    }
    // A changed title of a painted 2D chart is drawn in place at once.
    if (graph->rendered != 0 && graph->is3D == 0 && list->drawing() != nullptr) {
        GraphEraseRect(graph, rectangle);
        element->Build(true);
    }
    return 0;
}

}  // namespace

int GraphAddTitle(GraphModel* graph) {
    return AddLabel(graph, kTitleCode, graphTextIdTitle, graphRectTitle);
}

// The horizontal axis of a bar chart shows the values, so both the element code and the text id
// switch together; LabelCorners in the regions code looks for the same codes.
int GraphAddHorizontalAxisLabel(GraphModel* graph) {
    const bool bar = graph->baseType == graphBaseBar;
    return AddLabel(graph, bar ? kValueLabelCode : kCategoryLabelCode,
                    bar ? graphTextIdValuesLabel : graphTextIdCategoryLabel, graphRectHorizontalLabel);
}

int GraphAddSeriesAxisLabel(GraphModel* graph) {
    return AddLabel(graph, kSeriesLabelCode, graphTextIdSeriesLabel, graphRectSeriesLabel);
}

int GraphAddVerticalAxisLabel(GraphModel* graph) {
    const bool bar = graph->baseType == graphBaseBar;
    return AddLabel(graph, bar ? kCategoryLabelCode : kValueLabelCode,
                    bar ? graphTextIdCategoryLabel : graphTextIdValuesLabel, graphRectVerticalLabel);
}

// Rebuilds everything from the model: ranges, fonts, layout, view, then the elements, which are
// run at the end. The order matters because each step reads what the earlier ones set. The result
// is 0 even if the layout fails, in which case only the background, title and legend are produced.
int GraphRender(GraphModel* graph) {
    graph->rendered = 0;
    // Each margin is 8% of its side, rounded: a chart of 640 by 480 gets 51 and 38.
    graph->hMargin = int32_t(graph->width * 0.08 + 0.5);
    graph->vMargin = int32_t(graph->height * 0.08 + 0.5);
    GraphSetDataRanges(graph);
    // The pitch goes back to 1.0 so that a value left from an earlier render does not affect this
    // one.
    for (GraphAxis* axis : {graph->seriesAxis, graph->categoryAxis, graph->valueAxis}) {
        if (axis != nullptr) axis->viewPitch = 1.0;
    }
    GraphSizeFonts(graph);
    GraphDisplayList* list = graph->displayList;
    list->Clear();
    list->SetPieOrder(graph->baseType == graphBasePie);
    // The text report has to live until the end of the render, where GraphDestroyTextReport is
    // called.
    GraphCreateTextReport(graph);
    GraphUpdateGraphColumns(graph);
    int laid = GraphLayoutPlot(graph);
    // The view is computed from the layout, so it must follow each layout pass, including the
    // second one below.
    list->view()->Compute(graph);
    // A 3D chart is laid out again, its labels fitted to the distances its
    // view leaves between their ticks.
    if (laid == 0 && GraphFitLabelsToView(graph)) {
        GraphSizeFonts(graph);
        // The second result replaces the first, so a failure here also suppresses the axes and the
        // data.
        laid = GraphLayoutPlot(graph);
        list->view()->Compute(graph);
    }
    GraphAdjust3DLayout(graph);
    GraphScale3DAxisTexts(graph);
    if (list->drawing() != nullptr) {
        GraphFillBackground(graph->set(), list->drawing(), graph->width, graph->height, graph->border != 0);
    }
    GraphAddTitle(graph);
    if (graph->legend != nullptr) graph->legend->Build();
    if (laid == 0) {
        GraphDrawAxisWalls(graph);
        if (graph->baseType != graphBasePie) {
            GraphAddHorizontalAxisLabel(graph);
            GraphAddVerticalAxisLabel(graph);
            if (graph->is3D != 0) GraphAddSeriesAxisLabel(graph);
        }
        // 2D line charts and all scatter charts add the axes before the data; the other types add
        // them after it, and a pie has none.
        const bool axesFirst = (graph->baseType == graphBaseLine && graph->is3D == 0) ||
                               graph->baseType == graphBaseScatter;
        if (axesFirst) GraphDrawAxes(graph);
        GraphBuildData(graph);
        if (!axesFirst && graph->baseType != graphBasePie) GraphDrawAxes(graph);
    }
    list->Run(3);
    // Set only after the run, since AddLabel takes this flag as leave to draw a changed title at
    // once.
    graph->rendered = 1;
    GraphDestroyTextReport(graph);
    return 0;
}

// Draws into the model's bitmap, making it if there is none. An existing bitmap is reused without
// a size check, so whoever changes the chart's size must drop it first, as GraphPaint does.
int GraphRenderToImage(GraphModel* graph, HDC dc) {
    GraphDisplayList* list = graph->displayList;
    HDC memory = CreateCompatibleDC(dc);
    if (graph->image == nullptr && memory != nullptr) {
        // The bitmap is made to match dc, not the memory context: a fresh memory context holds a
        // monochrome bitmap, and matching that would lose the colours.
        graph->image = CreateCompatibleBitmap(dc, graph->width, graph->height);
    }
    if (graph->image == nullptr || memory == nullptr) {
        if (memory != nullptr) DeleteDC(memory);
        list->SetContexts(dc, dc);
        return -1;
    }
    list->SetContexts(dc, memory);
    HGDIOBJ old = SelectObject(memory, graph->image);
    GraphRender(graph);
    // The bitmap must leave the memory context before that is deleted, because GDI lets a bitmap
    // be selected into only one context at a time and later calls select it again.
    SelectObject(memory, old);
    // The list lets go of the memory context before it is deleted; drawing() is null from here on.
    list->SetContexts(dc, nullptr);
    DeleteDC(memory);
    graph->dirty = 0;
    return 0;
}

namespace {

// The size setters run only for a side that really changes.
void ApplySize(GraphModel* graph, int32_t width, int32_t height) {
    GraphSetDefaultFontHeight(graph);
    if (height != graph->height) GraphSetHeight(graph, height);
    if (width != graph->width) GraphSetWidth(graph, width);
}

}  // namespace

// Renders without the bitmap, for a target that is drawn on directly. The chart takes on the given
// size and keeps it afterwards.
int GraphRenderDirect(GraphModel* graph, HDC reference, HDC dc, int32_t x, int32_t y, int32_t width,
                      int32_t height) {
    ApplySize(graph, width, height);
    POINT old{};
    // Moving the window origin by (-x, -y) shifts the drawing by (x, y): with x = 100, what the
    // chart draws at 0 lands 100 units further right. The old origin is put back after the render.
    OffsetWindowOrgEx(dc, -x, -y, &old);
    graph->displayList->SetContexts(reference != nullptr ? reference : dc, dc);
    GraphRender(graph);
    graph->displayList->SetContexts(nullptr, nullptr);
    SetWindowOrgEx(dc, old.x, old.y, nullptr);
    return 0;
}

// Shows the chart at the given size, from the bitmap when possible. If nothing changed since the
// last paint this is a plain copy; if no bitmap can be made, the chart is drawn directly.
int GraphPaint(GraphModel* graph, HDC reference, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (reference == nullptr) reference = dc;
    // This test must come before ApplySize, which would make the old and new sizes equal and leave
    // a bitmap of the wrong size in use.
    if (graph->image != nullptr && (width != graph->width || height != graph->height)) GraphDropImage(graph);
    ApplySize(graph, width, height);
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (graph->image == nullptr || graph->dirty != 0) GraphRenderToImage(graph, reference);
    // The result of the render is not looked at; whether a bitmap exists decides between copying
    // and drawing directly.
    if (graph->image != nullptr) {
        HDC memory = CreateCompatibleDC(reference);
        HGDIOBJ old = memory != nullptr ? SelectObject(memory, graph->image) : nullptr;
        if (memory != nullptr) {
            BitBlt(dc, x, y, graph->width, graph->height, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
    } else {
        GraphRenderDirect(graph, reference, dc, x, y, width, height);
    }
    SetCursor(previous);
    return 0;
}

// Unlike GraphPaint, this keeps the chart's own size and scales the pixels: a chart of 400 by 300
// painted at 800 by 600 is laid out for 400 by 300 and doubled.
int GraphPaintStretched(GraphModel* graph, HDC reference, HDC dc, int32_t x, int32_t y, int32_t width,
                        int32_t height) {
    if (reference == nullptr) reference = dc;
    // The bitmap is dropped even when it is up to date, so that the render makes a new one that
    // matches this reference.
    if (graph->image != nullptr) {
        DeleteObject(graph->image);
        graph->image = nullptr;
    }
    if (GraphRenderToImage(graph, reference) != 0) return -1;
    HDC memory = CreateCompatibleDC(reference);
    if (memory == nullptr) return -1;
    HGDIOBJ old = SelectObject(memory, graph->image);
    StretchBlt(dc, x, y, width, height, memory, 0, 0, graph->width, graph->height, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    return 0;
}

// Fills the chart's bitmap with a scaled copy of another chart's, without rendering. It returns 0
// also when nothing was copied, and it leaves the dirty flag alone, so a chart marked dirty is
// still rendered at its next paint.
int GraphCopyImageFrom(GraphModel* graph, HDC reference, const GraphModel* source) {
    if (source == nullptr || source->image == nullptr || reference == nullptr) return 0;
    HBITMAP image = CreateCompatibleBitmap(reference, graph->width, graph->height);
    HDC to = CreateCompatibleDC(reference);
    HDC from = CreateCompatibleDC(reference);
    if (image != nullptr && to != nullptr && from != nullptr) {
        HGDIOBJ oldTo = SelectObject(to, image);
        HGDIOBJ oldFrom = SelectObject(from, source->image);
        StretchBlt(to, 0, 0, graph->width, graph->height, from, 0, 0, source->width, source->height, SRCCOPY);
        // Both bitmaps are deselected before the old one is deleted, since GDI does not delete a
        // bitmap that is still selected.
        SelectObject(to, oldTo);
        SelectObject(from, oldFrom);
        if (graph->image != nullptr) DeleteObject(graph->image);
        graph->image = image;
        // The model owns the new bitmap now; clearing the local handle keeps the cleanup below
        // from deleting it. On a failure the chart keeps its old bitmap.
        image = nullptr;
    }
    if (image != nullptr) DeleteObject(image);
    if (to != nullptr) DeleteDC(to);
    if (from != nullptr) DeleteDC(from);
    return 0;
}

// Returns 0 when the copy was handed over, -1 when there is no context, render or bitmap, and -2
// when the clipboard could not be opened.
int GraphCopyToClipboard(GraphModel* graph) {
    HDC screen = GetDC(graph->window);
    if (screen == nullptr) return -1;
    int result = 0;
    if ((graph->image == nullptr || graph->dirty != 0) && GraphRenderToImage(graph, screen) != 0) result = -1;
    // A separate copy is needed because the clipboard takes ownership of the bitmap it gets, while
    // the model goes on using its own.
    HBITMAP copy = result == 0 ? CreateCompatibleBitmap(screen, graph->width, graph->height) : nullptr;
    if (result == 0 && copy == nullptr) result = -1;
    if (copy != nullptr) {
        HDC to = CreateCompatibleDC(screen);
        HDC from = CreateCompatibleDC(screen);
        HGDIOBJ oldTo = SelectObject(to, copy);
        HGDIOBJ oldFrom = SelectObject(from, graph->image);
        BitBlt(to, 0, 0, graph->width, graph->height, from, 0, 0, SRCCOPY);
        SelectObject(to, oldTo);
        SelectObject(from, oldFrom);
        DeleteDC(to);
        DeleteDC(from);
        if (!OpenClipboard(graph->window)) {
            // The bitmap that was made is not handed over.
            DeleteObject(copy);
            result = -2;
        } else {
            EmptyClipboard();
            // From here the system owns the copy, so it is not deleted on this path.
            SetClipboardData(CF_BITMAP, copy);
            CloseClipboard();
        }
    }
    ReleaseDC(graph->window, screen);
    return result;
}

// Opens the finished bitmap for drawing outside a render, with one context for both measuring and
// drawing. Call GraphReleaseImageDC afterwards: until then the bitmap stays selected and cannot be
// selected into another context.
int GraphSelectImage(GraphModel* graph) {
    if (graph->image == nullptr) return -1;
    HDC screen = GetDC(graph->window);
    HDC memory = CreateCompatibleDC(screen);
    if (screen != nullptr) ReleaseDC(graph->window, screen);
    if (memory == nullptr) return -1;
    SelectObject(memory, graph->image);
    graph->displayList->SetContexts(memory, memory);
    return 0;
}

// Deletes the drawing context itself, so it may only follow GraphSelectImage, not a call that lent
// the list a caller's context. The bitmap survives, because deleting a context does not delete
// what is selected into it.
int GraphReleaseImageDC(GraphModel* graph) {
    GraphDisplayList* list = graph->displayList;
    if (list->drawing() != nullptr) DeleteDC(list->drawing());
    list->SetContexts(nullptr, nullptr);
    return 0;
}

// Needs a drawing context to be set, which AddLabel checks before it calls. An index outside 0 to
// 9 is ignored with 0, and the fill is one pixel taller than the layout's rectangle.
int GraphEraseRect(GraphModel* graph, int rectangle) {
    if (rectangle < 0 || rectangle > 9) return 0;
    const GraphLayout* L = graph->layout;
    return GraphFillRect(graph->set(), graph->displayList->drawing(), L->left[rectangle], L->top[rectangle],
                         L->width[rectangle], L->height[rectangle] + 1, false);
}

// Inverts the outline of one part on the window, where (x, y) is the chart's corner. Inverting
// twice restores the pixels, so a second call with the same arguments removes the mark, provided
// the chart was not laid out or painted in between.
int GraphInvertPart(GraphModel* graph, HWND window, int32_t x, int32_t y, int part) {
    if (part < 4 || part > 12) return -1;
    // Part 12 is accepted but has no outline to invert.
    if (part == 12) return 0;
    const bool bar = graph->baseType == graphBaseBar;
    int region = 0;
    switch (part) {
    case 4: region = 0; break;
    case 5: region = 5; break;
    // Parts are named by axis and regions by place, so a bar chart swaps 3 with 4 here and 6 with
    // 7 below: part 10 is region 6 in a column chart and region 7 in a bar chart.
    case 6: region = bar ? 4 : 3; break;
    case 7: region = bar ? 3 : 4; break;
    case 8: region = 1; break;
    case 9: region = 8; break;
    case 10: region = bar ? 7 : 6; break;
    default: region = bar ? 6 : 7; break;
    }
    POINT points[5];
    // In a 3D chart this also fails for a label whose text has not been drawn, and nothing is
    // inverted.
    if (GraphRegionPolygon(graph, region, x, y, points) != 0) return -1;
    HDC dc = GetDC(window);
    if (dc == nullptr) return -1;
    HRGN polygon = CreatePolygonRgn(points, 5, WINDING);
    if (polygon != nullptr) {
        InvertRgn(dc, polygon);
        DeleteObject(polygon);
    }
    ReleaseDC(window, dc);
    return 0;
}
