// The painter's drawing of lines, rectangles, round rectangles, ellipses and
// buttons: pens, brushes and backgrounds through the report's caches, the
// outline and fill of the shapes, and a button's face, picture (a file, or
// the built-in picture of its action), caption and raised edge.
#include "data/table_data.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "core/window_codes.h"
#include "core/units.h"
#include "definition/band_definition.h"
#include "objects/button.h"
#include "objects/groupbox.h"
#include "objects/gob_common.h"
#include "objects/line.h"
#include "objects/rect.h"
#include "paint/accent_helper.h"
#include "paint/ctrl_draw_service.h"
#include "paint/draw_helpers.h"
#include "paint/edit_style_parts.h"
#include "paint/gdi_cache.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/report_geometry.h"
#include "paint/picture_draw.h"
#include "paint/text_services.h"
#include "platform/shr/image_cache.h"
#include "platform/win/button_glyphs.h"
#include "platform/win/gdi.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"
#include "resources/bitmaps.h"

#include <algorithm>

namespace {

// Selects the record's pen, keeping its cache entry with the record.
void SelectRecordPen(LXInstance* in, PenRecord* pen, PaintRecord* paint) {
    // The cache entry travels both ways: the one remembered in the record goes in, and whatever
    // SelectPen leaves in attributes.entry is stored back for the next paint. Without the
    // write-back a changed entry would be lost.
    PenAttributes attributes{pen->style, pen->width, pen->color, static_cast<PenCacheEntry*>(pen->cachedPen)};
    SelectPen(in, &attributes, paint, false);
    pen->cachedPen = attributes.entry;
}

void SelectRecordBrush(LXInstance* in, BrushRecord* brush, PaintRecord* paint) {
    BrushAttributes attributes{brush->color, brush->hatch, static_cast<BrushCacheEntry*>(brush->cachedBrush)};
    SelectBrush(in, &attributes, paint);
    brush->cachedBrush = attributes.entry;
}

bool IsExpression(const AttrExpr* value) {
    return value != nullptr && value->tree != nullptr;
}

}  // namespace

// Whether the row is painted in pane 0 or another pane decides the conversion, so x stays in the
// object's own coordinates until here.
int32_t LXPainter::WindowX(int32_t x) const {
    return ObjectXToWindow(in_, paint_->pane != 0, x, true);
}

// y counts from the top of the band, so bandY is added before the conversion.
int32_t LXPainter::WindowY(int32_t y) const {
    return ObjectYToWindow(in_, windowBand_, paint_->bandY + y, true);
}

int LXPainter::VisitLine(LXLineGob* gob) {
    LineDefinition* r = gob->record();
    if (r == nullptr) return 0;
    int32_t x1 = GobValuePixels(in_, r->x1);
    int32_t y1 = GobValuePixels(in_, r->y1);
    int32_t x2 = GobValuePixels(in_, r->x2);
    int32_t y2 = GobValuePixels(in_, r->y2);
    // A sliding line moves as a whole: its left (or top) end slides, the
    // other end follows by the same amount.
    if ((r->flags & gobFlagSlideLeft) != 0) {
        // The smaller x is the left end whichever way the line was defined. With x1 = 50, x2 = 20
        // and a slid position of 5, dx is -15 and the ends become 35 and 5, so length and slope
        // are kept.
        int32_t dx = ObjectSlideLeftX(in_, r, paint_, row_) - std::min(x1, x2);
        x1 += dx;
        x2 += dx;
    }
    if ((r->flags & (gobFlagSlideUpAllAbove | gobFlagSlideUpDirectlyAbove)) != 0) {
        int32_t dy = ObjectSlideUpY(in_, r, paint_, row_) - std::min(y1, y2);
        y1 += dy;
        y2 += dy;
    }
    x1 = WindowX(x1);
    y1 = WindowY(y1);
    x2 = WindowX(x2);
    y2 = WindowY(y2);
    // Ordered and widened by one pixel, because a level or upright line would otherwise give a box
    // of no height or width to the culling test.
    RECT box{std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    if (Culled(box, 0)) return 1;
    SelectRecordPen(in_, &r->pen, paint_);
    SetBackground(in_, &r->background, paint_);
    MoveToEx(paint_->dc, x1, y1, nullptr);
    LineTo(paint_->dc, x2, y2);
    return 1;
}

// Shared by the rectangle, round rectangle and ellipse visits. GDI outlines with the selected pen
// and fills with the selected brush, so both are selected before the drawing call; the background
// is set too, since it shows in the gaps of hatched brushes and styled pens. The corner sizes are
// read for shapeRoundRect alone, and the other callers leave them out.
int LXPainter::DrawShape(PenRecord* pen, BrushRecord* brush, const BackgroundPair* background, int shape,
                         AttrExpr* cornerWidth, AttrExpr* cornerHeight) {
    RECT rc = ObjectWindowRect();
    if (Culled(rc, 0)) return 1;
    SelectRecordPen(in_, pen, paint_);
    SetBackground(in_, background, paint_);
    SelectRecordBrush(in_, brush, paint_);
    HDC dc = paint_->dc;
    switch (shape) {
    case shapeRoundRect:
        // RoundRect takes the full width and height of the corner ellipse, not radii: a width of
        // 20 rounds 10 pixels at each side.
        RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, GobValuePixels(in_, cornerWidth),
                  GobValuePixels(in_, cornerHeight));
        break;
    case shapeEllipse: Ellipse(dc, rc.left, rc.top, rc.right, rc.bottom); break;
    default: Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom); break;
    }
    return 1;
}

int LXPainter::VisitRect(LXRectGob* gob) {
    RectDefinition* r = gob->record();
    return r != nullptr ? DrawShape(&r->pen, &r->brush, &r->background, shapeRectangle) : 0;
}

int LXPainter::VisitRoundRect(LXRoundRectGob* gob) {
    RectDefinition* r = gob->record();
    return r != nullptr ? DrawShape(&r->pen, &r->brush, &r->background, shapeRoundRect, r->ellipseWidth, r->ellipseHeight)
                        : 0;
}

int LXPainter::VisitEllipse(LXEllipseGob* gob) {
    EllipseDefinition* r = gob->record();
    return r != nullptr ? DrawShape(&r->pen, &r->brush, &r->background, shapeEllipse) : 0;
}

// Draws from back to front: face, picture, disabled look, caption, focus frame, edge. Returns 1
// when the button was drawn and 0 when it was left out, which includes a culled one.
int LXPainter::VisitButton(LXButtonGob* gob) {
    ButtonDefinition* r = gob->record();
    if (r == nullptr) return 0;
    // Printed and previewed only when the report asks for its buttons there.
    if (in_->Flag2(lxFlag2Printing) && !in_->Flag4(lxFlag4PrintButtons)) return 0;
    if (in_->Flag2(lxFlag2PrintPreview) && !in_->Flag4(lxFlag4PreviewButtons)) return 0;
    RECT rc = ObjectWindowRect();
    if (Culled(rc, 0)) return 0;
    HDC dc = paint_->dc;
    const bool enabled = (r->buttonFlags & buttonFlagEnabled) != 0;
    // The report window's pressed button in this row has the focus look
    // while the report has the focus, and is drawn pressed while it is held
    // down with the pointer over it.
    const bool onScreen = !in_->Flag2(lxFlag2Printing) && !in_->Flag2(lxFlag2PrintPreview);
    // One definition serves all rows, so the row is compared as well; otherwise the button would
    // look focused in each row that shows it.
    const bool focused = enabled && onScreen && in_->Flag2(lxState2HasFocus) && in_->pressedButton == r &&
                         in_->pressedButtonRow == row_;
    const bool pressed = focused && Services().buttonHeldDown(in_);
    // The insets are applied twice, once for the face and again for the content. With insets of 2,
    // a button of 0,0,100,30 has the face 2,2,98,28 and the content 4,4,96,26; pressed, they
    // become 4,4,100,30 and 6,6,98,28, moved but not resized.
    const RECT insets = LXPaintAccentHelper::BorderInsets(in_, borderKindButtonFace);
    RECT face{rc.left + insets.left, rc.top + insets.top, rc.right - insets.right, rc.bottom - insets.bottom};
    RECT content{face.left + insets.left, face.top + insets.top, face.right - insets.right, face.bottom - insets.bottom};
    // Pressed, the picture and the caption move down and right by the inset.
    RECT pressedFace{face.left + insets.left, face.top + insets.top, face.right + insets.left, face.bottom + insets.top};
    RECT pressedContent{content.left + insets.left, content.top + insets.top, content.right + insets.left,
                        content.bottom + insets.top};
    if (r->font != nullptr) GetFont(in_, r->font, paint_, false, false);

    // The face: the background colour when one is given, else the button
    // face; a transparent background leaves what lies below.
    if (r->background.mode != nullptr || r->background.color != nullptr) {
        // Both branches leave the mode and colour in the paint record as well as in the DC; the
        // opaque test and the fill below read them from the record.
        SetBackground(in_, &r->background, paint_);
    } else {
        SetBkMode(dc, OPAQUE);
        paint_->bkMode = OPAQUE;
        ::SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        paint_->bkColor = GetSysColor(COLOR_BTNFACE);
    }
    LXCtrlDrawService* theme = ThemeOf(in_);
    // Taken now, because the caption step sets bkMode to TRANSPARENT and the disabled caption
    // still needs to know whether a face was painted.
    const bool opaque = paint_->bkMode != TRANSPARENT;
    if (opaque) {
        if (theme == nullptr) {
            // The fill covers the whole rectangle, not just the face. The old brush is selected
            // back first, since a GDI object must not be deleted while a DC holds it.
            HBRUSH brush = CreateSolidBrush(ResolveColor(paint_->bkColor));
            HGDIOBJ old = SelectObject(dc, brush);
            PatBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, PATCOPY);
            SelectObject(dc, old);
            DeleteObject(brush);
        } else {
            // Hot while the pointer is over this button in this row and pane.
            const bool hot = onScreen && theme->hotObject == r && theme->hotRow == row_ && theme->hotPane == paint_->pane;
            // The first match wins: a disabled button under the pointer gets 4, and a pressed one
            // gets 3 although it is also hot.
            const int state = !enabled ? 4 : pressed ? 3 : hot ? 2 : 1;
            theme->DrawPushButton(dc, state, rc);
            RECT themed{};
            // The theme's content rectangle replaces all four, so a pressed themed button no
            // longer shifts its picture and caption. If the call gives none, the inset rectangles
            // stay in use.
            if (theme->GetPushButtonContentRect(dc, state, rc, &themed))
                face = content = pressedFace = pressedContent = themed;
        }
    }

    // The picture.
    bool picture = false;
    const RECT at = pressed ? pressedFace : face;
    const int32_t action = EvalAttrLong(in_, r->action);
    if ((r->buttonFlags & buttonFlagDefaultPicture) != 0) {
        // Both bitmaps belong to this block. The stretched one is deleted after its DC has let go
        // of it, and picture stays false if either step fails, so no disabled look is laid over a
        // missing picture.
        if (HBITMAP bitmap = LoadResourceBitmap(ButtonDefaultPicture(action), true)) {
            if (HBITMAP stretched = shStretchBitmap(bitmap, at.right - at.left, at.bottom - at.top)) {
                HDC source = CreateCompatibleDC(nullptr);
                HGDIOBJ old = SelectObject(source, stretched);
                BitBlt(dc, at.left, at.top, at.right - at.left, at.bottom - at.top, source, 0, 0, SRCCOPY);
                SelectObject(source, old);
                DeleteDC(source);
                DeleteObject(stretched);
                picture = true;
            }
            DeleteObject(bitmap);
        }
    } else if (r->filename != nullptr) {
        // The handle stays in the definition between paints, so a fixed picture is loaded once. A
        // failed load stores null and is tried again at the next paint.
        auto image = static_cast<shImageHandle>(r->cachedPicture);
        if (image == nullptr) {
            image = shImageLoad(GobValueText(in_, r->filename, row_), r->page != nullptr ? EvalAttrLong(in_, r->page) : 0);
            r->cachedPicture = const_cast<shImage*>(image);
        }
        if (image != nullptr) {
            PictureLook look;
            // DrawPicture reduces this to whole quarter turns: -90 counts as 270, and 100 as 90.
            look.rotation = r->rotation != nullptr ? EvalAttrLong(in_, r->rotation) : 0;
            look.keyed = r->transparentColor != nullptr;
            look.key = look.keyed ? ResolveColor(uint32_t(EvalAttrLong(in_, r->transparentColor))) : 0;
            DrawPicture(dc, *image, at, look);
            picture = true;
        }
        // A picture named by an expression is loaded for each paint.
        if (IsExpression(r->filename) || IsExpression(r->page) || IsExpression(r->rotation) ||
            IsExpression(r->transparentColor)) {
            // The handle is kept per definition, not per row, so the next row would otherwise show
            // this row's picture. The field is cleared with the release, so that no later paint
            // uses the released handle.
            shImageRelease(image);
            r->cachedPicture = nullptr;
        }
    }
    // Using face is enough here: pressed implies enabled, so a disabled picture was drawn in the
    // unshifted face. It comes before the caption, which has its own disabled look.
    if (picture && !enabled) shDrawDisabledLook(dc, face);

    // The caption.
    SetTextColor(in_, selected_ ? GetSysColor(COLOR_HIGHLIGHTTEXT) : uint32_t(EvalAttrLong(in_, r->color)), paint_);
    const std::u16string caption = GobValueText(in_, r->text, row_);
    const UINT format = ButtonTextFormat(EvalAttrLong(in_, r->htextalign), EvalAttrLong(in_, r->vtextalign));
    if (opaque) {
        // From here the text must not paint its background over the picture. The record is changed
        // along with the DC so that the two agree.
        SetBkMode(dc, TRANSPARENT);
        paint_->bkMode = TRANSPARENT;
    }
    if (!caption.empty()) {
        // A disabled button with a transparent background skips the embossing and gets its caption
        // in the ordinary text colour.
        if (opaque && !enabled) {
            // Disabled: an embossed caption, white and shifted, then grey.
            RECT shifted{content.left + 2, content.top + 2, content.right + 2, content.bottom + 2};
            SetTextColor(in_, 0xFFFFFF, paint_);
            DrawTextW(dc, caption.c_str(), -1, &shifted, format);
            SetTextColor(in_, GetSysColor(COLOR_GRAYTEXT), paint_);
            DrawTextW(dc, caption.c_str(), -1, &content, format);
        } else {
            DrawObjectString(caption, pressed ? pressedContent : content, format, false);
        }
    }
    if (focused) DrawFocusFrame(in_, dc, pressed ? pressedContent : content);
    // With a theme no edge is added here, as DrawPushButton has already drawn an opaque button
    // whole.
    if (theme == nullptr) DrawBorderOf(face, pressed ? borderKindButtonPressed : borderKindButtonFace);
    return 1;
}
