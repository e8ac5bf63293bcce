// The painter's column objects: the item of the row as its edit style
// presents it. Check boxes, radio buttons and drop-down items with their
// arrow are drawn by the edit-style presenters; every other style shows the
// item's text (through the display format, the code table, the edit mask,
// or the column's name while names are shown), an edit mask's spin or
// calendar button beside it, or the picture a picture column names.
#include <algorithm>
#include <string>

#include "core/instance.h"
#include "core/library.h"
#include "core/report_workers.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "expression/expr_names.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "paint/animations.h"
#include "paint/accent_helper.h"
#include "paint/column_value.h"
#include "paint/ctrl_draw_service.h"
#include "paint/edit_style_parts.h"
#include "paint/edit_styles.h"
#include "data/eval_row_scope.h"
#include "paint/gdi_cache.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/shown_text.h"
#include "paint/picture_draw.h"
#include "platform/shr/image_cache.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

constexpr UINT kJustify = 0x1000;
constexpr uint32_t kEditAutoHScroll = 0x08000000u;  // edit and ink edit
constexpr uint32_t kDdlbAutoHScroll = 0x20000000u;
constexpr uint32_t kDdlxAutoHScroll = 0x40000000u;
constexpr uint32_t kMaskSpin = 0x20000000u;
constexpr uint32_t kMaskCalendar = 0x02000000u;

bool RowSelected(LXInstance* in, int32_t row) {
    TableData* t = in->tableData;
    if (t == nullptr || t->primaryBuffer == nullptr || row < 0 || row >= t->primaryBuffer->rowCount) return false;
    const RowGeometry* g = RowGeometryOf(t->primaryBuffer->rows[row], t->geometrySlot);
    return g != nullptr && (g->flags & rowGeometrySelected) != 0;
}

// A small push button: the face, its raised edge and a triangle pointing
// up or down in its middle, black, or grey when the button is disabled.
void PushButtonFace(HDC dc, const RECT& rc, bool up, bool enabled = true) {
    if (rc.right - rc.left < 3 || rc.bottom - rc.top < 3) return;
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &rc, face);
    DeleteObject(face);
    const COLORREF colors[4] = {GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DLIGHT),
                                GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW)};
    const RECT outer{rc.left, rc.top, rc.right - 1, rc.bottom - 1};
    const RECT inner{rc.left + 1, rc.top + 1, rc.right - 2, rc.bottom - 2};
    LXPaintAccentHelper::GradientFrame(dc, 1, outer, inner, nullptr, colors);
    const int w = rc.right - rc.left - 4, h = rc.bottom - rc.top - 4;
    int rows = std::max(1, std::min(w / 2, h) / 2 + 1);
    int width = 2 * rows - 1;
    int x = rc.left + 2 + (w - width) / 2;
    int y0 = rc.top + 2 + (h - rows) / 2;
    HBRUSH arrow = enabled ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))
                           : CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT));
    for (int i = 0; i < rows && width > 0; ++i, ++x, width -= 2) {
        int y = up ? y0 + rows - 1 - i : y0 + i;
        RECT line{x, y, x + width, y + 1};
        FillRect(dc, &line, arrow);
    }
    if (!enabled) DeleteObject(arrow);
}

}  // namespace

int LXPainter::VisitColumn(LXColumnGob* gob) {
    ColumnDefinition* r = gob->record();
    TableData* t = in_->tableData;
    if (r == nullptr || t == nullptr || t->primaryBuffer == nullptr) return 0;
    const int32_t row = row_ + r->rowInDetail;
    if (row < 0 || row >= t->primaryBuffer->rowCount) return 0;
    EvalRowScope scope(in_, row);
    const uint32_t style = r->editStyle;
    const uint32_t kind = style & colStyleMask;
    const bool dropDown = kind == colStyleDdlb || kind == colStyleDdlx;
    const uint32_t listFlags = DropDownStyle::ListFlags(r);
    const bool useAsBorder = dropDown && (listFlags & dropDownUseAsBorder) != 0;
    const int border = EvalAttrLong(in_, r->border);
    LXCtrlDrawService* theme = ThemeOf(in_);
    const bool previewing = in_->Flag2(lxFlag2PrintPreview);
    const bool highlighted = (r->band == in_->detailBand && in_->presentationStyle == lxStyleLabel &&
                              RowSelected(in_, row)) ||
                             selected_;
    RECT rc = ObjectWindowRect();
    if (theme == nullptr && Culled(rc, useAsBorder ? borderKindBox : border)) return 1;
    const int32_t lineHeight = SelectedLineHeight(r->font);
    if (!(theme != nullptr && border == borderKindLowered)) DrawBorderOf(rc, border);

    const bool oneLine = ((kind == colStyleEdit || kind == colStyleInkEdit) && (style & kEditAutoHScroll) != 0) ||
                         (kind == colStyleDdlb && (style & kDdlbAutoHScroll) != 0) ||
                         (kind == colStyleDdlx && (style & kDdlxAutoHScroll) != 0);
    const bool rtl = (r->flags & gobFlagRightToLeft) != 0;
    UINT flags = DT_NOPREFIX | (oneLine ? 0 : DT_WORDBREAK);

    // The background: a selected row of a report of several rows across is
    // shown in the highlight colour.
    if (RowsAcrossOf(in_) >= 2 && RowSelected(in_, row) &&
        (in_->presentationStyle == lxStyleLabel || (!in_->Flag2(lxFlag2Printing) && !previewing))) {
        SetBkMode(paint_->dc, OPAQUE);
        paint_->bkMode = OPAQUE;
        ::SetBkColor(paint_->dc, GetSysColor(COLOR_HIGHLIGHT));
        paint_->bkColor = GetSysColor(COLOR_HIGHLIGHT);
    } else {
        ApplyBackground(&r->background);
    }

    LXLorvantine* root = in_->root;
    if (kind == colStyleCheckbox) {
        CheckBoxStyle own(root);
        (root != nullptr && root->checkBoxStyle != nullptr ? root->checkBoxStyle : &own)
            ->Paint(paint_, row, r, rc, highlighted);
        return 1;
    }
    if (kind == colStyleRadioButtons) {
        RadioButtonStyle own(root);
        (root != nullptr && root->radioButtonStyle != nullptr ? root->radioButtonStyle : &own)
            ->Paint(paint_, row, r, rc, highlighted);
        return 1;
    }
    const bool takesNoInput = EvalAttrLong(in_, r->protect) != 0 || r->tabSequence == colNoTabStop;
    if (dropDown && useAsBorder && !takesNoInput) {
        if (theme != nullptr && (border == borderKindLowered || border == 0))
            theme->DrawEditFrame(paint_->dc, 1, RECT{rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1});
        DropDownStyle own(root);
        (root != nullptr && root->dropDownStyle != nullptr ? root->dropDownStyle : &own)
            ->Paint(paint_, row, r, rc, highlighted);
        return 1;
    }

    uint32_t formatColor = 0;
    std::u16string text = ShownColumnText(in_, r, row, &formatColor);
    ApplyTextColor(r->color, formatColor, nullptr);
    if (theme != nullptr && border == borderKindLowered && rc.bottom > rc.top) {
        int state = takesNoInput ? 6 : highlighted ? 3 : 1;
        theme->DrawEditFrame(paint_->dc, state, RECT{rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1});
    }

    // Alignment; names are shown left aligned on one line.
    if (in_->Flag2(lxFlag2ShowDefinition)) {
        flags = (flags & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE;
    } else {
        const int32_t alignment = EvalAttrLong(in_, r->alignment);
        if (rtl && !lxModuleState().rtlNoAlignment) {
            flags |= DT_RIGHT;
        } else {
            flags |= alignment == 1 ? DT_RIGHT : alignment == 2 ? DT_CENTER : alignment == 3 ? kJustify : 0;
        }
    }
    flags = FitLines(flags, rc, lineHeight);
    if (rtl) flags |= DT_RTLREADING;

    // An edit mask's spin or calendar button at the right edge; the text
    // keeps the rest.
    RECT textRect = rc;
    if (kind == colStyleEditMask && (style & (kMaskSpin | kMaskCalendar)) != 0) {
        const bool calendar = (style & kMaskCalendar) != 0 && (style & kMaskSpin) == 0;
        const bool detailOutput = r->band == in_->detailBand && (previewing || in_->Flag2(lxFlag2Printing));
        if (!(calendar && detailOutput)) {
            const int width = std::max(1, int(GetSystemMetrics(SM_CXVSCROLL) * LXPaintAccentHelper::FactorX(in_)));
            RECT button{std::max(rc.left, rc.right - width), rc.top, rc.right, rc.bottom};
            if (calendar) {
                // The calendar opens on the selected row (or the tree's
                // selected node) only.
                PushButtonFace(paint_->dc, button, false, RowSelected(in_, row) || selected_);
            } else {
                LONG middle = button.top + (button.bottom - button.top) / 2;
                PushButtonFace(paint_->dc, RECT{button.left, button.top, button.right, middle}, true);
                PushButtonFace(paint_->dc, RECT{button.left, middle, button.right, button.bottom}, false);
            }
            // The spin's text keeps a gap; a date runs up to the calendar button.
            textRect.right = button.left - (theme == nullptr && !calendar ? 2 : 0);
        }
    }

    if ((r->columnFlags & colFlagBitmapName) != 0 && !in_->Flag2(lxFlag2ShowDefinition)) {
        // A picture column: the item names the picture file.
        if (shImageHandle image = shImageLoad(text)) {
            // An animated one shows the frame its row's timer has come to.
            shImageHandle frame = nullptr;
            DrawPicture(paint_->dc, *AnimatedFrameOf(in_, r, row_, text, image, &frame), rc, PictureLook{});
            shImageRelease(frame);
            shImageRelease(image);
        }
        return 1;
    }
    const uint8_t type = r->column > 0 && r->column < t->slotCount ? t->columns[r->column].type : 0;
    const bool number = type == colTypeNumber || (type >= colTypeDecimal && type <= colTypeULong);
    if (number && kind != colStyleDdlb && kind != colStyleDdlx && !in_->Flag2(lxFlag2ShowDefinition))
        text = FitNumberText(text, textRect, flags);
    DrawObjectString(text, textRect, flags, true);
    return 1;
}
