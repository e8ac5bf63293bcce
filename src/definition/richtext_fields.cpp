// The rich-text style's settings record and its input fields: the column and
// compute elements of a rich-text report, kept and written back.
#include <string>

#include "definition/attr_values.h"
#include "definition/richtext_settings.h"
#include "definition/syntax_context.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_common.h"
#include "platform/shr/pool.h"
#include "data/tab_order.h"

// A failed allocation leaves richText null, so the next call tries again. The zero fill matters to
// AddRichTextField, which takes null list pointers to mean an empty list. The record lives in the
// instance's pool.
RichTextSettings* RichTextSettingsOf(LXInstance* instance) {
    if (instance->richText == nullptr) {
        instance->richText =
            static_cast<RichTextSettings*>(shPoolAllocZero(instance->pool, sizeof(RichTextSettings)));
    }
    return instance->richText;
}

// Appends to the tail of one of two doubly linked lists. The references to the settings' pointers
// let the same code serve both, and the first record of a list becomes its head and its tail. The
// record's own links are overwritten, so it must not be in another list at the time.
bool AddRichTextField(LXInstance* instance, GobDefinition* record) {
    RichTextSettings* rt = RichTextSettingsOf(instance);
    if (rt == nullptr) {
        return false;
    }
    // Every kind other than compute goes to the column list. WriteRichTextFields casts by list
    // without looking at kind again, so a caller must pass column or compute records and nothing
    // else.
    bool compute = record->kind == gobCompute;
    GobDefinition*& first = compute ? rt->firstComputeField : rt->firstColumnField;
    GobDefinition*& last = compute ? rt->lastComputeField : rt->lastColumnField;
    record->next = nullptr;
    record->previous = last;
    if (last != nullptr) {
        last->next = record;
    } else {
        first = record;
    }
    last = record;
    return true;
}

namespace {

void YesNo(SyntaxContext* ctx, std::u16string_view name, bool on) {
    AppendOut(ctx, name);
    AppendOut(ctx, on ? u"=yes " : u"=no ");
}

void WriteColumnField(SyntaxContext* ctx, const ColumnDefinition* r) {
    // A field with no column number of 1 or more gives no output at all, since its id would name
    // no column.
    if (r->column < 1) {
        return;
    }
    AppendOut(ctx, u"column(");
    if (r->name != nullptr) {
        // Not part of the field's classic form, but a name the author gave
        // would be lost without it.
        AppendOut(ctx, u"name=");
        AppendOut(ctx, r->name);
        AppendOut(ctx, u" ");
    }
    AppendOut(ctx, u"id=");
    AppendOutNumber(ctx, r->column);
    AppendOut(ctx, u" ");
    WriteAttribute(ctx, r->width, u"width");
    WriteAttribute(ctx, r->alignment, u"alignment");
    WriteAttribute(ctx, r->format, u"format");
    WriteAttribute(ctx, r->visible, u"visible");
    AppendOut(ctx, u"tabsequence=");
    const int16_t tab = DeclaredTabSequence(r);
    // The marker for no tab stop is an internal value, so it is written as 0.
    AppendOutNumber(ctx, tab == colNoTabStop ? 0 : tab);
    AppendOut(ctx, u" ");
    YesNo(ctx, u"lineremove", (r->columnFlags & colFlagLineRemove) != 0);
    YesNo(ctx, u"multiline", (r->columnFlags & colFlagMultiline) != 0);
    YesNo(ctx, u"width.autosize", (r->flags & gobFlagWidthAutosize) != 0);
    AppendOut(ctx, u")\r\n");
}

void WriteComputeField(SyntaxContext* ctx, const ComputeDefinition* r) {
    AppendOut(ctx, u"compute(");
    if (r->name != nullptr) {
        // Without a name the next word would be read as one.
        AppendOut(ctx, u"name=");
        AppendOut(ctx, r->name);
    }
    // The space is written with or without a name: a named field begins "compute(name=total
    // lineremove=", an unnamed one "compute( lineremove=".
    AppendOut(ctx, u" ");
    YesNo(ctx, u"lineremove", r->lineRemove != 0);
    YesNo(ctx, u"multiline", r->multiline != 0);
    YesNo(ctx, u"width.autosize", (r->flags & gobFlagWidthAutosize) != 0);
    WriteAttribute(ctx, r->width, u"width");
    WriteAttribute(ctx, r->alignment, u"alignment");
    WriteAttribute(ctx, r->format, u"format");
    WriteAttribute(ctx, r->expression, u"expression");
    WriteAttribute(ctx, r->visible, u"visible");
    AppendOut(ctx, u")\r\n");
}

}  // namespace

void WriteRichTextFields(SyntaxContext* ctx, const LXInstance* instance) {
    // Reads the pointer directly instead of through RichTextSettingsOf, so that writing a report
    // without rich-text settings does not create a record.
    const RichTextSettings* rt = instance->richText;
    if (rt == nullptr) {
        return;
    }
    for (const GobDefinition* r = rt->firstColumnField; r != nullptr; r = r->next) {
        WriteColumnField(ctx, static_cast<const ColumnDefinition*>(r));
    }
    for (const GobDefinition* r = rt->firstComputeField; r != nullptr; r = r->next) {
        WriteComputeField(ctx, static_cast<const ComputeDefinition*>(r));
    }
}
