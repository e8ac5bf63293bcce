// The column object's syntax writer and its geometry.
#include <string>

#include "data/buffer.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/attr_values.h"
#include "definition/syntax_context.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "objects/column.h"
#include "objects/column_keywords.h"
#include "objects/gob_common.h"
#include "data/tab_order.h"

namespace {

// Every helper here ends its item with one space, so items can be written one after another with
// no separator logic. The callers pass masked words such as w & 0x80000000; the conversion to bool
// turns any bit that is left into true, so the position of the bit does not matter.
void YesNo(SyntaxContext* ctx, const char16_t* name, bool on) {
    AppendOut(ctx, name);
    AppendOut(ctx, on ? u"=yes " : u"=no ");
}

// The wide parameter takes any 32-bit field, signed or unsigned, without changing its value.
void Number(SyntaxContext* ctx, const char16_t* name, long long n) {
    AppendOut(ctx, name);
    AppendOut(ctx, u"=");
    AppendOutNumber(ctx, n);
    AppendOut(ctx, u" ");
}

// A null text writes nothing at all, name included, while an empty text still writes the attribute
// with an empty value. A caller that needs the attribute in every case passes u"" in place of
// null, as the check box texts do.
void Quoted(SyntaxContext* ctx, const char16_t* name, const char16_t* text) {
    if (text == nullptr) {
        return;
    }
    AppendOut(ctx, name);
    AppendOut(ctx, u"=");
    WriteQuoted(ctx, text);
    AppendOut(ctx, u" ");
}

// The text goes out without quotes or escapes, so the caller must first make sure that it can
// stand as a bare word. WriteStyle does this with ReadsBackAsWord before it writes the three ddlx
// names.
void Word(SyntaxContext* ctx, const char16_t* name, const char16_t* text) {
    if (text == nullptr) {
        return;
    }
    AppendOut(ctx, name);
    AppendOut(ctx, u"=");
    AppendOut(ctx, text);
    AppendOut(ctx, u" ");
}

// "any", "upper" or "lower" from the two case bits.
void Case(SyntaxContext* ctx, const char16_t* name, uint32_t word, uint32_t upper) {
    AppendOut(ctx, name);
    // The lower-case bit is the one just below the upper-case bit, so a caller names only the
    // upper one: 0x80000000 pairs with 0x40000000, and 0x02000000 with 0x01000000. Upper wins if
    // both bits are set.
    AppendOut(ctx, (word & upper) != 0 ? u"=upper " : (word & (upper >> 1)) != 0 ? u"=lower " : u"=any ");
}

// The masked part of editStyle picks the style, and only then is it known which settings type
// styleSettings points to, so each cast stays inside its own case. The high bits change meaning
// with the style too: 0x20000000 is autoselect for an edit, autohscroll for a ddlb and spin for an
// edit mask. A bit must not be read outside its case.
void WriteStyle(SyntaxContext* ctx, const ColumnDefinition* r) {
    uint32_t w = r->editStyle;
    switch (w & colStyleMask) {
    case colStyleEdit: {
        const auto* s = static_cast<const EditSettings*>(r->styleSettings);
        // The settings record may be absent. The items taken from it are then left out, while
        // those from the style word and the column record are still written.
        if (s != nullptr) {
            WriteAttribute(ctx, s->format, u"edit.format");
            // Only the "no" state is put into the text; any other value writes nothing.
            if (s->focusRectangle == 0) AppendOut(ctx, u"edit.focusrectangle=no ");
        }
        YesNo(ctx, u"edit.autohscroll", w & 0x08000000);
        YesNo(ctx, u"edit.autoselect", w & 0x20000000);
        YesNo(ctx, u"edit.autovscroll", w & 0x04000000);
        Case(ctx, u"edit.case", w, 0x80000000);
        YesNo(ctx, u"edit.codetable", w & 0x00800000);
        YesNo(ctx, u"edit.displayonly", w & 0x00200000);
        YesNo(ctx, u"edit.hscrollbar", w & 0x02000000);
        Number(ctx, u"edit.imemode", r->imeMode);
        Number(ctx, u"edit.limit", r->limit);
        YesNo(ctx, u"edit.password", w & 0x10000000);
        YesNo(ctx, u"edit.vscrollbar", w & 0x01000000);
        YesNo(ctx, u"edit.validatecode", w & 0x00400000);
        YesNo(ctx, u"edit.nilisnull", w & 0x00100000);
        YesNo(ctx, u"edit.required", w & 0x00080000);
        break;
    }
    case colStyleInkEdit: {
        const auto* s = static_cast<const InkEditSettings*>(r->styleSettings);
        // Here the focus rectangle is a flag bit: bit 0x08 clear writes "no", and bit 0x08 set
        // writes nothing.
        if (s != nullptr && (s->flags & 0x08) == 0) AppendOut(ctx, u"inkedit.focusrectangle=no ");
        YesNo(ctx, u"inkedit.autoselect", w & 0x20000000);
        YesNo(ctx, u"inkedit.displayonly", w & 0x00200000);
        YesNo(ctx, u"inkedit.hscrollbar", w & 0x02000000);
        Number(ctx, u"inkedit.imemode", r->imeMode);
        Number(ctx, u"inkedit.limit", r->limit);
        YesNo(ctx, u"inkedit.vscrollbar", w & 0x01000000);
        YesNo(ctx, u"inkedit.nilisnull", w & 0x00100000);
        YesNo(ctx, u"inkedit.required", w & 0x00080000);
        if (s != nullptr) {
            Quoted(ctx, u"inkedit.factoid", s->factoid);  // escaped, so a quote cannot end it
            YesNo(ctx, u"inkedit.usemouseforinput", s->flags & 0x04);
            YesNo(ctx, u"inkedit.insertastext", s->flags & 0x02);
            Number(ctx, u"inkedit.recognitiontimer", s->recognitionTimer);
            Number(ctx, u"inkedit.inkmode", s->inkMode);
            // Kept so that a round trip loses nothing.
            YesNo(ctx, u"inkedit.editbar", s->flags & 0x01);
            Number(ctx, u"inkedit.zoomfactor", s->zoomFactor);
        }
        YesNo(ctx, u"inkedit.autohscroll", w & 0x08000000);
        YesNo(ctx, u"inkedit.autovscroll", w & 0x04000000);
        Case(ctx, u"inkedit.case", w, 0x80000000);
        break;
    }
    case colStyleDdlb:
        YesNo(ctx, u"ddlb.allowedit", w & 0x40000000);
        YesNo(ctx, u"ddlb.autohscroll", w & 0x20000000);
        Number(ctx, u"ddlb.imemode", r->imeMode);
        Number(ctx, u"ddlb.limit", r->limit);
        YesNo(ctx, u"ddlb.showlist", w & 0x08000000);
        YesNo(ctx, u"ddlb.sorted", w & 0x80000000);
        YesNo(ctx, u"ddlb.useasborder", w & 0x04000000);
        YesNo(ctx, u"ddlb.vscrollbar", w & 0x10000000);
        // The mask covers both case bits, upper 0x02000000 and lower 0x01000000. With neither set
        // the attribute is left out, so "any" is not written for this style, unlike for edit and
        // inkedit.
        if ((w & 0x03000000) != 0) Case(ctx, u"ddlb.case", w, 0x02000000);
        YesNo(ctx, u"ddlb.nilisnull", w & 0x00800000);
        YesNo(ctx, u"ddlb.required", w & 0x00400000);
        break;
    case colStyleCheckbox: {
        // Without its settings a check box has no texts to read back with.
        const auto* s = static_cast<const CheckboxSettings*>(r->styleSettings);
        // Leaving here also drops lefttext, scale and threed, although their bits are in the style
        // word: a check box is written with its settings or without any style attribute.
        if (s == nullptr) break;
        YesNo(ctx, u"checkbox.lefttext", w & 0x80000000);
        YesNo(ctx, u"checkbox.scale", w & 0x10000000);
        YesNo(ctx, u"checkbox.threed", w & 0x20000000);
        // Quoted drops a null text, so null is turned into an empty one here; text, on and off are
        // therefore present whenever the check box style is written.
        Quoted(ctx, u"checkbox.text", s->text != nullptr ? s->text : u"");
        Quoted(ctx, u"checkbox.on", s->on != nullptr ? s->on : u"");
        Quoted(ctx, u"checkbox.off", s->off != nullptr ? s->off : u"");
        // The third text depends on bit 0x40000000, not on whether a text is stored: with the bit
        // set and no text, an empty one is written.
        if ((w & 0x40000000) != 0) Quoted(ctx, u"checkbox.other", s->other != nullptr ? s->other : u"");
        break;
    }
    case colStyleRadioButtons:
        // This style keeps its number of columns in the limit field, which the edit styles write
        // as their limit.
        Number(ctx, u"radiobuttons.columns", r->limit);
        YesNo(ctx, u"radiobuttons.lefttext", w & 0x80000000);
        YesNo(ctx, u"radiobuttons.scale", w & 0x20000000);
        YesNo(ctx, u"radiobuttons.threed", w & 0x40000000);
        break;
    case colStyleDdlx: {
        // The element needs all three names: a drop-down report that lacks
        // one (a column converted by Modify and not completed) is written
        // without its style, so that the report still reads back.
        const auto* s = static_cast<const DropDownReportSettings*>(r->styleSettings);
        if (s == nullptr || !ReadsBackAsWord(s->name) || !ReadsBackAsWord(s->dataColumn) ||
            !ReadsBackAsWord(s->displayColumn))
            break;
        YesNo(ctx, u"ddlx.allowedit", w & 0x80000000);
        YesNo(ctx, u"ddlx.autohscroll", w & 0x40000000);
        YesNo(ctx, u"ddlx.autoretrieve", w & 0x00100000);
        YesNo(ctx, u"ddlx.useasborder", w & 0x00200000);
        // 0x0C000000 is upper 0x08000000 plus lower 0x04000000; as with ddlb, nothing is written
        // when neither is set.
        if ((w & 0x0C000000) != 0) Case(ctx, u"ddlx.case", w, 0x08000000);
        Word(ctx, u"ddlx.datacolumn", s->dataColumn);
        Word(ctx, u"ddlx.displaycolumn", s->displayColumn);
        YesNo(ctx, u"ddlx.hscrollbar", w & 0x02000000);
        YesNo(ctx, u"ddlx.hsplitscroll", w & 0x01000000);
        Number(ctx, u"ddlx.imemode", r->imeMode);
        Number(ctx, u"ddlx.limit", r->limit);
        Word(ctx, u"ddlx.name", s->name);
        YesNo(ctx, u"ddlx.nilisnull", w & 0x00800000);
        Number(ctx, u"ddlx.percentwidth", s->percentWidth);
        // Zero lines means that the attribute is left out, not written as 0.
        if (s->lines != 0) Number(ctx, u"ddlx.lines", s->lines);
        YesNo(ctx, u"ddlx.required", w & 0x00400000);
        YesNo(ctx, u"ddlx.showlist", w & 0x10000000);
        YesNo(ctx, u"ddlx.vscrollbar", w & 0x20000000);
        break;
    }
    case colStyleEditMask: {
        const auto* s = static_cast<const EditMaskSettings*>(r->styleSettings);
        if (s != nullptr) YesNo(ctx, u"editmask.focusrectangle", s->focusRectangle != 0);
        YesNo(ctx, u"editmask.autoskip", w & 0x40000000);
        YesNo(ctx, u"editmask.required", w & 0x80000000);
        YesNo(ctx, u"editmask.readonly", w & 0x10000000);
        YesNo(ctx, u"editmask.codetable", w & 0x08000000);
        YesNo(ctx, u"editmask.ddcalendar", w & 0x02000000);
        // The calendar items are written only while the drop-down calendar bit is set. Each colour
        // is compared with a fixed number and left out when equal: a textColor of 33554432 writes
        // nothing, one of 255 writes editmask.ddcal_textcolor=255. The number tested here must
        // match what a reader assumes when the attribute is missing.
        if (s != nullptr && (w & 0x02000000) != 0) {
            if ((s->flags & 1) != 0) AppendOut(ctx, u"editmask.ddcal_alignright=yes ");
            if (s->textColor != 33554432) Number(ctx, u"editmask.ddcal_textcolor", s->textColor);
            if (s->backColor != 1073741824) Number(ctx, u"editmask.ddcal_backcolor", s->backColor);
            if (s->titleTextColor != 134217742) Number(ctx, u"editmask.ddcal_titletextcolor", s->titleTextColor);
            if (s->titleBackColor != 134217741) Number(ctx, u"editmask.ddcal_titlebackcolor", s->titleBackColor);
            if (s->trailingTextColor != 134217745) {
                Number(ctx, u"editmask.ddcal_trailingtextcolor", s->trailingTextColor);
            }
        }
        YesNo(ctx, u"editmask.spin", w & 0x20000000);
        YesNo(ctx, u"editmask.useformat", w & 0x04000000);
        // The spin values matter only with the spin bit set. A null spinRange is skipped by
        // Quoted, while the increment is still written.
        if (s != nullptr && (w & 0x20000000) != 0) {
            Number(ctx, u"editmask.spinincr", s->spinIncrement);
            Quoted(ctx, u"editmask.spinrange", s->spinRange);
        }
        if (s != nullptr) WriteAttribute(ctx, s->mask, u"editmask.mask");
        Number(ctx, u"editmask.imemode", r->imeMode);
        break;
    }
    // Any other style adds no style attributes; the rest of the column element is still written by
    // the caller.
    default:
        break;
    }
}

}  // namespace

// Returns 1 when an element was written and 0 when not. The test stands before the first output,
// so a column without a record or with a number below 1 leaves no half-open element in the text.
int LXColumnGob::WriteSyntax(SyntaxContext* ctx) {
    ColumnDefinition* r = record();
    if (r == nullptr || r->column < 1) {
        return 0;
    }
    AppendOut(ctx, u"column(");
    WriteCommonAttributes(ctx);
    // Destroyed columns are not written: the later ones move up.
    int32_t written = r->column;
    if (const TableData* table = instance != nullptr ? instance->tableData : nullptr) {
        // Counts the deleted columns before this one, stopping at its own number or at the end of
        // the table. Column 5 with columns 2 and 3 deleted is written as id=3. Without an instance
        // or a table the stored number is used unchanged.
        for (int c = 1; c < r->column && c < table->slotCount; ++c)
            if ((table->columns[c].flags & colFlagDeleted) != 0) --written;
    }
    Number(ctx, u"id", written);
    if (instance != nullptr && instance->rowsPerDetail != 1) {
        // The record counts from 0 and the syntax from 1, so a stored 0 is written as
        // row_in_detail=1.
        Number(ctx, u"row_in_detail", r->rowInDetail + 1);
    }
    GobAttrSlots slots = Slots();
    WriteGobGeometry(ctx, slots);
    WriteAttribute(ctx, r->color, u"color");
    WriteAttribute(ctx, r->border, u"border");
    WriteAttribute(ctx, r->alignment, u"alignment");
    WriteAttribute(ctx, r->format, u"format");
    WriteAttribute(ctx, r->protect, u"protect");
    if ((r->columnFlags & colFlagBitmapName) != 0) AppendOut(ctx, u"bitmapname=yes ");
    if (r->accelerator != 0) {
        // The accelerator is kept as one character code and needs a terminator to pass as text:
        // code 78 becomes the text N. Code 0 means that there is none.
        char16_t text[2] = {char16_t(r->accelerator), 0};
        Quoted(ctx, u"accelerator", text);
    }
    WriteGobLink(ctx, slots);
    Quoted(ctx, u"edit.name", r->editName);
    WriteStyle(ctx, r);
    if (r->ink != nullptr) {
        const InkSettings* k = r->ink;
        YesNo(ctx, u"ink.ignorepressure", k->flags & 0x4);
        YesNo(ctx, u"ink.fittocurve", k->flags & 0x2);
        YesNo(ctx, u"ink.antialiased", k->flags & 0x1);
        Number(ctx, u"ink.color", k->color);
        Number(ctx, u"ink.width", k->width);
        Number(ctx, u"ink.height", k->height);
        // The casts make these three values go out as unsigned 16-bit numbers; -1 would be written
        // as 65535.
        Number(ctx, u"ink.pentip", uint16_t(k->penTip));
        Number(ctx, u"ink.transparency", uint16_t(k->transparency));
        Number(ctx, u"ink.rasteroperation", uint16_t(k->rasterOperation));
    }
    YesNo(ctx, u"criteria.required", r->columnFlags & colFlagCriteriaRequired);
    YesNo(ctx, u"criteria.override_edit", r->columnFlags & colFlagCriteriaOverrideEdit);
    YesNo(ctx, u"crosstab.repeat", r->columnFlags & colFlagCrosstabRepeat);
    // Flags the element reads but most columns never set: written only when
    // set, so that they survive a round trip.
    if ((r->flags & gobFlagWidthAutosize) != 0) AppendOut(ctx, u"width.autosize=yes ");
    if ((r->columnFlags & colFlagMultiline) != 0) AppendOut(ctx, u"multiline=yes ");
    if ((r->columnFlags & colFlagLineRemove) != 0) AppendOut(ctx, u"lineremove=yes ");
    WriteBackgroundAttributes(ctx, &r->background);
    WriteFontAttributes(ctx, r->font);
    const int16_t tab = DeclaredTabSequence(r);
    // The marker for "no tab stop" is an internal number, so it is turned into 0 and does not
    // reach the text.
    Number(ctx, u"tabsequence", tab == colNoTabStop ? 0 : tab);
    WriteGobAccessibility(ctx, slots);
    AppendOut(ctx, u")\r\n");
    return 1;
}

// Without an instance the column is treated as one outside a rich text report.
GobAttrSlots LXColumnGob::Slots() {
    return TextObjectSlots(record(), instance != nullptr && instance->presentationStyle == lxStyleRichText);
}

// The unnamed instance parameter is ignored; the object works with the instance it belongs to. The
// text measured is the item's display text for the given row.
int32_t LXColumnGob::GetAutoHeight(LXInstance*, PaintRecord*, int32_t row) {
    ColumnDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    return TextAutoHeight(instance, r->font, GetItemDisplayText(instance, row, r), r->alignment, GetWidth(), GetHeight());
}

int32_t LXColumnGob::GetAutoWidth(LXInstance*, PaintRecord*, int32_t row) {
    ColumnDefinition* r = record();
    if (r == nullptr) {
        return 0;
    }
    int32_t a = GobValuePixels(instance, r->alignment);
    // With alignment 1, 2 or 3 the column keeps its current width and its text is not measured;
    // other values, such as 0, go on.
    if (a >= 1 && a <= 3) {
        return GetWidth();
    }
    // A row past the last one (with the row in detail added) has no item.
    const TableData* table = instance->tableData;
    const LXDataBuffer* primary = table != nullptr ? table->primaryBuffer : nullptr;
    // The sum is made in 64 bits so that a large row cannot overflow. With 10 rows, row 9 and
    // rowInDetail 1 the sum is 10, which is past the last row index 9, so the current width is
    // returned and no item is fetched.
    if (primary == nullptr || int64_t(row) + r->rowInDetail >= primary->rowCount) {
        return GetWidth();
    }
    // A check box or radio buttons take their own width, whatever the text.
    uint32_t style = r->editStyle & colStyleMask;
    if (style == colStyleCheckbox || style == colStyleRadioButtons) {
        // This is the width from the definition, not the current one that GetWidth gives in the
        // earlier returns.
        return GobDesignPixels(instance, r->width);
    }
    return TextAutoWidth(instance, r->font, GetItemDisplayText(instance, row, r), r->alignment, GetWidth());
}

void LXColumnGob::InvalidateGeometry() {
    if (ColumnDefinition* r = record()) {
        // Height comes before width in this argument list; keep the order when changing it.
        InvalidateTextGeometry(r->x, r->y, r->height, r->width, r->font);
    }
}
