/*
 * Holds the steps that painting and input of check boxes, radio buttons and drop-downs have in
 * common: reading an item's value and code table, choosing its colours and font, and deciding
 * whether it is hot or may take input. The paint helpers rely on a PaintRecord that remembers what
 * its device context has set, so code that changes the device must keep the record in step or call
 * ResetPaintColors. Attributes that vary by row are evaluated by briefly moving the table's
 * current row. Outside a paint, ItemMeasure supplies a memory device context for text sizes.
 */
#include "paint/edit_style_parts.h"
#include "paint/item_geometry.h"

#include "definition/lorvantine.h"
#include "definition/selection_list.h"
#include "core/instance.h"
#include "core/units.h"
#include "core/window_codes.h"
#include "data/buffer.h"
#include "data/code_table.h"
#include "platform/shr/code_table_text.h"
#include "data/current_item.h"
#include "data/item_edit.h"
#include "data/item_text.h"
#include "data/items.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "paint/ctrl_draw_service.h"
#include "paint/draw_helpers.h"
#include "paint/edit_styles.h"
#include "paint/gdi_cache.h"
#include "paint/paint_record.h"
#include "paint/rendering_engine.h"
#include "paint/text_services.h"
#include "platform/win/button_glyphs.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {


// Evaluates an attribute of the object for a row, the current row put back.
int32_t LongForRow(LXInstance* in, const AttrExpr* value, int32_t row) {
    // An absent attribute reads as 0, so an object without a protect attribute counts as
    // unprotected in ItemIsHot.
    if (value == nullptr) return 0;
    TableData* t = in->tableData;
    int32_t saved = t != nullptr ? t->currentRow : 0;
    // EvalAttrLong takes no row, so the row is handed over through the table's currentRow and must
    // be restored before returning.
    if (t != nullptr) t->currentRow = row;
    int32_t v = EvalAttrLong(in, const_cast<AttrExpr*>(value));
    if (t != nullptr) t->currentRow = saved;
    return v;
}

}  // namespace

std::vector<CodeTableEntry> CodeTableEntries(LXInstance* instance, int column) {
    std::vector<CodeTableEntry> entries;
    TableData* t = instance != nullptr ? instance->tableData : nullptr;
    // Columns count from 1, and slotCount itself is already out of range.
    if (t == nullptr || column < 1 || column >= t->slotCount || t->columns[column].values == nullptr) return entries;
    // An entry without a data part uses its display text as data, so a lookup by stored value
    // still finds it.
    for (CodeTablePair& pair : ParseCodeTableText(t->columns[column].values))
        entries.push_back(CodeTableEntry{pair.display, pair.hasData ? pair.data : pair.display});
    return entries;
}

std::u16string ItemValueText(LXInstance* instance, int32_t row, int column) {
    int isNull = 0;
    // The row here counts from 0 while IsItemNull is given row + 1, so row 0 is asked for as 1. A
    // nonzero return is treated like a null item.
    if (IsItemNull(instance, bufferPrimary, row + 1, column, 0, &isNull) != 0) return u"null!";
    return isNull != 0 ? std::u16string(u"null!") : GetItemRawText(instance, row, column);
}

LXCtrlDrawService* ThemeOf(const LXInstance* in) {
    if (in == nullptr || in->screenRenderer == nullptr || in->Flag2(lxFlag2Printing)) return nullptr;
    return in->screenRenderer->theme();
}

bool RendersMetafile(const LXInstance* in) {
    return in != nullptr && in->Flag3(lxFlag3MetafileCopy);
}

int GlyphSizeFor(const LXInstance* in, int lineHeight, bool scale) {
    // A line height of 0 or less cannot size a glyph, so even a scaled item then falls back to the
    // library's size.
    if ((in->Flag2(lxFlag2Printing) || RendersMetafile(in) || scale) && lineHeight > 0) return lineHeight;
    return shGetButtonGlyphSize();
}

bool ItemIsHot(LXInstance* in, const PaintRecord* paint, const ColumnDefinition* object, int32_t row) {
    LXCtrlDrawService* theme = ThemeOf(in);
    if (theme == nullptr || in->Flag2(lxFlag2PrintPreview)) return false;
    if (theme->hotObject != object || theme->hotRow != row || theme->hotPane != paint->pane) return false;
    // Cheap comparisons come first; the protect attribute is evaluated only for the one item the
    // draw service tracks.
    if (object->tabSequence == colNoTabStop) return false;
    return LongForRow(in, object->protect, row) == 0;
}

bool MeetsClip(const LXInstance* in, const PaintRecord* paint, const RECT& rect) {
    if (RendersMetafile(in) || paint->clip == nullptr) return true;
    return RectInRegion(paint->clip, &rect) != FALSE;
}

ItemColors ResolveItemColors(LXInstance* in, PaintRecord* paint, const ColumnDefinition* object, int32_t row,
                             bool highlighted) {
    // The object selection takes precedence over the row highlight: an item that is both gets
    // white text, not the system highlight colour.
    ItemColors colors{0, highlighted, IsObjectSelected(in, object, row)};
    if (colors.marked) {
        colors.text = 0xFFFFFF;
    } else if (highlighted) {
        colors.text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        colors.text = ResolveColor(uint32_t(LongForRow(in, object->color, row)));
    }
    SetTextColor(in, colors.text, paint);
    // An ordinary item leaves the background mode and colour as they are; just its text colour is
    // set here.
    if (colors.marked || highlighted) {
        // White on black for the object selection; highlighted items keep
        // what lies below.
        if (colors.marked && paint->bkColor != 0) {
            ::SetBkColor(paint->dc, 0);
            paint->bkColor = 0;
        }
        // The mode goes to the device only when the record disagrees, and the record is updated
        // with it so that later comparisons hold.
        int mode = colors.marked ? OPAQUE : TRANSPARENT;
        if (paint->bkMode != mode) {
            SetBkMode(paint->dc, mode);
            paint->bkMode = mode;
        }
    }
    return colors;
}

// Mode 0 is neither TRANSPARENT (1) nor OPAQUE (2), so the next background call has to set one.
// The null brush and pen likewise defeat the early returns of SelectBrush and SelectPen. The font
// is not forgotten.
void ResetPaintColors(PaintRecord* paint) {
    paint->textColor = kPaintNoColor;
    paint->bkColor = kPaintNoColor;
    paint->bkMode = 0;
    paint->brush = nullptr;
    paint->pen = nullptr;
}

void DrawLabel(PaintRecord* paint, const std::u16string& text, RECT rect, bool rightToLeft) {
    if (text.empty() || rect.right <= rect.left) return;
    int oldMode = SetBkMode(paint->dc, TRANSPARENT);
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | (rightToLeft ? DT_RIGHT | DT_RTLREADING : DT_LEFT);
    DrawTextW(paint->dc, text.c_str(), int(text.size()), &rect, format);
    // The mode was changed without telling paint->bkMode, so it has to be restored for the record
    // to stay true.
    SetBkMode(paint->dc, oldMode);
}

int SelectItemFont(LXInstance* in, PaintRecord* paint, const ColumnDefinition* object) {
    if (object->font != nullptr) {
        // The result is ignored because GetFont returns null when it selects for drawing, even on
        // success. The height is read from the cache entry instead.
        GetFont(in, object->font, paint, false, false);
        const FontCacheEntry* entry = FontEntryOf(object->font);
        if (entry != nullptr && entry->lineHeight > 0) return entry->lineHeight;
    }
    return LineHeight(paint->dc);
}

// Returns the object only when every check passes. The row may already have been written when a
// later check fails, so the outputs count only with a non-null result.
const ColumnDefinition* CurrentInputItem(LXInstance* in, uint32_t style, int32_t* row, RECT* item) {
    if (in == nullptr || in->Flag2(lxFlag2PrintPreview) || in->Flag2(lxFlag2ReadOnly)) return nullptr;
    const ColumnDefinition* object = GetCurrentColumnObject(in);
    if (object == nullptr) return nullptr;
    uint32_t kind = object->editStyle & colStyleMask;
    // A caller asking for the drop-down list style also accepts a drop-down report, but not the
    // other way round.
    bool dropDown = style == colStyleDdlb && kind == colStyleDdlx;
    if (kind != style && !dropDown) return nullptr;
    *row = GetCurrentItemRow(in);
    if (*row < 0) return nullptr;
    bool rightPane = in->hSplitPosition > 0 && (in->flags3 & 0x8000000u) != 0;
    if (GetObjectRectInRow(in, item, in->tableData->currentRow, object, rightPane) == 0) return nullptr;
    return object;
}

void AcceptItemValue(LXInstance* in, const char16_t* value) {
    AcceptTextCore(in, value);
}

void UpdateReportWindow(LXInstance* in) {
    if (in->screenRenderer != nullptr && in->window != nullptr) in->screenRenderer->UpdateWindow(in->window);
}

void DrawCurrentItemFocus(LXInstance* in, PaintRecord* paint) {
    if (in == nullptr || paint == nullptr || paint->dc == nullptr || in->root == nullptr ||
        !in->Flag2(lxState2HasFocus) || in->Flag2(lxFlag2Printing))
        return;
    const ColumnDefinition* object = GetCurrentColumnObject(in);
    const int32_t row = in->tableData != nullptr ? in->tableData->currentRow : -1;
    if (object == nullptr || row < 0) return;
    RECT r{};
    bool found = false;
    // Other edit styles leave found false and get no frame from here.
    switch (object->editStyle & colStyleMask) {
    case colStyleCheckbox:
        found = in->root->checkBoxStyle != nullptr && in->root->checkBoxStyle->FocusRect(row, object, &r) != 0;
        break;
    case colStyleRadioButtons:
        found = in->root->radioButtonStyle != nullptr && in->root->radioButtonStyle->GetFocusRect(row, object, &r) != 0;
        break;
    default: break;
    }
    if (!found) return;
    // The frame the edit manager erases when the item moves: one pixel
    // outside the rectangle.
    DrawFocusFrame(in, paint->dc, RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1});
}

ItemMeasure::ItemMeasure(LXInstance* in, const ColumnDefinition* object) : dc_(CreateCompatibleDC(nullptr)) {
    if (dc_ == nullptr) return;
    if (object->font != nullptr) {
        PaintRecord paint;
        paint.dc = dc_;
        // Measuring mode makes GetFont return the font that was selected before, which the
        // destructor needs. The local paint record serves just this call.
        HFONT previous = GetFont(in, object->font, &paint, true, false);
        oldFont_ = previous;
    }
    lineHeight_ = ::LineHeight(dc_);
}

ItemMeasure::~ItemMeasure() {
    if (dc_ == nullptr) return;
    // The item's font belongs to the cache, so it is deselected before the device context goes and
    // is not deleted here.
    if (oldFont_ != nullptr) SelectObject(dc_, oldFont_);
    DeleteDC(dc_);
}

int ItemMeasure::Width(const std::u16string& text) const {
    if (dc_ == nullptr || text.empty()) return 0;
    return MeasureText(dc_, text.c_str(), int32_t(text.size()), false).cx;
}

std::u16string CodeTableShownText(LXInstance* instance, int32_t row, int column) {
    const std::u16string value = ItemValueText(instance, row, column);
    // The lookup comes before the null test, so a code table entry whose data is "null!" can give
    // null items a display text.
    if (const char16_t* display = CodeTableDisplayOf(instance, column, value.c_str())) return display;
    return value == u"null!" ? std::u16string() : GetItemDisplayText(instance, bufferPrimary, row, column);
}
