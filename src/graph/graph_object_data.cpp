// The half of the graph object (objects/graph.h) that drives the graph
// engine, kept beside it: freeing the object's charts, and its chart built
// from the rows: reuse or rebuild, the rows one chart covers (all, the
// visible ones, or the group around the current row), the settings, and the
// series, categories and data points gathered with the record's expression
// lists (one point per distinct series and category, with the graph's
// aggregates computed over the point's rows).
#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/item_heap.h"
#include "data/notify.h"
#include "data/row_sort.h"
#include "data/table_data.h"
#include "definition/group.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_tree.h"
#include "graph/graph_engine.h"
#include "graph/graph_settings.h"
#include "core/instance.h"
#include "objects/graph.h"
#include "platform/shr/pool.h"

namespace {

// Puts the table's current row back when the build ends.
class CurrentRowGuard {
public:
    explicit CurrentRowGuard(TableData* table) : table_(table), row_(table != nullptr ? table->currentRow : 0) {}
    ~CurrentRowGuard() {
        if (table_ != nullptr) table_->currentRow = row_;
    }
    CurrentRowGuard(const CurrentRowGuard&) = delete;
    CurrentRowGuard& operator=(const CurrentRowGuard&) = delete;

private:
    TableData* table_;
    int32_t row_;
};

// Shows a range of rows as the whole primary buffer while the points are
// gathered, so that rows 0 .. count-1 address the range; the buffer's own
// rows come back when it ends. The range is shown where it lies until the
// rows are to be reordered: they are then shown in an array of their own,
// and the buffer's order stays as it was.
class RangeAsPrimary {
public:
    RangeAsPrimary(LXDataBuffer* buffer, int32_t first, int32_t end)
        : buffer_(buffer), rows_(buffer->rows), count_(buffer->rowCount), first_(first), end_(end) {
        buffer_->rows = rows_ + first;
        buffer_->rowCount = end - first;
    }
    ~RangeAsPrimary() {
        buffer_->rows = rows_;
        buffer_->rowCount = count_;
    }
    RangeAsPrimary(const RangeAsPrimary&) = delete;
    RangeAsPrimary& operator=(const RangeAsPrimary&) = delete;

    // The rows shown (count() entries).
    ItemSlot** rows() const { return buffer_->rows; }
    int32_t count() const { return end_ - first_; }
    // Shows the range from an array of its own (count() entries) from now on.
    void Show(std::unique_ptr<ItemSlot*[]> rows) {
        own_ = std::move(rows);
        buffer_->rows = own_.get();
    }
    // The range's rows in an array of their own, shown from now on (made by
    // copying them the first time); null when memory ran out.
    ItemSlot** Copy() {
        if (own_ == nullptr) {
            std::unique_ptr<ItemSlot*[]> own(new (std::nothrow) ItemSlot*[size_t(count())]);
            if (own == nullptr) return nullptr;
            std::copy(rows_ + first_, rows_ + end_, own.get());
            Show(std::move(own));
        }
        return own_.get();
    }

private:
    LXDataBuffer* buffer_;
    ItemSlot** rows_;
    int32_t count_;
    int32_t first_, end_;
    std::unique_ptr<ItemSlot*[]> own_;
};

int32_t GraphCode(LXInstance* instance, GraphDefinition* r) {
    return r->graphType != nullptr ? EvalAttrLong(instance, r->graphType) : 0;
}

// The order words of the keys a series' rows are grouped by (its series
// value, then its category value), read once for every row: rows whose
// words are equal compare equal, and the words' order is the comparison's
// (nulls first, texts by collation). A key the comparison cannot read
// compares equal for every row.
class GroupWords {
public:
    GroupWords(LXInstance* instance, const AttrExpr* series, const AttrExpr* category, ItemSlot* const* rows,
               int32_t count) {
        if (series != nullptr) Read(instance, series, rows, count);
        seriesEnd_ = parts_.size();
        Read(instance, category, rows, count);
    }
    // The stable order of the rows by series, then category: order[i] is
    // the row that goes to i.
    std::vector<uint32_t> Order(size_t count) const {
        std::vector<uint32_t> order;
        if (parts_.size() == 1 && CountingOrder(parts_[0], count, &order)) return order;
        std::vector<std::vector<uint64_t>> parts = parts_;
        return StableOrderByWords(parts, count);
    }
    bool SameSeries(uint32_t a, uint32_t b) const { return Same(0, seriesEnd_, a, b); }
    bool SameCategory(uint32_t a, uint32_t b) const { return Same(seriesEnd_, parts_.size(), a, b); }

private:
    // One key of few distinct values (a chart's categories): the rows
    // counted into a bucket per value and laid out bucket after bucket in
    // the values' order, each in row order. False (nothing made) when the
    // values are too many for buckets to pay.
    static bool CountingOrder(const std::vector<uint64_t>& words, size_t count, std::vector<uint32_t>* order) {
        const size_t most = count / 8 + 64;
        std::unordered_map<uint64_t, uint32_t> bucketOf;
        std::vector<uint64_t> values;
        std::vector<uint32_t> bucket(count);
        for (size_t i = 0; i < count; ++i) {
            auto [at, added] = bucketOf.try_emplace(words[i], uint32_t(values.size()));
            if (added) {
                if (values.size() == most) return false;
                values.push_back(words[i]);
            }
            bucket[i] = at->second;
        }
        std::vector<uint32_t> byValue(values.size());
        for (size_t b = 0; b < byValue.size(); ++b) byValue[b] = uint32_t(b);
        std::sort(byValue.begin(), byValue.end(), [&](uint32_t a, uint32_t b) { return values[a] < values[b]; });
        // start[b]: where bucket b's rows begin.
        std::vector<uint32_t> size(values.size(), 0), start(values.size(), 0);
        for (uint32_t b : bucket) ++size[b];
        uint32_t at = 0;
        for (uint32_t b : byValue) {
            start[b] = at;
            at += size[b];
        }
        order->assign(count, 0);
        for (size_t i = 0; i < count; ++i) (*order)[start[bucket[i]]++] = uint32_t(i);
        return true;
    }

    void Read(LXInstance* instance, const AttrExpr* key, ItemSlot* const* rows, int32_t count) {
        if (!ReadKeyOrderWords(instance, instance->tableData, const_cast<AttrExpr*>(key), false, rows, count,
                               parts_)) {
            parts_.emplace_back(size_t(count), 0);
        }
    }
    bool Same(size_t from, size_t to, uint32_t a, uint32_t b) const {
        for (size_t p = from; p < to; ++p) {
            if (parts_[p][a] != parts_[p][b]) return false;
        }
        return true;
    }

    std::vector<std::vector<uint64_t>> parts_;
    size_t seriesEnd_ = 0;
};

// One host value of a point, evaluated at a row by the expression's type.
class PointValue {
public:
    PointValue(LXInstance* instance, const AttrExpr* expression)
        : instance_(instance), expression_(expression),
          type_(ExprResultType(expression)) {}  // the holder keeps the type its tree lost to aggregates
    ~PointValue() { Release(); }
    PointValue(const PointValue&) = delete;
    PointValue& operator=(const PointValue&) = delete;

    GraphHostValue Evaluate(int32_t row) {
        Release();
        EvalContext ctx{instance_, instance_->tableData, row};
        const ExprNode* node = expression_->tree != nullptr ? expression_->tree : expression_;
        GraphHostValue v{nullptr, graphValueFlags, graphValueText};
        switch (type_) {
        case exprNumber:
        case exprDecimal:
            number_ = EvalExprDouble(node, ctx);
            v = {&number_, graphValueFlags, graphValueDouble};
            null_ = IsNullNumber(number_);
            break;
        case exprTime:
            EvalExprDateTime(&date_, node, ctx);
            v = {&date_, graphValueFlags, graphValueTime};
            null_ = date_.hour == 255;
            break;
        case exprDate:
            EvalExprDateTime(&date_, node, ctx);
            v = {&date_, graphValueFlags, graphValueDateTime};
            null_ = date_.year == shDateNullYear;
            break;
        case exprString: {
            ExprString* s = EvalExprString(node, ctx);
            if (s != nullptr) text_ = PoolCopy(ExprStringText(s));
            ReleaseEvalString(ctx, s);
            v.value = text_;
            null_ = text_ == nullptr;
            break;
        }
        default:
            text_ = EvalExprAsText(instance_, expression_);
            v.value = text_;
            null_ = text_ == nullptr;
            break;
        }
        if (null_) v.flags |= graphValueNull;
        return v;
    }
    bool null() const { return null_; }

private:
    char16_t* PoolCopy(const char16_t* text) { return shPoolStrDup(instance_->pool, text); }
    void Release() {
        if (text_ != nullptr) shPoolFree(instance_->pool, text_);
        text_ = nullptr;
    }

    LXInstance* instance_;
    const AttrExpr* expression_;
    ExprType type_;
    double number_ = 0;
    shDateTime date_{};
    char16_t* text_ = nullptr;
    bool null_ = false;
};

// The series of that name: its number in the chart.
int AddNamedSeries(LXInstance* instance, Graph* graph, const AttrExpr* series, int32_t row) {
    if (series == nullptr) return graph->AddSeries(u"", 0);
    instance->tableData->currentRow = row;
    char16_t* name = EvalExprAsText(instance, series);
    int number = graph->AddSeries(name != nullptr ? name : u"", 0);
    if (name != nullptr) shPoolFree(instance->pool, name);
    return number;
}

// One point of series number over rows [first, end) of those shown as the
// primary buffer: the point's aggregates are computed over them and its
// category and value read at the first.
class PointMaker {
public:
    PointMaker(LXInstance* instance, GraphDefinition* r, Graph* graph, const AttrExpr* category,
               const AttrExpr* value, bool aggregate, bool scatter)
        : instance_(instance), r_(r), graph_(graph), x_(instance, category), y_(instance, value),
          aggregate_(aggregate), scatter_(scatter) {}

    void Add(int number, int32_t first, int32_t end) {
        if (aggregate_) ComputeObjectAggregates(instance_, r_->firstAggregate, r_->lastAggregate, first, end);
        instance_->tableData->currentRow = first;
        GraphHostValue pair[2] = {x_.Evaluate(first), y_.Evaluate(first)};
        // A null text category is a category of its own, shown blank (a
        // scatter chart's x has no place without a value).
        bool xNull = x_.null();
        if (xNull && !scatter_ && pair[0].type == graphValueText) {
            pair[0].value = u"";
            pair[0].flags = uint16_t(pair[0].flags & ~graphValueNull);
            xNull = false;
        }
        int index = graph_->InsertData(number, 0, pair, 2);
        if (xNull || y_.null()) graph_->SetDataNull(number, index);
    }

private:
    LXInstance* instance_;
    GraphDefinition* r_;
    Graph* graph_;
    PointValue x_;
    PointValue y_;
    bool aggregate_;
    bool scatter_;
};

// Gathers series i over the rows of the range. With an aggregate among the
// values the rows are ordered by series and category (in an array of their
// own: the buffer's order stays) and each run of equal ones is a point
// whose aggregates cover the run; otherwise each run of equal neighbours is
// a point, and without a series list every row is one. A scatter chart
// makes every row its own point.
void AddSeriesData(LXInstance* instance, GraphDefinition* r, Graph* graph, RangeAsPrimary& range, int i) {
    int32_t count = range.count();
    int categories = GraphListCount(r->category);
    int values = GraphListCount(r->values);
    const AttrExpr* category = GraphListItem(r->category, std::min(i, categories - 1));
    const AttrExpr* value = GraphListItem(r->values, std::min(i, values - 1));
    if (category == nullptr || value == nullptr || count == 0) return;
    const AttrExpr* series = GraphListItem(r->series, i);
    const bool scatter = MapGraphType(GraphCode(instance, r)) == graphTypeScatter;
    const bool aggregate = ExprHasAggregate(value) != 0;
    const bool everyRow = !aggregate && GraphListCount(r->series) == 0;
    PointMaker point(instance, r, graph, category, value, aggregate, scatter);
    if (aggregate && series == nullptr && !scatter) {
        // One key of few values (the usual chart): the rows go straight
        // into their category's place, each category one point.
        std::unique_ptr<ItemSlot*[]> grouped(new (std::nothrow) ItemSlot*[size_t(count)]);
        // The rows are written to a place per category at once: on small
        // pages every write would want a page of its own in the address
        // cache.
        if (grouped != nullptr) ItemAdviseLargePages(grouped.get(), size_t(count) * sizeof(ItemSlot*));
        std::vector<int32_t> ends;
        if (grouped != nullptr && GroupRowsByKey(instance, instance->tableData, const_cast<AttrExpr*>(category),
                                                 range.rows(), count, grouped.get(), &ends)) {
            range.Show(std::move(grouped));
            int number = AddNamedSeries(instance, graph, nullptr, 0);
            int32_t g = 0;
            for (int32_t e : ends) {
                point.Add(number, g, e);
                g = e;
            }
            return;
        }
    }
    ItemSlot** rows = aggregate ? range.Copy() : range.rows();
    if (rows == nullptr) return;
    std::optional<GroupWords> words;
    if (!everyRow) words.emplace(instance, series, category, rows, count);
    // key[k]: the row (as read into the words) that stands at k.
    std::vector<uint32_t> key;
    if (aggregate && words) {
        key = words->Order(size_t(count));
        std::vector<ItemSlot*> sorted(static_cast<size_t>(count));
        for (size_t k = 0; k < sorted.size(); ++k) sorted[k] = rows[key[k]];
        // In place: the primary buffer shows this very array.
        std::copy(sorted.begin(), sorted.end(), rows);
    }
    auto at = [&key](int32_t k) { return key.empty() ? uint32_t(k) : key[size_t(k)]; };
    int number = AddNamedSeries(instance, graph, series, 0);
    int32_t g = 0;
    for (int32_t k = 1; k < count; ++k) {
        bool seriesChanged = false;
        if (!everyRow) {
            const uint32_t a = at(k - 1), b = at(k);
            seriesChanged = !words->SameSeries(a, b);
            // In a scatter chart equal rows are points of their own.
            if (!seriesChanged && !scatter && words->SameCategory(a, b)) continue;
        }
        point.Add(number, g, k);
        g = k;
        if (seriesChanged) number = AddNamedSeries(instance, graph, series, k);
    }
    point.Add(number, g, count);
}

void NotifyDataReady(LXInstance* instance, GraphDefinition* r) {
    if (!IsEventEnabled(instance, evGraphDataReady)) return;
    char16_t* name = SetEventText(instance, r->name != nullptr ? r->name : u"");
    SetEventArgs(instance, {reinterpret_cast<intptr_t>(name)});
    NotifyOwner(instance, evGraphDataReady);
}

bool ShowsSampleData(LXInstance* instance) {
    LXInstance* parent = instance->parentInstance;
    if (instance->Flag3(lxFlag3NestedInstance) && parent != nullptr &&
        GetRowCount(instance->tableData, bufferPrimary) == 0) {
        return parent->Flag2(lxFlag2GraphSampleData);
    }
    return instance->Flag2(lxFlag2GraphSampleData);
}

}  // namespace

Graph* LXGraphGob::BuildGraphData(int32_t height, int32_t width, HDC dc) {
    GraphDefinition* r = record();
    if (r == nullptr || r->kind != gobGraph || instance == nullptr || instance->tableData == nullptr) return nullptr;
    TableData* table = instance->tableData;
    CurrentRowGuard guard(table);
    bool printing = instance->Flag2(lxFlag2Printing);
    LXDataBuffer* primary = table->primaryBuffer;
    int32_t rows = primary != nullptr ? primary->rowCount : 0;

    bool rebuild = r->range != 0;
    if (!rebuild && instance->Flag3(lxFlag3NestedInstance)) {
        LXInstance* parent = instance->parentInstance;
        rebuild = parent == nullptr || parent->presentationStyle != lxStyleNested ||
                  parent->Flag3(lxFlag3NestedInstance);
    }
    int32_t first = 0;
    int32_t end = rows;
    if (!rebuild) {
        if (r->chartCount != 0 && r->charts != nullptr && r->charts[0] != nullptr) {
            Graph* kept = r->charts[0]->graph;
            if (printing) {
                ApplyFontHeights(instance, r, kept, dc);
                r->runtimeFlags |= graphFlagPrintFonts;
            } else if ((r->runtimeFlags & graphFlagPrintFonts) != 0) {
                ApplyFontHeights(instance, r, kept, dc);
                r->runtimeFlags &= uint16_t(~graphFlagPrintFonts);
            }
            return kept;
        }
    } else {
        FreeGraphData(instance, r);
        if (r->range < 0) {
            first = std::max(table->firstVisibleRow, int32_t(0));
            end = table->firstVisibleRow < 0 ? 0 : std::min(table->lastVisibleRow + 1, rows);
        } else if (r->range > 0 && rows > 0) {
            GroupRowsAroundCurrent(instance, r->range, rows, &first, &end);
        }
    }
    if (end < first) end = first;
    r->runtimeFlags = printing ? uint16_t(r->runtimeFlags | graphFlagPrintFonts)
                               : uint16_t(r->runtimeFlags & ~graphFlagPrintFonts);

    Graph* graph = nullptr;
    bool created = false;
    if (r->range == 1 && r->chartCount == 1 && r->charts != nullptr && r->charts[0] != nullptr &&
        r->charts[0]->graph != nullptr) {
        graph = r->charts[0]->graph;
        r->charts[0]->reserved = 0;
        graph->Reset(0);
    } else {
        FreeGraphData(instance, r, true);
        auto** charts = static_cast<GraphChartEntry**>(shPoolAllocZero(instance->pool, sizeof(GraphChartEntry*)));
        auto* entry = static_cast<GraphChartEntry*>(shPoolAllocZero(instance->pool, sizeof(GraphChartEntry)));
        graph = charts != nullptr && entry != nullptr ? GraphCreateForObject(instance, instance->window, width, height)
                                                      : nullptr;
        if (graph == nullptr) {
            if (charts != nullptr) shPoolFree(instance->pool, charts);
            if (entry != nullptr) shPoolFree(instance->pool, entry);
            return nullptr;
        }
        entry->graph = graph;
        charts[0] = entry;
        r->charts = charts;
        r->chartCount = 1;
        created = true;
    }

    if (end > first && r->lastAggregate > r->firstAggregate && GraphSettingsHaveAggregates(r)) {
        // The settings' "for graph" aggregates cover the chart's rows; the
        // points compute theirs again over their own rows.
        ComputeObjectAggregates(instance, r->firstAggregate, r->lastAggregate, first, end);
    }
    ApplyChartSettings(instance, r, graph, dc);
    if (ShowsSampleData(instance)) {
        graph->LoadSampleData(GraphListCount(r->series) > 0 ? 1 : 0);
        NotifyDataReady(instance, r);
        return graph;
    }
    if (end > first && GraphListCount(r->category) > 0 && GraphListCount(r->values) > 0) {
        {
            RangeAsPrimary range(primary, first, end);
            int series = std::max<int>(GraphListCount(r->series), 1);
            for (int i = 0; i < series; ++i) {
                AddSeriesData(instance, r, graph, range, i);
            }
        }
        if (created) NotifyDataReady(instance, r);
    } else {
        NotifyDataReady(instance, r);
    }
    return graph;
}

void LXGraphGob::PaintChart(Graph* chart, HDC measure, HDC target, const RECT& rect, bool direct) {
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (direct) {
        GraphPaintDirect(chart, measure, target, rect.left, rect.top, width, height);
    } else {
        GraphPaint(chart, target, rect.left, rect.top, width, height);
    }
}

int FreeGraphData(LXInstance* instance, GraphDefinition* r, bool force) {
    if (instance == nullptr || r == nullptr || r->chartCount == 0 ||
        ((r->runtimeFlags & graphFlagBusy) != 0 && !force)) {
        return 0;
    }
    for (int32_t i = 0; i < r->chartCount; ++i) {
        GraphChartEntry* entry = r->charts != nullptr ? r->charts[i] : nullptr;
        if (entry == nullptr) {
            continue;
        }
        GraphDestroy(entry->graph);
        shPoolFree(instance->pool, entry);
        r->charts[i] = nullptr;
    }
    if (r->charts != nullptr) {
        shPoolFree(instance->pool, r->charts);
    }
    r->chartCount = 0;
    r->charts = nullptr;
    return 0;
}
