// The end and the refresh of a column object's record: deleting it,
// freeing its appearance and edit-style data, and compiling its values
// again from their source texts.
#include <initializer_list>

#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/column_dependencies.h"
#include "definition/html_link.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_opcodes.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/gob_groups.h"
#include "platform/shr/pool.h"

namespace {

// Releases what a column record owns and rebuilds its compiled values. Each freed slot is set to
// null, so a later pass over the same record finds nothing to free twice. DeleteDefinition ends
// the record itself, while FreeStyleAttributes strips its look and edit style and leaves it in
// use. RecompileExpressions keeps the record and takes its dependencies off before the work and
// puts them back after it.
void FreeSlots(SyntaxContext* ctx, std::initializer_list<AttrExpr**> slots) {
    for (AttrExpr** slot : slots) {
        FreeExpression(ctx, *slot);
        *slot = nullptr;
    }
}

void FreeAppearance(SyntaxContext* ctx, ColumnDefinition* r) {
    FreeFontRecord(ctx, &r->font);
    FreeSlots(ctx, {&r->background.mode, &r->background.color});
}

}  // namespace

void LXColumnGob::DeleteDefinition(SyntaxContext* ctx) {
    ColumnDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    // The table's link is cleared only if it still points at this record, since another object may
    // have taken the column over.
    if (table != nullptr && r->column >= 1 && r->column < table->slotCount &&
        table->columns[r->column].object == r) {
        table->columns[r->column].object = nullptr;
    }
    LXGob::DeleteDefinition(ctx);
    FreeAppearance(ctx, r);
    FreeSlots(ctx, {&r->color, &r->x, &r->y, &r->height, &r->width, &r->alignment, &r->border, &r->format,
                    &r->protect});
    // The settings record stays with the report's pool: copies of the record
    // made for other views may still point at it.
    if (r->ink != nullptr) {
        shPoolFree(instance->pool, r->ink);
        r->ink = nullptr;
    }
    FreeHtmlLink(ctx, &r->htmlLink);
    FreeSlots(ctx, {&r->htmlValueIsHtml});
    // This comes last because the steps above still read the record.
    FreeDefinitionRecord();
}

void LXColumnGob::FreeStyleAttributes(SyntaxContext* ctx) {
    ColumnDefinition* r = record();
    if (r == nullptr) {
        return;
    }
    FreeAppearance(ctx, r);
    // Position, size and protect are left alone, so the column keeps its place and its protection.
    FreeSlots(ctx, {&r->color, &r->alignment, &r->border, &r->format, &r->htmlValueIsHtml});
    FreeHtmlLink(ctx, &r->htmlLink);
    if (r->ink != nullptr) {
        shPoolFree(instance->pool, r->ink);
        r->ink = nullptr;
    }
    FreeColumnStyleSettings(ctx, r);
}

void LXColumnGob::RecompileExpressions(SyntaxContext* ctx) {
    ColumnDefinition* r = record();
    if (r == nullptr || instance == nullptr) {
        return;
    }
    // The old registrations go first, because recompiling can replace the expressions they were
    // made for.
    UnregisterObjectDependencies(instance, r);
    LXGob::RecompileExpressions(ctx);
    for (AttrExpr** slot : {&r->color, &r->x, &r->y, &r->height, &r->width, &r->alignment, &r->border}) {
        RecompileValue(instance, slot, opHolderLong);
    }
    RecompileValue(instance, &r->format, opHolderFormat);
    const TableData* table = instance->tableData;
    if (r->format != nullptr && table != nullptr && r->column >= 1 && r->column < table->slotCount) {
        // The format takes its data type from the table column, so it must be set again after each
        // recompile.
        r->format->dataType = table->columns[r->column].type;
    }
    RecompileValue(instance, &r->background.mode, opHolderLong);
    RecompileValue(instance, &r->background.color, opHolderLong);
    RegisterObjectDependencies(instance, r);
}
