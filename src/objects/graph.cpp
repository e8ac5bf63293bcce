/*
 * Implements the graph object. A keyword table maps attribute names to ids, and ValueOf maps an id
 * to its slot, holder kind and unit, which reading, Describe and Modify share. ParseGraphElement
 * collects the values in a stack record and copies it into the pool. RegisterGraphAggregates then
 * notes which of the report's object aggregates belong to the graph, as the span from
 * firstAggregate up to but not including lastAggregate, and later changes of settings try to keep
 * that span in one piece. Changes of values, styles and range also free the chart data, so that it
 * is built anew.
 */
#include "objects/graph.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/aggregate_values.h"
#include "definition/attr_values.h"
#include "definition/column_dependencies.h"
#include "definition/keyword_table.h"
#include "definition/modify_state.h"
#include "definition/object_aggregates.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_aggregates.h"
#include "expression/expr_compiler.h"
#include "expression/expr_opcodes.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "definition/report_walk.h"
#include "objects/gob_attrs.h"
#include "objects/gob_common.h"
#include "objects/gob_groups.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Keyword ids of the graph's own attributes; the axis values of the three
// axes take 29 + k (series), 54 + k (category) and 81 + k (values).
enum GraphId : uint16_t {
    // The jumps in the numbering leave room for the 23 values of each axis: 29 to 51, 54 to 76 and
    // 81 to 103. The ids 52, 77 and 104 follow directly, so one more axis value would run into
    // them unless the later ids move up.
    gAccessibleDescription = 0, gAccessibleName = 1, gAccessibleRole = 2, gAttributes = 3, gName = 4,
    gBorder = 5, gPointer = 6, gGraphType = 7, gBand = 8, gTag = 9, gVisible = 10, gSizeToDisplay = 11,
    gType = 12, gX = 13, gY = 14, gMoveable = 15, gResizeable = 16, gHeight = 17, gWidth = 18, gTitle = 19,
    gLegend = 20, gOverlapPercent = 21, gDepth = 22, gRotation = 23, gElevation = 24, gPerspective = 25,
    gColor = 26, gBackColor = 27, gSeries = 28, gSeriesAxis = 29, gSeriesSort = 52, gCategory = 53,
    gCategoryAxis = 54, gCategorySort = 77, gRange = 78, gSpacing = 79, gValues = 80, gValuesAxis = 81,
    gSlideLeft = 104, gSlideUp = 105, gShadeColor = 106, gHideSnaked = 107, gPlotNullData = 108,
};

// The position in this list is the k that is added to an axis base and that indexes
// GraphAxisBlock::values, so the order must agree with the gax constants. For example, majortic is
// at 7 and gets the ids 36, 61 and 88 for the three axes. Alphabetical order is not needed here,
// because GraphTable sorts the finished names.
constexpr const char16_t* kAxisSuffixes[graphAxisValueCount] = {
    u"autoscale", u"displayeverynlabels", u"droplines", u"frame", u"label", u"majordivisions",
    u"majorgridline", u"majortic", u"maximumvalue", u"minimumvalue", u"maxvaldatetime", u"minvaldatetime",
    u"minordivisions", u"minorgridline", u"minortic", u"originline", u"primaryline", u"roundto",
    u"roundtounit", u"scaletype", u"scalevalue", u"secondaryline", u"shadebackedge",
};

// The holder kind of each axis value.
int AxisKind(int k) {
    switch (k) {
    case gaxLabel: return opHolderString;
    case gaxMaximumValue: case gaxMinimumValue: case gaxRoundTo: return opHolderNumber;
    case gaxMaxValDateTime: case gaxMinValDateTime: return opHolderDateTime;
    default: return opHolderLong;
    }
}

// One word of the graph's own. The listed mark goes unchanged into the keyword table that Describe
// hands to AppendListedNames; hidesnaked is the one word with 0, and it is still found by a lookup
// because each word enters the table.
struct GraphKeyword {
    const char16_t* name;
    uint16_t id;
    uint16_t listed;
};

constexpr GraphKeyword kGraphWords[] = {
    {u"accessibledescription", gAccessibleDescription, 1}, {u"accessiblename", gAccessibleName, 1},
    {u"accessiblerole", gAccessibleRole, 1}, {u"attributes", gAttributes, 1}, {u"name", gName, 1},
    {u"border", gBorder, 1}, {u"pointer", gPointer, 1}, {u"graphtype", gGraphType, 1}, {u"band", gBand, 1},
    {u"tag", gTag, 1}, {u"visible", gVisible, 1}, {u"sizetodisplay", gSizeToDisplay, 1}, {u"type", gType, 1},
    {u"x", gX, 1}, {u"y", gY, 1}, {u"moveable", gMoveable, 1}, {u"resizeable", gResizeable, 1},
    {u"height", gHeight, 1}, {u"width", gWidth, 1}, {u"title", gTitle, 1}, {u"legend", gLegend, 1},
    {u"overlappercent", gOverlapPercent, 1}, {u"depth", gDepth, 1}, {u"rotation", gRotation, 1},
    {u"elevation", gElevation, 1}, {u"perspective", gPerspective, 1}, {u"color", gColor, 1},
    {u"backcolor", gBackColor, 1}, {u"series", gSeries, 1}, {u"series.sort", gSeriesSort, 1},
    {u"category", gCategory, 1}, {u"category.sort", gCategorySort, 1}, {u"range", gRange, 1},
    {u"spacing", gSpacing, 1}, {u"values", gValues, 1}, {u"slideleft", gSlideLeft, 1},
    {u"slideup", gSlideUp, 1}, {u"shadecolor", gShadeColor, 1}, {u"hidesnaked", gHideSnaked, 0},
    {u"plotnulldata", gPlotNullData, 1},
};

// Indexed by axis number (0 series, 1 category, 2 values), in step with kAxisBase and AxisOf.
constexpr const char16_t* kAxisPrefixes[3] = {u"series.", u"category.", u"values."};
constexpr uint16_t kAxisBase[3] = {gSeriesAxis, gCategoryAxis, gValuesAxis};

// The sorted table of the 109 keywords, made once.
class GraphTable {
public:
    // Adds the 40 plain words and 3 times 23 axis names, then sorts once. The sort reorders
    // entries_ but not names_, so the name pointers stay good while the two vectors no longer
    // match by position. Add pairs them by position and therefore must not be called after the
    // sort.
    GraphTable() {
        for (const GraphKeyword& w : kGraphWords) {
            Add(w.name, w.id, w.listed);
        }
        for (int a = 0; a < 3; ++a) {
            for (int k = 0; k < graphAxisValueCount; ++k) {
                Add(std::u16string(kAxisPrefixes[a]) + kAxisSuffixes[k], uint16_t(kAxisBase[a] + k), 1);
            }
        }
        std::sort(entries_.begin(), entries_.end(), [](const KeywordEntry& a, const KeywordEntry& b) {
            return text16::CompareNoCase(a.name, b.name) < 0;
        });
    }
    const KeywordEntry* entries() const { return entries_.data(); }
    uint16_t count() const { return uint16_t(entries_.size()); }

private:
    void Add(std::u16string name, uint16_t id, uint16_t listed) {
        names_.push_back(text16::ToUpper(name));
        entries_.push_back({nullptr, id, listed});
        // All pointers are set again after each addition. When names_ grows, its strings move, and
        // a short string keeps its characters inside the string object, so a pointer taken earlier
        // would be left pointing at freed memory.
        for (size_t i = 0; i < entries_.size(); ++i) {
            entries_[i].name = names_[i].c_str();
        }
    }
    std::vector<std::u16string> names_;
    std::vector<KeywordEntry> entries_;
};

const GraphTable& Table() {
    // Built on the first call and shared by all later ones; C++ makes the initialisation of a
    // local static happen once even when threads race for it.
    static const GraphTable table;
    return table;
}

int32_t LookupKeyword(std::u16string_view name) {
    int32_t id = FindKeyword(name, Table().entries(), Table().count());
    // Failure shows in the low 16 bits as a negative number; it is turned into a plain -1 so that
    // callers can test the whole id with id < 0.
    return int16_t(id) < 0 ? -1 : id;
}

// The display prefixes in lookup order.
struct DispPrefix {
    // The record member is a function rather than an offset: given a graph record it returns the
    // address of the display record inside it. It must not be called with null, which is why
    // Describe tests the record first.
    const char16_t* prefix;
    GraphDispRecord* (*record)(GraphDefinition*);
};
// Each prefix ends in a dot and none begins another, so the order does not change which one
// matches. It does set the order in which Describe lists the names and ForEachGraphDisp visits the
// records.
constexpr DispPrefix kDispPrefixes[] = {
    {u"category.dispattr.", [](GraphDefinition* r) { return &r->categoryAxis.text; }},
    {u"category.labeldispattr.", [](GraphDefinition* r) { return &r->categoryAxis.label; }},
    {u"values.dispattr.", [](GraphDefinition* r) { return &r->valuesAxis.text; }},
    {u"values.labeldispattr.", [](GraphDefinition* r) { return &r->valuesAxis.label; }},
    {u"series.dispattr.", [](GraphDefinition* r) { return &r->seriesAxis.text; }},
    {u"series.labeldispattr.", [](GraphDefinition* r) { return &r->seriesAxis.label; }},
    {u"title.dispattr.", [](GraphDefinition* r) { return &r->titleDisp; }},
    {u"legend.dispattr.", [](GraphDefinition* r) { return &r->legendDisp; }},
    {u"pie.dispattr.", [](GraphDefinition* r) { return &r->pieDisp; }},
};

// The display prefix that begins the name (any case), or null; *rest is
// what follows it.
const DispPrefix* MatchDispPrefix(std::u16string_view name, std::u16string_view* rest) {
    for (const DispPrefix& p : kDispPrefixes) {
        std::u16string_view prefix = p.prefix;
        // The size test comes first so that a shorter name is not compared at all. A name that is
        // just the prefix matches too and leaves an empty rest. Thus "Title.DispAttr.x" gives the
        // title entry and the rest "x"; the rest points into the caller's text, which must stay
        // alive while it is used.
        if (name.size() >= prefix.size() && text16::EqualNoCase(name.substr(0, prefix.size()), prefix)) {
            *rest = name.substr(prefix.size());
            return &p;
        }
    }
    return nullptr;
}

GraphAxisBlock* AxisOf(GraphDefinition* r, int axis) {
    // Any axis number but 0 and 1 selects the values axis; there is no range check.
    return axis == 0 ? &r->seriesAxis : axis == 1 ? &r->categoryAxis : &r->valuesAxis;
}

// The axis (0 series, 1 category, 2 values) and value index of an axis id;
// false for other ids.
bool AxisValueOf(int id, int* axis, int* k) {
    for (int a = 0; a < 3; ++a) {
        // With id 60, the series range 29 to 51 fails and the category range 54 to 76 fits, giving
        // axis 1 and k 6, majorgridline. Id 77, category.sort, lies just past that range and fits
        // none.
        if (id >= kAxisBase[a] && id < kAxisBase[a] + graphAxisValueCount) {
            *axis = a;
            *k = id - kAxisBase[a];
            return true;
        }
    }
    return false;
}

// The common attribute of an id, or -1.
int CommonOf(int id) {
    // These attributes live in the header that all objects share, so they are read into
    // GobCommonValues and described by common code instead of going through ValueOf.
    switch (id) {
    case gName: return gcName;
    case gBand: return gcBand;
    case gVisible: return gcVisible;
    case gTag: return gcTag;
    case gPointer: return gcPointer;
    case gMoveable: return gcMoveable;
    case gResizeable: return gcResizeable;
    case gHideSnaked: return gcHideSnaked;
    case gSlideLeft: return gcSlideLeft;
    case gSlideUp: return gcSlideUp;
    default: return -1;
    }
}

// The slot, holder kind and unit kind of a plain value attribute; null for
// the others.
struct ValueSlot {
    AttrExpr** slot;
    int kind;
    int16_t unit;
};

// Needs a record that is not null, as it takes addresses inside it. The axis ranges are tried
// first, so the switch holds only the single attributes. The unit matters for geometry: x and
// width are in X units, y and height in Y units, and the rest have none.
ValueSlot ValueOf(GraphDefinition* r, int id) {
    int axis = 0;
    int k = 0;
    if (AxisValueOf(id, &axis, &k)) {
        return {&AxisOf(r, axis)->values[k], AxisKind(k), exprUnitNone};
    }
    switch (id) {
    case gBorder: return {&r->border, opHolderLong, exprUnitNone};
    case gGraphType: return {&r->graphType, opHolderLong, exprUnitNone};
    case gX: return {&r->x, opHolderLong, exprUnitX};
    case gY: return {&r->y, opHolderLong, exprUnitY};
    case gHeight: return {&r->height, opHolderLong, exprUnitY};
    case gWidth: return {&r->width, opHolderLong, exprUnitX};
    case gTitle: return {&r->title, opHolderString, exprUnitNone};
    case gLegend: return {&r->legend, opHolderLong, exprUnitNone};
    case gOverlapPercent: return {&r->overlapPercent, opHolderLong, exprUnitNone};
    case gDepth: return {&r->depth, opHolderLong, exprUnitNone};
    case gRotation: return {&r->rotation, opHolderLong, exprUnitNone};
    case gElevation: return {&r->elevation, opHolderLong, exprUnitNone};
    case gPerspective: return {&r->perspective, opHolderLong, exprUnitNone};
    case gColor: return {&r->color, opHolderLong, exprUnitNone};
    case gBackColor: return {&r->backColor, opHolderLong, exprUnitNone};
    case gShadeColor: return {&r->shadeColor, opHolderLong, exprUnitNone};
    case gSeriesSort: return {&r->seriesSort, opHolderLong, exprUnitNone};
    case gCategorySort: return {&r->categorySort, opHolderLong, exprUnitNone};
    case gSpacing: return {&r->spacing, opHolderLong, exprUnitNone};
    case gPlotNullData: return {&r->plotNullData, opHolderNumber, exprUnitNone};
    case gSeries: return {&r->series, opHolderList, exprUnitNone};
    case gCategory: return {&r->category, opHolderList, exprUnitNone};
    case gValues: return {&r->values, opHolderList, exprUnitNone};
    case gAccessibleName: return {&r->accessibleName, opHolderString, exprUnitNone};
    case gAccessibleDescription: return {&r->accessibleDescription, opHolderString, exprUnitNone};
    default: return {nullptr, 0, 0};
    }
}

// Long and string values are shared between objects; numbers, date-times,
// lists and the accessibility texts are an object's own.
bool IsShared(int id, int kind) {
    return (kind == opHolderLong || kind == opHolderString) && id != gAccessibleName &&
           id != gAccessibleDescription;
}

// Reads one keyword's value into the record under construction.
int ReadGraphValue(SyntaxContext* ctx, int id, GraphDefinition* r, GobCommonValues* common) {
    // Returns 0 when the value is stored and 1 on a refusal. Common attributes go into the
    // separate common values, which ParseGraphElement merges into the record header at the end.
    int c = CommonOf(id);
    if (c >= 0) {
        return ParseCommonAttribute(ctx, GobCommonAttr(c), common);
    }
    switch (id) {
    case gAccessibleRole:
        return ParseSignedInt(ctx, &r->accessibleRole);
    case gSizeToDisplay: {
        int32_t n = 0;
        if (ParseSignedInt(ctx, &n) != 0) {
            return 1;
        }
        // Only this one bit changes, because the same word may already hold flags read from other
        // attributes.
        common->flags = n != 0 ? uint16_t(common->flags | gobFlagSizeToDisplay)
                               : uint16_t(common->flags & ~gobFlagSizeToDisplay);
        return 0;
    }
    case gRange: {
        int32_t n = 0;
        if (ParseSignedInt(ctx, &n) != 0) {
            return 1;
        }
        r->range = int16_t(n);
        return 0;
    }
    default:
        break;
    }
    ValueSlot v = ValueOf(r, id);
    if (v.slot == nullptr) {
        return 1;  // attributes, type
    }
    int16_t err = 0;
    AttrExpr* value = nullptr;
    // The holder kind picks the reader: lists have their own, sharable values go through
    // ParseSharedValue with their unit, and the others are compiled for this object alone.
    if (v.kind == opHolderList) {
        value = ParseListExpressionString(ctx, &err);
    } else if (IsShared(id, v.kind)) {
        value = ParseSharedValue(ctx, &err, v.kind, v.unit);
    } else {
        value = ParseExpressionString(ctx, &err, v.kind);
    }
    if (err != 0 || value == nullptr) {
        return 1;
    }
    *v.slot = value;
    return 0;
}

// Every value slot of the record (display records excluded).
template <typename F>
void ForEachGraphValue(GraphDefinition* r, F visit) {
    // Hands out the address of each slot, not the value, so that a visitor can replace or clear
    // it. Deleting the graph and moving its aggregates both rely on this list: a new value field
    // that is missing here would be neither freed nor renumbered by them. The header's visible,
    // tag and pointer are not visited.
    for (AttrExpr** slot : {&r->graphType, &r->x, &r->y, &r->height, &r->width, &r->color, &r->backColor,
                            &r->shadeColor, &r->series, &r->seriesSort, &r->category, &r->categorySort,
                            &r->values, &r->title, &r->plotNullData, &r->border, &r->perspective, &r->rotation,
                            &r->elevation, &r->depth, &r->spacing, &r->overlapPercent, &r->legend,
                            &r->accessibleName, &r->accessibleDescription}) {
        visit(slot);
    }
    for (GraphAxisBlock* axis : {&r->seriesAxis, &r->categoryAxis, &r->valuesAxis}) {
        for (AttrExpr*& value : axis->values) {
            visit(&value);
        }
    }
}

template <typename F>
void ForEachGraphDisp(GraphDefinition* r, F visit) {
    for (const DispPrefix& p : kDispPrefixes) {
        visit(p.record(r));
    }
}

int32_t AggregateCount(const LXInstance* instance) {
    // A list that has not been made yet counts as empty. The count is also the index the next
    // entry will get, which is how it serves as either end of the graph's span.
    return instance->objectAggregates != nullptr ? instance->objectAggregates->count : 0;
}

// Every value slot but the three lists, and every display record's values:
// what is evaluated once a chart rather than once a data point.
template <typename F>
void ForEachGraphSetting(GraphDefinition* r, F visit) {
    ForEachGraphValue(r, [&](AttrExpr** slot) {
        // Compares the addresses of the slots, so the three lists are left out even when they are
        // null.
        if (slot != &r->series && slot != &r->category && slot != &r->values) visit(slot);
    });
    ForEachGraphDisp(r, [&](GraphDispRecord* record) { ForEachGraphDispValue(record, visit); });
}

void RegisterGraphSettingAggregates(LXInstance* instance, GraphDefinition* r) {
    ForEachGraphSetting(r, [instance](AttrExpr** slot) {
        if (*slot != nullptr && ExprHasAggregate(*slot) != 0) RegisterReportAggregates(instance, *slot);
    });
}

// A list that did not compile when it was read, compiled again now that
// every name of the report is known.
void RetryList(LXInstance* instance, AttrExpr** slot) {
    AttrExpr* old = *slot;
    // Only a holder marked as a plain value and still carrying its text is tried again; a list
    // that compiled is left alone.
    if (old == nullptr || (old->flags & exprFlagPlainValue) == 0 || old->text == nullptr) {
        return;
    }
    AttrExpr* fresh = CompileReportExpression(instance, old->text, opHolderList);
    // The old holder goes only after the compile has succeeded: its text is the source of that
    // compile, and on a failure it has to stay in the slot.
    if (fresh != nullptr) {
        FreeExprTree(instance->pool, old);
        *slot = fresh;
    }
}

}  // namespace

uint16_t GraphListCount(const AttrExpr* list) {
    return ListHolderCount(list);
}

AttrExpr* GraphListItem(const AttrExpr* list, int index) {
    return ListHolderItem(list, index);
}

void RegisterGraphAggregates(LXInstance* instance, GraphDefinition* r) {
    if (instance == nullptr || r == nullptr) {
        return;
    }
    // The lists are compiled again before anything is counted, because a fresh tree replaces the
    // old one and the aggregates must be registered from the tree that stays.
    RetryList(instance, &r->series);
    RetryList(instance, &r->category);
    RetryList(instance, &r->values);
    // Whatever is registered between the two counts belongs to the graph. If the list holds 4
    // entries, the values add 2 and a title adds 1, the span is 4 up to 7, with 7 excluded.
    // Nothing unrelated may be registered in between.
    r->firstAggregate = AggregateCount(instance);
    if (GraphListCount(r->values) > 0) {
        // A list holder is never itself an aggregate: the root stays.
        RegisterReportAggregates(instance, r->values);
    }
    // The chart's settings and texts (title, axis labels, styles) are
    // evaluated once a chart, as any object's values: their aggregates
    // range over the report's rows, a group or the page, and "for graph"
    // over the rows of the whole chart.
    RegisterGraphSettingAggregates(instance, r);
    r->lastAggregate = AggregateCount(instance);
}

namespace {

// Makes the graph's object aggregates the report's last ones: a copy of
// each enters the end of the list and the graph's expressions refer to the
// copies (the entries left behind belong to no object and are never
// computed). False, the graph unchanged, when memory is short.
bool MoveGraphAggregatesLast(LXInstance* instance, GraphDefinition* r) {
    // With a span from 2 to 4 in a list of 7, copies of entries 2 and 3 become entries 7 and 8,
    // references move up by 5, and the new span runs from 7 to 9.
    const int first = r->firstAggregate, end = r->lastAggregate;
    const int to = AggregateCount(instance);
    // Indexes into the list are handed back as int16_t, so the grown list has to stay below 0x7FFF
    // entries.
    if (to + (end - first) >= 0x7FFF) return false;
    ExprAggregateSite site = ReportAggregateSite(instance);
    for (int i = first; i < end; ++i) {
        // The list is read from the instance again in each pass, because registering a copy hands
        // back a list pointer that replaces the previous one.
        ExprNode* copy = CopyExprTree(instance, AggregateListNodes(instance->objectAggregates)[i]);
        int16_t index = 0;
        AggregateList* list = copy != nullptr ? RegisterAggregateNode(&site, copy, *site.objects, &index, true, false)
                                              : nullptr;
        if (list == nullptr) {
            // A copy that did not enter the list has no owner yet and is freed here.
            if (copy != nullptr) FreeExprTree(instance->pool, copy);
            return false;  // the copies made so far belong to no object
        }
        *site.objects = list;
    }
    // References are changed only after all the copies are in, so a failure halfway leaves the
    // graph's expressions and span pointing at the old entries.
    auto move = [&](AttrExpr** slot) { MoveAggregateReferences(*slot, exprRangeObject, first, end, to - first); };
    ForEachGraphValue(r, move);
    ForEachGraphDisp(r, [&](GraphDispRecord* record) { ForEachGraphDispValue(record, move); });
    r->firstAggregate = to;
    r->lastAggregate = to + (end - first);
    return true;
}

void JoinSettingAggregates(SyntaxContext* ctx, LXInstance* instance, GraphDefinition* r, AttrExpr* value) {
    // A setting's aggregates join the report's lists as at compile time, and
    // "for graph" ones the graph's range: the graph's aggregates move to the
    // end of the list first when others follow them, so that the range
    // stays one span.
    NoteModify(ctx, lxModifyAggregates);
    // An empty span has nothing to move, and a span that already ends the list can grow where it
    // is.
    if (r->firstAggregate != r->lastAggregate && r->lastAggregate != AggregateCount(instance))
        MoveGraphAggregatesLast(instance, r);
    int32_t before = AggregateCount(instance);
    // Worked out after the move, whose result is not tested: if it failed, the span still does not
    // end the list, last is false, and the new aggregates join the report without widening the
    // span. If a move gave 7 to 9 and the value adds one entry, the span becomes 7 to 10. An empty
    // span starts afresh at the end of the list.
    bool last = r->lastAggregate == before || r->firstAggregate == r->lastAggregate;
    if (r->firstAggregate == r->lastAggregate) r->firstAggregate = before;
    RegisterReportAggregates(instance, value);
    if (last) r->lastAggregate = AggregateCount(instance);
    instance->SetFlag2(lxFlag2AggregatesPending, true);
}

}  // namespace

bool GraphSettingsHaveAggregates(GraphDefinition* r) {
    bool found = false;
    auto look = [&found](AttrExpr** slot) {
        // The walk has no early end, so found merely saves further tests after the first hit. The
        // three data lists are not looked at.
        if (!found && *slot != nullptr && ExprHasAggregate(*slot) != 0) found = true;
    };
    ForEachGraphSetting(r, look);
    return found;
}

void FreeReportGraphData(LXInstance* instance, bool force) {
    // The flag is set when a graph element is read, so a report without graphs is spared the walk
    // over its objects.
    if (instance == nullptr || (instance->stateFlags & lxStateHasGraphs) == 0) {
        return;
    }
    // The callback captures nothing, so force travels as a pointer to the parameter and is read
    // back through value.
    ForEachBandObject(instance, &force, [](LXInstance* in, GobDefinition* object, void* value) {
        if (object->kind == gobGraph) {
            FreeGraphData(in, static_cast<GraphDefinition*>(object), *static_cast<bool*>(value));
        }
        return 0;
    }, gobGraph);
}

int ParseGraphElement(SyntaxContext* ctx, GobDefinition** out) {
    if (out != nullptr) {
        *out = nullptr;
    }
    // The values are collected in a record on the stack and copied into the
    // pool record once the element is complete.
    GraphDefinition v{};
    GobCommonValues common;
    // On a refusal the values already read stay in the report's pool, which
    // goes with the failed compile.
    for (;;) {
        shToken* word = shLexerTake(ctx->lexer, shTokWord);
        if (word == nullptr) {
            break;
        }
        // The text is copied into a string before the token is released, and rest later points
        // into that copy.
        std::u16string name = shTokenText(word);
        shTokenRelease(ctx->pool, word);
        std::u16string_view rest;
        if (const DispPrefix* p = MatchDispPrefix(name, &rest)) {
            if (ParseGraphDispAttribute(ctx, rest, p->record(&v)) != 0) {
                return 1;
            }
            continue;
        }
        int32_t id = LookupKeyword(name);
        // "attributes" and "type" are names that only Describe answers, so they are refused in
        // source. They are ruled out before ParseEquals reads on.
        if (id < 0 || id == gAttributes || id == gType || !ParseEquals(ctx) ||
            ReadGraphValue(ctx, id, &v, &common) != 0) {
            return 1;
        }
    }
    // Position and size are the only values an element must have; the others may stay null.
    if (v.x == nullptr || v.y == nullptr || v.height == nullptr || v.width == nullptr) {
        return 1;
    }
    LXInstance* instance = ctx->instance;
    auto* r = static_cast<GraphDefinition*>(shPoolAllocZero(instance->pool, sizeof(GraphDefinition)));
    if (r == nullptr) {
        return 1;
    }
    instance->stateFlags |= lxStateHasGraphs;
    // The accessibility values are taken out before the copy and put back after LinkParsedGob has
    // succeeded, so the linking sees a record without them.
    AttrExpr* accessibleName = v.accessibleName;
    AttrExpr* accessibleDescription = v.accessibleDescription;
    int32_t accessibleRole = v.accessibleRole;
    v.accessibleName = v.accessibleDescription = nullptr;
    v.accessibleRole = 0;
    *r = v;
    // Must follow the copy of v, which overwrites the whole record, header included.
    FillGobHeader(r, common, gobGraph);
    if (!LinkParsedGob(ctx, r, r->x, r->width, r->border)) {
        return 1;
    }
    r->accessibleDescription = accessibleDescription;
    r->accessibleName = accessibleName;
    r->accessibleRole = accessibleRole;
    if (out != nullptr) {
        *out = r;
    }
    return 0;
}

int LXGraphGob::Describe(SyntaxContext* ctx, const char16_t* attribute) {
    GraphDefinition* r = record();
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    int32_t id = LookupKeyword(name);
    // Returns 0 when answered and 1 for an unknown name. The questions that need no values, type
    // and attributes, are settled before the test for a missing record, which then answers "?" for
    // the rest. A display name passes a null record on instead and leaves the answer to
    // DescribeGraphDisp.
    if (id < 0) {
        std::u16string_view rest;
        const DispPrefix* p = MatchDispPrefix(name, &rest);
        if (p == nullptr) {
            return 1;
        }
        return DescribeGraphDisp(ctx, r != nullptr ? p->record(r) : nullptr, rest);
    }
    int common = CommonOf(id);
    if (common >= 0) {
        return DescribeCommonAttribute(this, ctx, GobCommonAttr(common));
    }
    switch (id) {
    case gType:
        DescribeText(ctx, u"graph");
        return 0;
    case gAttributes: {
        if (ctx->outText != nullptr) {
            AppendOut(ctx, u"\n");
        }
        bool first = true;
        AppendListedNames(ctx, Table().entries(), Table().count(), &first);
        for (const DispPrefix& p : kDispPrefixes) {
            AppendGraphDispNames(ctx, p.prefix);
        }
        return 0;
    }
    default:
        break;
    }
    if (r == nullptr) {
        DescribeText(ctx, u"?");
        return 0;
    }
    switch (id) {
    case gSizeToDisplay:
        DescribeText(ctx, (r->flags & gobFlagSizeToDisplay) != 0 ? u"1" : u"0");
        return 0;
    case gRange:
        DescribeLong(ctx, r->range);
        return 0;
    case gAccessibleRole:
        DescribeLong(ctx, r->accessibleRole);
        return 0;
    default:
        break;
    }
    ValueSlot v = ValueOf(r, id);
    if (v.slot == nullptr) {
        return 1;
    }
    DescribeValue(ctx, *v.slot);
    return 0;
}

int LXGraphGob::Modify(SyntaxContext* ctx, const char16_t* attribute) {
    GraphDefinition* r = record();
    std::u16string_view name = attribute != nullptr ? attribute : u"";
    if (r == nullptr) {
        return 1;
    }
    int32_t id = LookupKeyword(name);
    if (id < 0) {
        std::u16string_view rest;
        const DispPrefix* p = MatchDispPrefix(name, &rest);
        AttrExpr* value = nullptr;
        // A name that is neither a keyword nor a display attribute ends here with nothing changed.
        if (p == nullptr || ModifyGraphDisp(ctx, p->record(r), rest, &value) != 0) {
            return 1;
        }
        if (value != nullptr && ExprHasAggregate(value) != 0) JoinSettingAggregates(ctx, instance, r, value);
        // The next paint builds the chart with the new style.
        FreeGraphData(instance, r);
        RepaintReport();
        return 0;
    }
    switch (id) {
    case gAccessibleDescription:
    case gAccessibleName:
    case gAccessibleRole:
    case gAttributes:
    case gName:
    case gBand:
    case gType:
        return 1;
    case gMoveable:
    case gResizeable:
    case gHideSnaked:
    case gSlideLeft:
    case gSlideUp:
        return ModifyCommonFlag(this, ctx, GobCommonAttr(CommonOf(id)));
    case gSizeToDisplay: {
        int32_t n = 0;
        if (ParseModifyInt(ctx, &n) != 0) {
            return 1;
        }
        r->flags = n != 0 ? uint16_t(r->flags | gobFlagSizeToDisplay) : uint16_t(r->flags & ~gobFlagSizeToDisplay);
        RepaintReport();
        return 0;
    }
    case gRange: {
        int32_t n = 0;
        if (ParseModifyInt(ctx, &n) != 0) {
            return 1;
        }
        // Compared after narrowing to 16 bits, as the value is stored. When the range is the same,
        // the chart data stays and nothing is repainted.
        if (int16_t(n) != r->range) {
            r->range = int16_t(n);
            UnregisterObjectDependencies(instance, r);
            RegisterObjectDependencies(instance, r);
            FreeGraphData(instance, r);
            RepaintReport();
        }
        return 0;
    }
    default:
        break;
    }
    // ValueOf does not know tag, visible and pointer, because CommonOf claims them when an element
    // is read; their slots are named here so that the steps below serve them too.
    ValueSlot v = id == gTag ? ValueSlot{&r->tag, opHolderString, exprUnitNone}
                : id == gVisible ? ValueSlot{&r->visible, opHolderLong, exprUnitNone}
                : id == gPointer ? ValueSlot{&r->pointer, opHolderPointer, exprUnitNone}
                                 : ValueOf(r, id);
    if (v.slot == nullptr) {
        return 1;
    }
    // Parsed before anything is released, so a bad value leaves both the record and the chart data
    // as they were.
    AttrExpr* value = ParseAttributeValue(ctx, v.kind, v.unit);
    if (value == nullptr) {
        return 1;
    }
    FreeGraphData(instance, r);
    if (id == gValues) {
        if (GraphListCount(value) > 0 && ExprHasAggregate(value)) {
            NoteModify(ctx, lxModifyAggregates);
            r->firstAggregate = AggregateCount(instance);
            RegisterReportAggregates(instance, value);
            r->lastAggregate = AggregateCount(instance);
        } else {
            r->firstAggregate = r->lastAggregate = 0;
        }
    }
    if (id != gValues && id != gSeries && id != gCategory && ExprHasAggregate(value) != 0) {
        // Has to come before the old value is freed: moving the graph's aggregates walks the
        // slots, and the old value is still in its slot at that point.
        JoinSettingAggregates(ctx, instance, r, value);
    }
    FreeExpression(ctx, *v.slot);
    *v.slot = value;
    if (id == gPointer) {
        instance->stateFlags |= lxStatePointerValues;
    }
    if (id == gX || id == gWidth || id == gBorder) {
        // Follows the store, since it reads x, width and border from the record and must see the
        // new value.
        GrowReportWidth(instance, &instance->reportWidth, r->x, r->width, r->border);
    }
    if (id == gX || id == gWidth || id == gVisible)
        NoteGridChange(ctx, instance, r, id == gX ? gaX : id == gWidth ? gaWidth : gaVisible);
    // The dependencies come from the record's values, so they are renewed only after the new value
    // is in its slot.
    UnregisterObjectDependencies(instance, r);
    RegisterObjectDependencies(instance, r);
    RepaintReport();
    return 0;
}

int LXGraphGob::WriteSyntax(SyntaxContext* ctx) {
    GraphDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    AppendOut(ctx, u"graph(");
    WriteCommonAttributes(ctx);
    WriteAttribute(ctx, r->x, u"x");
    WriteAttribute(ctx, r->y, u"y");
    WriteAttribute(ctx, r->height, u"height");
    WriteAttribute(ctx, r->width, u"width");
    WriteAttribute(ctx, r->graphType, u"graphtype");
    WriteAttribute(ctx, r->title, u"title");
    WriteGraphDisp(ctx, &r->titleDisp, u"title.dispattr.");
    WriteGraphDisp(ctx, &r->pieDisp, u"pie.dispattr.");
    WriteAttribute(ctx, r->backColor, u"backcolor");
    WriteAttribute(ctx, r->border, u"border");
    WriteAttribute(ctx, r->color, u"color");
    WriteAttribute(ctx, r->depth, u"depth");
    WriteAttribute(ctx, r->elevation, u"elevation");
    WriteAttribute(ctx, r->legend, u"legend");
    WriteGraphDisp(ctx, &r->legendDisp, u"legend.dispattr.");
    WriteAttribute(ctx, r->overlapPercent, u"overlappercent");
    WriteAttribute(ctx, r->perspective, u"perspective");
    WriteAttribute(ctx, r->rotation, u"rotation");
    WriteAttribute(ctx, r->shadeColor, u"shadecolor");
    WriteAttribute(ctx, r->spacing, u"spacing");
    WriteAttribute(ctx, r->plotNullData, u"plotnulldata");
    WriteAttribute(ctx, r->series, u"series");
    WriteAttribute(ctx, r->seriesSort, u"series.sort");
    WriteAttribute(ctx, r->category, u"category");
    WriteAttribute(ctx, r->categorySort, u"category.sort");
    WriteAttribute(ctx, r->values, u"values");
    // Each axis writes its 23 values under joined names such as "category.label", then its two
    // display records. The names match those GraphTable builds from the same parts, so the reader
    // knows them.
    for (int a = 0; a < 3; ++a) {
        const GraphAxisBlock* axis = AxisOf(r, a);
        std::u16string prefix = kAxisPrefixes[a];
        for (int k = 0; k < graphAxisValueCount; ++k) {
            WriteAttribute(ctx, axis->values[k], prefix + kAxisSuffixes[k]);
        }
        WriteGraphDisp(ctx, &axis->text, prefix + u"dispattr.");
        WriteGraphDisp(ctx, &axis->label, prefix + u"labeldispattr.");
    }
    AppendOut(ctx, u" range=");
    AppendOutNumber(ctx, r->range);
    AppendOut(ctx, u" ");
    WriteAttribute(ctx, r->accessibleDescription, u"accessibledescription");
    WriteAttribute(ctx, r->accessibleName, u"accessiblename");
    // Zero is what an element without the attribute gets, so leaving it out reads back the same.
    if (r->accessibleRole != 0) {
        AppendOut(ctx, u"accessiblerole=");
        AppendOutNumber(ctx, r->accessibleRole);
        AppendOut(ctx, u" ");
    }
    AppendOut(ctx, u")\r\n");
    return 1;
}

void LXGraphGob::DeleteDefinition(SyntaxContext* ctx) {
    GraphDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    // The chart data goes first, while the definition is still whole. The record itself is freed
    // last, because the loops before it reach their slots through r.
    FreeGraphData(instance, r, true);
    LXGob::DeleteDefinition(ctx);
    ForEachGraphValue(r, [&](AttrExpr** slot) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    });
    ForEachGraphDisp(r, [&](GraphDispRecord* disp) { FreeGraphDisp(ctx, disp); });
    FreeDefinitionRecord();
}

int32_t LXGraphGob::GetX() { return record() != nullptr ? GobValuePixels(instance, record()->x) : 0; }
int32_t LXGraphGob::GetY() { return record() != nullptr ? GobValuePixels(instance, record()->y) : 0; }
int32_t LXGraphGob::GetWidth() { return record() != nullptr ? GobValuePixels(instance, record()->width) : 0; }
int32_t LXGraphGob::GetHeight() { return record() != nullptr ? GobValuePixels(instance, record()->height) : 0; }
int32_t LXGraphGob::GetPixelX() { return record() != nullptr ? GobDesignPixels(instance, record()->x) : 0; }
int32_t LXGraphGob::GetPixelWidth() {
    return record() != nullptr ? GobDesignPixels(instance, record()->width) : 0;
}
int16_t LXGraphGob::GetBorder() {
    // Unlike x, y, width and height, the border may be missing from a graph's source, so a null
    // value gives 0 here.
    return record() != nullptr && record()->border != nullptr ? int16_t(GobValuePixels(instance, record()->border))
                                                               : 0;
}

void LXGraphGob::InvalidateGeometry() {
    GraphDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    for (AttrExpr* v : {r->x, r->y, r->height, r->width}) {
        if (v != nullptr) {
            // Marks the four geometry values to be worked out again; the border is not among them.
            v->reevaluate = 1;
        }
    }
}
