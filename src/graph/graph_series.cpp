/*
 * Holds the data side of a chart: a list of series, their points, and the checks and sums made
 * over them. Host records enter through one shared converter, which tests their kinds against the
 * axes and then calls a setter; the setter turns a category into a position and fills the point
 * there. Positions count from 1, and 0 asks the data setters for a new place or names the series
 * itself in the symbol calls. Points own their values, a series owns its points, label and text.
 * Finally the smallest and largest values, or stacked totals, are handed to the axes for scaling.
 */
#include "graph/graph_series.h"

#include <cmath>
#include <string_view>

#include "graph/graph_axis.h"
#include "graph/graph_color.h"
#include "graph/graph_display_list.h"
#include "graph/graph_model.h"
#include "graph/graph_names.h"
#include "graph/graph_symbols.h"
#include "graph/graph_text.h"
#include "graph/graph_value.h"
#include "platform/shr/text16.h"

namespace {

constexpr std::u16string_view kOverlayPrefix = u"@OVERLAY\t";

// The name without an overlay prefix; *overlay tells whether it had one.
std::u16string_view WithoutOverlay(const char16_t* name, bool* overlay) {
    // A null name reads as an empty one, since a string view may not be built from a null pointer.
    const std::u16string_view text = name != nullptr ? std::u16string_view(name) : std::u16string_view(u"");
    // The prefix matches in any letter case: "@overlay\tSales" gives "Sales" with *overlay true,
    // while "Sales" comes back whole with false.
    const bool has = text.size() >= kOverlayPrefix.size() &&
                     text16::EqualNoCase(text.substr(0, kOverlayPrefix.size()), kOverlayPrefix);
    if (overlay != nullptr) *overlay = has;
    return has ? text.substr(kOverlayPrefix.size()) : text;
}

// Takes the pointer by reference and nulls it, so a point never keeps the address of a value
// already deleted.
void DeleteValue(GraphValue*& value) {
    HeapDelete(value);
    value = nullptr;
}

}  // namespace

// ---- points ----

GraphDataPoint::GraphDataPoint(GraphAttributeSet* set) : GraphAttributeHolder(set) {}

// The values are cloned with this point as their owner. The symbol holder is not carried over: the
// copy has only the code and the picture name, and HeldSymbol makes its own holder when the symbol
// is first asked for.
GraphDataPoint::GraphDataPoint(const GraphDataPoint& source, GraphAttributeSet* set)
    : GraphAttributeHolder(source, set), null(source.null), explode(source.explode), symbol(source.symbol),
      lineStyle(source.lineStyle) {
    customSymbol.AssignString(source.customSymbol);
    if (source.x != nullptr) x = source.x->CloneTo(this);
    if (source.y != nullptr) y = source.y->CloneTo(this);
}

GraphDataPoint::~GraphDataPoint() {
    DeleteValue(x);
    DeleteValue(y);
    HeapDelete(symbolHolder);
}

// The copy is made before the old value goes, so a caller may pass the point's own x. A null
// argument removes x but leaves the null flag alone; only a value that was really stored clears
// it.
void GraphDataPoint::SetX(const GraphValue* value) {
    GraphValue* copy = value != nullptr ? value->CloneTo(this) : nullptr;
    DeleteValue(x);
    x = copy;
    if (copy != nullptr) null = 0;
}

// Works as SetX does, clone first and delete after, and any stored y ends the point's null state.
void GraphDataPoint::SetY(const GraphValue* value) {
    GraphValue* copy = value != nullptr ? value->CloneTo(this) : nullptr;
    DeleteValue(y);
    y = copy;
    if (copy != nullptr) null = 0;
}

// Empties the data only: symbol, line style and explode stay, so a value set later appears with
// the same look.
void GraphDataPoint::Clear() {
    DeleteValue(x);
    DeleteValue(y);
    null = 1;
}

namespace {

// The bitmap of a symbol code through a holder kept for that code (made
// again when the code changed); null for no symbol or a missing picture.
// Code 77 is the picture named by custom.
SymbolBitmap* HeldSymbol(GraphModel* graph, HeapObject* owner, SymbolBitmapHolder*& holder, int32_t& held,
                         int32_t code, const HeapString& custom) {
    // Codes outside 1..13 and 77 have no picture of their own, among them 0 and the two that
    // SymbolObject treats specially, 88 and 99.
    if ((code < 1 || code > 13) && code != 77) return nullptr;
    // Only the code is compared, not the picture name. Code that changes the custom name must
    // therefore drop the holder as well, as StoreCustomSymbol does, or the old picture would still
    // be returned.
    if (holder == nullptr || held != code) {
        HeapDelete(holder);
        holder = nullptr;
        // Cleared before the new holder is tried, so a failure leaves nothing held and the next
        // call tries again.
        held = 0;
        const char16_t* name = code == 77 ? (custom.empty() ? nullptr : custom.text()) : GraphSymbolName(code);
        if (name == nullptr || graph->displayList == nullptr) return nullptr;
        holder = HeapNewLike<SymbolBitmapHolder>(owner, graph->displayList->symbolCache(), name);
        if (holder == nullptr) return nullptr;
        held = code;
    }
    return holder->entry();
}

// Sets a series' or point's symbol code: the picture name and the bitmap
// go unless the code stays.
void StoreSymbol(GraphModel* graph, int32_t& symbol, SymbolBitmapHolder*& holder, int32_t& held,
                 HeapString& custom, int32_t code) {
    // Setting the present code again keeps the loaded bitmap and does not mark the chart for
    // redrawing.
    if (symbol == code) return;
    HeapDelete(holder);
    holder = nullptr;
    held = 0;
    custom.Assign(u"");
    symbol = code;
    GraphMarkDirty(graph);
}

// Makes the named picture the symbol (77), or none (0) for no name or one
// that does not load (-1).
int StoreCustomSymbol(GraphModel* graph, HeapObject* owner, int32_t& symbol, SymbolBitmapHolder*& holder,
                      int32_t& held, HeapString& custom, const char16_t* name) {
    // The old symbol goes before the new name is tried, so each failure below leaves the owner
    // with no symbol and not with the previous one.
    HeapDelete(holder);
    holder = nullptr;
    held = 0;
    custom.Assign(u"");
    symbol = 0;
    GraphMarkDirty(graph);
    if (name == nullptr || *name == 0) return 0;
    if (graph->displayList == nullptr) return -1;
    auto* made = HeapNewLike<SymbolBitmapHolder>(owner, graph->displayList->symbolCache(), name);
    if (made == nullptr) return -1;
    // A holder without an entry means the picture did not load; it is deleted here because nobody
    // owns it yet.
    if (made->entry() == nullptr) {
        HeapDelete(made);
        return -1;
    }
    custom.Assign(name);
    // The stored text is compared with the name to see that the assignment really took. Code 77 is
    // set only when the name is held in full, because HeldSymbol needs it to load the picture
    // again.
    if (custom.view() != std::u16string_view(name)) {
        HeapDelete(made);
        custom.Assign(u"");
        return -1;
    }
    holder = made;
    held = 77;
    symbol = 77;
    return 0;
}

}  // namespace

// ---- series ----

GraphSeries::GraphSeries(GraphModel* g, const char16_t* text, int32_t index)
    : GraphAttributeHolder(g->set()), graph(g) {
    // The prefix is cut off before the name and the label are made, so neither shows it; the flag
    // is all that remains of it.
    bool isOverlay = false;
    const std::u16string_view plain = WithoutOverlay(text, &isOverlay);
    name.Append(plain);
    name.GetBuffer();
    nameLabel = HeapNewLike<GraphLabel>(this, g->defaultText, name.text());
    if (nameLabel != nullptr) {
        if (GraphText* own = nameLabel->OwnText()) own->SetAlignment(0, 1);
    }
    valueText = HeapNewLike<GraphText>(this, *g->defaultText, g->set());
    // The defaults come first because they write the line style and symbol that SetOverlay then
    // replaces for an overlay series.
    ApplyTypeDefaults(index);
    if (isOverlay) SetOverlay(1);
}

// Copies a series into another chart: label, value text and points are new objects tied to g and
// its attribute set, and no loaded bitmap is taken along.
GraphSeries::GraphSeries(GraphModel* g, const GraphSeries& source)
    : GraphAttributeHolder(source, g->set()), graph(g), symbol(source.symbol), lineStyle(source.lineStyle),
      overlay(source.overlay) {
    name.AssignString(source.name);
    customSymbol.AssignString(source.customSymbol);
    if (source.nameLabel != nullptr) nameLabel = static_cast<GraphLabel*>(source.nameLabel->CloneTo(this));
    if (source.valueText != nullptr) valueText = HeapNewLike<GraphText>(this, *source.valueText, g->set());
    if (source.lineSet != nullptr) {
        // A copy serving the new chart's list, whether the source shared it.
        lineSet = HeapNewLike<GraphAttributeSet>(this, *source.lineSet, g->displayList);
        // The flag decides whether the destructor deletes the set, so it is raised only when the
        // copy was really made.
        ownsLineSet = lineSet != nullptr ? 1 : 0;
    }
    // Positions without a point are kept as null entries, so each copied point stays at the index,
    // and thus the category, it had in the source.
    for (int32_t i = 1; i <= source.points.count(); ++i) {
        const GraphDataPoint* p = source.Point(i);
        if (p != nullptr) points.SetAt(i, HeapNewLike<GraphDataPoint>(this, *p, set()));
        else if (points.count() < i) points.SetAt(i, nullptr);
    }
}

// The points go first because their number values may have been made on valueText, which is
// deleted further down. lineSet is deleted only when this series owns it; otherwise it belongs to
// someone else.
GraphSeries::~GraphSeries() {
    ClearPoints();
    HeapDelete(symbolHolder);
    HeapDelete(nameLabel);
    HeapDelete(valueText);
    if (ownsLineSet != 0) HeapDelete(lineSet);
}

// Returns the point at the index, making one when the place is empty. Null means an index below 1
// or a failed allocation or store.
GraphDataPoint* GraphSeries::PointAt(int32_t index) {
    if (index < 1) return nullptr;
    if (GraphDataPoint* p = Point(index)) return p;
    GraphDataPoint* p = HeapNewLike<GraphDataPoint>(this, set());
    if (p == nullptr) return nullptr;
    // The list answers with the position used; any other than the one asked for counts as failure,
    // and the point is deleted because the list did not take it.
    if (points.SetAt(index, p) != index) {
        HeapDelete(p);
        return nullptr;
    }
    return p;
}

// Resets the look to what the chart type wants at this position. A custom picture (77) survives,
// but a plain symbol chosen through SetSymbol is overwritten; the old holder is then replaced by
// HeldSymbol, which notices the new code.
void GraphSeries::ApplyTypeDefaults(int32_t index) {
    const int base = graph->baseType;
    lineStyle = base == graphBaseLine ? 0 : 5;
    if (symbol != 77) {
        symbol = base == graphBaseLine || base == graphBaseScatter ? GraphValidSymbol(index > 0 ? index : 1) : 0;
    }
    // Runs last because an overlay needs its own line style and symbol in place of those just set.
    SetOverlay(overlay);
}

// Turning overlay off clears only the flag; line style and symbol stay until ApplyTypeDefaults
// runs. Line, pie and scatter charts refuse overlays with -1 and change nothing.
int GraphSeries::SetOverlay(int on) {
    if (on == 0) {
        overlay = 0;
        return 0;
    }
    const int base = graph->baseType;
    if (base == graphBaseLine || base == graphBasePie || base == graphBaseScatter) return -1;
    overlay = 1;
    lineStyle = 0;
    // Stays 1 when the series is not in the list yet, as during construction; ColourSeries applies
    // the defaults again once it has its place.
    int32_t position = 1;
    for (int32_t i = 1; i <= graph->SeriesCount(); ++i) {
        if (graph->Series(i) == this) position = i;
    }
    if (symbol != 77) symbol = GraphValidSymbol(position);
    return 0;
}

// Returns the position really written, which may differ from index, or -1. A null yValue leaves
// the point's present y as it is.
int GraphSeries::SetData(int32_t index, const GraphValue* category, const GraphValue* yValue) {
    if (index < 0) return -1;
    const bool scatter = graph->baseType == graphBaseScatter;
    int32_t i = index;
    GraphDataPoint* p = nullptr;
    if (!scatter && category != nullptr) {
        if (index == 0) {
            i = graph->categories->Insert(category, 0, true);
        } else {
            // A category that exists already wins over the index: with "May" at position 2, a call
            // with index 5 and "May" writes point 2. Only an unknown category is placed at the
            // index.
            const int32_t found = graph->categories->Find(category);
            i = found >= 1 ? found : graph->categories->SetAt(index, category);
        }
        if (i < 1) return -1;
        p = PointAt(i);
    } else {
        // Without a category, index 0 appends: a series of 4 points gets its fifth.
        if (index == 0) i = PointCount() + 1;
        p = PointAt(i);
        // Reached with a category only on scatter charts, where it is the point's own x and not an
        // entry in the shared category list.
        if (p != nullptr && category != nullptr) p->SetX(category);
    }
    if (p == nullptr) return -1;
    if (yValue != nullptr) p->SetY(yValue);
    GraphMarkDirty(graph);
    return i;
}

// Like SetData, but makes room at the index first. Scatter charts insert a point, other charts
// insert the category, or an empty point in this series alone when no category is given.
int GraphSeries::InsertData(int32_t index, const GraphValue* category, const GraphValue* yValue) {
    if (index < 0) return -1;
    // Past the last point there is nothing to move, so inserting is the same as setting.
    if (index > PointCount()) return SetData(index, category, yValue);
    int32_t i = index;
    if (graph->baseType == graphBaseScatter) {
        if (category == nullptr) return -1;
        GraphDataPoint* p = HeapNewLike<GraphDataPoint>(this, set());
        if (p == nullptr) return -1;
        i = points.Insert(p, index);
        if (i < 1) {
            HeapDelete(p);
            return -1;
        }
        p->SetX(category);
    } else if (category != nullptr) {
        i = graph->categories->Insert(category, index, true);
        if (i < 1) return -1;
    } else if (index != 0) {
        InsertEmptyPoint(index);
    } else {
        i = PointCount() + 1;
    }
    // Picks up the point inserted above, or makes one when the position has none yet.
    GraphDataPoint* p = PointAt(i);
    if (p == nullptr) return -1;
    if (yValue != nullptr) p->SetY(yValue);
    GraphMarkDirty(graph);
    return i;
}

// Stores copies of the values. With setX a null xValue removes x, while a null yValue always
// leaves y untouched.
int GraphSeries::Store(int32_t index, const GraphValue* xValue, const GraphValue* yValue, bool setX) {
    GraphDataPoint* p = PointAt(index);
    if (p == nullptr) return -1;
    if (setX) p->SetX(xValue);
    if (yValue != nullptr) p->SetY(yValue);
    GraphMarkDirty(graph);
    return index;
}

// Not for scatter charts, whose x is a value and not a category. An empty category text counts as
// none, and a known category decides the position in place of the index.
int GraphSeries::SetDataByText(int32_t index, const char16_t* category, double yNumber) {
    if (graph->baseType == graphBaseScatter || index < 0) return -1;
    int32_t i = index;
    if (category != nullptr && category[0] != 0) {
        if (index == 0) {
            i = graph->categories->InsertText(category, 0, true);
        } else {
            const int32_t found = graph->categories->FindText(category);
            i = found >= 1 ? found : graph->categories->SetText(index, category);
        }
        if (i < 1) return -1;
    } else if (index == 0) {
        i = PointCount() + 1;
    }
    GraphDataPoint* p = PointAt(i);
    if (p == nullptr) return -1;
    double present = 0;
    // The number read is not used; the call only tests whether y already holds a number. If so it
    // is rewritten in place, otherwise a value of another kind is replaced by a new number.
    if (p->y != nullptr && p->y->GetNumber(&present) == 0) {
        p->y->SetNumber(yNumber);
        p->null = 0;
    } else {
        HeapDelete(p->y);
        p->y = HeapNewLike<GraphNumberValue>(p, valueText, yNumber);
        if (p->y != nullptr) p->null = 0;
    }
    GraphMarkDirty(graph);
    return i;
}

int GraphSeries::InsertDataByText(int32_t index, const char16_t* category, double yNumber) {
    if (index < 0) return -1;
    const bool text = category != nullptr && category[0] != 0;
    // Index 0 adds at the end; without a text the position is given outright, so 6 present points
    // lead to position 7.
    if (index == 0) return text ? SetDataByText(0, category, yNumber) : SetDataByText(PointCount() + 1, nullptr, yNumber);
    if (!text) {
        if (InsertEmptyPoint(index) < 0) return -1;
        return SetDataByText(index, nullptr, yNumber);
    }
    if (graph->categories->InsertText(category, index, true) < 1) return -1;
    return SetDataByText(0, category, yNumber);
}

// Needs a real position: 0 does not append here as it does in InsertDataXY.
int GraphSeries::SetDataXY(int32_t index, double xNumber, double yNumber) {
    if (index < 1) return -1;
    GraphNumberValue* xv = HeapNewLike<GraphNumberValue>(this, valueText, xNumber);
    GraphNumberValue* yv = HeapNewLike<GraphNumberValue>(this, valueText, yNumber);
    // Store clones both numbers into the point, so these two are temporaries and are deleted below
    // whether it succeeded or not.
    const int result = xv != nullptr && yv != nullptr ? Store(index, xv, yv, true) : -1;
    HeapDelete(xv);
    HeapDelete(yv);
    return result;
}

// Index 0 appends, and an index past the end is set directly: with 3 points, 0 writes point 4 and
// 8 writes point 8. Only 1..3 push an empty point in first.
int GraphSeries::InsertDataXY(int32_t index, double xNumber, double yNumber) {
    if (index < 0) return -1;
    if (index == 0) return SetDataXY(PointCount() + 1, xNumber, yNumber);
    if (index > PointCount()) return SetDataXY(index, xNumber, yNumber);
    if (InsertEmptyPoint(index) < 0) return -1;
    return SetDataXY(index, xNumber, yNumber);
}

namespace {

// Converts the records and runs the setter: x for kind 2, then y.
template <class Setter>
int FromHost(GraphSeries* series, int32_t index, const GraphHostValue* records, int kind, Setter set) {
    // Results: a position on success (0 for a cleared point), -1 for a bad index or a failed
    // setter, -2 for a bad kind or no records, -3 and -4 when the first or second record cannot be
    // converted, -5 when an axis refuses the kind.
    if (index < 0) return -1;
    if ((kind != 1 && kind != 2) || records == nullptr) return -2;
    GraphModel* graph = series->graph;
    // Bit 0 of the flags marks a record as null; the second record is looked at only for kind 2,
    // as kind 1 brings just one.
    const bool nullFirst = (records[0].flags & 1) != 0, nullSecond = kind == 2 && (records[1].flags & 1) != 0;
    if (nullSecond && !nullFirst && graph->baseType != graphBaseScatter) {
        // A category without a value keeps its place on the axis: its point
        // stays empty (null), and the category is found or made as for any
        // other point.
        GraphValue* category = nullptr;
        if (GraphConvertHostValue(series, series->valueText, &records[0], &category) != 0) return -3;
        // The kind is checked before the setter runs, because accepting a new kind empties the
        // chart's points and categories and would wipe out a point stored earlier.
        int result = GraphCheckAxisKind(graph, graphAxisIdCategory, category->Kind()) != 0 ? -5
                                                                                           : set(index, category, nullptr);
        HeapDelete(category);
        // The category may have been found at a point that still holds a y, so the point is
        // emptied after the setter has told its position.
        if (result >= 1) series->ClearPoint(result);
        return result;
    }
    // A null record clears the point at the index and touches no category. Index 0 names no point
    // here and gives -1.
    if (nullFirst || nullSecond) return series->ClearPoint(index);
    GraphValue* first = nullptr;
    if (GraphConvertHostValue(series, series->valueText, &records[0], &first) != 0) return -3;
    GraphValue* second = nullptr;
    int result = 0;
    if (kind == 2) {
        if (GraphConvertHostValue(series, series->valueText, &records[1], &second) != 0) {
            result = -4;
        } else if (GraphCheckAxisKinds(graph, first->Kind(), second->Kind()) != 0) {
            // As above, the check must stand between conversion and setter: a change of kind
            // resets the data, and the new values have to go in afterwards.
            result = -5;
        } else {
            result = set(index, first, second);
        }
    } else if (GraphCheckAxisKind(graph, graphAxisIdValue, first->Kind()) != 0) {
        result = -5;
    } else {
        result = set(index, nullptr, first);
    }
    // Both values are deleted here even after success, so a setter passed in must copy what it
    // wants to keep.
    HeapDelete(first);
    HeapDelete(second);
    return result;
}

}  // namespace

int GraphSeries::SetDataFromHost(int32_t index, const GraphHostValue* records, int kind) {
    return FromHost(this, index, records, kind,
                    [this](int32_t i, const GraphValue* x, const GraphValue* y) { return SetData(i, x, y); });
}

int GraphSeries::InsertDataFromHost(int32_t index, const GraphHostValue* records, int kind) {
    return FromHost(this, index, records, kind,
                    [this](int32_t i, const GraphValue* x, const GraphValue* y) { return InsertData(i, x, y); });
}

// A position without a point is already empty and counts as success.
int GraphSeries::ClearPoint(int32_t index) {
    if (index < 1) return -1;
    GraphDataPoint* p = Point(index);
    if (p == nullptr) return 0;
    p->Clear();
    GraphMarkDirty(graph);
    return 0;
}

// Takes the whole point out of the list, unlike ClearPoint, which keeps the place and empties it.
int GraphSeries::DeletePoint(int32_t index) {
    GraphDataPoint* p = Point(index);
    if (p == nullptr) return -1;
    points.RemoveAt(index);
    HeapDelete(p);
    return 0;
}

// The list holds plain pointers, so the points are deleted one by one before the entries are
// dropped.
void GraphSeries::ClearPoints() {
    for (int32_t i = points.count(); i >= 1; --i) HeapDelete(Point(i));
    points.Clear();
}

// Makes room in this series only; the shared categories and the other series do not move. It does
// not mark the chart dirty: the inserting methods do so through the setter they call next.
int GraphSeries::InsertEmptyPoint(int32_t index) {
    GraphDataPoint* p = HeapNewLike<GraphDataPoint>(this, set());
    if (p == nullptr) return -1;
    const int32_t at = points.Insert(p, index);
    if (at < 1) {
        HeapDelete(p);
        return -1;
    }
    return at;
}

// Changes the name GraphFindSeries looks for, not the label, which is a separate text and the one
// the series are sorted by.
int GraphSeries::SetName(const char16_t* text) {
    if (text == nullptr) return -1;
    name.Assign(text);
    return 0;
}

int GraphSeries::SetLabel(const char16_t* text) {
    if (nameLabel == nullptr) return -1;
    const int result = nameLabel->SetText(text);
    GraphMarkDirty(graph);
    return result;
}

SymbolBitmap* GraphSeries::SymbolObject(int32_t index) {
    GraphDataPoint* p = Point(index);
    // At a point, 99 means no symbol even if the series has one, and 88 means the symbol of the
    // series.
    if (p == nullptr || p->symbol == 99) return nullptr;
    if (p->symbol == 88) return SeriesSymbol();
    return HeldSymbol(graph, p, p->symbolHolder, p->heldSymbol, p->symbol, p->customSymbol);
}

SymbolBitmap* GraphSeries::SeriesSymbol() {
    return HeldSymbol(graph, this, symbolHolder, heldSymbol, symbol, customSymbol);
}

int GraphSeries::SetSymbol(int32_t index, int32_t code) {
    // Code 77 needs a picture name, so it can be set only through SetCustomSymbol.
    if (code == 77) return -1;
    if (index == 0) {
        StoreSymbol(graph, symbol, symbolHolder, heldSymbol, customSymbol, code);
        return 0;
    }
    // A single point's symbol can be set only once the point exists; unlike the data setters this
    // makes none.
    GraphDataPoint* p = Point(index);
    if (p == nullptr) return -1;
    StoreSymbol(graph, p->symbol, p->symbolHolder, p->heldSymbol, p->customSymbol, code);
    return 0;
}

int GraphSeries::SetCustomSymbol(int32_t index, const char16_t* name) {
    if (index == 0) return StoreCustomSymbol(graph, this, symbol, symbolHolder, heldSymbol, customSymbol, name);
    GraphDataPoint* p = Point(index);
    if (p == nullptr) return -1;
    return StoreCustomSymbol(graph, p, p->symbol, p->symbolHolder, p->heldSymbol, p->customSymbol, name);
}

// 88 at a point stands for the line style of the series, as does a missing point.
uint32_t GraphSeries::PointLineStyle(int32_t index) const {
    const GraphDataPoint* p = Point(index);
    return p == nullptr || p->lineStyle == 88 ? lineStyle : p->lineStyle;
}

GraphAttributeSet* GraphSeries::PointLineSet(int32_t index) const {
    const GraphDataPoint* p = Point(index);
    // A point counts as having its own attributes only when its set differs from the one of the
    // series. Otherwise the series' line set applies, and its general set when there is none.
    if (p != nullptr && p->set() != nullptr && p->set() != set()) return p->set();
    return lineSet != nullptr ? lineSet : set();
}

double GraphSeries::PointValue(int32_t index) const {
    const GraphDataPoint* p = Point(index);
    if (p == nullptr || p->y == nullptr) return 0;
    double v = 0;
    // A y that is not a number counts as its position, so a text at point 3 gives 3; a missing
    // point or y counts as 0.
    return p->y->GetNumber(&v) == 0 ? v : double(index);
}

// The sums leave out values that are not finite: no slice or stack has a
// place for them.
double GraphSeries::Sum() const {
    // For values -2, 5 and 3 this gives 6, NegativeSum gives -2 and PositiveSum 8, so the two
    // parts add up to the whole.
    double s = 0;
    for (int32_t i = 1; i <= PointCount(); ++i) {
        const double v = PointValue(i);
        if (std::isfinite(v)) s += v;
    }
    return s;
}

double GraphSeries::NegativeSum() const {
    double s = 0;
    for (int32_t i = 1; i <= PointCount(); ++i) {
        const double v = PointValue(i);
        if (v < 0 && std::isfinite(v)) s += v;
    }
    return s;
}

double GraphSeries::PositiveSum() const {
    double s = 0;
    for (int32_t i = 1; i <= PointCount(); ++i) {
        const double v = PointValue(i);
        if (v > 0 && std::isfinite(v)) s += v;
    }
    return s;
}

namespace {

// False for a value that cannot be read as a number, so the filter in Extreme never drops texts or
// other kinds for being negative.
bool NegativeNumber(const GraphValue* v) {
    double n = 0;
    return v->GetNumber(&n) == 0 && n < 0;
}

// A number that has no place on a scale: infinite or not a number.
bool UnplacedNumber(const GraphValue* v) {
    double n = 0;
    return v->GetNumber(&n) == 0 && !std::isfinite(n);
}

// The extreme of the x (or y) values of the points by Compare.
const GraphValue* Extreme(const GraphSeries& s, bool useX, bool smallest, bool nonNegative) {
    // The result points at a value still owned by its point, so it is good only until that point
    // changes. It is null when no value passes the filter.
    const GraphValue* best = nullptr;
    for (int32_t i = 1; i <= s.PointCount(); ++i) {
        const GraphDataPoint* p = s.Point(i);
        const GraphValue* v = p == nullptr ? nullptr : useX ? p->x : p->y;
        // With nonNegative set, zero still passes: among -3, 0 and 4 the smallest is 0. Values
        // that are not finite are dropped because comparing with them would give no usable order.
        if (v == nullptr || (nonNegative && NegativeNumber(v)) || UnplacedNumber(v)) continue;
        if (best == nullptr) {
            best = v;
            continue;
        }
        const int c = v->Compare(*best);
        // Strict comparison, so of equal values the first one stays.
        if (smallest ? c < 0 : c > 0) best = v;
    }
    return best;
}

}  // namespace

const GraphValue* GraphSeries::MinY(bool nonNegative) const {
    return Extreme(*this, false, true, nonNegative);
}
const GraphValue* GraphSeries::MaxY() const {
    return Extreme(*this, false, false, false);
}
const GraphValue* GraphSeries::MinX(bool nonNegative) const {
    return Extreme(*this, true, true, nonNegative);
}
const GraphValue* GraphSeries::MaxX() const {
    return Extreme(*this, true, false, false);
}

// ---- the graph's series list ----

namespace {

// Colours of series position i: the palette's, its half as shade, the
// chart's colour for outlines; then the type's defaults.
void ColourSeries(GraphModel* graph, GraphSeries* s, int32_t i) {
    // Everything here follows from the position, so each change of order or count calls for it
    // again, and colours set by hand are lost.
    const uint32_t color = DefaultPaletteColor(i);
    s->SetColor(color);
    s->SetShadeColor(HalfColor(color));
    s->SetBackColor(graph->Color());
    s->ApplyTypeDefaults(i);
}

}  // namespace

// The prefix is ignored on both sides but the rest must match exactly, letter case included:
// "@OVERLAY\tSales" finds "Sales", "sales" does not.
int GraphFindSeries(const GraphModel* graph, const char16_t* name) {
    const std::u16string_view key = WithoutOverlay(name, nullptr);
    for (int32_t i = 1; i <= graph->SeriesCount(); ++i) {
        const GraphSeries* s = graph->Series(i);
        if (s != nullptr && WithoutOverlay(s->name.text(), nullptr) == key) return i;
    }
    return -1;
}

int GraphAddSeries(GraphModel* graph, const char16_t* name, int32_t position) {
    if (position < 0) return -1;
    if (name == nullptr) name = u"";
    const int existing = GraphFindSeries(graph, name);
    // Names are unique within a chart: a known one gives the position of the present series, which
    // is left unchanged, even if the new name carries the overlay prefix.
    if (existing >= 1) return existing;
    const int32_t count = graph->SeriesCount();
    // A position too far out becomes the next free one: with 3 series, 9 turns into 4.
    if (position > count) position = count + 1;
    // With a sort order in force the position asked for is ignored and worked out from the labels,
    // which keeps a sorted list sorted.
    if (graph->seriesSort == 1 || graph->seriesSort == 2) {
        const std::u16string_view plain = WithoutOverlay(name, nullptr);
        const std::u16string key(plain);
        auto labelOf = [graph](int32_t i) -> const char16_t* {
            const GraphSeries* s = graph->Series(i);
            return s != nullptr && s->nameLabel != nullptr && s->nameLabel->label().text() != nullptr
                       ? s->nameLabel->label().text()
                       : u"";
        };
        if (count == 0) {
            position = 1;
        } else if (graph->seriesSort == 1) {
            // Rising order: the place of the first label greater than the new one, or the end.
            // Between "A" and "C", "B" gets position 2, and an equal label stays in front.
            position = count + 1;
            for (int32_t i = 1; i <= count; ++i) {
                if (HeapTextGreater(labelOf(i), key.c_str())) {
                    position = i;
                    break;
                }
            }
        } else {
            // Falling order, searched from the end: right behind the last label that is greater,
            // or the front. With "C", "A" present, "B" passes over "A", stops at "C" and gets
            // position 2.
            position = 1;
            for (int32_t i = count; i >= 1; --i) {
                if (HeapTextGreater(labelOf(i), key.c_str())) {
                    position = i + 1;
                    break;
                }
            }
        }
    } else if (position == 0) {
        position = count + 1;
    }
    GraphSeries* s = HeapNewLike<GraphSeries>(graph, graph, name, position);
    if (s == nullptr) return -1;
    const int32_t at = graph->seriesList->Insert(s, position);
    if (at < 1) {
        HeapDelete(s);
        return -1;
    }
    // A series put in front of others shifts their positions, and so their palette colours, which
    // means all are done again; one added at the end needs only its own.
    if (at != graph->SeriesCount()) GraphRecolorSeries(graph);
    else ColourSeries(graph, s, at);
    GraphMarkDirty(graph);
    return at;
}

int GraphDeleteSeries(GraphModel* graph, int32_t index) {
    GraphSeries* s = graph->Series(index);
    if (s == nullptr) return -1;
    // Categories the series brought share its value text: they keep a copy.
    if (graph->categories != nullptr) {
        for (int32_t i = 1; i <= graph->categories->Count(); ++i) {
            auto* category = const_cast<GraphValue*>(graph->categories->At(i));
            if (category != nullptr && s->valueText != nullptr && category->text() == s->valueText)
                category->OwnText();
        }
    }
    // Comes after the loop above, since deleting the series also deletes its value text. The
    // remaining series have moved up, hence the recolouring.
    graph->seriesList->RemoveAt(index);
    HeapDelete(s);
    GraphRecolorSeries(graph);
    return 0;
}

// Also resets line styles and plain symbols through ApplyTypeDefaults, not just colours.
void GraphRecolorSeries(GraphModel* graph) {
    for (int32_t i = 1; i <= graph->SeriesCount(); ++i) {
        if (GraphSeries* s = graph->Series(i)) ColourSeries(graph, s, i);
    }
    GraphMarkDirty(graph);
}

// Counts only the unbroken run at the front: overlay, overlay, plain, overlay gives 2.
int32_t GraphLeadingOverlayCount(const GraphModel* graph) {
    int32_t n = 0;
    for (int32_t i = 1; i <= graph->SeriesCount(); ++i) {
        const GraphSeries* s = graph->Series(i);
        if (s == nullptr || s->overlay == 0) break;
        ++n;
    }
    return n;
}

// The number of positions to walk through: 5 categories with a longest series of 7 points give 7.
int32_t GraphMaxPointCount(const GraphModel* graph) {
    int32_t n = graph->categories != nullptr ? graph->categories->Count() : 0;
    for (int32_t i = 1; i <= graph->SeriesCount(); ++i) {
        const GraphSeries* s = graph->Series(i);
        if (s != nullptr && s->PointCount() > n) n = s->PointCount();
    }
    return n;
}

// The selector chooses what goes: 0 series and categories, 1 series only, 2 points and categories,
// 3 points only. Series that stay keep their names and colours.
int GraphReset(GraphModel* graph, int selector) {
    if (selector < 0 || selector > 3) return -1;
    if (graph->displayList != nullptr) graph->displayList->Clear();
    // Runs backwards so that taking out an entry does not shift those still to be visited.
    for (int32_t i = graph->SeriesCount(); i >= 1; --i) {
        GraphSeries* s = graph->Series(i);
        if (selector <= 1) {
            graph->seriesList->RemoveAt(i);
            HeapDelete(s);
        } else if (s != nullptr) {
            s->ClearPoints();
        }
    }
    if ((selector == 0 || selector == 2) && graph->categories != nullptr) graph->categories->Clear();
    GraphMarkDirty(graph);
    return 0;
}

namespace {

// Whether an axis takes values of a kind, changing nothing.
bool AxisTakes(const GraphModel* graph, int axis, int kind) {
    switch (axis) {
    case graphAxisIdSeries:
        return kind == graphKindText;
    case graphAxisIdCategory:
        // Text categories fit every chart but a scatter chart, where x has to be measurable.
        return kind != graphKindText || graph->baseType != graphBaseScatter;
    case graphAxisIdValue:
        if (kind == graphKindText) return false;
        // Pie and stacked charts add their values up, so they take numbers only; the others take
        // any kind that is not text.
        return (graph->baseType != graphBasePie && graph->stacked == 0) || kind == graphKindNumber;
    default:
        return false;
    }
}

// Turns an axis that takes a kind to it: a change of kind empties the
// points (and, on the category axis, the categories).
void TurnAxis(GraphModel* graph, int axis, int kind) {
    // Points of the old kind could not be compared with new ones, so they go before the kind
    // changes. A new kind on the value axis leaves the categories in place.
    if (axis == graphAxisIdCategory && kind != graph->categoryAxis->dataType) {
        GraphReset(graph, 2);
        graph->categoryAxis->dataType = kind;
    } else if (axis == graphAxisIdValue && kind != graph->valueAxis->dataType) {
        GraphReset(graph, 3);
        graph->valueAxis->dataType = kind;
    }
}

}  // namespace

// Not a pure test: when it accepts a new kind, the points already in the chart are emptied.
int GraphCheckAxisKind(GraphModel* graph, int axis, int kind) {
    if (!AxisTakes(graph, axis, kind)) return -1;
    TurnAxis(graph, axis, kind);
    return 0;
}

// Both kinds are checked before either axis turns, so a refused pair
// leaves the chart as it was.
int GraphCheckAxisKinds(GraphModel* graph, int xKind, int yKind) {
    // Kinds already in force pass without a check, and the data stays.
    if (xKind == graph->categoryAxis->dataType && yKind == graph->valueAxis->dataType) return 0;
    if (!AxisTakes(graph, graphAxisIdCategory, xKind) || !AxisTakes(graph, graphAxisIdValue, yKind)) return -1;
    TurnAxis(graph, graphAxisIdCategory, xKind);
    TurnAxis(graph, graphAxisIdValue, yKind);
    return 0;
}

// Adds one position across all series, overlays included; a series without a point there adds 0.
double GraphCategorySum(const GraphModel* graph, int32_t index) {
    double s = 0;
    for (int32_t i = 1; i <= graph->SeriesCount(); ++i) {
        if (const GraphSeries* series = graph->Series(i)) s += series->PointValue(index);
    }
    return s;
}

double GraphTotalSum(const GraphModel* graph) {
    double s = 0;
    for (int32_t i = 1; i <= graph->SeriesCount(); ++i) {
        if (const GraphSeries* series = graph->Series(i)) s += series->Sum();
    }
    return s;
}

namespace {

// Scales an axis from the smallest and largest x (or y) values of all
// series.
void ScaleFromExtremes(GraphModel* graph, GraphAxis* axis, bool useX, bool nonNegative) {
    // lo and hi are borrowed from the points and stay null when no series has a usable value, so
    // Scale has to cope with null ends.
    const GraphValue* lo = nullptr;
    const GraphValue* hi = nullptr;
    for (int32_t i = 1; i <= graph->SeriesCount(); ++i) {
        const GraphSeries* s = graph->Series(i);
        if (s == nullptr) continue;
        const GraphValue* a = useX ? s->MinX(nonNegative) : s->MinY(nonNegative);
        const GraphValue* b = useX ? s->MaxX() : s->MaxY();
        if (a != nullptr && (lo == nullptr || a->Compare(*lo) < 0)) lo = a;
        if (b != nullptr && (hi == nullptr || b->Compare(*hi) > 0)) hi = b;
    }
    axis->Scale(lo, hi);
}

}  // namespace

// Must run after the data has changed and before the axes are used, because it gives them their
// ends.
int GraphSetDataRanges(GraphModel* graph) {
    const bool valueLog = graph->valueAxis->scaleType != 0;
    // Value axis.
    if (graph->stacked != 0) {
        // Starting both at 0 keeps the zero line within the range. Each position is stacked in two
        // directions: 3, -2 and 4 reach up to 7 and down to -2.
        double lowest = 0, highest = 0;
        const int32_t positions = GraphMaxPointCount(graph);
        for (int32_t p = 1; p <= positions; ++p) {
            double negative = 0, positive = 0;
            for (int32_t i = 1; i <= graph->SeriesCount(); ++i) {
                const GraphSeries* s = graph->Series(i);
                // Overlay series are not part of the stack, so their values do not widen this
                // range.
                if (s == nullptr || s->overlay != 0) continue;
                const double v = s->PointValue(p);
                if (!std::isfinite(v)) continue;
                if (v < 0) negative += v;
                else positive += v;
            }
            if (negative < lowest) lowest = negative;
            if (positive > highest) highest = positive;
        }
        // Scale takes value objects, so the two totals are wrapped in numbers that live only for
        // this call.
        GraphNumberValue* lo = HeapNewLike<GraphNumberValue>(graph, graph->valueAxis->valueText, lowest);
        GraphNumberValue* hi = HeapNewLike<GraphNumberValue>(graph, graph->valueAxis->valueText, highest);
        graph->valueAxis->Scale(lo, hi);
        HeapDelete(lo);
        HeapDelete(hi);
    } else {
        ScaleFromExtremes(graph, graph->valueAxis, false, valueLog);
    }
    // Category axis.
    if (graph->baseType == graphBaseScatter) {
        ScaleFromExtremes(graph, graph->categoryAxis, true, valueLog);
    } else {
        // The axis runs from the first to the last category in list order, without looking for a
        // smallest or largest.
        const int32_t n = graph->categories->Count();
        graph->categoryAxis->Scale(graph->categories->At(1), graph->categories->At(n));
    }
    // Series axis of 3D charts.
    if (graph->is3D != 0) {
        // Likewise by order: the labels of the first and last series are the ends.
        const GraphSeries* first = graph->Series(1);
        const GraphSeries* last = graph->Series(graph->SeriesCount());
        graph->seriesAxis->Scale(first != nullptr ? first->nameLabel : nullptr,
                                 last != nullptr ? last->nameLabel : nullptr);
    }
    return 0;
}

// Returns -1 when no sort order is set; 1 sorts rising and 2 falling, by label and not by name.
int GraphSortSeries(GraphModel* graph) {
    int order = graph->seriesSort;
    if (order != 1 && order != 2) return -1;
    if (graph->SeriesCount() > 1) {
        graph->seriesList->SortWithContext(&order, [](const void* a, const void* b, void* context) {
            const auto* sa = static_cast<const GraphSeries*>(a);
            const auto* sb = static_cast<const GraphSeries*>(b);
            const char16_t* la = sa->nameLabel != nullptr ? sa->nameLabel->label().text() : nullptr;
            const char16_t* lb = sb->nameLabel != nullptr ? sb->nameLabel->label().text() : nullptr;
            // The order reaches the comparison through the context pointer, and falling order is
            // the rising result with its sign turned.
            int c = HeapTextLess(la, lb) ? -1 : HeapTextEqual(la, lb) ? 0 : 1;
            return *static_cast<int*>(context) == 2 ? -c : c;
        });
        // Colours and symbols belong to positions, so they are dealt out anew after the move.
        GraphRecolorSeries(graph);
    }
    return 0;
}

int GraphSetSeriesSort(GraphModel* graph, int order) {
    if (order == graph->seriesSort) return 0;
    graph->seriesSort = order;
    GraphMarkDirty(graph);
    // Series already in the chart are reordered only when the refresh returns 1; otherwise the new
    // order acts on series added later or on an explicit GraphSortSeries.
    if (GraphRefreshSampleData(graph) == 1) GraphSortSeries(graph);
    return 0;
}
