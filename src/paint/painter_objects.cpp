// What the painter's object visits share: culling by the update area grown
// by a border, the border itself, the background and text colour of an
// object, the fitting of text to its rectangle, the text output, and the
// empty frame of objects whose server does not exist here.
#include "definition/selection_list.h"
#include "core/instance.h"
#include "core/units.h"
#include "expression/attr_eval.h"
#include "objects/gob.h"
#include "objects/gob_groups.h"
#include "paint/accent_helper.h"
#include "paint/draw_helpers.h"
#include "paint/gdi_cache.h"
#include "paint/paint_record.h"
#include "paint/band_regions.h"
#include "paint/painter.h"
#include "paint/rendering_engine.h"
#include "paint/text_services.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

// The drawing flag of justified text (shared with the text output).
constexpr UINT kJustify = 0x1000;

// Tells whether the object can be skipped. The rectangle is first grown by its border, so an
// object whose border alone reaches the update area is still painted. An update region decides by
// itself; the window's edges are compared only when there is none.
bool LXPainter::Culled(const RECT& rc, int border) const {
    // A metafile copy takes the whole picture, whatever part of the window is visible or due for
    // repainting.
    if (in_->Flag3(lxFlag3MetafileCopy)) return false;
    RECT outer = LXPaintAccentHelper::BorderOuterRect(in_, border, rc);
    if (paint_->updateRegion != nullptr) return RectInRegion(paint_->updateRegion, &outer) == FALSE;
    // Without a window size there are no edges to compare with, so the object counts as visible.
    if (in_->clientWidth <= 0 || in_->clientHeight <= 0) return false;
    return outer.bottom < 0 || outer.top > LayoutAreaBottom(in_) || outer.right < 0 || outer.left > in_->clientWidth;
}

void LXPainter::DrawBorderOf(const RECT& rc, int border, const RECT* exclusion) {
    LXPaintAccentHelper::DrawBorder(in_, paint_, object_, rc, border, exclusion);
}

// The record's bkMode mirrors the mode set in the DC, which saves repeated calls; both must change
// together.
void LXPainter::ApplyBackground(const BackgroundPair* background) {
    if (background != nullptr && (background->mode != nullptr || background->color != nullptr)) {
        SetBackground(in_, background, paint_);
    } else if (paint_->bkMode != TRANSPARENT) {
        SetBkMode(paint_->dc, TRANSPARENT);
        paint_->bkMode = TRANSPARENT;
    }
    // The row's highlight is already filled, and an opaque text background would cover it.
    if (selected_ && paint_->bkMode != TRANSPARENT) {
        SetBkMode(paint_->dc, TRANSPARENT);
        paint_->bkMode = TRANSPARENT;
    }
}

// Must run after ApplyBackground: for a marked object it replaces the background set there with
// opaque black.
void LXPainter::ApplyTextColor(AttrExpr* color, uint32_t formatColor, bool* marked) {
    const bool isMarked = object_ != nullptr && IsObjectSelected(in_, object_, row_);
    if (marked != nullptr) *marked = isMarked;
    // The first that applies wins: marked object, selected row, format colour, then the object's
    // own expression. A format colour of 0 means none, so black cannot be asked for that way.
    uint32_t colour = isMarked       ? 0xFFFFFFu
                      : selected_    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                      : formatColor != 0 ? formatColor
                                     : uint32_t(EvalAttrLong(in_, color));
    SetTextColor(in_, colour, paint_);
    if (isMarked) {
        // An item of the object selection: white on black.
        if (paint_->bkColor != 0) {
            ::SetBkColor(paint_->dc, 0);
            paint_->bkColor = 0;
        }
        if (paint_->bkMode != OPAQUE) {
            SetBkMode(paint_->dc, OPAQUE);
            paint_->bkMode = OPAQUE;
        }
    }
}

// Also leaves the font selected in the DC, which callers rely on when they measure text next.
int32_t LXPainter::SelectedLineHeight(FontRecord* font) {
    if (font != nullptr) {
        GetFont(in_, font, paint_, false, false);
        const FontCacheEntry* entry = FontEntryOf(font);
        if (entry != nullptr && entry->lineHeight > 0) return entry->lineHeight;
    }
    return LineHeight(paint_->dc);
}

UINT LXPainter::FitLines(UINT flags, const RECT& rc, int32_t lineHeight) const {
    if ((flags & DT_WORDBREAK) == 0 || lineHeight <= 0) return flags;
    // Wrapping needs room for one and a half lines. With a line height of 16, a rectangle 24 high
    // keeps it (48 >= 48) and one 23 high becomes a single line (46 < 48).
    if (2 * int64_t(rc.bottom - rc.top) >= 3 * int64_t(lineHeight)) return flags;
    flags = (flags & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE;
    // DT_VCENTER works only together with DT_SINGLELINE, which was set just above.
    if (in_->Flag2(lxFlag2Printing)) flags |= DT_VCENTER;
    return flags;
}

// Measures with the font selected in the DC, so that must be the object's font by now. Text
// holding a line break is returned as it is.
std::u16string LXPainter::FitNumberText(const std::u16string& text, const RECT& rc, UINT flags) const {
    const int32_t width = rc.right - rc.left;
    if (text.empty() || width <= 0 || text.find(u'\n') != std::u16string::npos) return text;
    HDC dc = paint_->dc;
    SIZE size{};
    if (!GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size) || size.cx <= width) return text;
    // Words that wrap onto lines of their own keep every digit.
    if ((flags & DT_WORDBREAK) != 0 && (flags & DT_SINGLELINE) == 0 && text.find(u' ') != std::u16string::npos) {
        bool fits = true;
        // Each word is measured alone; the empty stretches between neighbouring spaces are
        // skipped.
        for (size_t start = 0; start <= text.size() && fits;) {
            size_t end = text.find(u' ', start);
            if (end == std::u16string::npos) end = text.size();
            SIZE word{};
            if (end > start && GetTextExtentPoint32W(dc, text.c_str() + start, int(end - start), &word))
                fits = word.cx <= width;
            start = end + 1;
        }
        if (fits) return text;
    }
    SIZE mark{};
    if (!GetTextExtentPoint32W(dc, u"#", 1, &mark) || mark.cx <= 0) return std::u16string(1, u'#');
    // As many marks as fit whole, but at least one: a width of 50 with marks 8 wide gives 6.
    return std::u16string(size_t(std::max<int32_t>(width / mark.cx, 1)), u'#');
}

void LXPainter::DrawObjectString(const std::u16string& text, RECT rc, UINT flags, bool fillFirst) {
    HDC dc = paint_->dc;
    // Filling comes before the test for empty text, so an empty value still shows its background.
    // The mode then stays transparent for whatever is drawn next.
    if (fillFirst && paint_->bkMode == OPAQUE) {
        HBRUSH brush = CreateSolidBrush(ResolveColor(paint_->bkColor));
        HGDIOBJ old = SelectObject(dc, brush);
        PatBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, PATCOPY);
        SelectObject(dc, old);
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        paint_->bkMode = TRANSPARENT;
    }
    if (text.empty()) return;
    UINT format = flags & ~kJustify;
    // Justified lines and turned text have their own output.
    const int32_t escapement = paint_->font != nullptr ? paint_->font->logFont.lfEscapement : 0;
    // The escapement is in tenths of a degree, so 900 is a quarter turn, while 3600 is a full turn
    // and counts as upright.
    if ((flags & kJustify) != 0 || escapement % 3600 != 0) {
        const int32_t alignment = (flags & kJustify) != 0 ? 3 : (flags & DT_RIGHT) != 0 ? 1 : (flags & DT_CENTER) != 0 ? 2 : 0;
        DrawObjectTextIn(dc, text, rc, format, alignment, escapement);
        return;
    }
    if (in_->screenRenderer != nullptr) {
        in_->screenRenderer->DrawText(dc, text.c_str(), int(text.size()), &rc, format);
    } else {
        DrawTextChecked(nullptr, dc, text.c_str(), int(text.size()), &rc, format);
    }
}

// Returns 0 only when there is no object; a culled one still returns 1.
int LXPainter::EmptySite(int border) {
    if (object_ == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    if (Culled(rc, border)) return 1;
    DrawBorderOf(rc, border);
    // Where the server would draw the object: an empty frame.
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FrameRect(paint_->dc, &rc, frame);
    DeleteObject(frame);
    return 1;
}
