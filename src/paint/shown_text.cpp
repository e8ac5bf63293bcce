/*
 * Turns a column or computed field into the text to display for one row. Both column entry points
 * share one routine, which settles definition view and query mode first, then, inside a row scope,
 * tries the child report, the code table and finally the general formatter. Computed fields skip
 * those choices and go straight from definition view to their formatter. Colour starts at 0 and
 * only the formatters are handed it.
 */
#include "paint/shown_text.h"

#include "core/instance.h"
#include "core/report_workers.h"
#include "data/eval_row_scope.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "paint/column_value.h"
#include "paint/edit_style_parts.h"
#include "platform/shr/pool.h"

namespace {

constexpr uint32_t kEditCodeTable = 0x00800000u;

}  // namespace

std::u16string ShownColumnText(LXInstance* in, const ColumnDefinition* c, int32_t row, uint32_t* colour) {
    std::u16string text;
    ShownColumnTextInto(in, c, row, colour, &text);
    return text;
}

void ShownColumnTextInto(LXInstance* in, const ColumnDefinition* c, int32_t row, uint32_t* colour,
                         std::u16string* out) {
    uint32_t unused = 0;
    if (colour == nullptr) colour = &unused;
    *colour = 0;
    // Cleared before the first return, so a null instance, table or column gives "" and not the
    // previous row's text.
    out->clear();
    TableData* t = in != nullptr ? in->tableData : nullptr;
    if (t == nullptr || c == nullptr) return;
    if (in->Flag2(lxFlag2ShowDefinition)) {
        if (c->name != nullptr) {
            *out = c->name;
            return;
        }
        // Accepts 1 to slotCount - 1: with slotCount 5, columns 0 and 5 both give "".
        const char16_t* name = c->column > 0 && c->column < t->slotCount ? t->columns[c->column].name : nullptr;
        if (name != nullptr) *out = name;
        return;
    }
    if (in->Flag2(lxFlag2QueryMode)) {
        *out = GetItemDisplayText(in, row, c);
        return;
    }
    // A display format or code table given by an expression is evaluated
    // for this row.
    EvalRowScope scope(in, row);
    const uint32_t kind = c->editStyle & colStyleMask;
    if (kind == colStyleDdlx) {
        // The child report's display value of the item's data value.
        std::u16string shown;
        // On false the kind is still colStyleDdlx, so the code table test below fails and the item
        // goes through the general formatter.
        if (CurrentReportWorkers().DropDownDisplayText(in, row, c, &shown)) {
            *out = std::move(shown);
            return;
        }
    }
    if (kind == colStyleDdlb || kind == colStyleRadioButtons ||
        (kind == colStyleEdit && (c->editStyle & kEditCodeTable) != 0)) {
        *out = CodeTableShownText(in, row, c->column);
        return;
    }
    FormatColumnValueInto(in, c, row, colour, out);
}

std::u16string ShownComputeText(LXInstance* in, GobDefinition* object, int32_t row, uint32_t* colour) {
    uint32_t unused = 0;
    if (colour == nullptr) colour = &unused;
    *colour = 0;
    // The low byte of kind must be gobCompute, since the static_cast below has no check of its
    // own.
    if (in == nullptr || object == nullptr || (object->kind & 0xFF) != gobCompute) return {};
    auto* compute = static_cast<ComputeDefinition*>(object);
    if (in->Flag2(lxFlag2ShowDefinition))
        return compute->expression != nullptr && compute->expression->text != nullptr ? compute->expression->text
                                                                                      : u"";
    std::u16string text;
    auto format = [&] {
        // The buffer belongs to the instance's pool: it is copied, then freed here. Null leaves
        // the text empty.
        if (char16_t* formatted = FormatComputeValue(in, object, colour)) {
            text = formatted;
            shPoolFree(in->pool, formatted);
        }
    };
    // Any negative row, not just -1, opens no scope, so the row already current applies.
    if (row < 0) {
        format();
    } else {
        EvalRowScope scope(in, row);
        format();
    }
    return text;
}
