// The handle table of drawing objects, stock objects, selection and deletion,
// pens and brushes.
#include <cairo.h>

#include <cstring>
#include <mutex>

#include "platform/win/gdi_config.h"
#include "platform/win/gdi_internal.h"

namespace lv::gdi {
namespace {

// Handles encode a slot index, the slot's generation and the object type, so a
// stale or made-up handle never reaches a freed or foreign object.
struct Slot {
    GdiObject* obj = nullptr;
    // Starting at 1 keeps the upper half of a fresh slot's handle nonzero, so a small integer
    // passed as a handle does not match it.
    uint32_t gen = 1;
};

// The mutex guards the slots and the free list, not the objects they point to. Slots are not
// removed from the vector: a vacated one goes on the free list and is reused, so an index stays
// valid once handed out.
struct Table {
    std::mutex mu;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeList;
};

Table& table() {
    // Allocated and not destroyed, so code that runs during static destruction can still look
    // handles up.
    static Table* t = new Table;  // lives to the end of the process
    return *t;
}

// Generation in the bits from 32 up, index plus one in bits 4 to 31, the low four bits of the type
// at the bottom. Slot 0 with generation 1 and type 1 gives 0x100000011. The plus one keeps the
// index field nonzero, which lets lookup reject a zero field outright. A change here must be
// matched in lookup and removeObject, which take the handle apart again.
uintptr_t encode(uint32_t index, uint32_t gen, DWORD type) {
    return (uintptr_t(gen) << 32) | (uintptr_t(index + 1) << 4) | (type & 0xF);
}

// Indexed by the stock object number and filled by ensureStock. A number it does not assign stays
// null, and GetStockObject then returns null for it.
HGDIOBJ stockObjects[20];

}  // namespace

HGDIOBJ addObject(GdiObject* obj) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    uint32_t index;
    if (!t.freeList.empty()) {
        // The most recently freed slot is reused first. Its generation was raised when it was
        // vacated, so handles to the earlier occupant do not match the new object.
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].obj = obj;
    return reinterpret_cast<HGDIOBJ>(encode(index, t.slots[index].gen, obj->type));
}

// Undoes encode: 0x100000011 splits into generation 1, index field 1 (slot 0) and type 1. The
// result is null unless the slot is occupied and both generation and type bits agree. Callers rely
// on this to pass null or stale handles without checking them first.
GdiObject* lookup(HGDIOBJ h) {
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (v == 0) return nullptr;
    uint32_t gen = uint32_t(v >> 32);
    uintptr_t idx1 = (v & 0xFFFFFFFFu) >> 4;
    if (idx1 == 0) return nullptr;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    if (idx1 - 1 >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[idx1 - 1];
    if (!s.obj || s.gen != gen || (s.obj->type & 0xF) != (v & 0xF)) return nullptr;
    return s.obj;
}

// Memory DCs carry a type of their own but are the same struct, so both types are accepted here,
// which lookupAs with its single type cannot do.
DcObj* lookupDc(HDC h) {
    GdiObject* o = lookup(h);
    if (!o || (o->type != OBJ_DC && o->type != OBJ_MEMDC)) return nullptr;
    return static_cast<DcObj*>(o);
}

// Deletes at once, without looking at the stock flag or at selections; DeleteObject and
// releasePending make those checks before calling. A null or stale handle does nothing.
void removeObject(HGDIOBJ h) {
    GdiObject* obj = lookup(h);
    if (!obj) return;
    {
        Table& t = table();
        std::lock_guard<std::mutex> lock(t.mu);
        uintptr_t v = reinterpret_cast<uintptr_t>(h);
        uint32_t index = uint32_t(((v & 0xFFFFFFFFu) >> 4) - 1);
        t.slots[index].obj = nullptr;
        // Raising the generation invalidates every copy of the old handle before the slot can be
        // reused: after 0x100000011 is removed, the next object of that type in slot 0 is
        // 0x200000011.
        t.slots[index].gen++;
        t.freeList.push_back(index);
    }
    // Runs after the table lock is released. The mutex is not recursive, so a destructor that
    // looked up or removed a handle would deadlock if it were still held.
    delete obj;
}

namespace {

// The registered DCs, which referenced searches. Read and changed only under selectionLock.
std::vector<DcObj*>& liveDcs() {
    static std::vector<DcObj*>* v = new std::vector<DcObj*>;
    return *v;
}

}  // namespace

std::recursive_mutex& selectionLock() {
    // Recursive, so a thread that already holds it can call referenced, registerDc or
    // releasePending, which take it again.
    static auto* m = new std::recursive_mutex;
    return *m;
}

namespace {

// Compares handles across every registered DC. Saved states count too: an object selected before a
// save is still needed when that state is restored, even if the current state no longer uses it.
bool referenced(HGDIOBJ h) {
    std::lock_guard<std::recursive_mutex> lock(selectionLock());
    for (DcObj* dc : liveDcs()) {
        auto uses = [h](const DcState& s) {
            return s.pen == h || s.brush == h || s.font == h || s.bitmap == h;
        };
        if (uses(dc->st)) return true;
        for (const DcState& s : dc->saved)
            if (uses(s)) return true;
    }
    return false;
}

// The width stays 0, one device pixel. With dc set, the colour stored here is ignored and
// penColorOf reads the DC's own pen colour instead.
HGDIOBJ makeStockPen(int style, COLORREF c, bool dc = false) {
    auto* p = new PenObj;
    p->style = style;
    p->color = c;
    p->stock = true;
    p->dcPen = dc;
    return addObject(p);
}

HGDIOBJ makeStockBrush(UINT style, COLORREF c, bool dc = false) {
    auto* b = new BrushObj;
    b->style = style;
    b->color = c;
    b->stock = true;
    b->dcBrush = dc;
    return addObject(b);
}

HGDIOBJ makeStockFont(const char16_t* face, int height, int weight, bool fixed) {
    auto* f = new FontObj;
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfPitchAndFamily = fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
    // Copies at most LF_FACESIZE - 1 units. The record starts zeroed, so the name stays terminated
    // even when it is cut short.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->lf.lfFaceName[i] = face[i];
    f->stock = true;
    return addObject(f);
}

}  // namespace

void registerDc(DcObj* dc);
void unregisterDc(DcObj* dc);
// Until a DC is registered, DeleteObject cannot see what it holds and would delete an object still
// selected in it.
void registerDc(DcObj* dc) {
    std::lock_guard<std::recursive_mutex> lock(selectionLock());
    liveDcs().push_back(dc);
}
void unregisterDc(DcObj* dc) {
    std::lock_guard<std::recursive_mutex> lock(selectionLock());
    auto& v = liveDcs();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == dc) {
            // Erasing shifts the later entries, so the loop must stop here. A DC that is not in
            // the list is left without effect.
            v.erase(v.begin() + long(i));
            break;
        }
}

// Deletes an object whose deletion waited for it to leave every DC.
void releasePending(HGDIOBJ h) {
    // Call this after the handle has been taken out of the DC's state, otherwise referenced still
    // finds it and the object stays. The pending flag is tested first, so the search through all
    // DCs runs only for objects that DeleteObject has already been asked to delete.
    GdiObject* o = lookup(h);
    if (o && o->deletePending && !referenced(h)) removeObject(h);
}

void ensureStock() {
    // Concurrent first callers wait until the whole array is filled, so none of them sees a partly
    // built set.
    static std::once_flag once;
    std::call_once(once, [] {
        stockObjects[WHITE_BRUSH] = makeStockBrush(BS_SOLID, RGB(255, 255, 255));
        stockObjects[LTGRAY_BRUSH] = makeStockBrush(BS_SOLID, RGB(192, 192, 192));
        stockObjects[GRAY_BRUSH] = makeStockBrush(BS_SOLID, RGB(128, 128, 128));
        stockObjects[DKGRAY_BRUSH] = makeStockBrush(BS_SOLID, RGB(64, 64, 64));
        stockObjects[BLACK_BRUSH] = makeStockBrush(BS_SOLID, RGB(0, 0, 0));
        stockObjects[NULL_BRUSH] = makeStockBrush(BS_NULL, 0);
        stockObjects[WHITE_PEN] = makeStockPen(PS_SOLID, RGB(255, 255, 255));
        stockObjects[BLACK_PEN] = makeStockPen(PS_SOLID, RGB(0, 0, 0));
        stockObjects[NULL_PEN] = makeStockPen(PS_NULL, 0);
        stockObjects[OEM_FIXED_FONT] = makeStockFont(u"Courier New", 12, FW_NORMAL, true);
        stockObjects[ANSI_FIXED_FONT] = makeStockFont(u"Courier New", 12, FW_NORMAL, true);
        stockObjects[ANSI_VAR_FONT] = makeStockFont(u"MS Sans Serif", 13, FW_NORMAL, false);
        stockObjects[SYSTEM_FONT] = makeStockFont(u"System", 16, FW_BOLD, false);
        stockObjects[DEVICE_DEFAULT_FONT] = makeStockFont(u"System", 16, FW_BOLD, false);
        stockObjects[SYSTEM_FIXED_FONT] = makeStockFont(u"Courier New", 15, FW_NORMAL, true);
        stockObjects[DEFAULT_GUI_FONT] = makeStockFont(u"MS Sans Serif", -11, FW_NORMAL, false);
        // The white given here is not what gets drawn: the last argument makes brushColorOf use
        // the DC's brush colour. DC_PEN below works the same way.
        stockObjects[DC_BRUSH] = makeStockBrush(BS_SOLID, RGB(255, 255, 255), true);
        stockObjects[DC_PEN] = makeStockPen(PS_SOLID, 0, true);
        // There is no palette object, so asking for the default palette yields null.
        stockObjects[DEFAULT_PALETTE] = nullptr;
    });
}

// The selected handle is resolved again on each call, so the result is null when nothing valid is
// selected. The brush and font versions behave alike.
PenObj* penOf(DcObj* dc) { return lookupAs<PenObj>(dc->st.pen, OBJ_PEN); }
BrushObj* brushOf(DcObj* dc) { return lookupAs<BrushObj>(dc->st.brush, OBJ_BRUSH); }
FontObj* fontOf(DcObj* dc) { return lookupAs<FontObj>(dc->st.font, OBJ_FONT); }
COLORREF penColorOf(DcObj* dc, const PenObj* p) {
    return p->dcPen ? dc->st.dcPenColor : p->color;
}
COLORREF brushColorOf(DcObj* dc, const BrushObj* b) {
    return b->dcBrush ? dc->st.dcBrushColor : b->color;
}

}  // namespace lv::gdi

using namespace lv::gdi;

HGDIOBJ GetStockObject(int index) {
    ensureStock();
    if (index < 0 || index >= int(std::size(stockObjects))) return nullptr;
    return stockObjects[index];
}

DWORD GetObjectType(HGDIOBJ obj) {
    GdiObject* o = lookup(obj);
    return o ? o->type : 0;
}

namespace lv::gdi {
int selectClip(DcObj* dc, const Region* rgn, int mode);
}

// Puts the object in the DC's state and returns the handle it replaced. A region is different: the
// return value is then selectClip's integer result cast to a handle, not something to select back
// later.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    DcObj* dc = lookupDc(hdc);
    GdiObject* o = lookup(obj);
    if (!dc || !o) return nullptr;
    HGDIOBJ old = nullptr;
    // Held while the state changes, so that a DeleteObject on another thread does not search the
    // DCs halfway through the swap.
    std::unique_lock<std::recursive_mutex> selecting(selectionLock());
    switch (o->type) {
    case OBJ_PEN:
        old = dc->st.pen;
        dc->st.pen = static_cast<HPEN>(obj);
        break;
    case OBJ_BRUSH:
        old = dc->st.brush;
        dc->st.brush = static_cast<HBRUSH>(obj);
        break;
    case OBJ_FONT:
        old = dc->st.font;
        dc->st.font = static_cast<HFONT>(obj);
        break;
    case OBJ_REGION: {
        // The DC state keeps its clip as a Region rather than a handle, so no selection changes
        // here and the lock is not needed. Returning directly also skips releasePending.
        selecting.unlock();
        int r = selectClip(dc, &static_cast<RegionObj*>(o)->rgn, RGN_COPY);
        return reinterpret_cast<HGDIOBJ>(intptr_t(r));
    }
    case OBJ_BITMAP: {
        if (dc->kind != DcKind::Memory) return nullptr;
        auto* bm = static_cast<BitmapObj*>(o);
        // A bitmap can be in one DC at a time. Selecting it again into the same DC is allowed, and
        // a selectedIn handle whose DC no longer exists does not block it.
        if (bm->selectedIn && bm->selectedIn != hdc && lookupDc(bm->selectedIn)) return nullptr;
        old = dc->st.bitmap;
        if (auto* ob = lookupAs<BitmapObj>(old, OBJ_BITMAP)) {
            // The old bitmap is let go before the new one is taken. When both are the same bitmap,
            // the reverse order would leave its selectedIn null although it is selected.
            ob->selectedIn = nullptr;
            dibSyncOut(ob);
        }
        bm->selectedIn = hdc;
        dibSyncIn(bm);
        dc->st.bitmap = static_cast<HBITMAP>(obj);
        // The DC does not own a bitmap's surface, so it must be pointed at the new one before
        // releasePending below may delete the old bitmap.
        selectSurface(dc, bm->surface, bm->width, bm->height, bm->flipped);
        break;
    }
    default:
        return nullptr;
    }
    selecting.unlock();
    // If the old object was waiting for deletion and this was its last use, it goes now, and the
    // handle returned no longer resolves. Reselecting the same object skips the search.
    if (old != obj) releasePending(old);
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->st.bitmap;
    default: return nullptr;
    }
}

// DC handles are refused. Stock and permanent objects report success but stay. An object still
// selected somewhere is only marked: its handle keeps working until SelectObject or another caller
// of releasePending finds it unused.
BOOL DeleteObject(HGDIOBJ obj) {
    GdiObject* o = lookup(obj);
    if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
    if (o->stock) return TRUE;
    if (referenced(obj)) {
        o->deletePending = true;  // goes when the last DC lets go of it
        return TRUE;
    }
    removeObject(obj);
    return TRUE;
}

int GetObjectW(HGDIOBJ obj, int size, void* out) {
    GdiObject* o = lookup(obj);
    if (!o) return 0;
    switch (o->type) {
    case OBJ_PEN: {
        auto* p = static_cast<PenObj*>(o);
        // A null buffer asks for the size needed.
        if (!out) return int(sizeof(LOGPEN));
        if (size < int(sizeof(LOGPEN))) return 0;
        LOGPEN lp{UINT(p->style), {p->width, 0}, p->color};
        std::memcpy(out, &lp, sizeof lp);
        return int(sizeof lp);
    }
    case OBJ_BRUSH: {
        auto* b = static_cast<BrushObj*>(o);
        if (!out) return int(sizeof(LOGBRUSH));
        if (size < int(sizeof(LOGBRUSH))) return 0;
        LOGBRUSH lb{b->style, b->color, ULONG_PTR(b->hatch)};
        std::memcpy(out, &lb, sizeof lb);
        return int(sizeof lb);
    }
    case OBJ_FONT: {
        auto* f = static_cast<FontObj*>(o);
        if (!out) return int(sizeof(LOGFONTW));
        // Unlike pens and brushes, a font record may be fetched in part: a short buffer receives
        // the leading bytes, and the return value says how many.
        int n = size < int(sizeof(LOGFONTW)) ? size : int(sizeof(LOGFONTW));
        if (n <= 0) return 0;
        std::memcpy(out, &f->lf, size_t(n));
        return n;
    }
    case OBJ_BITMAP: {
        auto* bm = static_cast<BitmapObj*>(o);
        BITMAP b{};
        b.bmWidth = bm->width;
        b.bmHeight = bm->height;
        b.bmBitsPixel = WORD(bm->bpp);
        b.bmPlanes = 1;
        // Rows are rounded up to 16 bits here but to 32 bits in the DIBSECTION below. For 10
        // pixels at 24 bits, 240 bits give 30 bytes here and 32 there.
        b.bmWidthBytes = ((bm->width * bm->bpp + 15) / 16) * 2;
        b.bmBits = bm->dib ? bm->dibBits : nullptr;
        // For a DIB section the buffer size selects the answer: room for a DIBSECTION gets the
        // full record, a smaller buffer only the BITMAP part.
        if (bm->dib && size >= int(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = b;
            ds.dsBm.bmWidthBytes = ((bm->width * bm->bpp + 31) / 32) * 4;
            ds.dsBmih = bm->bih;
            std::memcpy(out, &ds, sizeof ds);
            return int(sizeof ds);
        }
        if (!out) return int(sizeof(BITMAP));
        if (size < int(sizeof(BITMAP))) return 0;
        std::memcpy(out, &b, sizeof b);
        return int(sizeof b);
    }
    default:
        return 0;
    }
}

// Pens

HPEN CreatePen(int style, int width, COLORREF color) {
    int base = style & PS_STYLE_MASK;
    // Checked before anything is allocated. ExtCreatePen accepts higher styles, up to
    // PS_ALTERNATE.
    if (base > PS_INSIDEFRAME) return nullptr;
    auto* p = new PenObj;
    p->style = style;
    // A negative width becomes 0, which stands for one device pixel.
    p->width = width < 0 ? 0 : width;
    // Styled (dashed or dotted) pens are always one pixel wide.
    if (base >= PS_DASH && base <= PS_DASHDOTDOT && p->width > 1) p->style = PS_SOLID;
    // Only the three colour bytes are kept; the top byte of a COLORREF is dropped, here and in the
    // other pen, brush and DC colour setters.
    p->color = color & 0xFFFFFF;
    return static_cast<HPEN>(addObject(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return nullptr;
    return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD, const DWORD*) {
    if (!lb) return nullptr;
    int base = int(style) & PS_STYLE_MASK;
    if (base > PS_ALTERNATE) return nullptr;
    // A cosmetic pen is accepted only with a width of exactly 1.
    if ((style & PS_TYPE_MASK) == PS_COSMETIC && width != 1) return nullptr;
    auto* p = new PenObj;
    p->style = int(style);
    p->width = int(width);
    p->color = lb->lbColor & 0xFFFFFF;
    // A null brush makes a pen that draws nothing. This replaces the whole style, including the
    // type, cap and join bits.
    if (lb->lbStyle == BS_NULL) p->style = PS_NULL;
    return static_cast<HPEN>(addObject(p));
}

// Brushes

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new BrushObj;
    b->style = BS_SOLID;
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(addObject(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto* b = new BrushObj;
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(addObject(b));
}

namespace lv::gdi {
std::shared_ptr<BitmapObj> copyBitmap(const BitmapObj* bm);
std::shared_ptr<BitmapObj> bitmapFromPackedDib(const void* packed);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto* bm = lookupAs<BitmapObj>(bitmap, OBJ_BITMAP);
    if (!bm) return nullptr;
    auto* b = new BrushObj;
    b->style = BS_PATTERN;
    // The brush holds its own copy and not the bitmap's handle, so the caller may delete the
    // bitmap straight away and the brush does not delay that.
    b->pattern = copyBitmap(bm);
    return static_cast<HBRUSH>(addObject(b));
}

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT) {
    auto pattern = packedDib ? bitmapFromPackedDib(packedDib) : nullptr;
    if (!pattern) return nullptr;
    auto* b = new BrushObj;
    b->style = BS_DIBPATTERNPT;
    b->pattern = std::move(pattern);
    return static_cast<HBRUSH>(addObject(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // Returns the shared stock brush rather than a new one. Callers may still pass it to
    // DeleteObject, which leaves stock objects alone.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    // The lbHatch field depends on the style: a hatch number, a bitmap handle here, or a pointer
    // to a packed DIB below.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT:
        return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), 0);
    default: return nullptr;
    }
}

// The colour is stored whether or not DC_BRUSH is selected, and brushColorOf reads it when that
// brush is used. CLR_INVALID means the DC handle was not valid.
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.dcBrushColor;
    dc->st.dcBrushColor = color & 0xFFFFFF;
    return old;
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->st.dcPenColor;
    dc->st.dcPenColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetDCBrushColor(HDC hdc) {
    DcObj* dc = lookupDc(hdc);
    return dc ? dc->st.dcBrushColor : CLR_INVALID;
}
COLORREF GetDCPenColor(HDC hdc) {
    DcObj* dc = lookupDc(hdc);
    return dc ? dc->st.dcPenColor : CLR_INVALID;
}
// Only tests the handle; the object itself is not changed.
BOOL UnrealizeObject(HGDIOBJ obj) { return lookup(obj) ? TRUE : FALSE; }

BOOL lvGdiMakePermanent(HGDIOBJ obj) {
    GdiObject* o = lookup(obj);
    if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
    // The same flag the stock objects carry, and the one DeleteObject tests before it looks for
    // references.
    o->stock = true;
    return TRUE;
}
