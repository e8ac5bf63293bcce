// The drop-down presenter of drop-down lists and drop-down reports: the
// item's text with the arrow button, the editor's area beside the button,
// and the placing, opening and closing of the item's popup.
#include <algorithm>

#include "core/instance.h"
#include "core/report_workers.h"
#include "paint/item_geometry.h"
#include "core/units.h"
#include "data/item_text.h"
#include "data/notify.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "paint/accent_helper.h"
#include "paint/ctrl_draw_service.h"
#include "paint/edit_style_parts.h"
#include "paint/edit_styles.h"
#include "paint/gdi_cache.h"
#include "paint/paint_record.h"
#include "paint/rendering_engine.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// The static child editor's message that tells it whether its list is open.
constexpr UINT kStaticListOpen = 1026;

bool IsDropDown(const ColumnDefinition* object) {
    uint32_t kind = object != nullptr ? object->editStyle & colStyleMask : 0;
    return kind == colStyleDdlb || kind == colStyleDdlx;
}

// The class name must match exactly. ShowPopup asks this before sending kStaticListOpen, whose
// number lies in the range from WM_USER up that each window class defines for itself, so another
// kind of editor could take it for something else.
bool IsStaticChild(HWND window) {
    char16_t name[32] = {};
    return window != nullptr && GetClassNameW(window, name, 32) > 0 && std::u16string(name) == u"qvlxstnet105";
}

// The fraction is cut off before the lower limit applies: 2.9 gives 2, and 0.6 gives 1 instead of
// 0.
int AtLeastOne(double v) {
    int n = int(v);
    return n < 1 ? 1 : n;
}

void FillWith(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The screen the popups stay on: the primary one, or the virtual screen of
// two or more monitors.
RECT ScreenArea() {
    if (GetSystemMetrics(SM_CMONITORS) >= 2) {
        // The virtual screen's origin is negative when a monitor stands left of or above the
        // primary one. With x -1920 and width 3840 the right edge is 1920.
        int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    }
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The raised (7) or pressed (8) frame of the arrow's glyph, as wide as the
// insets, rings a pen width wide.
void DrawArrowBorder(HDC dc, int penWidth, const RECT& glyph, SIZE insets, int kind) {
    if (insets.cx <= 0 || insets.cy <= 0) return;
    // Inner runs through the pixels just outside the glyph. For the glyph {10, 10, 20, 20} and
    // insets of 2, inner is {9, 9, 20, 20} and outer {8, 8, 21, 21}.
    const RECT inner{glyph.left - 1, glyph.top - 1, glyph.right, glyph.bottom};
    const RECT outer{glyph.left - insets.cx, glyph.top - insets.cy, glyph.right + insets.cx - 1,
                     glyph.bottom + insets.cy - 1};
    const int raised[4] = {COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW};
    const int pressed[4] = {COLOR_BTNSHADOW, COLOR_3DLIGHT, COLOR_3DLIGHT, COLOR_BTNSHADOW};
    const int* c = kind == 8 ? pressed : raised;
    const COLORREF colors[4] = {GetSysColor(c[0]), GetSysColor(c[1]), GetSysColor(c[2]), GetSysColor(c[3])};
    LXPaintAccentHelper::GradientFrame(dc, penWidth, outer, inner, nullptr, colors);
}

// The downward triangle inside the glyph rectangle: rows one pen width
// high, each a pen width shorter at both ends, until the ends meet.
void DrawTriangle(HDC dc, const RECT& glyph, int pen) {
    const int gw = glyph.right - glyph.left, gh = glyph.bottom - glyph.top;
    // A 13 by 13 glyph gives min(8, 25) / 2 = 4 rows and a first width of 7, placed 3 from the
    // left and 5 from the top. With a pen of 1 the rows are then 7, 5, 3 and 1 wide. The lower
    // limits of 2 leave at least one row for a tiny glyph.
    const int rows = std::min(std::max(2 * gw / 3, 2), std::max(2 * gh - 1, 2)) / 2;
    int width = std::max(2 * rows - 1, 2);
    int x = glyph.left + (gw - width) / 2;
    int y = glyph.top + (gh - rows + 1) / 2;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The loop ends because the width shrinks by two pens a turn, so pen must be at least 1, as
    // DrawArrow ensures.
    while (width > 0) {
        RECT line{x, y, x + width, y + pen};
        FillRect(dc, &line, black);
        x += pen;
        width -= 2 * pen;
        y += pen;
    }
}

}  // namespace

DropDownStyle::DropDownStyle(LXLorvantine* root) : root_(root), instance_(root != nullptr ? root->instance : nullptr) {}

// Brings both kinds of drop-down to one set of dropDown flags, so the other methods need not tell
// them apart. A list's style is returned unchanged, while a drop-down report keeps its options in
// other bits, and these are translated one by one. A report style with 0x90000000 set yields
// dropDownAllowEdit and dropDownShowList, and its remaining option bits are dropped.
uint32_t DropDownStyle::ListFlags(const ColumnDefinition* object) {
    if (object == nullptr) return 0;
    uint32_t style = object->editStyle;
    if ((style & colStyleMask) != colStyleDdlx) return style;
    uint32_t mapped = style & colStyleMask;
    if ((style & 0x80000000u) != 0) mapped |= dropDownAllowEdit;
    if ((style & 0x10000000u) != 0) mapped |= dropDownShowList;
    if ((style & 0x00200000u) != 0) mapped |= dropDownUseAsBorder;
    return mapped;
}

// Splits the button into a frame and the glyph inside it. An item 20 high with factors of 1 and a
// scroll bar width of 17 gives a 17 by 18 button, insets of 2 and a 13 by 14 glyph. Very low
// buttons get a thinner frame or none.
DropDownMeasure DropDownStyle::MeasureArrow(const RECT& item) const {
    const double fx = LXPaintAccentHelper::FactorX(instance_), fy = LXPaintAccentHelper::FactorY(instance_);
    DropDownMeasure m{};
    m.button.cx = AtLeastOne(GetSystemMetrics(SM_CXVSCROLL) * fx);
    m.button.cy = std::max<LONG>(item.bottom - item.top - 2, 1);
    const int h = m.button.cy;
    if (h <= 2) {
        m.insets = SIZE{0, 0};
    } else if (h <= 4) {
        m.insets = SIZE{1, 1};
    } else {
        m.insets = SIZE{AtLeastOne(2 * fx), AtLeastOne(2 * fy)};
        // Scaled insets could use up the whole height. For a height of 5 and an inset of 6 the
        // inset becomes 2, which leaves the glyph one pixel.
        if (2 * m.insets.cy >= h) m.insets.cy = (h - 1) / 2;
    }
    m.glyph = SIZE{std::max<LONG>(m.button.cx - 2 * m.insets.cx, 0), std::max<LONG>(h - 2 * m.insets.cy, 0)};
    return m;
}

// Starts from the item's rectangle in the row and cuts off the arrow's side, left for
// right-to-left and right otherwise. Returns 0 when there is no instance, drop-down column, output
// rectangle or item rectangle, else 1.
int DropDownStyle::GetEditArea(int32_t row, const ColumnDefinition* object, RECT* rect, int32_t minimumHeight) {
    if (instance_ == nullptr || !IsDropDown(object) || rect == nullptr ||
        GetObjectRectInRow(instance_, rect, row, object, false) == 0)
        return 0;
    const uint32_t flags = ListFlags(object);
    const bool allowEdit = (flags & dropDownAllowEdit) != 0;
    // The growth goes downwards and precedes MeasureArrow, which takes the button's height from
    // this rectangle.
    if (allowEdit && minimumHeight > 0 && rect->bottom - rect->top < minimumHeight) rect->bottom = rect->top + minimumHeight;
    // With dropDownShowList no arrow is drawn, so the area keeps its full width.
    if ((flags & dropDownShowList) != 0) return 1;
    DropDownMeasure m = MeasureArrow(*rect);
    // An editable item also gives up a sixth of the glyph's width, the same gap DrawArrow leaves:
    // 17 + 13 / 6 = 19.
    int lose = m.button.cx + (allowEdit ? m.glyph.cx / 6 : 0);
    if ((object->flags & gobFlagRightToLeft) != 0) {
        rect->left += lose;
    } else {
        rect->right -= lose;
    }
    return 1;
}

// The rectangle is both input and result: on return its edge on the button's side has moved in to
// the button, which tells Paint where the text must stop. When no arrow is drawn it stays
// unchanged.
void DropDownStyle::DrawArrow(PaintRecord* paint, const ColumnDefinition* object, RECT* rect, bool highlighted,
                              COLORREF fill, bool hot) {
    const uint32_t flags = ListFlags(object);
    if ((flags & dropDownShowList) != 0) return;
    LXInstance* in = instance_;
    HDC dc = paint->dc;
    const DropDownMeasure m = MeasureArrow(*rect);
    const bool rtl = (object->flags & gobFlagRightToLeft) != 0;
    const int inward = (flags & dropDownAllowEdit) != 0 ? m.glyph.cx / 6 : 0;
    // For the rectangle {0, 0, 100, 20}, a button width of 17 and no editing, x is 82, the button
    // {83, 1, 100, 19} and the glyph runs from 85 to 98. Editing moves x to 80 and so widens the
    // button towards the text.
    const LONG x = rtl ? rect->left + m.button.cx + 1 + inward : rect->right - m.button.cx - 1 - inward;
    const RECT button = rtl ? RECT{rect->left, rect->top + 1, x, rect->bottom - 1}
                            : RECT{x + 1, rect->top + 1, rect->right, rect->bottom - 1};
    const LONG gl = rtl ? rect->left + m.insets.cx : x + 1 + m.insets.cx;
    const RECT glyph{gl, button.top + m.insets.cy, gl + m.glyph.cx, button.top + m.insets.cy + m.glyph.cy};
    if (LXCtrlDrawService* theme = ThemeOf(in)) {
        theme->DrawDropDownButton(dc, hot ? 2 : 1, button);
    } else {
        // A highlighted item's fill is one pixel shorter at the top and at the bottom than a
        // normal one's.
        RECT area{button.left - 1, highlighted ? button.top + 1 : button.top, button.right + 1,
                  highlighted ? button.bottom : button.bottom + 1};
        FillWith(dc, area, fill);
        FillWith(dc, glyph, GetSysColor(COLOR_BTNFACE));
        const double scale = PrinterScale(in);
        // The pen grows with the printer scale so that the frame and triangle stay visible: a
        // scale of 6 gives 3, and below 3 it is one pixel.
        const int pen = scale >= 3 ? int((scale + 1) / 2) : 1;
        DrawArrowBorder(dc, pen, glyph, m.insets, 7);
        DrawTriangle(dc, glyph, pen);
    }
    if (rtl) {
        rect->left = x;
    } else {
        rect->right = x;
    }
}

// Works from the back to the front: box, arrow, background, then text. The arrow comes before the
// background because DrawArrow reports how much width is left for the other two.
void DropDownStyle::Paint(PaintRecord* paint, int32_t row, const ColumnDefinition* object, const RECT& item,
                          bool highlighted) {
    LXInstance* in = instance_;
    if (in == nullptr || paint == nullptr || !IsDropDown(object) || !MeetsClip(in, paint, item)) return;
    HDC dc = paint->dc;
    SelectItemFont(in, paint, object);
    std::u16string text;
    if (in->Flag2(lxFlag2ShowDefinition)) {
        const ColumnDesc* c = in->tableData != nullptr ? &in->tableData->columns[object->column] : nullptr;
        text = object->name != nullptr ? object->name : c != nullptr && c->name != nullptr ? c->name : u"";
    } else if ((object->editStyle & colStyleMask) != colStyleDdlx ||
               !CurrentReportWorkers().DropDownDisplayText(in, row, object, &text)) {
        // A drop-down report's item shows its child's display value of the
        // item's value; without one (or a row of it) the code table's.
        text = CodeTableShownText(in, row, object->column);
    }
    const ItemColors colors = ResolveItemColors(in, paint, object, row, highlighted);
    if ((ThemeOf(in) == nullptr || in->Flag2(lxFlag2Printing)) && EvalAttrLong(in, object->border) == 0)
        LXPaintAccentHelper::DrawBorder(in, paint, object, item, borderKindBox, nullptr);
    const bool transparent = paint->bkMode == TRANSPARENT;
    COLORREF fill = ResolveColor(in->backgroundColor);
    // An opaque item uses its own background colour if it has one. A transparent item does so just
    // when highlighted and bit 0x20000000 of the colour is clear. Otherwise the report's
    // background stays.
    if (!transparent || (highlighted && (paint->bkColor & 0x20000000u) == 0 && paint->bkColor != kPaintNoColor))
        fill = paint->bkColor != kPaintNoColor ? paint->bkColor : fill;
    // DrawArrow keeps the button one pixel inside the top and bottom of what it is given, so
    // growing the item by one makes the button exactly as high as the item.
    RECT grown{item.left - 1, item.top - 1, item.right + 1, item.bottom + 1};
    DrawArrow(paint, object, &grown, highlighted, fill, ItemIsHot(in, paint, object, row));
    const bool rtl = (object->flags & gobFlagRightToLeft) != 0;
    RECT area = item;
    if (rtl) {
        area.left = std::max(area.left, grown.left + 1);
    } else {
        // With the item {10, 10, 110, 30} and a 17 wide button, grown.right comes back as 93 and
        // the text ends at 92. Without an arrow it is still 111, and the text keeps the item's
        // edge of 110.
        area.right = std::min(area.right, grown.right - 1);
    }
    if (!transparent) FillWith(dc, area, fill);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    int32_t alignment = EvalAttrLong(in, object->alignment);
    // Alignment 1 is right, 2 is centre and other values are left. DT_VCENTER needs DT_SINGLELINE
    // to work, and DT_NOPREFIX keeps an ampersand in the text from turning into an underline.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (alignment == 1 ? DT_RIGHT : alignment == 2 ? DT_CENTER : 0);
    if (rtl) format |= DT_RTLREADING | DT_RIGHT;
    (void)colors;
    DrawTextW(dc, text.c_str(), int(text.size()), &area, format);
    SetBkMode(dc, oldMode);
    ResetPaintColors(paint);
}

// Turns a mouse position into opening or closing the popup through ShowPopup. A position outside
// the current item closes an open popup, and one on the arrow, or anywhere in an item that cannot
// be edited, toggles it. The result is 0 on every path.
int DropDownStyle::MouseInput(int32_t x, int32_t y, HWND popup, HWND editor) {
    LXInstance* in = instance_;
    int32_t row = -1;
    RECT item{};
    const ColumnDefinition* object = CurrentInputItem(in, colStyleDdlb, &row, &item);
    if (object == nullptr || popup == nullptr) return 0;
    const uint32_t flags = ListFlags(object);
    if ((flags & dropDownShowList) != 0) return 0;
    const bool inside = x >= item.left && x < item.right && y >= item.top && y < item.bottom;
    const bool visible = IsWindowVisible(popup) != FALSE;
    if (!inside) {
        if (visible) ShowPopup(popup, editor, 128, (object->flags & gobFlagRightToLeft) != 0);
        return 0;
    }
    if ((flags & dropDownAllowEdit) != 0) {
        const int arrow = GetSystemMetrics(SM_CXVSCROLL);
        // With item.right 110 and a scroll bar width of 17, x from 93 on counts as the arrow.
        // Right-to-left items measure from the left edge instead.
        bool onArrow = (object->flags & gobFlagRightToLeft) != 0 ? x - item.left <= arrow : item.right - x <= arrow;
        if (!onArrow) return 0;  // the editor takes a click on the text
    }
    ShowPopup(popup, editor, visible ? 128 : 64, (object->flags & gobFlagRightToLeft) != 0);
    return 0;
}

// Sets the popup's size and place from the item, without showing it. ShowPopup later moves the
// window but keeps the size given here.
void DropDownStyle::PositionList(HWND popup, const RECT& item, int32_t listHeight, int32_t minimumHeight,
                                 int percentWidth, bool allowEdit) {
    LXInstance* in = instance_;
    if (popup == nullptr || in == nullptr) return;
    const RECT screen = ScreenArea();
    POINT topLeft{item.left - 1, item.top - 1}, bottomRight{item.right + 1, item.bottom + 1};
    if (in->window != nullptr) {
        ClientToScreen(in->window, &topLeft);
        ClientToScreen(in->window, &bottomRight);
    }
    RECT r{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    if (allowEdit && r.bottom - r.top < minimumHeight) r.bottom = r.top + minimumHeight;
    // The list overlaps the item's lower edge by one pixel. If it does not fit below, it goes
    // above: an item from 900 to 922 with a list of 200 on a screen ending at 1080 puts the top at
    // 700. The top is not allowed below 0.
    LONG top = r.bottom - 1;
    if (r.bottom + listHeight > screen.bottom) top = std::max<LONG>(r.top - listHeight, 0);
    LONG width = r.right - r.left;
    LONG left = r.left;
    if (percentWidth > 0) {
        // The product is formed in 64 bits so that a large percentage cannot overflow it: 150
        // percent of 102 gives 153. A percentage of 0 or less leaves the item's width.
        width = LONG(int64_t(width) * percentWidth / 100);
        if (left + width > screen.right) left = screen.right - width;
        // This follows the shift to the left because a list wider than the screen would otherwise
        // start beyond the left edge.
        if (width > screen.right - screen.left) {
            left = screen.left;
            width = screen.right - screen.left;
        }
    }
    SetWindowPos(popup, nullptr, left, top, width, listHeight + 1, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Code 64 opens the popup and 128 closes it; other codes do nothing. Opening can be refused,
// closing cannot.
void DropDownStyle::ShowPopup(HWND popup, HWND editor, int code, bool rightToLeft) {
    LXInstance* in = instance_;
    if (popup == nullptr || in == nullptr) return;
    if (code == 64) {
        // The list opens just for an editor that has the focus, which is why the popup is placed
        // and shown without being activated.
        if (editor == nullptr || GetFocus() != editor) return;
        // A nonzero answer from the owner stops the opening. The window rectangles are read after
        // this call, so they reflect whatever the owner did to the windows meanwhile.
        if (IsEventEnabled(in, evDropDown) && NotifyOwner(in, evDropDown) != 0) return;
        RECT at{}, list{};
        GetWindowRect(editor, &at);
        GetWindowRect(popup, &list);
        const RECT screen = ScreenArea();
        const LONG width = list.right - list.left, height = list.bottom - list.top;
        // Together with the final shift by -2 the popup reaches two pixels past the editor on the
        // aligned side. For an editor from 200 to 300 and a width of 120, it starts at 198, or
        // right-to-left runs from 182 to 302.
        LONG left = rightToLeft ? at.right + 4 - width : at.left;
        LONG top = at.bottom;
        // Above the editor the popup ends one pixel short of it, since 1 is added to the top
        // below.
        if (top + height > screen.bottom) top = std::max<LONG>(at.top - height - 2, 0);
        if (left + width > screen.right) left = screen.right - width;
        SetWindowPos(popup, nullptr, left - 2, top + 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(popup, SW_SHOWNOACTIVATE);
        if (IsStaticChild(editor)) SendMessageW(editor, kStaticListOpen, 1, 0);
        return;
    }
    if (code == 128) {
        // The item shows its new value at once.
        int32_t row = -1;
        RECT item{};
        if (CurrentInputItem(in, colStyleDdlb, &row, &item) != nullptr && in->screenRenderer != nullptr)
            in->screenRenderer->InvalidateRect(in->window, &item, FALSE);
        ShowWindow(popup, SW_HIDE);
        // A static child editor is told of the closing as it was of the opening, so its idea of
        // the list's state stays in step.
        if (IsStaticChild(editor)) SendMessageW(editor, kStaticListOpen, 0, 0);
    }
}
