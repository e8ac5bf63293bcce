#include "data/eval_source.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "data/aggregate_values.h"
#include "data/buffer.h"
#include "data/db_context.h"
#include "data/group_compute.h"
#include "data/item_store.h"
#include "data/select.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "expression/attr_expr.h"
#include "expression/eval_items.h"
#include "expression/expr_aggregates.h"
#include "expression/expr_names.h"
#include "core/instance.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/hash.h"
#include "platform/shr/text16.h"

namespace {

// The table whose rows the context reads: the context's own, else the
// instance's.
TableData* TableOf(const EvalContext& ctx) {
    if (ctx.table != nullptr) return ctx.table;
    return ctx.instance != nullptr ? ctx.instance->tableData : nullptr;
}

// Fills the typed field of an item from a value block of the item store's
// formats (see item_store.h). The block is read in place: text stays the
// block's own.
void FillItem(EvalItem* item, int type, const void* value) {
    item->type = uint8_t(type);
    item->isNull = value == nullptr;
    if (value == nullptr) return;
    switch (type) {
    case itemString:
        item->text = static_cast<const char16_t*>(value);
        item->length = text16::Length(item->text);
        break;
    case itemTimestamp:
        // Kept as text; the date-time is what the text reads as (null when
        // it is no date-time).
        item->text = static_cast<const char16_t*>(value);
        item->length = text16::Length(item->text);
        shDateTimeSetNull(&item->dateTime);
        shParseDateTimeN(&item->dateTime, item->text, item->length, shDateKindDateTime);
        break;
    case itemNumber: std::memcpy(&item->number, value, sizeof item->number); break;
    case itemDateTime: case itemDate: case itemTime:
        std::memcpy(&item->dateTime, value, sizeof item->dateTime);
        break;
    case itemDecimal: std::memcpy(&item->decimal, value, sizeof item->decimal); break;
    case itemReal: std::memcpy(&item->real, value, sizeof item->real); break;
    case itemLong: std::memcpy(&item->longValue, value, sizeof item->longValue); break;
    case itemULong: std::memcpy(&item->ulongValue, value, sizeof item->ulongValue); break;
    case itemBlob: case itemOle: break;  // present, but no value the evaluators read
    default: item->isNull = true; break;  // untyped (computed) columns hold nothing to read
    }
}

// Values of list arguments (and the text pointer of a single string) laid
// out as the evaluators read them. A ring of a few scratch records per
// thread: what ReadArgument hands out stays valid until the thread has read
// kScratchSlots more arguments, which covers any one evaluation step that
// reads them. Capacity is kept, so repeated reads allocate nothing.
constexpr int kScratchSlots = 4;

struct ArgumentScratch {
    const char16_t* text = nullptr;
    std::vector<const char16_t*> texts;
    std::vector<double> numbers;
    std::vector<shDecimal> decimals;
    std::vector<shDateTime> dateTimes;
};

struct ScratchRing {
    ArgumentScratch slots[kScratchSlots];
    int next = 0;
    ArgumentScratch& Take() {
        ArgumentScratch& s = slots[next];
        next = (next + 1) % kScratchSlots;
        return s;
    }
};

thread_local ScratchRing scratchRing;

// A list argument's values, contiguous by type; false for a type the
// evaluators do not read.
bool ListValues(const RetrievalArg& a, EvalArgument* out) {
    static const double kEmpty = 0;
    auto* const* elements = static_cast<void* const*>(a.value);
    size_t n = size_t(a.count);
    ArgumentScratch& s = scratchRing.Take();
    switch (a.type) {
    case argString:
        s.texts.assign(n, nullptr);
        for (size_t i = 0; i < n && elements != nullptr; ++i) s.texts[i] = static_cast<const char16_t*>(elements[i]);
        out->values = s.texts.data();
        break;
    case argNumber:
        s.numbers.assign(n, kExprNullNumber);
        for (size_t i = 0; i < n && elements != nullptr; ++i)
            if (elements[i] != nullptr) std::memcpy(&s.numbers[i], elements[i], sizeof(double));
        out->values = s.numbers.data();
        break;
    case argDecimal: {
        shDecimal null{};
        shDecimalSetNull(&null);
        s.decimals.assign(n, null);
        for (size_t i = 0; i < n && elements != nullptr; ++i)
            if (elements[i] != nullptr) std::memcpy(&s.decimals[i], elements[i], sizeof(shDecimal));
        out->values = s.decimals.data();
        break;
    }
    case argDateTime: case argDate: case argTime: {
        shDateTime null{};
        shDateTimeSetNull(&null);
        s.dateTimes.assign(n, null);
        for (size_t i = 0; i < n && elements != nullptr; ++i)
            if (elements[i] != nullptr) std::memcpy(&s.dateTimes[i], elements[i], sizeof(shDateTime));
        out->values = s.dateTimes.data();
        break;
    }
    default:
        return false;
    }
    // An empty list is still a value: the pointer must not be null.
    if (n == 0) out->values = &kEmpty;
    return true;
}

// Per thread: a host may validate rows of different reports at once.
thread_local const CandidateItemScope* gCandidate = nullptr;

class DataItemSource final : public EvalItemSource {
public:
    bool ReadItem(const EvalContext& ctx, int32_t row, int column, bool original, EvalItem* item) override {
        TableData* table = TableOf(ctx);
        LXDataBuffer* b = table != nullptr ? table->primaryBuffer : nullptr;
        if (b == nullptr || row < 0 || row >= b->rowCount || column < 1 || column >= table->slotCount) return false;
        // Column types are the data owner's (the same for a report that
        // shows another's data).
        TableData* owner = table->shareOwner != nullptr ? table->shareOwner->tableData : table;
        if (owner == nullptr || owner->columns == nullptr || column >= owner->slotCount) return false;
        const ItemSlot* r = b->rows[row];
        *item = EvalItem{};
        int stored = owner->columns[column].type;
        int type = stored;
        // In query mode every item is the criteria text typed for the column.
        bool criteria = b->instance != nullptr && b->instance->Flag2(lxFlag2QueryMode);
        if (criteria) type = itemString;
        if (!original && !criteria) {
            for (const CandidateItemScope* c = gCandidate; c != nullptr; c = c->Outer()) {
                if (c->rowBlock != r || c->column != column) continue;
                FillItem(item, type, c->value);
                return true;
            }
        }
        if (original && RowOriginalSaved(r, column)) {
            // Saved originals are memory blocks in either store mode.
            FillItem(item, type, reinterpret_cast<const void*>(RowOriginal(r, column)));
            return true;
        }
        ItemSlot slot = r[column];
        if (SlotIsNarrow(slot)) {
            // A text kept narrow: read through a wide copy that ReleaseItem frees.
            char16_t* wide = NewWidenedText(b->instance, slot);
            FillItem(item, type, wide);
            item->token = wide;
            return true;
        }
        if (!SlotIsDisk(slot)) {
            FillItem(item, type, reinterpret_cast<const void*>(slot));
            return true;
        }
        // A disk record: read into a temporary copy that ReleaseItem frees
        // (in query mode the store keeps every item as text).
        void* copy = nullptr;
        if (FetchStoredItemChecked(b->instance, column, 1, slot, &copy) != itemFetchOk || copy == nullptr) {
            FillItem(item, type, nullptr);  // unreadable: null, as every reader sees it
            return true;
        }
        FillItem(item, type, copy);
        item->token = copy;
        return true;
    }

    void ReleaseItem(const EvalContext& ctx, EvalItem* item) override {
        if (item->token == nullptr) return;
        TableData* table = TableOf(ctx);
        LXDataBuffer* b = table != nullptr ? table->primaryBuffer : nullptr;
        LXInstance* instance = b != nullptr ? b->instance : ctx.instance;
        if (instance != nullptr) FreeItemValue(instance, item->token);
        item->token = nullptr;
        item->text = nullptr;
        item->length = 0;
    }

    bool ReadArgument(const EvalContext& ctx, int index, EvalArgument* argument) override {
        TableData* table = TableOf(ctx);
        const RetrievalArgList* list = table != nullptr && table->dbRun != nullptr ? table->dbRun->boundArgs : nullptr;
        if (list == nullptr || list->items == nullptr || index < 0 || index >= list->count) return false;
        const RetrievalArg& a = list->items[index];
        *argument = EvalArgument{};
        argument->type = a.type;
        if (a.count < 0) {
            if (a.value == nullptr) return true;  // a null value
            if (a.type == argString) {
                ArgumentScratch& s = scratchRing.Take();
                s.text = static_cast<const char16_t*>(a.value);
                argument->values = &s.text;
            } else {
                argument->values = a.value;
            }
            return true;
        }
        argument->count = a.count;
        if (!ListValues(a, argument)) argument->values = nullptr;
        return true;
    }

    const ExprNode* FindNamedValue(const EvalContext& ctx, const char16_t* name) override {
        // Computed fields: the expression of the compute object of that name,
        // through the report's name hash while it is attached, else from
        // the objects of the report's bands.
        LXInstance* instance = ctx.instance;
        if (instance == nullptr || name == nullptr) return nullptr;
        const ExprNameTable* names = instance->exprNames;
        const AttrExpr* expr = nullptr;
        if (names != nullptr && names->computedNames != nullptr && names->computedField != nullptr) {
            const void* object = shHashFind(names->computedNames, name);
            expr = object != nullptr ? names->computedField(object) : nullptr;
        } else {
            expr = ComputeExpressionNamed(instance, name);
        }
        if (expr == nullptr || (expr->flags & exprFlagPlainValue) != 0) return nullptr;
        return expr;
    }

    const ExprNode* AggregateNode(const EvalContext& ctx, int16_t range, int16_t index) override {
        AggregateList* list = ListOf(ctx, range);
        if (list == nullptr || index < 0 || index >= list->count) return nullptr;
        return AggregateListNodes(list)[index];
    }

    const void* AggregateValue(const EvalContext& ctx, int16_t range, int16_t index) override {
        LXInstance* instance = ctx.instance;
        if (instance == nullptr) return nullptr;
        switch (range) {
        case exprRangeAll: {
            TableData* table = TableOf(ctx);
            return table != nullptr ? AggregateSlotValue(table->aggregateValues, index) : nullptr;
        }
        case exprRangePage: return AggregateSlotValue(instance->pageValues, index);
        case exprRangeObject: return AggregateSlotValue(instance->objectValues, index);
        default:
            // A group's values are held by each row of the group.
            return range >= 0 ? AggregateSlotValue(RowGroupValuesAt(instance, ctx.row, range), index) : nullptr;
        }
    }

    void RecalcAggregatesNow(LXInstance* instance) override { ::RecalcAggregatesNow(instance); }

    // The print start time has no record until printing exists: the
    // default answer (no time) stands.

private:
    static const AttrExpr* ComputeExpressionIn(const BandDefinition* band, std::u16string_view name) {
        for (const GobDefinition* r = band != nullptr ? band->firstGob : nullptr; r != nullptr; r = r->next)
            if (r->kind == gobCompute && r->name != nullptr && name == r->name)
                return static_cast<const ComputeDefinition*>(r)->expression;
        return nullptr;
    }

    // Object names are kept in lower case, as the name arrives.
    static const AttrExpr* ComputeExpressionNamed(const LXInstance* instance, std::u16string_view name) {
        for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next)
            if (const AttrExpr* e = ComputeExpressionIn(b, name)) return e;
        for (const BandDefinition* b : {instance->detailBand, instance->footerBand, instance->summaryBand,
                                        instance->backgroundBand, instance->foregroundBand})
            if (const AttrExpr* e = ComputeExpressionIn(b, name)) return e;
        for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next)
            for (const BandDefinition* b : {g->header, g->trailer})
                if (const AttrExpr* e = ComputeExpressionIn(b, name)) return e;
        return nullptr;
    }

    static AggregateList* ListOf(const EvalContext& ctx, int16_t range) {
        LXInstance* instance = ctx.instance;
        if (instance == nullptr) return nullptr;
        switch (range) {
        case exprRangeAll: {
            TableData* table = TableOf(ctx);
            return table != nullptr ? table->aggregates : nullptr;
        }
        case exprRangePage: return instance->pageAggregates;
        case exprRangeObject: return instance->objectAggregates;
        default:
            if (range < 0) return nullptr;
            for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next)
                if (g->level == range) return g->aggregates;
            return nullptr;
        }
    }
};

}  // namespace

CandidateItemScope::CandidateItemScope(const void* block, int c, const void* v)
    : rowBlock(block), column(c), value(v), outer_(gCandidate) {
    gCandidate = this;
}

CandidateItemScope::~CandidateItemScope() { gCandidate = outer_; }

EvalItemSource* DataEvalSource() {
    static DataItemSource source;
    return &source;
}

void InstallDataEvalSource() { SetEvalItemSource(DataEvalSource()); }

void UninstallDataEvalSource() {
    EvalItemSource* previous = SetEvalItemSource(nullptr);
    if (previous != DataEvalSource()) SetEvalItemSource(previous);
}
