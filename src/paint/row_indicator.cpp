/*
 * Draws the current row's indicator into the paint record's device context, while
 * RowIndicatorWithRow separately tells the caller whether that belongs with drawing the row;
 * DrawRowIndicator does not check it.
 */
#include "paint/row_indicator.h"

#include "data/row_geometry.h"
#include "data/table_data.h"
#include "paint/draw_helpers.h"
#include "core/instance.h"
#include "paint/paint_record.h"
#include "platform/win/gdi.h"
#include "styles/grid_interaction.h"

namespace {

constexpr int16_t kFocusFrame = 1;

}  // namespace

bool RowIndicatorWithRow(const LXInstance* in) {
    if (in == nullptr || in->focusIndicatorKind == 0 || in->HasNestedParent()) return false;
    return !(in->focusIndicatorKind == kFocusFrame && AreGridLinesVisible(in) != 0);
}

void DrawRowIndicator(LXInstance* in, PaintRecord* paint) {
    if (in == nullptr || paint == nullptr || paint->dc == nullptr || in->tableData == nullptr ||
        in->Flag2(lxFlag2Printing) || in->Flag2(lxFlag2PrintPreview) || in->focusIndicatorKind == 0) {
        return;
    }
    RECT row{};
    if (GetRowRect(in, &row, in->tableData->currentRow) == 0) return;
    if (in->focusIndicatorKind == kFocusFrame) {
        row.top -= 1;
        DrawFocusFrame(in, paint->dc, row);
        return;
    }
    HBITMAP bitmap = in->focusIndicatorBitmap;
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return;
    // The size is the bitmap's, not the row's: a 16 by 16 bitmap with row left 0, top 40 and
    // scroll position 30 covers -30, 40 to -14, 56.
    RECT at{row.left - in->hScrollPosition, row.top, 0, 0};
    at.right = at.left + info.bmWidth;
    at.bottom = at.top + info.bmHeight;
    if (paint->updateRegion != nullptr && !in->Flag3(lxFlag3MetafileCopy) && !RectInRegion(paint->updateRegion, &at)) {
        return;
    }
    HDC source = CreateCompatibleDC(paint->dc);
    if (source == nullptr) return;
    HGDIOBJ old = SelectObject(source, bitmap);
    TransparentBlt(paint->dc, at.left, at.top, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth, info.bmHeight,
                   RGB(255, 0, 255));
    // The bitmap belongs to the instance, so it is taken out of the temporary DC before that DC is
    // deleted, and is not deleted here.
    SelectObject(source, old);
    DeleteDC(source);
}
