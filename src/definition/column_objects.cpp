#include "definition/column_objects.h"

#include <string_view>
#include <vector>

#include "definition/attr_values.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "expression/expr_tree.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"

namespace {

// The hash entry of the name that holds the old record now holds the new.
void ReplaceHashValue(shHash* hash, const char16_t* name, GobDefinition* old, GobDefinition* fresh) {
    if (hash == nullptr || name == nullptr) {
        return;
    }
    for (shHashEntry* e = shHashFindEntry(hash, name); e != nullptr; e = shHashNextSameKey(hash, e)) {
        if (shHashEntryValue(e) == old) {
            shHashEntrySetValue(e, fresh);
        }
    }
}

// A compute object in the column object's place: the same links, name,
// geometry, visibility, tag, pointer and look, the column's value as its
// expression and the next object number. The old record is freed. Null
// (the column object kept) when memory is short.
ComputeDefinition* ToCompute(SyntaxContext* ctx, ColumnDefinition* old, AttrExpr* value) {
    LXInstance* instance = ctx->instance;
    auto* r = static_cast<ComputeDefinition*>(shPoolAllocZero(instance->pool, sizeof(ComputeDefinition)));
    if (r == nullptr) {
        return nullptr;
    }
    r->next = old->next;
    r->previous = old->previous;
    r->name = old->name;
    r->visible = old->visible;
    r->band = old->band;
    r->tag = old->tag;
    r->pointer = old->pointer;
    r->flags = old->flags;
    r->kind = gobCompute;
    r->font = old->font;
    r->background = old->background;
    r->color = old->color;
    r->x = old->x;
    r->y = old->y;
    r->height = old->height;
    r->width = old->width;
    r->format = old->format;
    r->alignment = old->alignment;
    r->border = old->border;
    r->htmlLink = old->htmlLink;
    r->htmlValueIsHtml = old->htmlValueIsHtml;
    r->htmlAppendedHtml = old->htmlAppendedHtml;
    r->accessibleName = old->accessibleName;
    r->accessibleDescription = old->accessibleDescription;
    r->accessibleRole = old->accessibleRole;
    r->expression = value;
    if (instance->nextObjectNumber < 32000) {
        r->fieldNumber = ++instance->nextObjectNumber;
    }

    BandDefinition* band = old->band;
    if (r->previous != nullptr) {
        r->previous->next = r;
    } else if (band != nullptr && band->firstGob == old) {
        band->firstGob = r;
    }
    if (r->next != nullptr) {
        r->next->previous = r;
    } else if (band != nullptr && band->lastGob == old) {
        band->lastGob = r;
    }
    ReplaceHashValue(ctx->objectNames, old->name, old, r);
    ReplaceHashValue(instance->definitionNames, old->name, old, r);
    // What the compute object does not take goes with the old record.
    FreeExpression(ctx, old->protect);
    shPoolFree(instance->pool, old);
    return r;
}

// Converts or renumbers the column objects of a band. The first object of a
// computed column takes its value; further ones get copies of it, so that
// each object owns its expression.
void ConvertBand(SyntaxContext* ctx, BandDefinition* band, const int16_t* newNumber, AttrExpr* const* value,
                 int count, std::vector<bool>& taken) {
    if (band == nullptr) {
        return;
    }
    for (GobDefinition* r = band->firstGob; r != nullptr; r = r->next) {
        if (r->kind != gobColumn) {
            continue;
        }
        auto* column = static_cast<ColumnDefinition*>(r);
        if (column->column < 1 || column->column >= count) {
            continue;
        }
        int16_t number = newNumber[column->column];
        if (number != 0) {
            column->column = number;
            continue;
        }
        int16_t number0 = column->column;
        AttrExpr* shown = value[number0];
        if (shown != nullptr && taken[size_t(number0)]) {
            shown = static_cast<AttrExpr*>(CopyExprTree(ctx->instance, shown));
        }
        if (shown == nullptr) {
            continue;
        }
        ComputeDefinition* converted = ToCompute(ctx, column, shown);
        if (converted == nullptr) {
            if (taken[size_t(number0)]) {
                FreeExprTree(ctx->instance, shown);
            }
            continue;
        }
        taken[size_t(number0)] = true;
        r = converted;
    }
}

}  // namespace

void ConvertColumnObjects(SyntaxContext* ctx, const int16_t* newNumber, AttrExpr* const* value, int count) {
    LXInstance* instance = ctx->instance;
    std::vector<bool> taken(size_t(count > 0 ? count : 0), false);
    ConvertBand(ctx, instance->backgroundBand, newNumber, value, count, taken);
    for (BandDefinition* b = instance->headerBands; b != nullptr; b = b->next) {
        ConvertBand(ctx, b, newNumber, value, count, taken);
    }
    for (BandDefinition* b : {instance->detailBand, instance->footerBand, instance->summaryBand,
                              instance->foregroundBand}) {
        ConvertBand(ctx, b, newNumber, value, count, taken);
    }
    for (GroupDefinition* g = instance->groups; g != nullptr; g = g->next) {
        ConvertBand(ctx, g->header, newNumber, value, count, taken);
        ConvertBand(ctx, g->trailer, newNumber, value, count, taken);
    }
}
