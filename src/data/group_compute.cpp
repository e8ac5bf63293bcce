/*
 * Splits the rows of the primary buffer into nested groups, computes each group's aggregates and
 * puts the groups in their sort order. ComputeGroups walks the rows once, compares neighbours
 * through GroupKeyReader, and leaves its findings in break records and value slots on the rows'
 * geometry and in start lists handed to SetGroupStarts. SortGroups reads those break records, so
 * it needs a finished walk, and then runs the walk again for the new order.
 * RecomputeGroupAggregates keeps the recorded breaks and renews only the values. The startRow of
 * each group definition is working state shared by these passes. RegroupAndRefresh and
 * RecalcAllAndRegroup sit on top and put the work off while redraw is off.
 */
#include "data/group_compute.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/group_starts.h"
#include "data/item_store.h"
#include "data/table_data.h"
#include "definition/group.h"
#include "definition/report_relayout.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "expression/expr_compiler.h"
#include "expression/expr_aggregates.h"
#include "core/instance.h"
#include "core/units.h"
#include "expression/expr_node.h"
#include "platform/shr/pool.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

// A null report and one without table data both give null, so callers have one pointer to test.
LXDataBuffer* Primary(LXInstance* instance) {
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    return t != nullptr ? t->primaryBuffer : nullptr;
}

// The row's geometry in this report's view, made when the row has none.
RowGeometry* ViewOf(LXInstance* instance, int32_t row) {
    LXDataBuffer* b = Primary(instance);
    if (b == nullptr || row < 0 || row >= b->rowCount) return nullptr;
    return RowGeometryOf(b->rows[row], instance->tableData->geometrySlot);
}

// The row's geometry in this report's view when it has one: a row without
// geometry holds no break record and no group values.
RowGeometry* MadeViewOf(LXInstance* instance, int32_t row) {
    LXDataBuffer* b = Primary(instance);
    if (b == nullptr || row < 0 || row >= b->rowCount) return nullptr;
    const RowHeader* header = RowHeaderOf(b->rows[row]);
    int slot = instance->tableData->geometrySlot;
    // The row's header may hold fewer geometry slots than this view's number, so the slot is
    // checked against the row's own count before it is read.
    return slot >= 0 && slot < header->geometryCount ? header->geometry[slot] : nullptr;
}

// The two layout arrays get one zeroed entry per group, sized by groupCount at this moment. They
// stay null when the report has no groups or the pool runs out, and the record is still returned.
GroupBreakRecord* NewBreakRecord(LXInstance* instance) {
    auto* record = static_cast<GroupBreakRecord*>(shPoolAllocZero(instance->pool, sizeof(GroupBreakRecord)));
    if (record == nullptr) return nullptr;
    if (instance->groupCount > 0) {
        size_t bytes = size_t(instance->groupCount) * sizeof(int32_t);
        record->layoutFirst = static_cast<int32_t*>(shPoolAllocZero(instance->pool, bytes));
        record->layoutSecond = static_cast<int32_t*>(shPoolAllocZero(instance->pool, bytes));
    }
    return record;
}

// The arrays go first because their pointers live in the record. The geometry's pointer to the
// record is not cleared here; the caller must do that, as ComputeGroups does.
void FreeBreakRecord(LXInstance* instance, GroupBreakRecord* record) {
    if (record == nullptr) return;
    if (record->layoutFirst != nullptr) shPoolFree(instance->pool, record->layoutFirst);
    if (record->layoutSecond != nullptr) shPoolFree(instance->pool, record->layoutSecond);
    shPoolFree(instance->pool, record);
}

// The row's record, made when missing (null when memory ran out).
GroupBreakRecord* EnsureBreaks(LXInstance* instance, int32_t row) {
    RowGeometry* g = ViewOf(instance, row);
    if (g == nullptr) return nullptr;
    if (g->groupBreaks == nullptr) g->groupBreaks = NewBreakRecord(instance);
    return static_cast<GroupBreakRecord*>(g->groupBreaks);
}

// The slot of a group level in a view record.
intptr_t* GroupSlot(RowGeometry* g, int level) {
    // The limit is the slot count of this row's geometry, not the report's group count, so a level
    // the row has no room for gives null.
    if (g == nullptr || level < 0 || level >= g->groupSlotCount) return nullptr;
    return &RowGroupValues(g)[level];
}

// A row that no longer begins the groups of levels [from, to) lets go of
// the values it held for them.
void DropGroupValues(LXInstance* instance, RowGeometry* g, int from, int to) {
    for (int level = from; level < to; ++level) {
        intptr_t* slot = GroupSlot(g, level);
        if (slot == nullptr || *slot == 0) continue;
        // The slot owns the values and keeps their pointer as an integer. It is zeroed after the
        // release so that a later pass does not release them twice.
        ReleaseAggregateValues(instance, reinterpret_cast<AggregateValues*>(*slot));
        *slot = 0;
    }
}

bool HasGroupAggregates(const LXInstance* instance) {
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next)
        if (g->aggregates != nullptr && g->aggregates->count > 0) return true;
    return false;
}

// A pending sort counts as none, as it does in SortGroups, so a report with pending sorts alone is
// not sorted.
bool HasGroupSort(const LXInstance* instance) {
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next)
        if (g->sort != nullptr && !IsPendingSort(g->sort)) return true;
    return false;
}

// Compares the values of an expression at two rows, null lowest, strings by
// code unit.
int CompareAtRows(const ExprNode* expression, EvalContext& ctx, int32_t a, int32_t b, int* null) {
    *null = 0;
    // Both rows are read through the one context by moving ctx.row, which is left at b. *null
    // starts at 0 and is handed to the comparison; SortGroups reverses a result only while it is
    // still 0.
    switch (ExprResultType(expression)) {
    case exprString: {
        ctx.row = a;
        ExprString* x = EvalExprString(expression, ctx);
        ctx.row = b;
        ExprString* y = EvalExprString(expression, ctx);
        int r = CompareStringValuesByCode(x, y, null);
        // The strings belong to this call and are released only after the comparison has read
        // them.
        ReleaseEvalString(ctx, x);
        ReleaseEvalString(ctx, y);
        return r;
    }
    case exprTime: case exprDate: {
        shDateTime x{}, y{};
        ctx.row = a;
        EvalExprDateTime(&x, expression, ctx);
        ctx.row = b;
        EvalExprDateTime(&y, expression, ctx);
        // A time result compares by its time part alone; a date result compares by the whole
        // date-time.
        return ExprResultType(expression) == exprTime ? CompareTimeParts(x, y, null) : CompareDateTimes(x, y, null);
    }
    case exprDecimal: {
        shDecimal x{}, y{};
        ctx.row = a;
        EvalExprDecimal(&x, expression, ctx);
        ctx.row = b;
        EvalExprDecimal(&y, expression, ctx);
        return CompareDecimals(x, y, null);
    }
    case exprBoolean: {
        ctx.row = a;
        int16_t x = EvalExprBool(expression, ctx);
        ctx.row = b;
        int16_t y = EvalExprBool(expression, ctx);
        // A negative boolean stands for null and becomes INT32_MIN, the null form passed to
        // CompareNullableInts: -1 turns into INT32_MIN, while 0 and 1 pass unchanged.
        return CompareNullableInts(x < 0 ? INT32_MIN : x, y < 0 ? INT32_MIN : y, null);
    }
    default: {
        ctx.row = a;
        double x = EvalExprDouble(expression, ctx);
        ctx.row = b;
        double y = EvalExprDouble(expression, ctx);
        return CompareDoubles(x, y, null);
    }
    }
}

// The value of one by-expression of a group at the rows in turn, kept so
// that each row is read once and compared with the row before it exactly as
// GroupKeyDiffers compares two rows. A number holder whose expression is a
// plain column reference reads the stored values.
class GroupKeyReader {
public:
    // The opcode is turned into a kind once, so the walk does not decide it again for each row.
    // The cases must match GroupKeyDiffers: no expression, a boolean or a long never breaks a
    // group, and an opcode not listed breaks it at every row.
    GroupKeyReader(LXInstance* instance, const ExprNode* expression) : expression_(expression) {
        int op = expression != nullptr ? expression->opcode : -1;
        switch (op) {
        case opHolderNumber: kind_ = kNumber; break;
        case opHolderString: case opHolderFormat: kind_ = kText; break;
        case opHolderTime: case opHolderDateTime: case opHolderDate: kind_ = kDateTime; break;
        case opHolderDecimal: kind_ = kDecimal; break;
        case opHolderBoolean: case opHolderLong: kind_ = kNever; break;
        default: kind_ = expression == nullptr ? kNever : kAlways; break;
        }
        if (kind_ == kNumber) {
            auto* holder = static_cast<const AttrExpr*>(expression);
            // Column 0 means there is no direct column, and Read then evaluates the expression
            // instead.
            column_ = DirectColumnOf(instance, holder->tree, opColumnNumber);
            if (column_ != 0) type_ = ItemOwnerTable(instance)->columns[column_].type;
        }
    }
    // Releasing the strings uses the context of the last Read, so that context must outlive the
    // reader. ComputeGroups declares its context ahead of the readers for this order of
    // destruction.
    ~GroupKeyReader() { Drop(); }
    // A copy would hold the same two strings and release them a second time.
    GroupKeyReader(const GroupKeyReader&) = delete;
    GroupKeyReader& operator=(const GroupKeyReader&) = delete;

    // Reads the row's value; the value read before becomes the previous one.
    void Read(EvalContext& ctx, int32_t row) {
        ctx_ = &ctx;
        ctx.row = row;
        switch (kind_) {
        case kNumber:
            // Index 1 is the value read last and index 0 the one before it, in each of the value
            // pairs.
            number_[0] = number_[1];
            if (column_ != 0) {
                LXDataBuffer* b = Primary(ctx.instance);
                double v = StoredItemNumber(type_, reinterpret_cast<const void*>(b->rows[row][column_]));
                // A stored null takes the holder's numberConstant, so two null rows compare by
                // that number.
                number_[1] = IsNullNumber(v) ? static_cast<const AttrExpr*>(expression_)->numberConstant : v;
            } else {
                number_[1] = EvalExprDouble(expression_, ctx);
            }
            break;
        case kText:
            // The older string is released before the newer one moves into its place; otherwise
            // its pointer would be lost. The newer string then has one owner again, because
            // text_[1] is overwritten at once.
            ReleaseEvalString(ctx, text_[0]);
            text_[0] = text_[1];
            text_[1] = EvalExprString(expression_, ctx);
            break;
        case kDateTime:
            dateTime_[0] = dateTime_[1];
            EvalExprDateTime(&dateTime_[1], expression_, ctx);
            break;
        case kDecimal:
            decimal_[0] = decimal_[1];
            EvalExprDecimal(&decimal_[1], expression_, ctx);
            break;
        case kNever: case kAlways: break;
        }
    }

    // True when the last row read differs from the one before it.
    bool Differs() const {
        // Needs two reads to mean anything: after one, index 0 still holds its initial value.
        // ComputeGroups reads row 0 first and asks from row 1 on.
        switch (kind_) {
        case kNumber: return CompareDoubles(number_[1], number_[0], nullptr) != 0;
        case kText: return CompareStringValues(text_[1], text_[0], nullptr) != 0;
        case kDateTime:
            // Time and date holders compare only their own part. 09:00 and 17:00 on one day stay
            // in one group under a date holder but split under a date-time holder.
            if (expression_->opcode == opHolderTime) return CompareTimeParts(dateTime_[1], dateTime_[0], nullptr) != 0;
            if (expression_->opcode == opHolderDate) return CompareDateParts(dateTime_[1], dateTime_[0], nullptr) != 0;
            return CompareDateTimes(dateTime_[1], dateTime_[0], nullptr) != 0;
        case kDecimal: return CompareDecimalValues(&decimal_[1], &decimal_[0], nullptr) != 0;
        case kNever: return false;
        case kAlways: return true;
        }
        return true;
    }

private:
    enum Kind { kNumber, kText, kDateTime, kDecimal, kNever, kAlways };

    void Drop() {
        // Without a context nothing was ever read, so no string is held.
        if (ctx_ == nullptr) return;
        ReleaseEvalString(*ctx_, text_[0]);
        ReleaseEvalString(*ctx_, text_[1]);
        text_[0] = text_[1] = nullptr;
    }

    const ExprNode* expression_;
    Kind kind_ = kAlways;
    int column_ = 0;
    int type_ = 0;
    EvalContext* ctx_ = nullptr;
    double number_[2] = {0, 0};
    ExprString* text_[2] = {nullptr, nullptr};
    shDateTime dateTime_[2]{};
    shDecimal decimal_[2]{};
};

}  // namespace

// Asking for a row's breaks never makes geometry. Null covers a row out of range, a row without
// geometry in this view and a row with no record.
GroupBreakRecord* RowGroupBreaks(LXInstance* instance, int32_t row) {
    RowGeometry* g = MadeViewOf(instance, row);
    return g != nullptr ? static_cast<GroupBreakRecord*>(g->groupBreaks) : nullptr;
}

namespace {

// The level (from 0) of the outermost group that begins at the row; a row
// where no group begins gives a level past every group's.
int32_t BreakLevel(LXInstance* instance, int32_t row) {
    constexpr int32_t kNoGroupStart = 0x7FFF;
    GroupBreakRecord* breaks = RowGroupBreaks(instance, row);
    return breaks != nullptr && breaks->firstBegins != nullptr ? breaks->firstBegins->level : kNoGroupStart;
}

}  // namespace

// Gives the range [*first, *end) of the group around the current row; n counts levels from 1, and
// rows must be at least 1 for the clamp to have valid bounds. An outer break also ends the inner
// group, hence the test for n - 1 or less. With n 2, 10 rows, the current row 4 and breaks at row
// 3 (level 1) and row 6 (level 0), the range is [3, 6).
void GroupRowsAroundCurrent(LXInstance* instance, int n, int32_t rows, int32_t* first, int32_t* end) {
    const int32_t current = std::clamp(instance->tableData->currentRow, int32_t(0), rows - 1);
    *first = 0;
    // The search stops at row 1, because row 0 begins every group and is already the default.
    for (int32_t k = current; k >= 1; --k) {
        if (BreakLevel(instance, k) <= n - 1) {
            *first = k;
            break;
        }
    }
    *end = rows;
    for (int32_t k = current + 1; k < rows; ++k) {
        if (BreakLevel(instance, k) <= n - 1) {
            *end = k;
            break;
        }
    }
}

AggregateValues* RowGroupValuesAt(LXInstance* instance, int32_t row, int level) {
    GroupDefinition* group = instance != nullptr ? instance->groups : nullptr;
    while (group != nullptr && group->level != level) group = group->next;
    // Values are kept on a group's first row, so the lookup goes through the start: if the group
    // of row 5 starts at row 3, the slot of row 3 is read. No start, no geometry or an empty slot
    // gives null.
    int32_t start = GroupStartOf(instance, group, row);
    intptr_t* slot = start >= 0 ? GroupSlot(MadeViewOf(instance, start), level) : nullptr;
    return slot != nullptr ? reinterpret_cast<AggregateValues*>(*slot) : nullptr;
}

// Zero means both rows belong together and any other result means a break. The cases must stay in
// step with GroupKeyReader, which makes the same decision for neighbouring rows. ctx.row is moved
// by the cases that read values.
int GroupKeyDiffers(int32_t a, const ExprNode* expression, EvalContext& ctx, int32_t b) {
    if (expression == nullptr) return 0;
    switch (expression->opcode) {
    case opHolderNumber: {
        ctx.row = a;
        double x = EvalExprDouble(expression, ctx);
        ctx.row = b;
        return CompareDoubles(x, EvalExprDouble(expression, ctx), nullptr);
    }
    case opHolderString: case opHolderFormat: {
        ctx.row = a;
        ExprString* x = EvalExprString(expression, ctx);
        ctx.row = b;
        ExprString* y = EvalExprString(expression, ctx);
        int r = CompareStringValues(x, y, nullptr);
        ReleaseEvalString(ctx, x);
        ReleaseEvalString(ctx, y);
        return r;
    }
    case opHolderTime: case opHolderDateTime: case opHolderDate: {
        shDateTime x{}, y{};
        ctx.row = a;
        EvalExprDateTime(&x, expression, ctx);
        ctx.row = b;
        EvalExprDateTime(&y, expression, ctx);
        if (expression->opcode == opHolderTime) return CompareTimeParts(x, y, nullptr);
        if (expression->opcode == opHolderDate) return CompareDateParts(x, y, nullptr);
        return CompareDateTimes(x, y, nullptr);
    }
    case opHolderDecimal: {
        shDecimal x{}, y{};
        ctx.row = a;
        EvalExprDecimal(&x, expression, ctx);
        ctx.row = b;
        EvalExprDecimal(&y, expression, ctx);
        return CompareDecimalValues(&x, &y, nullptr);
    }
    case opHolderBoolean: case opHolderLong: return 0;
    }
    // An expression that is none of the holders above counts as different at any two rows.
    return -1;
}

namespace {

// The aggregates of one group over rows [start, end), kept on the group's
// first row only: the other rows find them through the start of their group.
void ComputeGroupValues(LXInstance* instance, GroupDefinition* g, int32_t start, int32_t end) {
    // Leaving before ViewOf matters: a group without aggregates then makes no geometry for its
    // first row.
    if (g->aggregates == nullptr || g->aggregates->count == 0) return;
    intptr_t* first = GroupSlot(ViewOf(instance, start), g->level);
    if (first == nullptr) return;
    // The old block, if there is one, is handed over for resizing, and the result goes back into
    // the slot before the null test, so the slot does not keep the old pointer when memory runs
    // out.
    auto* values = ResizeAggregateValues(instance, reinterpret_cast<AggregateValues*>(*first), g->aggregates);
    *first = reinterpret_cast<intptr_t>(values);
    if (values == nullptr) return;
    EvalContext ctx{instance, instance->tableData, 0};
    ComputeAggregateList(ctx, g->aggregates, values, start, end);
}

}  // namespace

// Closes the given group and those inside it, each over [startRow, end). Callers must do this
// before they move startRow to the next group.
void ComputeGroupAggregates(LXInstance* instance, GroupDefinition* group, int32_t end) {
    if (instance == nullptr) return;
    for (GroupDefinition* g = group; g != nullptr; g = g->next) ComputeGroupValues(instance, g, g->startRow, end);
}

// Rebuilds breaks, values and start lists from the rows as they now stand. With no rows or no
// groups it returns at once and leaves what was recorded before.
void ComputeGroups(LXInstance* instance, bool applySorts) {
    LXDataBuffer* b = Primary(instance);
    GroupDefinition* firstGroup = instance != nullptr ? instance->groups : nullptr;
    if (b == nullptr || b->rowCount == 0 || firstGroup == nullptr) return;
    EvalContext ctx{instance, instance->tableData, 0};
    // Row 0 begins the outermost group whatever its values. Its old record is reused rather than
    // replaced as on later rows, so a firstEnds left from an earlier walk must be cleared here.
    GroupBreakRecord* zero = EnsureBreaks(instance, 0);
    if (zero != nullptr) {
        zero->firstBegins = firstGroup;
        zero->firstEnds = nullptr;
    }
    // The by-expressions of every group, outermost group first, each read
    // once a row.
    std::vector<std::unique_ptr<GroupKeyReader>> keys;
    std::vector<size_t> keyEnd;  // keyEnd[k]: the end of group k's readers
    std::vector<std::vector<int32_t>> starts;  // starts[k]: the rows where groups of level k begin
    for (GroupDefinition* g = firstGroup; g != nullptr; g = g->next) {
        g->startRow = 0;
        // Null by-expressions get no reader. A group left with none never breaks by itself, only
        // together with an outer group.
        for (uint16_t i = 0; i < g->byCount; ++i)
            if (g->by[i] != nullptr) keys.push_back(std::make_unique<GroupKeyReader>(instance, g->by[i]));
        // With two keys in the first group and one in the second, keyEnd is {2, 3}: readers 0 and
        // 1 serve the first, reader 2 the second.
        keyEnd.push_back(keys.size());
        starts.push_back({0});
    }
    const int levels = int(starts.size());
    // Row 0 is read ahead of the loop so that row 1 has a previous value to be compared with.
    for (auto& key : keys) key->Read(ctx, 0);
    bool sortDue = applySorts && HasGroupSort(instance);
    int32_t rows = b->rowCount;
    constexpr int32_t kAhead = 8;
    for (int32_t r = 1; r < rows; ++r) {
        // Only a speed hint for the row eight ahead; the test keeps the index inside the row
        // array.
        if (r + kAhead < rows) __builtin_prefetch(b->rows[r + kAhead]);
        // Every reader takes every row, even where an outer break makes its comparison needless.
        // If one were skipped, its previous value at the next row would no longer be that of row
        // r.
        for (auto& key : keys) key->Read(ctx, r);
        // Only a row that has its geometry can hold an old break record or
        // old group values; the others get geometry only where a group
        // begins or ends.
        RowGeometry* view = MadeViewOf(instance, r);
        if (view != nullptr) {
            // The old record goes when the walk reaches its row. That must come before the next
            // row is handled, which may write firstEnds into a new record here.
            FreeBreakRecord(instance, static_cast<GroupBreakRecord*>(view->groupBreaks));
            view->groupBreaks = nullptr;
        }
        // After the loop, level is the position of the group that breaks, or the number of groups
        // when none does, and the row then drops its old values at all levels. Values are stored
        // by g->level but dropped by position, so the two must agree.
        size_t k = 0, level = 0;
        for (GroupDefinition* g = firstGroup; g != nullptr; g = g->next, ++level) {
            bool differs = false;
            for (; k < keyEnd[level] && !differs; ++k) differs = keys[k]->Differs();
            k = keyEnd[level];
            if (!differs) continue;
            // If level 1 of three breaks at row 4, row 3 records it as the outermost group that
            // ends, levels 1 and 2 are computed up to row 4 (exclusive), and row 4 records it as
            // the outermost that begins. Level 0 stays open.
            if (GroupBreakRecord* previous = EnsureBreaks(instance, r - 1)) previous->firstEnds = g;
            // Must run before startRow moves to r below, since it reads the start of the group now
            // ending.
            ComputeGroupAggregates(instance, g, r);
            if (GroupBreakRecord* here = EnsureBreaks(instance, r)) here->firstBegins = g;
            for (GroupDefinition* inner = g; inner != nullptr; inner = inner->next) inner->startRow = r;
            // Inner levels start here too, so their lists include the outer starts: level 0 may
            // have {0, 6} and level 1 {0, 3, 6}. The lists ascend because rows are visited in
            // order.
            for (int l = int(level); l < levels; ++l) starts[size_t(l)].push_back(r);
            break;  // the inner groups break with g
        }
        // Levels before the one that breaks here (all without a break) do
        // not begin at the row.
        if (view != nullptr) DropGroupValues(instance, view, 0, int(level));
    }
    // No later row closes the groups still open at the end, so the last row ends the outermost one
    // and the values are computed up to the row count.
    if (GroupBreakRecord* last = EnsureBreaks(instance, rows - 1)) last->firstEnds = firstGroup;
    ComputeGroupAggregates(instance, firstGroup, rows);
    size_t level = 0;
    for (GroupDefinition* g = firstGroup; g != nullptr; g = g->next, ++level)
        SetGroupStarts(instance, g, starts[level].data(), starts[level].size());
    // Sorting comes last because it reads the break records made above. It runs this function
    // again with sorting off, which replaces the results for the new order.
    if (sortDue) SortGroups(instance);
}

void RecalcGroups(LXInstance* instance) { ComputeGroups(instance, true); }

// By-expressions are not evaluated again, so the groups keep their recorded bounds even when key
// values have changed since.
void RecomputeGroupAggregates(LXInstance* instance) {
    LXDataBuffer* b = Primary(instance);
    GroupDefinition* firstGroup = instance != nullptr ? instance->groups : nullptr;
    if (b == nullptr || b->rowCount == 0 || firstGroup == nullptr) return;
    // A group of a level runs from a row where it or an outer group begins
    // to the next such row, as the rows find their group's values; rows
    // ahead of the first begin (added since the groups were computed)
    // belong to none.
    for (GroupDefinition* g = firstGroup; g != nullptr; g = g->next) g->startRow = -1;
    for (int32_t r = 0; r < b->rowCount; ++r) {
        GroupBreakRecord* here = RowGroupBreaks(instance, r);
        if (here == nullptr || here->firstBegins == nullptr) continue;
        for (GroupDefinition* g = here->firstBegins; g != nullptr; g = g->next) {
            // The open group is computed up to r before its start moves. With 8 rows, level 0
            // beginning at row 2 and level 1 again at row 5, level 1 gets [2, 5) here, then [5, 8)
            // after the loop, and level 0 gets [2, 8).
            if (g->startRow >= 0) ComputeGroupValues(instance, g, g->startRow, r);
            g->startRow = r;
        }
    }
    for (GroupDefinition* g = firstGroup; g != nullptr; g = g->next) {
        // A group that never began has nothing to compute; its start goes back from the -1 marker
        // to 0.
        if (g->startRow >= 0) ComputeGroupValues(instance, g, g->startRow, b->rowCount);
        else g->startRow = 0;
    }
}

// Moves whole groups among their neighbours and keeps the order of rows within an innermost group.
// The break records must describe the present row order.
void SortGroups(LXInstance* instance) {
    LXDataBuffer* b = Primary(instance);
    if (b == nullptr || b->rowCount == 0 || instance->groups == nullptr) return;
    std::vector<GroupDefinition*> groups;
    for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next) groups.push_back(g);
    size_t levels = groups.size();
    size_t rows = size_t(b->rowCount);
    // Per row: the start row of its group at each level, in list order.
    std::vector<int32_t> starts(rows * levels);
    std::vector<int32_t> current(levels, 0);
    for (size_t r = 0; r < rows; ++r) {
        GroupBreakRecord* record = RowGroupBreaks(instance, int32_t(r));
        if (record != nullptr && record->firstBegins != nullptr) {
            bool begun = false;
            for (size_t l = 0; l < levels; ++l) {
                // From the group recorded as beginning, every later level begins as well. With two
                // levels and a level 1 break at row 3, current goes from {0, 0} to {0, 3}.
                begun = begun || groups[l] == record->firstBegins;
                if (begun) current[l] = int32_t(r);
            }
        }
        std::copy(current.begin(), current.end(), starts.begin() + std::ptrdiff_t(r * levels));
    }
    EvalContext ctx{instance, instance->tableData, 0};
    auto compare = [&](int32_t a, int32_t bRow) {
        const int32_t* sa = &starts[size_t(a) * levels];
        const int32_t* sb = &starts[size_t(bRow) * levels];
        for (size_t l = 0; l < levels; ++l) {
            // Equal starts mean both rows share the group at this level; the first level where
            // they part decides.
            if (sa[l] == sb[l]) continue;
            const ExprSortList* sort = groups[l]->sort;
            // A level without a usable sort keeps its groups in their present order, by start row.
            if (sort == nullptr || IsPendingSort(sort)) return sa[l] - sb[l];
            int r = 0;
            const ExprSortEntry* entries = ExprSortEntries(const_cast<ExprSortList*>(sort));
            for (uint16_t i = 0; i < sort->count && r == 0; ++i) {
                if (entries[i].key == nullptr) continue;
                int null = 0;
                r = CompareAtRows(entries[i].key, ctx, a, bRow, &null);
                bool descending = entries[i].direction == 1 || entries[i].direction == 3;
                // A result that involved a null is not reversed, so nulls keep their place in
                // descending order too.
                if (r != 0 && descending && null == 0) r = -r;
            }
            // Groups with equal keys fall back to row order, which keeps them apart instead of
            // mixing their rows. Inner levels are not consulted.
            return r != 0 ? r : a - bRow;
        }
        return a - bRow;  // one innermost group: rows keep their order
    };
    std::vector<int32_t> order(rows);
    std::iota(order.begin(), order.end(), 0);
    // Row numbers are sorted, not the rows: the comparison evaluates keys by row number, so the
    // buffer must stay unchanged until the sort is done.
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return compare(x, y) < 0; });
    // The new order is collected in a second array, since writing straight into the buffer would
    // overwrite row pointers still to be moved.
    std::vector<ItemSlot*> moved(rows);
    for (size_t i = 0; i < rows; ++i) moved[i] = b->rows[order[i]];
    std::copy(moved.begin(), moved.end(), b->rows);
    // Records and values moved along with their rows and no longer fit the order. Passing false
    // keeps this walk from starting another sort.
    ComputeGroups(instance, false);
}

void RegroupAndRefresh(LXInstance* instance) {
    if (instance == nullptr) return;
    if (!HasAggregates(instance) && instance->groups == nullptr) return;
    // A report with no window does not count as hidden. Printing overrides both conditions, so the
    // work is then done at once.
    bool hidden = instance->Flag2(lxFlag2RedrawOff) ||
                  (instance->window != nullptr && !IsWindowVisible(instance->window));
    if (hidden && !instance->Flag2(lxFlag2Printing)) {
        // The flag records that aggregates are owed; nothing is computed on this path.
        instance->SetFlag2(lxFlag2AggregatesPending, true);
        return;
    }
    instance->SetFlag2(lxFlag2AggregatesPending, false);
    RecalcReportAggregates(instance);
    RecalcPageAggregates(instance);
    // Without group aggregates the work ends here: no regrouping, layout or repaint follows.
    if (!HasGroupAggregates(instance)) return;
    ComputeGroups(instance, true);
    // Row layout, scroll bars and the in-place editor: the re-layout seam.
    RelayoutReport(instance);
    // The null rectangle marks the whole client area, after the layout has been renewed.
    if (instance->window != nullptr) InvalidateRect(instance->window, nullptr, TRUE);
}

// Unlike RegroupAndRefresh, this ignores whether the window is visible, regroups whenever groups
// exist, with or without aggregates, and does no layout or repaint itself.
void RecalcAllAndRegroup(LXInstance* instance) {
    if (instance == nullptr) return;
    if (instance->Flag2(lxFlag2RedrawOff) && !instance->Flag2(lxFlag2Printing)) {
        instance->SetFlag2(lxFlag2AggregatesPending, true);
        return;
    }
    instance->SetFlag2(lxFlag2AggregatesPending, false);
    RecalcReportAggregates(instance);
    RecalcPageAggregates(instance);
    if (instance->groups != nullptr) ComputeGroups(instance, true);
}
