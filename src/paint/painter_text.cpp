// The painter's text objects and computed fields: the text in the object's
// rectangle with its alignment (one line when the rectangle is lower than
// one and a half lines), background and colour, the border around it, and a
// computed field of the bitmap type drawn as the picture its value names.
#include <string>

#include "core/instance.h"
#include "core/units.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_common.h"
#include "objects/text.h"
#include "paint/animations.h"
#include "paint/accent_helper.h"
#include "paint/ctrl_draw_service.h"
#include "paint/edit_style_parts.h"
#include "paint/gdi_cache.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/picture_draw.h"
#include "paint/shown_text.h"
#include "platform/shr/image_cache.h"
#include "platform/shr/pool.h"
#include "platform/win/gdi.h"
#include "styles/grid_interaction.h"

namespace {

constexpr UINT kJustify = 0x1000;

UINT AlignmentFlags(int32_t alignment) {
    switch (alignment) {
    case 1: return DT_RIGHT;
    case 2: return DT_CENTER;
    case 3: return kJustify;
    default: return DT_LEFT;
    }
}

bool HasEscapement(LXInstance* in, FontRecord* font) {
    return font != nullptr && font->escapement != nullptr && EvalAttrLong(in, font->escapement) != 0;
}

// The themed frame of an edit-like item (border kind 5 while themes are on)
// one pixel outside the rectangle.
void ThemedEditFrame(LXInstance* in, HDC dc, int state, const RECT& rc) {
    if (LXCtrlDrawService* theme = ThemeOf(in))
        theme->DrawEditFrame(dc, state, RECT{rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1});
}

}  // namespace

int LXPainter::VisitText(LXTextGob* gob) {
    TextDefinition* r = gob->record();
    if (r == nullptr || r->kind != gobText) return 0;
    RECT rc = ObjectWindowRect();
    const int border = EvalAttrLong(in_, r->border);
    if (!HasEscapement(in_, r->font) && Culled(rc, border)) return 0;
    const int32_t lineHeight = SelectedLineHeight(r->font);
    ApplyBackground(&r->background);
    ApplyTextColor(r->color, 0, nullptr);
    UINT flags = AlignmentFlags(EvalAttrLong(in_, r->alignment));
    // '&' marks an accelerator in a text object.
    if (2 * int64_t(rc.bottom - rc.top) >= 3 * int64_t(lineHeight)) {
        flags |= DT_WORDBREAK;
    } else {
        flags |= DT_SINGLELINE | (in_->Flag2(lxFlag2Printing) ? DT_VCENTER : 0);
    }
    if (in_->Flag2(lxFlag2Printing) && border == 0 && (in_->flags1 & lxFlag1PrintClipText) == 0 &&
        IsFreeFormProcessing(in_) != 0)
        flags |= DT_NOCLIP;
    if ((r->flags & gobFlagRightToLeft) != 0) flags |= DT_RTLREADING;
    DrawObjectString(GobValueText(in_, r->text, row_), rc, flags, true);
    DrawBorderOf(rc, border);
    return 1;
}

int LXPainter::VisitCompute(LXComputeGob* gob) {
    ComputeDefinition* r = gob->record();
    if (r == nullptr) return 0;
    RECT rc = ObjectWindowRect();
    const int border = EvalAttrLong(in_, r->border);
    if (!HasEscapement(in_, r->font) && Culled(rc, border)) return 0;
    const bool names = in_->Flag2(lxFlag2ShowDefinition);
    const bool picture = !names && r->expression != nullptr && r->expression->tree != nullptr &&
                         ExprResultType(r->expression->tree) == exprBitmap;
    if (picture) {
        // The value names a picture file.
        char16_t* name = EvalExprAsText(in_, r->expression);
        if (name != nullptr) {
            if (shImageHandle image = shImageLoad(name)) {
                shImageHandle frame = nullptr;
                DrawPicture(paint_->dc, *AnimatedFrameOf(in_, r, row_, name, image, &frame), rc, PictureLook{});
                shImageRelease(frame);
                shImageRelease(image);
            }
            shPoolFree(in_->pool, name);
        }
        DrawBorderOf(rc, border);
        return 1;
    }
    const int32_t lineHeight = SelectedLineHeight(r->font);
    ApplyBackground(&r->background);
    uint32_t formatColor = 0;
    std::u16string text = ShownComputeText(in_, object_, -1, &formatColor);
    ApplyTextColor(r->color, formatColor, nullptr);
    // '&' shows as typed in a computed field.
    UINT flags = DT_NOPREFIX | DT_WORDBREAK | AlignmentFlags(EvalAttrLong(in_, r->alignment));
    flags = FitLines(flags, rc, lineHeight);
    if (names) flags = (flags & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE;
    if ((r->flags & gobFlagRightToLeft) != 0) flags |= DT_RTLREADING;
    if (ThemeOf(in_) != nullptr && border == borderKindLowered) {
        ThemedEditFrame(in_, paint_->dc, 6, rc);
    } else {
        DrawBorderOf(rc, border);
    }
    if (!names && r->expression != nullptr && r->expression->tree != nullptr) {
        const ExprType type = ExprResultType(r->expression->tree);
        if (type == exprNumber || type == exprDecimal) text = FitNumberText(text, rc, flags);
    }
    DrawObjectString(text, rc, flags, true);
    return 1;
}
