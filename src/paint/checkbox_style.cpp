// The check-box presenter: an item drawn as a box with its label, the
// label's rectangle for the focus frame, and the toggle on a click or key.
#include <algorithm>

#include "core/instance.h"
#include "paint/item_geometry.h"
#include "core/units.h"
#include "data/row_geometry.h"
#include "definition/lorvantine.h"
#include "expression/attr_eval.h"
#include "objects/column.h"
#include "paint/ctrl_draw_service.h"
#include "paint/edit_style_parts.h"
#include "paint/edit_styles.h"
#include "paint/paint_record.h"
#include "paint/rendering_engine.h"
#include "paint/text_services.h"
#include "platform/win/button_glyphs.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// Guards the cast: styleSettings is read as CheckboxSettings only when the style bits say check
// box. Callers take null to mean there is nothing to do.
const CheckboxSettings* SettingsOf(const ColumnDefinition* object) {
    if (object == nullptr || (object->editStyle & colStyleMask) != colStyleCheckbox) return nullptr;
    return static_cast<const CheckboxSettings*>(object->styleSettings);
}

// A null setting matches no value, not even an empty one.
bool Equals(const char16_t* a, const std::u16string& b) {
    return a != nullptr && b == a;
}

// The theme's state of a box.
int ThemeState(int state, bool hot) {
    // The hot number is one above the plain one, and a state that is neither checked nor third
    // counts as unchecked.
    switch (state) {
    case checkBoxChecked: return hot ? 6 : 5;
    case checkBoxThird: return hot ? 10 : 9;
    default: return hot ? 2 : 1;
    }
}

// The check mark of the symbol font: its character 0xFC, drawn through its
// Unicode form because the substitute face is not a symbol font.
constexpr char16_t kCheckMark[] = u"\u2714";

void DrawCheckMark(HDC dc, const RECT& box, int height, COLORREF color) {
    LOGFONTW lf{};
    // A positive height asks for the font's cell height, so the mark grows with the box.
    lf.lfHeight = height;
    lf.lfWeight = 700;
    lf.lfCharSet = SYMBOL_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    const char16_t face[] = u"Wingdings";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = ::SetTextColor(dc, color);
    RECT r = box;
    // DT_VCENTER works only together with DT_SINGLELINE; DT_NOCLIP lets a mark larger than the box
    // stick out instead of being cut.
    DrawTextW(dc, kCheckMark, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    ::SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    // The font must leave the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
}

}  // namespace

CheckBoxStyle::CheckBoxStyle(LXLorvantine* root) : root_(root), instance_(root != nullptr ? root->instance : nullptr) {}

// Compares with on, then off, then the third value, so the first match wins when two settings hold
// the same text. The third value counts only when the style allows it.
int CheckBoxStyle::StateOf(const ColumnDefinition* object, const std::u16string& value) {
    const CheckboxSettings* s = SettingsOf(object);
    if (s == nullptr) return checkBoxUnchecked;
    if (Equals(s->on, value)) return checkBoxChecked;
    if (Equals(s->off, value)) return checkBoxUnchecked;
    if ((object->editStyle & checkBoxOther) != 0 && Equals(s->other, value)) return checkBoxThird;
    // No setting matched. With on "Y" and off "N" the value "X" shows unchecked; with no off value
    // it shows checked.
    return s->off != nullptr ? checkBoxUnchecked : checkBoxChecked;
}

// Steps on, off, third and back to on: with "Y", "N" and "?" the order is Y, N, ?, Y. Without a
// third value off goes straight to on, and an unknown value also goes to on. The result points
// into the column's settings and is null when the wanted setting is.
const char16_t* CheckBoxStyle::NextValue(const ColumnDefinition* object, const std::u16string& value) {
    const CheckboxSettings* s = SettingsOf(object);
    if (s == nullptr) return nullptr;
    bool hasOther = (object->editStyle & checkBoxOther) != 0 && s->other != nullptr;
    if (Equals(s->on, value)) return s->off;
    if (Equals(s->off, value)) return hasOther ? s->other : s->on;
    return s->on;
}

// Places box and label inside the item, both from its top edge. For an item from 100 to 200 and a
// glyph of 12 the gap is 18: the box starts at 100 and the label at 118, or with left text the box
// starts at 188 and the label must end by 182. Painting, focus and invalidation share this method,
// so their rectangles agree.
void CheckBoxStyle::Geometry(const ColumnDefinition* object, const RECT& item, int glyph, int lineHeight,
                             int labelWidth, int alignment, RECT* box, RECT* label) {
    const bool leftText = (object->editStyle & checkBoxLeftText) != 0;
    const bool rtl = (object->flags & gobFlagRightToLeft) != 0;
    LONG x = leftText ? std::max<LONG>(item.right - glyph, item.left) : item.left;
    // Only a box without a label is centred: 100 + (100 - 12) / 2 = 144 in the same item.
    if (labelWidth == 0 && alignment == 2) x = item.left + (item.right - item.left - glyph) / 2;
    *box = RECT{x, item.top, x + glyph, item.top + glyph};
    const int gap = glyph + glyph / 2;
    LONG left = leftText ? item.left : item.left + gap;
    LONG limit = leftText ? item.right - gap : item.right;
    *label = RECT{left, item.top, std::min<LONG>(left + labelWidth, limit), item.top + lineHeight};
    // In a narrow item the limit can fall left of the label's start; the label then becomes empty,
    // not inverted.
    if (label->right < label->left) label->right = label->left;
    if (rtl) {
        // Mirrored inside the item.
        LONG width = label->right - label->left;
        // In an item from 100 to 200 a label from 118 to 158 moves to 142 to 182.
        label->left = item.left + item.right - label->right;
        label->right = label->left + width;
        if (leftText) {
            // Keeps the mirrored label clear of the box at the right: 160 to 200 becomes 136 to
            // 176 with a glyph of 12, and the box starts at 188.
            label->left -= 2 * glyph;
            label->right -= 2 * glyph;
        }
    }
}

// Draws the box in one of three ways: plain lines, the theme's check box, or a glyph bitmap when
// there is no theme. The order matters, because the plain case also applies to some reports that
// have a theme.
void CheckBoxStyle::DrawBox(PaintRecord* paint, const ColumnDefinition* object, int state, int glyph, const RECT& box,
                            COLORREF pen, COLORREF fill, bool hot) {
    LXInstance* in = instance_;
    HDC dc = paint->dc;
    LXCtrlDrawService* theme = ThemeOf(in);
    const uint32_t style = object->editStyle;
    const bool threeD = (style & checkBoxThreeD) != 0;
    // Plain lines serve printing, metafile output without a theme, and a scaled box that is not
    // three-dimensional, the last even when a theme exists.
    const bool plain = in->Flag2(lxFlag2Printing) || (theme == nullptr && RendersMetafile(in)) ||
                       ((style & checkBoxScale) != 0 && !threeD);
    if (plain) {
        HPEN line = CreatePen(PS_SOLID, 1, pen);
        HBRUSH brush = state == checkBoxThird ? static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)) : CreateSolidBrush(fill);
        HGDIOBJ oldPen = SelectObject(dc, line);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Rectangle(dc, box.left, box.top, box.left + glyph, box.top + glyph);
        // Pen and brush are deselected first, because GDI does not delete a pen or brush that is
        // still selected.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        // The third state uses a stock brush, which is not ours to delete.
        if (state != checkBoxThird) DeleteObject(brush);
        DeleteObject(line);
        // Drawn after the rectangle, whose filled inside would cover the mark.
        if (state == checkBoxChecked) DrawCheckMark(dc, RECT{box.left, box.top, box.left + glyph, box.top + glyph}, glyph, pen);
        return;
    }
    if (theme != nullptr) {
        int themed = ThemeState(state, hot);
        SIZE size{glyph, glyph};
        // The size starts as the glyph square and goes in by address, so the box is drawn with the
        // size the theme leaves there.
        theme->GetCheckBoxSize(dc, themed, &size);
        theme->DrawCheckBox(dc, themed, RECT{box.left, box.top, box.left + size.cx, box.top + size.cy});
        return;
    }
    int code = state == checkBoxChecked ? glyphStateChecked : state == checkBoxThird ? glyphStateThird : glyphStateUnchecked;
    // The bitmap is made for this one drawing and deleted below.
    HBITMAP bitmap = shCreateButtonGlyph(glyphCheckBox, code, fill, threeD, glyph);
    shDrawTransparentBitmap(dc, bitmap, box.left, box.top, kGlyphTransparent);
    if (bitmap != nullptr) DeleteObject(bitmap);
}

// Gathers state, font, geometry and colours, then draws background, label and box in that order.
// An item outside the clip region is dropped before its value is fetched.
void CheckBoxStyle::Paint(PaintRecord* paint, int32_t row, const ColumnDefinition* object, const RECT& item,
                          bool highlighted) {
    LXInstance* in = instance_;
    const CheckboxSettings* s = SettingsOf(object);
    if (in == nullptr || paint == nullptr || s == nullptr || !MeetsClip(in, paint, item)) return;
    HDC dc = paint->dc;
    const int state = StateOf(object, ItemValueText(in, row, object->column));
    // Must come before MeasureText, which measures with the font selected in the device context.
    const int lineHeight = SelectItemFont(in, paint, object);
    const int glyph = GlyphSizeFor(in, lineHeight, (object->editStyle & checkBoxScale) != 0);
    const std::u16string text = s->text != nullptr ? s->text : u"";
    const int labelWidth = text.empty() ? 0 : MeasureText(dc, text.c_str(), int32_t(text.size()), false).cx;
    RECT box, label;
    Geometry(object, item, glyph, lineHeight, labelWidth, EvalAttrLong(in, object->alignment), &box, &label);
    const ItemColors colors = ResolveItemColors(in, paint, object, row, highlighted);
    const bool rtl = (object->flags & gobFlagRightToLeft) != 0;
    COLORREF fill;
    // In transparent mode the item's background stays as it is and the fill colour serves only the
    // inside of the box. Otherwise the item is filled before the label is drawn, since FillRect
    // would cover the text.
    if (paint->bkMode == TRANSPARENT) {
        DrawLabel(paint, text, label, rtl);
        fill = highlighted ? GetSysColor(COLOR_HIGHLIGHT) : ResolveColor(in->backgroundColor);
    } else {
        fill = paint->bkColor != kPaintNoColor ? paint->bkColor : ResolveColor(in->backgroundColor);
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc, &item, brush);
        DeleteObject(brush);
        DrawLabel(paint, text, label, rtl);
    }
    // Tested separately, as the item can meet the clip region where its box does not.
    if (MeetsClip(in, paint, box)) {
        const bool hot = ItemIsHot(in, paint, object, row);
        // A box that sticks out of the item is cut at the item's edges.
        bool outside = box.right > item.right || box.bottom > item.bottom || box.left < item.left;
        int saved = 0;
        if (outside && !RendersMetafile(in)) {
            saved = SaveDC(dc);
            IntersectClipRect(dc, item.left, item.top, item.right, item.bottom);
        }
        DrawBox(paint, object, state, glyph, box, colors.text, fill, hot);
        // SaveDC returns a non-zero number on success, so 0 means there is no saved state to
        // restore.
        if (saved != 0) RestoreDC(dc, saved);
    }
    ResetPaintColors(paint);
}

// Moves the current input item to its next value. It works on the item CurrentInputItem finds, not
// on one looked up from the point, and returns 0 on every path.
int CheckBoxStyle::Toggle(int32_t x, int32_t y) {
    int32_t row = -1;
    RECT item{};
    const ColumnDefinition* object = CurrentInputItem(instance_, colStyleCheckbox, &row, &item);
    if (object == nullptr || SettingsOf(object) == nullptr) return 0;
    // The pair (-1, -1) skips the position test, for a toggle without a pointer. Any other point
    // must lie in the item, whose right and bottom edges count as outside.
    if (!(x == -1 && y == -1) && !(x >= item.left && x < item.right && y >= item.top && y < item.bottom)) return 0;
    const char16_t* next = NextValue(object, ItemValueText(instance_, row, object->column));
    // Passes a temporary copy instead of the settings' own string. With no next value nothing is
    // accepted, but the window is still updated.
    if (next != nullptr) AcceptItemValue(instance_, std::u16string(next).c_str());
    UpdateReportWindow(instance_);
    return 0;
}

// Takes no point: it writes the label's rectangle to out and returns 1. Without label text or an
// item rectangle it returns 0 and leaves out untouched.
int CheckBoxStyle::HitTest(int32_t row, const ColumnDefinition* object, RECT* out) {
    const CheckboxSettings* s = SettingsOf(object);
    RECT item{};
    if (instance_ == nullptr || s == nullptr || s->text == nullptr || s->text[0] == 0 || out == nullptr ||
        GetObjectRectInRow(instance_, &item, row, object, false) == 0)
        return 0;
    // No paint is under way here, so line height and text width come from ItemMeasure, not from a
    // paint's device context.
    ItemMeasure measure(instance_, object);
    const int glyph = GlyphSizeFor(instance_, measure.LineHeight(), (object->editStyle & checkBoxScale) != 0);
    RECT box;
    Geometry(object, item, glyph, measure.LineHeight(), measure.Width(s->text), EvalAttrLong(instance_, object->alignment),
             &box, out);
    return 1;
}

// The focus frame goes round the label when there is text, through HitTest, and otherwise round
// the box itself.
int CheckBoxStyle::FocusRect(int32_t row, const ColumnDefinition* object, RECT* out) {
    const CheckboxSettings* s = SettingsOf(object);
    RECT item{};
    if (instance_ == nullptr || s == nullptr || out == nullptr ||
        GetObjectRectInRow(instance_, &item, row, object, false) == 0)
        return 0;
    if (s->text != nullptr && s->text[0] != 0) return HitTest(row, object, out);
    ItemMeasure measure(instance_, object);
    const int glyph = GlyphSizeFor(instance_, measure.LineHeight(), (object->editStyle & checkBoxScale) != 0);
    RECT label;
    // Label width 0 lets a centred box be found where it is painted; out receives the box, and the
    // label is ignored.
    Geometry(object, item, glyph, measure.LineHeight(), 0, EvalAttrLong(instance_, object->alignment), out, &label);
    *out = RECT{out->left - 1, out->top - 1, out->right + 1, out->bottom + 1};  // clear of the box's edge
    return 1;
}

// Invalidates only what a change of state or focus touches, so the label's text is not repainted
// for it. It needs the screen renderer and does nothing without one.
void CheckBoxStyle::InvalidateBox(const RECT& item, const ColumnDefinition* object, bool withFrame) {
    LXInstance* in = instance_;
    const CheckboxSettings* s = SettingsOf(object);
    if (in == nullptr || s == nullptr || in->screenRenderer == nullptr) return;
    ItemMeasure measure(in, object);
    const int glyph = GlyphSizeFor(in, measure.LineHeight(), (object->editStyle & checkBoxScale) != 0);
    const std::u16string text = s->text != nullptr ? s->text : u"";
    RECT box, label;
    Geometry(object, item, glyph, measure.LineHeight(), measure.Width(text), EvalAttrLong(in, object->alignment), &box,
             &label);
    HWND window = in->window;
    if (withFrame && !text.empty()) {
        // Four strips one pixel wide form the frame just outside the label: for a label from 118
        // to 158 the left one covers pixel 117 and the right one pixel 158.
        const RECT strips[4] = {{label.left - 1, label.top - 1, label.right + 1, label.top},
                                {label.left - 1, label.bottom, label.right + 1, label.bottom + 1},
                                {label.left - 1, label.top, label.left, label.bottom},
                                {label.right, label.top, label.right + 1, label.bottom}};
        for (const RECT& r : strips) in->screenRenderer->InvalidateRect(window, &r, FALSE);
    }
    RECT square{box.left + 1, box.top + 1, box.left + 1 + glyph, box.top + 1 + measure.LineHeight()};
    in->screenRenderer->InvalidateRect(window, &square, FALSE);
}
