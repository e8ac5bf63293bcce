// Compile completion: what the element loop leaves for the end of the text.
#include <cstring>
#include <vector>

#include "data/sort_spec.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/band_definition.h"
#include "definition/column_objects.h"
#include "definition/compute_cycles.h"
#include "definition/elements.h"
#include "definition/group.h"
#include "definition/lorvantine.h"
#include "definition/screen_metrics.h"
#include "definition/object_aggregates.h"
#include "definition/syntax_context.h"
#include "definition/unread_values.h"
#include "expression/attr_expr.h"
#include "expression/expr_compiler.h"
#include "expression/expr_names.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "objects/compute.h"
#include "objects/crosstab.h"
#include "platform/shr/list.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/paint.h"
#include "styles/style_services.h"

namespace {

// Compiles a kept band text: the holder, a fallback constant, or null.
AttrExpr* CompileKeptText(SyntaxContext* ctx, char16_t*& text, int kind) {
    if (text == nullptr) {
        return nullptr;
    }
    AttrExpr* value = CompileValueText(ctx, text, kind, true);
    if (value == nullptr) {
        value = MakeFallbackConstant(ctx, text, kind);
    }
    shPoolFree(ctx->instance->pool, text);
    text = nullptr;
    return ShareExpression(ctx, value);
}

void CompileBandTexts(SyntaxContext* ctx, BandDefinition* band) {
    if (band == nullptr) {
        return;
    }
    if (band->colorText != nullptr) {
        band->color = CompileKeptText(ctx, band->colorText, opHolderLong);
    }
    if (band->pointerText != nullptr) {
        band->pointer = CompileKeptText(ctx, band->pointerText, opHolderPointer);
    }
}

// The name table's columns made again from the table's columns (their
// numbers or names changed); the rest of the table is kept.
void RebuildNameTableColumns(LXInstance* instance) {
    TableData* table = instance->tableData;
    ExprNameTable* names = instance->exprNames;
    if (names == nullptr || table == nullptr) return;
    std::vector<ExprColumnSource> sources(size_t(table->slotCount));
    for (int i = 1; i < table->slotCount; ++i) {
        const ColumnDesc& c = table->columns[i];
        sources[size_t(i)] = ExprColumnSource{c.type, c.name, c.width};
    }
    ExprNameTable* rebuilt =
        NewExprNameTable(instance->pool, instance->blockOwner, sources.data(), uint16_t(table->slotCount));
    if (rebuilt == nullptr) return;
    rebuilt->arguments = names->arguments;
    rebuilt->argumentCount = names->argumentCount;
    rebuilt->groupCount = names->groupCount;
    rebuilt->computedNames = names->computedNames;
    rebuilt->computedField = names->computedField;
    rebuilt->columnCount = uint16_t(rebuilt->columnCount - table->blobCount);
    FreeExprNameTable(names);
    instance->exprNames = rebuilt;
}

void CompileDeferredTexts(SyntaxContext* ctx) {
    if (ctx->bandTextsPending == 0) {
        return;
    }
    ctx->bandTextsPending = 0;
    LXInstance* instance = ctx->instance;
    if (instance->pointerText != nullptr) {
        instance->pointer = CompileValueText(ctx, instance->pointerText, opHolderPointer, true);
        shPoolFree(instance->pool, instance->pointerText);
        instance->pointerText = nullptr;
    }
    for (BandDefinition* band = instance->headerBands; band != nullptr; band = band->next) {
        CompileBandTexts(ctx, band);
    }
    CompileBandTexts(ctx, instance->footerBand);
    CompileBandTexts(ctx, instance->detailBand);
    CompileBandTexts(ctx, instance->summaryBand);

    TableData* table = instance->tableData;
    ExprNameTable* names = instance->exprNames;
    for (int i = 1; table != nullptr && i < table->slotCount; ++i) {
        ColumnDesc& column = table->columns[i];
        if (column.computeText == nullptr) {
            continue;
        }
        AttrExpr* value = CompileValueText(ctx, column.computeText, opHolderAny, false);
        if (value == nullptr) {
            value = MakeFallbackConstant(ctx, column.computeText, opHolderAny);
        } else if (value->opcode == opHolderNumber) {
            value->numberCurrent = 1.7976931348623157e308;  // the null number
        }
        column.compute = value;
        if (names != nullptr) {
            column.type = names->resultType;
        }
        column.computeText = nullptr;
    }
}

// Drops the computed columns; the others keep their order and are
// renumbered. Computed columns stand anywhere in the array here: the walk
// starts at the first column, so none is kept by mistake.
void ConvertComputedColumns(SyntaxContext* ctx) {
    TableData* table = ctx->instance->tableData;
    if (table == nullptr || table->computedCount == 0) {
        return;
    }
    std::vector<int16_t> newNumber(size_t(table->slotCount), 0);
    std::vector<AttrExpr*> value(size_t(table->slotCount), nullptr);
    int write = 1;
    for (int read = 1; read < table->slotCount; ++read) {
        ColumnDesc& column = table->columns[read];
        if (column.compute != nullptr || column.computeText != nullptr) {
            value[size_t(read)] = column.compute;  // its column objects become compute objects
            continue;
        }
        if (write != read) {
            table->columns[write] = column;
        }
        table->columns[write].id = write;
        newNumber[size_t(read)] = int16_t(write);
        ++write;
    }
    ConvertColumnObjects(ctx, newNumber.data(), value.data(), table->slotCount);
    table->slotCount = int16_t(write);
    table->computedCount = 0;
    // The name table follows the new numbering.
    RebuildNameTableColumns(ctx->instance);
}

void RetryDeferred(SyntaxContext* ctx) {
    shList* list = ctx->deferred;
    if (list == nullptr) {
        return;
    }
    size_t before = 0;
    do {
        before = shListCount(list);
        for (auto* entry = static_cast<DeferredValue*>(shListFirst(list)); entry != nullptr;) {
            AttrExpr* old = entry->holder;
            int kind = entry->kind;
            bool split = kind != opHolderBoolean && kind != opHolderNumber && kind != opHolderAny;
            AttrExpr* fresh = old->text != nullptr ? CompileValueText(ctx, old->text, kind, split) : nullptr;
            if (fresh == nullptr || (kind != opHolderAny && fresh->opcode != old->opcode)) {
                if (fresh != nullptr) {
                    FreeExprTree(ctx->instance->pool, fresh);
                }
                entry = static_cast<DeferredValue*>(shListNext(list));
                continue;
            }
            if (fresh->opcode == opHolderLong) {
                fresh->unitKind = old->unitKind;
            }
            // What the owners set on the fallback stays: the mark of a holder
            // that several attributes share (so that no owner frees it alone)
            // and a display format's data type.
            fresh->sharedMark = old->sharedMark;
            if (fresh->opcode == opHolderFormat) {
                fresh->dataType = old->dataType;
            }
            // The compiled holder takes the fallback's place, so every owner
            // sees it.
            shPoolFree(ctx->instance->pool, old->text);
            std::memcpy(static_cast<void*>(old), fresh, sizeof(AttrExpr));
            shPoolFree(ctx->instance->pool, fresh);
            shListRemoveCurrent(list);
            entry = static_cast<DeferredValue*>(shListCurrent(list));
        }
    } while (shListCount(list) != before && shListCount(list) > 0);
}

// The compute objects of a band list whose expression did not compile on
// first sight: their result type is known only after the retry.
void CollectComputedFields(SyntaxContext* ctx, const BandDefinition* band) {
    if (band == nullptr || ctx->computedFields == nullptr) {
        return;
    }
    for (GobDefinition* r = band->firstGob; r != nullptr; r = r->next) {
        if (r->kind != gobCompute) {
            continue;
        }
        const AttrExpr* expression = static_cast<ComputeDefinition*>(r)->expression;
        if (expression != nullptr && (expression->flags & exprFlagPlainValue) != 0) {
            shListAppend(ctx->computedFields, r);
        }
    }
}

void CollectAllComputedFields(SyntaxContext* ctx) {
    LXInstance* instance = ctx->instance;
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) {
        CollectComputedFields(ctx, b);
    }
    for (const BandDefinition* b : {instance->detailBand, instance->footerBand, instance->summaryBand,
                                    instance->backgroundBand, instance->foregroundBand}) {
        CollectComputedFields(ctx, b);
    }
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        CollectComputedFields(ctx, g->header);
        CollectComputedFields(ctx, g->trailer);
    }
}

// Each computed field of the list takes the data type of its compiled
// result into its display format. A format that other objects share keeps
// its type (it is theirs too): the field gets a format of the same text and
// its own type instead.
void SettleComputedFields(SyntaxContext* ctx) {
    shList* list = ctx->computedFields;
    if (list == nullptr) {
        return;
    }
    for (void* item = shListFirst(list); item != nullptr; item = shListNext(list)) {
        auto* r = static_cast<ComputeDefinition*>(item);
        AttrExpr* format = r->format;
        if (format == nullptr || r->expression == nullptr || (r->expression->flags & exprFlagPlainValue) != 0) {
            continue;
        }
        auto type = uint8_t(ComputeDataType(r->expression));
        if (format->dataType == type) {
            continue;
        }
        if (format->sharedMark == 0) {
            format->dataType = type;
            continue;
        }
        AttrExpr* own = format->text != nullptr ? CompileValueText(ctx, format->text, opHolderFormat, true) : nullptr;
        if (own != nullptr) {
            own->dataType = type;
            r->format = ShareExpression(ctx, own);
        }
    }
    shListClear(list);
}

// A pending sort (one marked entry) parsed now; the list itself when the
// text does not read as sort keys.
ExprSortList* SettleSort(LXInstance* instance, ExprSortList* sort, const char16_t* text) {
    ExprSortList* parsed = nullptr;
    if (text == nullptr || ParseSortSpec(instance, text, &parsed) != 1 || parsed == nullptr) {
        return sort;
    }
    return parsed;
}

// The aggregates of every object, band by band: background, the headers,
// detail, footer and summary, each group's header and trailer, foreground.
void RegisterAllObjectAggregates(LXInstance* instance) {
    RegisterObjectAggregates(instance, instance->backgroundBand);
    for (const BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) {
        RegisterObjectAggregates(instance, b);
    }
    RegisterObjectAggregates(instance, instance->detailBand);
    RegisterObjectAggregates(instance, instance->footerBand);
    RegisterObjectAggregates(instance, instance->summaryBand);
    for (const GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        RegisterObjectAggregates(instance, g->header);
        RegisterObjectAggregates(instance, g->trailer);
    }
    RegisterObjectAggregates(instance, instance->foregroundBand);
}

// A sort that stays its text (one constant key) is noted among the values
// that did not compile, so the report is refused where its text stands.
void NoteUnreadSort(SyntaxContext* ctx, ExprSortList* sort) {
    AttrExpr* key = sort != nullptr ? ExprSortEntries(sort)[0].key : nullptr;
    if (key != nullptr && key->text != nullptr && !text16::IsAllSpace(key->text))
        NoteUnreadValue(ctx, key, kDeferredSortKeys);
}

// Each group's pending sort is parsed now that every name is known, and the
// aggregates of its sort values are registered.
void SettleGroupSorts(SyntaxContext* ctx) {
    LXInstance* instance = ctx->instance;
    for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        if (IsPendingSort(g->sort)) {
            g->sort = SettleSort(instance, g->sort, ExprSortEntries(g->sort)[0].key->text);
            if (IsPendingSort(g->sort)) NoteUnreadSort(ctx, g->sort);
        }
        if (g->sort == nullptr || IsPendingSort(g->sort)) {
            continue;
        }
        for (uint16_t i = 0; i < g->sort->count; ++i) {
            ExprSortEntry& entry = ExprSortEntries(g->sort)[i];
            entry.key = static_cast<AttrExpr*>(RegisterReportAggregates(instance, entry.key));
        }
    }
}

// The table's sort text read as sort keys; a text that does not read so
// stays one ascending entry holding the text as a constant, noted as a value
// that did not compile.
void SettleTableSort(SyntaxContext* ctx, TableData* table) {
    LXInstance* instance = ctx->instance;
    ExprSortList* parsed = nullptr;
    if (ParseSortSpec(instance, table->sortText, &parsed) == 1 && parsed != nullptr) {
        table->sort = parsed;
        table->sortText = nullptr;
        return;
    }
    ExprNameTable* names = instance->exprNames;
    if (names != nullptr) {
        const char16_t* saved = names->text;
        names->text = table->sortText;
        AttrExpr* key = NewConstantAttrExpr(names, opHolderString);
        names->text = saved;
        auto* list = static_cast<ExprSortList*>(
            shPoolAllocZero(instance->pool, sizeof(ExprSortList) + sizeof(ExprSortEntry)));
        if (key != nullptr && list != nullptr) {
            key->flags |= exprFlagPlainValue;
            list->count = 1;
            ExprSortEntries(list)[0] = ExprSortEntry{key, 0};
            table->sort = list;
            NoteUnreadSort(ctx, list);
        }
    }
    table->sortText = nullptr;
}

// The crosstab object (the first of its kind in the foreground band), when
// not crosstab-only, gives the table's columns the source names the
// crosstab was built from; the name table follows.
void PrepareCrosstabColumns(LXInstance* instance) {
    const GobDefinition* object = instance->foregroundBand != nullptr ? instance->foregroundBand->firstGob : nullptr;
    while (object != nullptr && object->kind != gobCrosstab) object = object->next;
    if (object == nullptr || static_cast<const CrosstabDefinition*>(object)->crosstabOnly != 0) return;
    if (ApplySourceNamesToColumns(instance) != 0) RebuildNameTableColumns(instance);
}

}  // namespace

int FinishCompile(SyntaxContext* ctx) {
    LXInstance* instance = ctx->instance;
    // A dynamic crosstab builds its objects' aggregates when it is
    // calculated, not here.
    bool dynamicCrosstab =
        instance->presentationStyle == lxStyleCrosstab && (ctx->flags & lxSyntaxCrosstabDynamic) != 0;
    if (instance->presentationStyle == lxStyleCrosstab) {
        PrepareCrosstabColumns(instance);
    }

    // Groups: total header height, and levels become positions.
    int32_t total = 0;
    int16_t position = 0;
    for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        total += g->header != nullptr ? g->header->height : 0;
        g->level = position++;
    }
    instance->groupHeaderHeight = total;

    CompileDeferredTexts(ctx);
    ConvertComputedColumns(ctx);
    // Computed-field names resolve through the objects named in this
    // compile while the deferred values are retried; the hash goes with the
    // compile, so the names are detached again below.
    SetComputedFieldNames(instance, ctx->objectNames);
    CollectAllComputedFields(ctx);
    RetryDeferred(ctx);
    if (RefuseComputedFieldCycles(ctx)) {
        SetComputedFieldNames(instance, nullptr);
        return 1;
    }
    SettleComputedFields(ctx);
    SetComputedFieldNames(instance, nullptr);

    if (!dynamicCrosstab) {
        RegisterAllObjectAggregates(instance);
    }
    SettleGroupSorts(ctx);
    TableData* table = instance->tableData;
    if (table != nullptr && table->sortText != nullptr) {
        SettleTableSort(ctx, table);
    }
    NoteUnreadValues(ctx);
    if (table != nullptr) {
        if (ctx->oleClientClass != nullptr) {
            table->oleClientClass = shPoolStrDup(instance->pool, ctx->oleClientClass);
        }
        if (ctx->oleClientName != nullptr) {
            table->oleClientName = shPoolStrDup(instance->pool, ctx->oleClientName);
        }
    }
    ctx->oleClientClass = nullptr;
    ctx->oleClientName = nullptr;
    if (instance->IsGridLikeStyle()) {
        SetScreenMetrics(instance);
    }
    return 0;
}
