/*
 * Turns a font attribute group into the LOGFONTW that GDI takes, with its values read for the
 * current row. FontValuesToLogFont starts from a zeroed structure, fills in the face, family and
 * pitch, then resolves the height from points or report units. Its result comes from
 * FontHasExpressions, so the caller learns whether the font depends on the row.
 */
#include "objects/font_values.h"

#include <algorithm>

#include "core/instance.h"
#include "core/units.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "objects/gob_groups.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"

namespace {

// Falls back to 96 when no usable resolution is known, as with the 0 passed for a null instance.
int Dpi(int value) {
    return value > 0 ? value : 96;
}

}  // namespace

bool FontHasExpressions(const FontRecord* f) {
    if (f == nullptr) {
        return false;
    }
    for (const AttrExpr* v : {f->charset, f->face, f->family, f->height, f->italic, f->pitch, f->strikethrough,
                              f->weight, f->width, f->underline, f->orientation, f->escapement}) {
        if (v != nullptr && v->tree != nullptr) {
            return true;
        }
    }
    return false;
}

bool FontValuesToLogFont(LXInstance* instance, const FontRecord* font, LOGFONTW* out, HDC dc) {
    *out = LOGFONTW{};
    if (font == nullptr) {
        return false;
    }
    out->lfCharSet = BYTE(EvalAttrLongRaw(instance, font->charset));
    const char16_t* face = nullptr;
    if (font->face != nullptr) {
        face = font->face->tree != nullptr ? EvalAttrString(instance, font->face) : font->face->textConstant;
    }
    // Copies at most LF_FACESIZE - 1 characters so that the terminator still fits; a missing face
    // leaves an empty name.
    size_t n = 0;
    for (; face != nullptr && face[n] != 0 && n + 1 < size_t(LF_FACESIZE); ++n) {
        out->lfFaceName[n] = face[n];
    }
    out->lfFaceName[n] = 0;

    BYTE pitchAndFamily = 0;
    // Family and pitch use separate bits of one byte, so the pitch is ORed in afterwards; an
    // unlisted code leaves its bits 0.
    switch (EvalAttrLongRaw(instance, font->family)) {
    case 1: pitchAndFamily = FF_ROMAN; break;
    case 2: pitchAndFamily = FF_SWISS; break;
    case 3: pitchAndFamily = FF_MODERN; break;
    case 4: pitchAndFamily = FF_SCRIPT; break;
    case 5: pitchAndFamily = FF_DECORATIVE; break;
    default: break;
    }
    switch (EvalAttrLongRaw(instance, font->pitch)) {
    case 1: pitchAndFamily |= FIXED_PITCH; break;
    case 2: pitchAndFamily |= VARIABLE_PITCH; break;
    default: break;
    }
    out->lfPitchAndFamily = pitchAndFamily;

    int32_t height = EvalAttrLongRaw(instance, font->height);
    if (height == 0 && instance != nullptr) {
        height = -kDefaultFontPoints;  // no height of its own: the default size, zoomed as any other
    }
    if (height < 0) {
        bool screen = instance == nullptr || instance->Flag3(lxFlag3MetafileCopy) || dc == nullptr;
        int dpi = screen ? Dpi(instance != nullptr ? instance->screenPixelsPerInchY : 0)
                         : Dpi(GetDeviceCaps(dc, LOGPIXELSY));
        // 10 points at 96 dpi give -13; a zoom of 150 makes that -19 (from -19.5), and a preview
        // zoom of 50 then -9. The sign must stay negative: GDI reads a negative height as
        // character height and a positive one as cell height.
        long long h = -(long long)MulDiv(-height, dpi, 72);
        if (instance != nullptr && instance->zoom != 0) {
            h = h * instance->zoom / 100;
        }
        if (instance != nullptr && instance->Flag2(lxFlag2PrintPreview) && instance->previewZoom != 0) {
            h = h * instance->previewZoom / 100;
        }
        out->lfHeight = LONG(std::clamp<long long>(h, INT32_MIN + 1, INT32_MAX));
    } else if (height > 0) {
        out->lfHeight = UnitsToPixelsY(instance, height);
    }
    out->lfItalic = BYTE(EvalAttrLongRaw(instance, font->italic));
    out->lfStrikeOut = BYTE(EvalAttrLongRaw(instance, font->strikethrough));
    out->lfUnderline = BYTE(EvalAttrLongRaw(instance, font->underline));
    out->lfWeight = EvalAttrLongRaw(instance, font->weight);
    out->lfWidth = EvalAttrLongRaw(instance, font->width);
    out->lfEscapement = EvalAttrLongRaw(instance, font->escapement);
    out->lfOrientation = EvalAttrLongRaw(instance, font->orientation);
    return FontHasExpressions(font);
}
