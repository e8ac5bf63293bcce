/*
 * Carries out the create and destroy parts of a Modify request on a report's objects and columns.
 * A new element is parsed into a definition record, which then gets its object in a band and its
 * entries in the name hashes. Destroying goes the other way: whatever points at the record lets go
 * of it before the record and then the object are freed, and a destroyed column also leaves the
 * select, the data buffers and its description. Slower follow-up work is not done on the spot but
 * noted in the syntax context through NoteModify. The request functions answer 0 for success and
 * nonzero for failure.
 */
#include "definition/modify_create.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "definition/selection_list.h"
#include "data/buffer.h"
#include "data/current_item.h"
#include "data/query_mode.h"
#include "data/retrieve.h"
#include "data/select.h"
#include "data/table_data.h"
#include "definition/elements.h"
#include "definition/attr_values.h"
#include "definition/band.h"
#include "definition/band_definition.h"
#include "definition/column_dependencies.h"
#include "definition/compiler.h"
#include "definition/group.h"
#include "definition/keyword_table.h"
#include "definition/lorvantine.h"
#include "definition/modify_state.h"
#include "definition/object.h"
#include "definition/syntax_context.h"
#include "definition/table_element.h"
#include "definition/table_replace.h"
#include "definition/taken_token.h"
#include "expression/attr_expr.h"
#include "expression/expr_names.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/graph.h"
#include "objects/gob.h"
#include "platform/db/sqltext.h"
#include "platform/shr/hash.h"
#include "platform/shr/lexer.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "styles/grid_columns.h"

namespace {

using Taken = TakenToken;

// Callers compare this answer from before and after a change, so what counts is a band going from
// empty to filled or back, not how many objects it holds. A missing band counts as empty.
bool BandHasObjects(const BandDefinition* band) { return band != nullptr && band->firstGob != nullptr; }

// The grid column list holds object records: once objects come or go it
// is built anew from the bands when the request is done.
void NoteGridColumns(SyntaxContext* ctx) {
    LXInstance* instance = ctx->instance;
    if (!instance->HasGridColumnList()) return;
    instance->gridColumns->MarkDirty();
    NoteModify(ctx, lxModifyGridRebuild);
}

// The object of a new record: made in its band's object list (or with the
// band object, when the band object is new too) and named in the hashes.
LXGob* AttachNewGob(LXLorvantine* root, GobDefinition* record) {
    // The band object decides the path. When it exists, only this one record still needs an
    // object; when it has to be made, the record gets its object along with the band, and a
    // CreateGob call as well would wrap it twice.
    LXBand* band = root->FindBand(record->band);
    LXGob* gob = nullptr;
    if (band != nullptr) {
        gob = band->CreateGob(root->instance, record);
    } else if (root->EnsureBandObject(record->band) != nullptr) {
        gob = root->FindGob(record);
    }
    if (gob != nullptr) root->AddObjectName(gob);
    return gob;
}

// The first column object (in band order) that shows the column, or null.
GobDefinition* FindColumnObject(const LXLorvantine* root, int column) {
    // A null band gives null, so the callers below can pass bands the report doesn't have.
    auto inBand = [column](const LXBand* band) -> GobDefinition* {
        for (const LXGob* g = band != nullptr ? band->firstGob : nullptr; g != nullptr; g = g->next) {
            GobDefinition* d = g->definition;
            if (d != nullptr && d->kind == gobColumn && static_cast<ColumnDefinition*>(d)->column == column) return d;
        }
        return nullptr;
    };
    for (const LXBand* b = root->firstHeader; b != nullptr; b = b->next)
        if (GobDefinition* d = inBand(b)) return d;
    for (const LXBand* b : {root->background, root->detail, root->summary, root->footer, root->foreground})
        if (GobDefinition* d = inBand(b)) return d;
    for (const LXGroup* g = root->firstGroup; g != nullptr; g = g->next) {
        if (GobDefinition* d = inBand(g->headerBand)) return d;
        if (GobDefinition* d = inBand(g->trailerBand)) return d;
    }
    return nullptr;
}

// An expression that is absent or has no tree counts as having no aggregate.
bool HasAggregate(const AttrExpr* value) {
    return value != nullptr && value->tree != nullptr && ExprHasAggregate(value->tree) != 0;
}

}  // namespace

// Reads one element from the lexer and creates it. The answer is 0 on success, the parser's own
// status when that is positive, and 1 for the other failures.
int CreateElement(LXLorvantine* root, SyntaxContext* ctx) {
    LXInstance* instance = root->instance;
    Taken word(ctx, shLexerTake(ctx->lexer, shTokWord));
    if (!word) return 1;
    uint16_t count = 0;
    const KeywordEntry* elements = ElementKeywords(&count);
    int32_t id = FindKeyword(word.Text(), elements, count);
    // The crosstab's definition changes through the report's crosstab
    // attributes, never by creating one.
    if (int16_t(id) < 0 || id == lxElemCrosstab || !shLexerPeekType(ctx->lexer, shTokOpen)) return 1;
    if (instance->presentationStyle == lxStyleCrosstab &&
        (id == lxElemColumn || id == lxElemInkPicture || id == lxElemReport || id == lxElemTableBlob))
        return 1;
    // Parsing can change the instance's band pointers and fill the summary band, so the state is
    // recorded here and compared once the element exists.
    BandDefinition* background = instance->backgroundBand;
    BandDefinition* foreground = instance->foregroundBand;
    bool summaryHadObjects = BandHasObjects(instance->summaryBand);

    if (id == lxElemTableColumn) {
        if (AddTableColumn(root, ctx) != 0) return 1;
    } else {
        GobDefinition* record = nullptr;
        // The result has three cases: a negative status becomes 1, a positive one is handed on as
        // it is (3 stays 3), and 0 still fails with 1 when no record came back.
        int status = ParseGobElement(ctx, int(id), &record);
        if (status < 0) return 1;  // no object kind of this report engine
        if (status != 0 || record == nullptr) return status != 0 ? status : 1;
        if (record->kind == gobColumn) {
            RebuildTabObjectList(instance);
            NoteModify(ctx, lxModifyGridColumns);
            // The new column object gets its editor once the request is done.
            NoteEditorChanged(ctx, record);
        } else if (record->kind == gobCompute) {
            if (HasAggregate(static_cast<ComputeDefinition*>(record)->expression))
                NoteModify(ctx, lxModifyAggregates);
        } else if (record->kind == gobGraph) {
            auto* graph = static_cast<GraphDefinition*>(record);
            // Equal bounds mean the graph brought no aggregates: 4 and 4 note nothing, 4 and 5 ask
            // for the aggregate work.
            if (graph->lastAggregate > graph->firstAggregate) NoteModify(ctx, lxModifyAggregates);
        }
        // A record without a band gets no object and no hash entry from here, yet the creation
        // still succeeds.
        if (record->band != nullptr) {
            AttachNewGob(root, record);
            RefreshObjectForRow(instance, record, -1, true);
        }
    }
    if (!shLexerPeekType(ctx->lexer, shTokClose)) return 1;
    NoteGridColumns(ctx);
    if (instance->backgroundBand != background || instance->foregroundBand != foreground)
        NoteModify(ctx, lxModifyLayoutChanged);
    // Only the first object to arrive in the summary band changes the layout this way; a second
    // one leaves the answer at true and notes nothing.
    if (BandHasObjects(instance->summaryBand) != summaryHadObjects) NoteModify(ctx, lxModifyLayoutChanged);
    if (instance->presentationStyle == lxStyleLabel) NoteModify(ctx, lxModifyLabelLayout);
    return 0;
}

// Destroys an object together with its record. The order matters: name, links and the refresh need
// the live record, so they come before DeleteDefinition. The caller must not use gob or its record
// afterwards.
void DestroyGob(LXLorvantine* root, SyntaxContext* ctx, LXGob* gob) {
    LXInstance* instance = root->instance;
    GobDefinition* record = gob->definition;
    // The band is looked up now because record->band can't be read once the record is freed.
    LXBand* band = record != nullptr ? root->FindBand(record->band) : nullptr;
    if (record != nullptr) {
        if (record->name != nullptr) {
            // The name serves as the key for both hashes, so both removals have to happen while
            // the record still owns it. The object count drops only for named records and stops at
            // 0.
            if (root->objectNames != nullptr) shHashRemoveValue(root->objectNames, record->name, gob);
            if (instance->definitionNames != nullptr)
                shHashRemoveValue(instance->definitionNames, record->name, record);
            if (instance->objectCount > 0) --instance->objectCount;
        }
        // Every list that points at the record lets go of it first.
        UnregisterObjectDependencies(instance, record);
        if (instance->clickedObject == record) instance->clickedObject = nullptr;
        if (instance->pressedButton == record) instance->pressedButton = nullptr;
        ForgetSelectedObject(instance, record);
        // Kept in a local because the kind is needed again after the record is gone.
        bool column = record->kind == gobColumn;
        if (column) CurrentReportWorkers().ForgetEditControl(instance, record);
        if (TableData* table = instance->tableData) {
            if (table->editObject == record) table->editObject = nullptr;
            // Column slots are numbered from 1. Clearing the link here is also what lets the later
            // loop see that the column needs another object.
            for (int c = 1; c < table->slotCount; ++c) {
                if (table->columns[c].object == record) table->columns[c].object = nullptr;
            }
        }
        RefreshObjectForRow(instance, record, -1, true);
        gob->DeleteDefinition(ctx);
        // Kinds that free only their values leave the record to free here.
        gob->FreeDefinitionRecord();
        if (column) {
            // Another object of the same column takes over the link.
            if (TableData* table = instance->tableData) {
                // Runs after the record is freed and fills every empty link, not just the one
                // cleared above. The first object in band order wins, and a column that no object
                // shows keeps null. The gob itself is still in its band at this point;
                // FindColumnObject passes over a gob only when its definition is null.
                for (int c = 1; c < table->slotCount; ++c) {
                    ColumnDesc& desc = table->columns[c];
                    if (desc.object == nullptr) desc.object = FindColumnObject(root, c);
                }
            }
            RebuildTabObjectList(instance);
        }
    }
    if (band != nullptr) {
        band->RemoveGob(gob);
    } else {
        delete gob;
    }
}

// A definition without an object is ignored, and the flag is then left as it was.
void DestroyGobByDefinition(LXLorvantine* root, SyntaxContext* ctx, GobDefinition* definition) {
    LXGob* gob = root->FindGob(definition);
    if (gob == nullptr) return;
    DestroyGob(root, ctx, gob);
    root->instance->SetFlag4(lxFlag4GobDestroyedInModify, true);
}

namespace {

// Frees the items of a column in every row of a buffer: the saved original
// first, then the current value.
void FreeColumnItems(LXDataBuffer* buffer, int column) {
    if (buffer == nullptr) return;
    // Row entries may be null and are skipped. A cell holding 0 has no item to free.
    for (int32_t row = 0; row < buffer->rowCount; ++row) {
        if (buffer->rows[row] == nullptr) continue;
        if (RowOriginalSaved(buffer->rows[row], column)) buffer->ClearOriginalValue(row, column);
        if (buffer->rows[row][column] != 0) buffer->FreeItem(row, column);
    }
}

// The retrieve pairs the select's result columns in order with the columns
// that take database values, skipping destroyed columns: a destroyed
// column's result column leaves the select with it, else every later
// column would get its neighbour's values. False, with nothing changed,
// when the select cannot lose it (SELECT *, a union, a procedure).
bool TakeResultColumnOut(LXInstance* instance, int number) {
    TableData* table = instance->tableData;
    // A column the retrieve doesn't fill has no result column, so the select can stay as it is.
    if (!RetrieveFillsColumn(table->columns[number])) return true;
    if (table->dataSource == 3) return false;
    if (table->dataSource != 2 || table->selectText == nullptr) return true;
    // Counts the filled columns up to and including this one, which gives its 1-based place in the
    // select. With columns 1 to 4 where 2 is already destroyed, column 4 gives position 3.
    int position = 0;
    for (int c = 1; c <= number; ++c) position += RetrieveFillsColumn(table->columns[c]) ? 1 : 0;
    std::u16string_view text = table->selectText;
    std::u16string rest;
    bool ok = IsQueryForm(table->selectText) ? shQVSelectWithoutColumn(text, position, &rest)
                                             : shSqlWithoutSelectItem(text, position, &rest);
    // The argument placeholders stay, in their order.
    if (!ok || std::count(rest.begin(), rest.end(), char16_t(1)) != std::count(text.begin(), text.end(), char16_t(1))) {
        // If text has two placeholders and rest only one, the item taken out contained an
        // argument, so the removal is refused and the select stays unchanged.
        return false;
    }
    // The copy is made before the old text is freed, so a failed allocation leaves selectText
    // intact.
    char16_t* fresh = shPoolStrDup(instance->pool, rest);
    if (fresh == nullptr) return false;
    shPoolFree(instance->pool, table->selectText);
    table->selectText = fresh;
    return true;
}

}  // namespace

// Destroys a column given by name or number. A column that isn't found or is already destroyed
// answers 0, while a token of another type or a select that can't lose the column answers 1.
int DestroyColumn(LXLorvantine* root, SyntaxContext* ctx) {
    LXInstance* instance = root->instance;
    if (instance->presentationStyle == lxStyleCrosstab) {
        // Nothing is destroyed; the rest of the request is read as usual.
        shToken* any = nullptr;
        int type = 0;
        if ((any = shLexerTakeAny(ctx->lexer, &type)) != nullptr) shTokenRelease(ctx->pool, any);
        return 0;
    }
    TableData* table = instance->tableData;
    int number = 0;
    if (shToken* name = shLexerTake(ctx->lexer, shTokWord)) {
        std::u16string lower = text16::ToLower(std::u16string_view(shTokenText(name)));
        shTokenRelease(ctx->pool, name);
        // Stops at the first match. Destroyed slots are passed over, so an old name can't be hit
        // again.
        for (int c = 1; table != nullptr && c < table->slotCount && number == 0; ++c) {
            const ColumnDesc& desc = table->columns[c];
            if ((desc.flags & colFlagDeleted) == 0 && desc.name != nullptr && text16::EqualNoCase(desc.name, lower))
                number = c;
        }
    } else if (shToken* numbered = shLexerTake(ctx->lexer, shTokColumn)) {
        size_t end = 0;
        std::u16string_view text = shTokenText(numbered);
        long long n = text16::ToLong(text, &end);
        shTokenRelease(ctx->pool, numbered);
        if (shLexerNextType(ctx->lexer) == shTokPeriod) return 1;
        // The whole token must be a number, and the range is checked before narrowing to int. With
        // a slotCount of 5, columns 1 to 4 are accepted.
        if (end == text.size() && table != nullptr && n >= 1 && n < table->slotCount) number = int(n);
    } else {
        return 1;
    }
    if (number == 0 || table == nullptr || (table->columns[number].flags & colFlagDeleted) != 0) return 0;
    // This is the one step that can refuse, so it comes before anything is destroyed; a refusal
    // leaves the column whole.
    if (!TakeResultColumnOut(instance, number)) {
        ReportModifyError(ctx, u"the select cannot give up this column's result column (SELECT *, a union or a "
                               u"procedure): change the select first");
        return 1;
    }
    ColumnDesc& desc = table->columns[number];
    // Every object of the column goes with it.
    while (GobDefinition* object = FindColumnObject(root, number)) DestroyGobByDefinition(root, ctx, object);
    ForgetCriteriaColumn(instance, number);
    FreeColumnItems(table->primaryBuffer, number);
    FreeColumnItems(table->deleteBuffer, number);
    FreeColumnItems(table->filterBuffer, number);
    shPool* pool = instance->pool;
    for (char16_t* text : {desc.name, desc.dbName, desc.dbAlias, desc.computeText, desc.initial, desc.values,
                           desc.validationText, desc.validationMsgText})
        if (text != nullptr) shPoolFree(pool, text);
    FreeExpression(ctx, desc.compute);
    FreeExpression(ctx, desc.validation);
    FreeExpression(ctx, desc.validationMsg);
    // The counters depend on the old description, so they are adjusted before it is reset. The
    // computed text is already freed by now and its pointer is only compared with null.
    bool computed = desc.compute != nullptr || desc.computeText != nullptr;
    if (computed && table->computedCount > 0) --table->computedCount;
    if (desc.type == colTypeBlob && table->blobCount > 0) --table->blobCount;
    // The dependency list outlives the reset; without this copy its head would be lost.
    ColumnDependency* dependents = desc.displayObjects;
    // The slot is emptied but stays in the table, so other columns keep their numbers: after
    // column 2 of 4 is destroyed, 3 and 4 are still 3 and 4.
    desc = ColumnDesc{};
    desc.displayObjects = dependents;
    desc.flags = colFlagDeleted;
    if (table->currentColumn == number) table->currentColumn = -1;
    BuildExprNameTable(instance);
    RebuildTabObjectList(instance);
    return 0;
}

// Reads what to destroy. The word "column" always leads to a data column; any other word is looked
// up as an object name.
int DestroyElement(LXLorvantine* root, SyntaxContext* ctx) {
    LXInstance* instance = root->instance;
    Taken word(ctx, shLexerTake(ctx->lexer, shTokWord));
    if (!word) return 1;
    std::u16string name = text16::ToLower(word.Text());
    bool summaryHadObjects = BandHasObjects(instance->summaryBand);
    int status = 0;
    if (name == u"column") {
        status = DestroyColumn(root, ctx);
    } else {
        // The hashes are built on demand. Their names are lower-cased, which is why the word was
        // lowered before the search.
        if (instance->definitionNames == nullptr) root->BuildNameHashes();
        auto* record = static_cast<GobDefinition*>(shHashFind(instance->definitionNames, name));
        // Unlike an unknown column, an unknown object name is an error.
        if (record == nullptr) return 1;
        DestroyGobByDefinition(root, ctx, record);
    }
    // The sparse list may have named the object that went.
    ParseColumnList(instance);
    // Checked only after the column list is parsed again, so that step also runs when
    // DestroyColumn failed.
    if (status != 0) return status;
    NoteGridColumns(ctx);
    // Without column objects there is no current column.
    if (TableData* table = instance->tableData; table != nullptr && !root->HasColumnObjects())
        table->currentColumn = -1;
    if (BandHasObjects(instance->summaryBand) != summaryHadObjects) NoteModify(ctx, lxModifyLayoutChanged);
    return 0;
}
