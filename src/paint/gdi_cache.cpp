/*
 * Turns font, brush and pen attributes into GDI objects, selects them into a paint's device and
 * keeps them for reuse in three linked lists on the instance. A selection evaluates the
 * attributes, looks for a list entry with the same values, appends one if there is none, and
 * creates the GDI handle when it is first needed. The attribute record keeps a counted pointer to
 * its entry, and the PaintRecord notes what is current so that a repeated selection can return
 * early. Freeing the cache deletes handles but leaves the entries, which get new handles at their
 * next selection.
 */
#include "paint/gdi_cache.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "core/instance.h"
#include "core/units.h"
#include "objects/font_values.h"
#include "objects/gob_groups.h"
#include "paint/paint_record.h"
#include "platform/shr/pool.h"
#include "platform/win/gdiconst.h"

namespace {

// A flag carried inside a colour value: SetBackground treats a background colour with this bit as
// transparent whatever the mode says.
constexpr uint32_t kTransparentBit = 0x20000000u;

// A holder with a tree is computed, so its value may differ at the next selection and the early
// returns must not be taken for it.
bool IsExpression(const AttrExpr* holder) {
    return holder != nullptr && holder->tree != nullptr;
}

// The fallback keeps the divisions by this value from dividing by zero.
int Dpi(int value) {
    return value > 0 ? value : 96;
}

bool IsPrinterDevice(HDC dc) {
    if (dc == nullptr) {
        return false;
    }
    int technology = GetDeviceCaps(dc, TECHNOLOGY);
    return technology == DT_RASPRINTER || technology == DT_PLOTTER;
}

bool Previewing(const LXInstance* in) {
    return in->Flag2(lxFlag2PrintPreview);
}

bool Zoomed(const LXInstance* in) {
    // Both 0 and 100 mean unzoomed. The preview zoom counts only while previewing.
    if (in->zoom != 0 && in->zoom != 100) {
        return true;
    }
    return Previewing(in) && in->previewZoom != 0 && in->previewZoom != 100;
}

bool MetafileOutput(const LXInstance* in) {
    return in->Flag3(lxFlag3MetafileCopy);
}

// The report's printer for measuring: the one it names, else the default.
HDC OpenReportPrinterDC(const LXInstance* in) {
    const char16_t* name = in->currentPrinterName != nullptr ? in->currentPrinterName : in->printerName;
    return CreateDCW(u"WINSPOOL", name, nullptr, nullptr);
}

// The average character width of a font record made for a device.
int AverageWidthOn(HDC dc, const LOGFONTW& lf) {
    HFONT font = CreateFontIndirectW(&lf);
    if (font == nullptr) {
        return 0;
    }
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The old font goes back first, because a font must not be deleted while it is selected.
    SelectObject(dc, old);
    DeleteObject(font);
    return tm.tmAveCharWidth;
}

// FONT.BIAS: the extra space per character that makes screen text in print
// preview advance as the printer's text does.
int16_t PrinterBiasExtra(LXInstance* in, PaintRecord* paint, const LOGFONTW& screenFont, int points,
                         int screenAverage) {
    // The paint's reference device is used if it is a printer; otherwise one is opened, and only
    // that one is closed again. Without a printer no extra space is added.
    HDC printer = paint != nullptr ? paint->referenceDC : nullptr;
    bool opened = false;
    if (printer == nullptr || !IsPrinterDevice(printer)) {
        printer = OpenReportPrinterDC(in);
        opened = printer != nullptr;
    }
    if (printer == nullptr) {
        return 0;
    }
    LOGFONTW lf = screenFont;
    // A negative height asks for character height without internal leading. 10 points at 600 dots
    // per inch give -83, and a zoom of 200 makes that -166.
    int height = -MulDiv(points, GetDeviceCaps(printer, LOGPIXELSY), 72);
    if (in->zoom != 0) {
        height = height * in->zoom / 100;
    }
    lf.lfHeight = height;
    int printerAverage = AverageWidthOn(printer, lf);
    int printerDpiX = Dpi(GetDeviceCaps(printer, LOGPIXELSX));
    if (opened) {
        DeleteDC(printer);
    }
    int screenDpiX = Dpi(in->screenPixelsPerInchX);
    // Both widths are compared in thousandths of an inch. A printer average of 50 at 600 dpi is 83
    // and a screen average of 7 at 96 dpi is 72; the difference of 11 gives (11 * 96 + 499) / 1000
    // = 1 extra pixel per character.
    long long diff = (long long)printerAverage * 1000 / printerDpiX - (long long)screenAverage * 1000 / screenDpiX;
    return int16_t((diff * screenDpiX + 499) / 1000);
}

// Gives up a counted reference and clears the caller's pointer. The entry stays in its list even
// at count 0, so the same values can find it again.
template <typename Entry>
void Release(Entry*& held) {
    if (held != nullptr && held->refCount > 0) {
        --held->refCount;
    }
    held = nullptr;
}

uint32_t AttributeColor(LXInstance* instance, const AttrExpr* holder) {
    return uint32_t(EvalAttrLongRaw(instance, holder));
}

}  // namespace

// Code 6, the solid fill, is not a hatch and gets -1 like unknown codes; SelectBrush tests for it
// separately.
int HatchStyleOfCode(int code) {
    switch (code) {
    case 0: return HS_HORIZONTAL;
    case 1: return HS_BDIAGONAL;
    case 2: return HS_VERTICAL;
    case 3: return HS_CROSS;
    case 4: return HS_FDIAGONAL;
    case 5: return HS_DIAGCROSS;
    default: return -1;
    }
}

int PenStyleOfCode(int code) {
    switch (code) {
    case 1: return PS_DASH;
    case 2: return PS_DOT;
    case 3: return PS_DASHDOT;
    case 4: return PS_DASHDOTDOT;
    case 5: return PS_NULL;
    case 6: return PS_INSIDEFRAME;
    // Code 0 and unknown codes draw a solid line.
    default: return PS_SOLID;
    }
}

bool BuildFontRecord(LXInstance* instance, const FontRecord* font, LOGFONTW* out, HDC dc) {
    return FontValuesToLogFont(instance, font, out, dc);
}

// Null until GetFont has attached an entry to the record, so callers that want the line height
// select the font first.
const FontCacheEntry* FontEntryOf(const FontRecord* font) {
    return font != nullptr ? static_cast<const FontCacheEntry*>(font->cachedFont) : nullptr;
}

// Returns the previously selected font only when measuring, for the caller to put back. When
// drawing it returns null on success too, so null does not tell failure from success.
HFONT GetFont(LXInstance* instance, FontRecord* font, PaintRecord* paint, bool measureOnly, bool noCache) {
    if (instance == nullptr || font == nullptr || paint == nullptr || paint->dc == nullptr) {
        return nullptr;
    }
    HDC dc = paint->dc;
    bool printer = IsPrinterDevice(dc);
    bool dynamic = FontHasExpressions(font);
    auto* entry = static_cast<FontCacheEntry*>(font->cachedFont);
    bool known = false;
    // The attached entry can be used again only if the font has no expressions, has not been
    // marked changed and the caller accepts a shared one.
    if (entry != nullptr && !dynamic && !noCache && font->changed == 0) {
        // The paint already has this font selected. Measuring skips this shortcut because its
        // caller needs a selection and the previous font.
        if (!measureOnly && entry == paint->font) {
            return nullptr;
        }
        known = true;
    } else if (entry != nullptr) {
        // Release also sets the local entry to null, which makes the search below start with no
        // match.
        Release(entry);
        font->cachedFont = nullptr;
    }
    font->changed = 0;

    if (!known) {
        LOGFONTW lf;
        BuildFontRecord(instance, font, &lf, dc);
        if (!noCache) {
            for (FontCacheEntry* e = instance->fontCache; e != nullptr; e = e->next) {
                // Every byte is compared, including what follows the end of the face name, so
                // records match only when those bytes agree as well. Private entries are not
                // shared.
                if (e->isPrivate == 0 && std::memcmp(&e->logFont, &lf, sizeof lf) == 0) {
                    entry = e;
                    break;
                }
            }
        }
        if (entry == nullptr) {
            entry = static_cast<FontCacheEntry*>(shPoolAllocZero(instance->pool, sizeof(FontCacheEntry)));
            if (entry == nullptr) {
                return nullptr;
            }
            entry->logFont = lf;
            entry->isPrivate = noCache ? 1 : 0;
            // Appended, so that the list keeps the order fonts were first used.
            FontCacheEntry** tail = &instance->fontCache;
            while (*tail != nullptr) tail = &(*tail)->next;
            *tail = entry;
        }
        // A known entry skips this block, so a font record counts once however often it is
        // selected.
        ++entry->refCount;
        font->cachedFont = entry;
    }
    if (!measureOnly) {
        paint->font = entry;
    }

    // One entry holds up to three handles for the same values. A printer device takes the printer
    // slot even when measuring.
    HFONT* slot = printer ? &entry->printerFont : measureOnly ? &entry->measureFont : &entry->screenFont;
    // While copying to a metafile the reference device gets the same font and spacing, so that
    // measuring there agrees with the drawing.
    bool metafile = MetafileOutput(instance) && paint->referenceDC != nullptr;
    if (*slot != nullptr) {
        HGDIOBJ previous = SelectObject(dc, *slot);
        // The extra spacing is a setting of the device context and does not travel with the font,
        // so it is set again at each selection.
        SetTextCharacterExtra(dc, entry->charExtra);
        if (metafile) {
            SelectObject(paint->referenceDC, *slot);
            SetTextCharacterExtra(paint->referenceDC, entry->charExtra);
        }
        return measureOnly ? static_cast<HFONT>(previous) : nullptr;
    }

    LOGFONTW lf = entry->logFont;
    bool zoomed = Zoomed(instance);
    if (zoomed) {
        // Zoomed text needs sizes that bitmap fonts may lack, so only TrueType faces are accepted.
        lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    }
    lf.lfQuality = printer || zoomed ? PROOF_QUALITY : DRAFT_QUALITY;
    HFONT made = CreateFontIndirectW(&lf);
    if (made == nullptr) {
        return nullptr;  // the next selection tries again
    }
    HGDIOBJ previous = SelectObject(dc, made);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // Height less internal leading is the character height that lfHeight asked for. If -3 was
    // asked and the result is 10 with leading 2, then 3 < 8 and the replacement face is tried.
    if (zoomed && lf.lfHeight < 0 && -lf.lfHeight < tm.tmHeight - tm.tmInternalLeading) {
        // The face cannot be made as small as asked: a scalable face instead.
        LOGFONTW again = lf;
        again.lfCharSet = 0;
        // The whole name is cleared so that the shorter new name ends in a zero and leaves nothing
        // of the old one behind.
        std::memset(again.lfFaceName, 0, sizeof again.lfFaceName);
        std::u16string_view tahoma = u"Tahoma";
        std::copy(tahoma.begin(), tahoma.end(), again.lfFaceName);
        if (HFONT second = CreateFontIndirectW(&again)) {
            // Selecting the replacement first frees the old font for deletion. The variable
            // previous still holds the font from before this call.
            SelectObject(dc, second);
            DeleteObject(made);
            made = second;
            GetTextMetricsW(dc, &tm);
        }
    }
    if (metafile) {
        SelectObject(paint->referenceDC, made);
    }

    // A negative height is a size in points, and 0 stands for the default size. Only negative
    // heights get the printer spacing below, which takes the points as a positive number.
    int32_t requested = EvalAttrLongRaw(instance, font->height);
    if (requested == 0) requested = -kDefaultFontPoints;
    entry->charExtra = 0;
    if (instance->fontBias == 1 && !printer && Previewing(instance) && requested < 0) {
        entry->charExtra = PrinterBiasExtra(instance, paint, lf, -requested, tm.tmAveCharWidth);
    }
    SetTextCharacterExtra(dc, entry->charExtra);
    if (metafile) {
        SetTextCharacterExtra(paint->referenceDC, entry->charExtra);
    }
    *slot = made;
    // SelectItemFont reads this height, which includes the external leading between lines.
    entry->lineHeight = int16_t(tm.tmHeight + tm.tmExternalLeading);
    bool previewZoomed = Previewing(instance) && instance->previewZoom != 0 && instance->previewZoom != 100;
    if (!printer && instance->fontBias == 0 && !previewZoomed && entry->lineHeight > 0) {
        // Stores average character width per line height times 100000: width 7 and line height 16
        // give 43750. Printer fonts and zoomed previews leave the value alone.
        font->value = int32_t((long long)tm.tmAveCharWidth * 100000 / entry->lineHeight);
    }
    return measureOnly ? static_cast<HFONT>(previous) : nullptr;
}

void SelectBrush(LXInstance* instance, BrushAttributes* brush, PaintRecord* paint) {
    if (instance == nullptr || brush == nullptr || paint == nullptr) {
        return;
    }
    // A requested reset is carried out here, before a brush is chosen. The paint's pointers must
    // be cleared with it, or the early returns would take deleted handles for selected ones.
    if (instance->gdiCacheReset != 0) {
        instance->gdiCacheReset = 0;
        FreeGdiCache(instance, false);
        // The paint's current objects are gone with their handles.
        paint->brush = nullptr;
        paint->pen = nullptr;
        paint->font = nullptr;
    }
    bool dynamic = IsExpression(brush->color) || IsExpression(brush->hatch);
    // Only a brush with fixed attributes can trust its entry; a computed one is evaluated each
    // time.
    if (!dynamic && brush->entry != nullptr && brush->entry == paint->brush) {
        return;
    }
    uint32_t color = AttributeColor(instance, brush->color);
    int16_t hatch = int16_t(EvalAttrLongRaw(instance, brush->hatch));
    BrushCacheEntry* entry = nullptr;
    // Pointing at the link rather than the entry lets a search without a match end on the list's
    // last null link, where the new entry is attached.
    BrushCacheEntry** tail = &instance->brushCache;
    for (; *tail != nullptr; tail = &(*tail)->next) {
        if ((*tail)->color == color && (*tail)->hatch == hatch) {
            entry = *tail;
            break;
        }
    }
    if (entry == nullptr) {
        entry = static_cast<BrushCacheEntry*>(shPoolAllocZero(instance->pool, sizeof(BrushCacheEntry)));
        if (entry == nullptr) {
            return;
        }
        entry->color = color;
        entry->hatch = hatch;
        *tail = entry;
    }
    // The count moves only when the record changes entries, so repeated selections of one brush do
    // not inflate it.
    if (brush->entry != entry) {
        Release(brush->entry);
        ++entry->refCount;
        brush->entry = entry;
    }
    HGDIOBJ handle = nullptr;
    int hatchStyle = HatchStyleOfCode(hatch);
    // Codes 0 to 5 are hatches and 6 is solid. Any other code selects the stock hollow brush,
    // which is not stored in the entry and so is not deleted with the cache.
    if (hatch == 6 || hatchStyle >= 0) {
        if (entry->brush == nullptr) {
            COLORREF rgb = ResolveColor(color);
            entry->brush = hatch == 6 ? CreateSolidBrush(rgb) : CreateHatchBrush(hatchStyle, rgb);
        }
        handle = entry->brush;
    } else {
        handle = GetStockObject(NULL_BRUSH);
    }
    if (handle != nullptr) {
        SelectObject(paint->dc, handle);
    }
    paint->brush = entry;
}

void SelectPen(LXInstance* instance, PenAttributes* pen, PaintRecord* paint, bool noCache) {
    if (instance == nullptr || pen == nullptr || paint == nullptr) {
        return;
    }
    bool dynamic = IsExpression(pen->style) || IsExpression(pen->width) || IsExpression(pen->color);
    if (!dynamic && !noCache && pen->entry != nullptr && pen->entry == paint->pen) {
        return;
    }
    int16_t style = int16_t(EvalAttrLongRaw(instance, pen->style));
    int32_t width = EvalAttrLongRaw(instance, pen->width);
    if (!dynamic && instance->Flag2(lxFlag2Printing) && instance->units != 1) {
        // Scales a fixed width from screen to printer resolution: 1 at 96 dpi becomes 6 at 600
        // dpi, with the fraction dropped. Computed widths are used as evaluated.
        width = int32_t((long long)width * Dpi(instance->pixelsPerInchX) / Dpi(instance->screenPixelsPerInchX));
    }
    uint32_t color = AttributeColor(instance, pen->color);
    PenCacheEntry* entry = nullptr;
    PenCacheEntry** tail = &instance->penCache;
    for (; *tail != nullptr; tail = &(*tail)->next) {
        PenCacheEntry* e = *tail;
        // With noCache nothing matches, so the walk runs to the end of the list and a private
        // entry is appended there.
        if (!noCache && e->isPrivate == 0 && e->style == style && e->width == width && e->color == color) {
            entry = e;
            break;
        }
    }
    if (entry == nullptr) {
        entry = static_cast<PenCacheEntry*>(shPoolAllocZero(instance->pool, sizeof(PenCacheEntry)));
        if (entry == nullptr) {
            return;
        }
        entry->style = style;
        // The entry keeps the width in 16 bits, so 40000 is held at 32767 instead of wrapping to a
        // negative number.
        entry->width = int16_t(std::clamp<int32_t>(width, INT16_MIN, INT16_MAX));
        entry->color = color;
        entry->isPrivate = noCache ? 1 : 0;
        *tail = entry;
    }
    if (pen->entry != entry) {
        Release(pen->entry);
        ++entry->refCount;
        pen->entry = entry;
    }
    if (entry->pen == nullptr) {
        int gdiStyle = PenStyleOfCode(style);
        // Widths of 0 or less draw one unit wide.
        int w = std::max<int>(entry->width, 1);
        if (gdiStyle == PS_DASH || gdiStyle == PS_DOT || gdiStyle == PS_DASHDOT || gdiStyle == PS_DASHDOTDOT) {
            // CreatePen draws dashed and dotted styles only at width 1; a wider pen would come out
            // solid.
            w = 1;
        }
        entry->pen = CreatePen(gdiStyle, w, ResolveColor(color));
    }
    if (entry->pen != nullptr) {
        SelectObject(paint->dc, entry->pen);
    }
    paint->pen = entry;
}

void SetBackground(LXInstance* instance, const BackgroundPair* background, PaintRecord* paint) {
    if (instance == nullptr || paint == nullptr) {
        return;
    }
    // Without a background pair the result is opaque white.
    int32_t modeValue = background != nullptr ? EvalAttrLongRaw(instance, background->mode) : 0;
    uint32_t color = background != nullptr ? AttributeColor(instance, background->color) : 0xFFFFFFu;
    int mode = modeValue == 1 || (color & kTransparentBit) != 0 ? TRANSPARENT : OPAQUE;
    bool metafile = MetafileOutput(instance) && paint->referenceDC != nullptr;
    // Compared with the record, not the device, which is why ResetPaintColors has to store values
    // that match no real setting.
    if (mode != paint->bkMode) {
        SetBkMode(paint->dc, mode);
        if (metafile) {
            SetBkMode(paint->referenceDC, mode);
        }
        paint->bkMode = mode;
    }
    if (color != paint->bkColor) {
        ::SetBkColor(paint->dc, ResolveColor(color));
        paint->bkColor = color;
    }
}

void SetTextColor(LXInstance* instance, uint32_t color, PaintRecord* paint) {
    if (instance == nullptr || paint == nullptr || color == paint->textColor) {
        return;
    }
    // The record keeps the colour as passed in, before it is resolved or forced to black, so the
    // comparison above works on callers' values.
    paint->textColor = color;
    COLORREF rgb = ResolveColor(color);
    if (instance->Flag2(lxFlag2Printing) && instance->keepPrintColors == 0) {
        HDC dc = paint->dc;
        int bits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
        int colors = GetDeviceCaps(dc, NUMCOLORS);
        // On a one-bit printer with at most two colours, everything except white prints black, so
        // coloured text is not dithered or lost. A nonzero keepPrintColors skips this.
        if (bits <= 1 && colors <= 2 && rgb != 0xFFFFFFu) {
            rgb = 0;
        }
    }
    ::SetTextColor(paint->dc, rgb);
}

// Deletes the handles while entries, counts and the records' pointers stay valid. With keepFonts
// the screen and measuring fonts survive, but printer fonts, brushes and pens go in either case.
void FreeGdiCache(LXInstance* instance, bool keepFonts) {
    if (instance == nullptr) {
        return;
    }
    auto drop = [](auto& handle) {
        if (handle != nullptr) {
            DeleteObject(handle);
            // The null handle tells the next selection to create the object again.
            handle = nullptr;
        }
    };
    for (FontCacheEntry* e = instance->fontCache; e != nullptr; e = e->next) {
        drop(e->printerFont);
        if (!keepFonts) {
            drop(e->screenFont);
            drop(e->measureFont);
        }
    }
    for (BrushCacheEntry* e = instance->brushCache; e != nullptr; e = e->next) {
        drop(e->brush);
    }
    for (PenCacheEntry* e = instance->penCache; e != nullptr; e = e->next) {
        drop(e->pen);
    }
}

// Deletes the handles before the lists are unlinked, since they could not be reached afterwards.
// The entries were allocated from the instance's pool and are not given back here, and pointers
// held by font, brush and pen records are not cleared.
void DestroyGdiCache(LXInstance* instance) {
    if (instance == nullptr) {
        return;
    }
    FreeGdiCache(instance, false);
    instance->fontCache = nullptr;
    instance->brushCache = nullptr;
    instance->penCache = nullptr;
}

