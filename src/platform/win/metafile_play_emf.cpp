// The enhanced metafile's records taken apart and played (the player's
// calls are in metafile_player.cpp). Every record gives its type and its
// size; offsets inside a record are checked against that size.
#include <algorithm>
#include <cmath>

#include "platform/win/metafile_player_internal.h"

using namespace lv::mf;

namespace {

constexpr uint32_t kEmfSignature = 0x464D4520u;  // " EMF"

// The boxes of region data (its header, then its boxes).
bool RegionRects(const uint8_t* data, size_t size, std::vector<RECT>* out) {
    // Appends the non-empty boxes to out. A region whose boxes are all empty is still valid: the
    // result is true with nothing added.
    Reader r(data, size);
    const uint32_t headerSize = r.U32();
    r.U32();  // type
    const uint32_t count = r.U32();
    r.U32();  // size of the boxes
    r.Skip(16);  // bounds
    // The count is compared with the bytes left before the loop, so a huge count cannot drive it:
    // 32 bytes left allow 2 boxes, and a count of 3 is refused.
    if (!r.ok() || headerSize != 32 || count > r.left() / 16) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Braces fix the order of evaluation from left to right, so the four reads match the order
        // of the stored fields. Function arguments would not promise that.
        RECT b{r.S32(), r.S32(), r.S32(), r.S32()};
        if (b.right > b.left && b.bottom > b.top) out->push_back(b);
    }
    return r.ok();
}

// Turns one record at a time into calls on the Player, which holds the drawing state. Record reads
// the fields in stored order and picks the call by type; the object-creating cases end in Put, and
// the longer text and bitmap layouts have their own methods. A false result means the record was
// refused, and the caller goes on with the next one.
class EmfPlay {
public:
    // The header's handle count bounds the object table, capped by kMaxObjects. With a count of 1
    // no object can be made, because index 0 is reserved.
    EmfPlay(Player& p, uint32_t handles) : p_(p), limit_(std::min<size_t>(handles, kMaxObjects)) {}

    // Expects a reader over the whole record, already moved past the type and size. Offsets stored
    // in the record count from its start, so a reader that began after those 8 bytes would
    // misplace them.
    bool Record(uint32_t type, Reader& r) {
        switch (type) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 85:
        case 86:
        case 87:
        case 88:
        case 89: {
            r.Skip(16);  // bounds
            const uint32_t count = r.U32();
            // Types 85 to 89 are the forms with 16-bit coordinates. Subtracting 83 maps them onto
            // 2 to 6, so 88 becomes 5 and shares the code of its 32-bit twin.
            const bool small = type >= 85;
            std::vector<Pt> pts = ReadPoints(r, count, !small);
            if (!r.ok() || count == 0) return false;
            const uint32_t kind = small ? type - 83 : type;  // 2..6
            // The flag separates the two curve forms: false for a curve with its own start point,
            // true for the one that continues from the current position.
            if (kind == 2) p_.PolyBezier(pts, false);
            else if (kind == 3) {
                if (count < 2) return false;
                p_.Polygons(pts, {int(count)});
            } else if (kind == 4) p_.Polyline(pts);
            else if (kind == 5) p_.PolyBezier(pts, true);
            else p_.PolylineTo(pts);
            return true;
        }
        case 7:
        case 8:
        case 90:
        case 91: {
            r.Skip(16);
            const uint32_t polys = r.U32();
            const uint32_t total = r.U32();
            // Each polygon needs a 4-byte count, so a number of polygons above the remaining bytes
            // / 4 cannot be genuine and is refused before the loop.
            if (!r.ok() || polys == 0 || polys > r.left() / 4) return false;
            std::vector<int> counts;
            uint64_t sum = 0;
            for (uint32_t i = 0; i < polys; ++i) {
                const uint32_t c = r.U32();
                if (c < 2 || c > 0x7FFFFFF) return false;
                counts.push_back(int(c));
                sum += c;
            }
            // The counts must add up to the stated total, for example 3 + 4 = 7. The polyline
            // slices below rely on it to stay inside pts. The 64-bit sum cannot wrap, as the
            // counts are limited.
            if (sum != total) return false;
            const bool small = type >= 90;
            std::vector<Pt> pts = ReadPoints(r, total, !small);
            if (!r.ok()) return false;
            if (type == 8 || type == 91) {
                p_.Polygons(pts, counts);
            } else {
                // Polylines are drawn one by one: at is the index of the current line's first
                // point and moves on by that line's count.
                size_t at = 0;
                for (int c : counts) {
                    p_.Polyline(std::vector<Pt>(pts.begin() + std::ptrdiff_t(at), pts.begin() + std::ptrdiff_t(at + size_t(c))));
                    at += size_t(c);
                }
            }
            return true;
        }
        case 9:
        case 10:
        case 11:
        case 12: {
            const double x = r.S32(), y = r.S32();
            if (!r.ok()) return false;
            if (type == 9) p_.SetWindowExt(x, y);
            else if (type == 10) p_.SetWindowOrg(x, y);
            else if (type == 11) p_.SetViewportExt(x, y);
            else p_.SetViewportOrg(x, y);
            return true;
        }
        case 31:
        case 32: {
            const double xn = r.S32(), xd = r.S32(), yn = r.S32(), yd = r.S32();
            // A zero denominator is refused before the division. Otherwise the present extent is
            // scaled: 100 with 3 over 2 becomes 150.
            if (!r.ok() || xd == 0 || yd == 0) return false;
            Mapping& m = p_.st().map;
            if (type == 32) p_.SetWindowExt(m.wex * xn / xd, m.wey * yn / yd);
            else p_.SetViewportExt(m.vex * xn / xd, m.vey * yn / yd);
            return true;
        }
        // The types from here to 122 are accepted without effect. Returning true has them counted
        // as played, while a type missing from the switch is refused.
        case 13:   // brush origin
        case 16:   // mapper flags
        case 21:   // stretch mode
        case 23:   // colour adjustment
        case 26:   // clip offset
        case 28:   // meta region
        case 48:   // palettes
        case 49:
        case 50:
        case 51:
        case 52:
        case 53:   // flood fill
        case 58:   // miter limit
        case 65:   // flatten, widen: the path stays as it is
        case 66:
        case 70:   // comments
        case 73:   // inverting a region
        case 98:   // colour management
        case 99:
        case 100:
        case 101:
        case 102:
        case 110:
        case 111:
        case 112:
        case 113:
        case 115:  // layout
        case 120:  // text justification
        case 121:
        case 122:
            return true;
        // The end record draws nothing. PlayEnhMetafileBits sees the same type and stops the walk.
        case 14: return true;
        case 15: {
            const double x = r.S32(), y = r.S32();
            const COLORREF c = r.U32();
            if (!r.ok()) return false;
            p_.Pixel(x, y, c);
            return true;
        }
        case 17: p_.SetMapMode(r.S32()); return r.ok();
        // Values other than OPAQUE count as TRANSPARENT, so the state holds one of the two. The
        // polygon fill mode below falls back to ALTERNATE in the same way.
        case 18: p_.st().bkMode = r.U32() == OPAQUE ? OPAQUE : TRANSPARENT; return r.ok();
        case 19: p_.st().polyFill = r.U32() == WINDING ? WINDING : ALTERNATE; return r.ok();
        case 20: {
            const uint32_t rop = r.U32();
            // A value outside 1 to 16 leaves the current mode in place, and the record still
            // counts as played.
            if (rop >= 1 && rop <= 16) p_.st().rop2 = int(rop);
            return r.ok();
        }
        case 22: p_.SetTextAlign(r.U32()); return r.ok();
        case 24: p_.st().text = r.U32() & 0xFFFFFF; return r.ok();
        case 25: p_.st().bk = r.U32() & 0xFFFFFF; return r.ok();
        case 27:
        case 54: {
            const double x = r.S32(), y = r.S32();
            if (!r.ok()) return false;
            if (type == 27) p_.MoveTo(x, y);
            else p_.LineTo(x, y);
            return true;
        }
        case 29:
        case 30:
        case 42:
        case 43: {
            const double l = r.S32(), t = r.S32(), rt = r.S32(), b = r.S32();
            if (!r.ok()) return false;
            if (type == 29) p_.ExcludeClip(l, t, rt, b);
            else if (type == 30) p_.IntersectClip(l, t, rt, b);
            else if (type == 42) p_.Ellipse(l, t, rt, b);
            else p_.Rectangle(l, t, rt, b);
            return true;
        }
        case 33: p_.Save(); return true;
        case 34: {
            const int32_t which = r.S32();
            if (!r.ok()) return false;
            p_.Restore(which);
            return true;
        }
        case 35:
        case 36: {
            const double m11 = r.F32(), m12 = r.F32(), m21 = r.F32(), m22 = r.F32(), dx = r.F32(), dy = r.F32();
            // Type 35 stores no mode. It replaces the world transform, which is mode 4 (MWT_SET)
            // of the modifying form.
            const uint32_t mode = type == 36 ? r.U32() : 4;
            if (!r.ok()) return false;
            p_.ModifyWorld(m11, m12, m21, m22, dx, dy, mode);
            return true;
        }
        case 37: {
            const uint32_t index = r.U32();
            if (!r.ok()) return false;
            // The top bit marks a stock object, which has no slot in the table: 0x80000005 selects
            // stock object 5.
            if ((index & 0x80000000u) != 0) {
                p_.SelectStock(index & 0x7FFFFFFFu);
                return true;
            }
            Object* o = p_.Slot(index);
            // A slot inside the table can still be empty, either never filled or only passed over
            // when Put grew the table, so the kind is checked too.
            if (o == nullptr || o->kind == ObjKind::none) return false;
            p_.Select(int(index));
            return true;
        }
        case 40: {
            const uint32_t index = r.U32();
            if (!r.ok() || p_.Slot(index) == nullptr) return false;
            p_.Delete(index);
            return true;
        }
        case 38: {
            const uint32_t index = r.U32();
            Object o;
            o.kind = ObjKind::pen;
            o.pen.style = r.U32();
            o.pen.width = std::abs(double(r.S32()));
            // The width is stored as a point; its y is read only to reach the colour.
            r.S32();
            o.pen.color = r.U32() & 0xFFFFFF;
            // The pen is filled in before the reads are checked, but it reaches the table only
            // when all of them succeeded.
            return r.ok() && Put(index, std::move(o));
        }
        case 95: {
            const uint32_t index = r.U32();
            r.Skip(16);  // a pattern's bitmap: drawn with the pen's colour
            Object o;
            o.kind = ObjKind::pen;
            o.pen.style = r.U32();
            o.pen.width = double(r.U32());
            const uint32_t brushStyle = r.U32();
            o.pen.color = r.U32() & 0xFFFFFF;
            if (!r.ok()) return false;
            // A pen whose brush is null draws nothing, so it is stored as a null pen whatever its
            // line style says.
            if (brushStyle == BS_NULL) o.pen.style = PS_NULL;
            return Put(index, std::move(o));
        }
        case 39: {
            const uint32_t index = r.U32();
            Object o;
            o.kind = ObjKind::brush;
            o.brush.style = r.U32();
            o.brush.color = r.U32() & 0xFFFFFF;
            o.brush.hatch = r.U32();
            if (!r.ok()) return false;
            // Only null and hatched brushes keep their style. The others become solid in the
            // stored colour.
            if (o.brush.style != BS_NULL && o.brush.style != BS_HATCHED) o.brush.style = BS_SOLID;
            return Put(index, std::move(o));
        }
        case 93:
        case 94: {
            const uint32_t index = r.U32();
            const uint32_t usage = r.U32();
            const uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
            if (!r.ok()) return false;
            Object o;
            o.kind = ObjKind::brush;
            // Starts as solid mid-grey and becomes a pattern only if the bitmap proves usable. The
            // object is stored either way, so a later selection of this index finds it instead of
            // being refused.
            o.brush.style = BS_SOLID;
            o.brush.color = 0x808080;
            const uint8_t* bmi = r.At(offBmi, cbBmi);
            const uint8_t* bits = r.At(offBits, cbBits);
            std::vector<uint8_t> info;
            size_t needed = 0, infoBytes = 0;
            int w = 0, h = 0;
            // The order of the tests matters: the pointers are checked before DibInfo gets bmi,
            // and needed has its value only after DibInfo has run.
            if (usage == DIB_RGB_COLORS && bmi != nullptr && bits != nullptr &&
                DibInfo(bmi, cbBmi, &info, &needed, &w, &h, &infoBytes) && cbBits >= needed) {
                o.brush.style = BS_DIBPATTERNPT;
                // The brush keeps its own copy, header and pixels joined into one block, even if
                // they were apart in the record.
                o.brush.dib.assign(bmi, bmi + infoBytes);
                o.brush.dib.insert(o.brush.dib.end(), bits, bits + needed);
            }
            return Put(index, std::move(o));
        }
        case 82: {
            const uint32_t index = r.U32();
            Object o;
            o.kind = ObjKind::font;
            LOGFONTW& lf = o.font;
            ReadFontFields(r, true, &lf);
            for (int i = 0; i < LF_FACESIZE; ++i) lf.lfFaceName[i] = char16_t(r.U16());
            // A name that fills all the units has no terminator of its own, so the last one is
            // overwritten with zero.
            lf.lfFaceName[LF_FACESIZE - 1] = 0;
            if (!r.ok()) return false;
            // The angle is in tenths of a degree, so 3600 is a full turn; the clamp limits it to
            // one turn either way.
            lf.lfEscapement = std::clamp<LONG>(lf.lfEscapement, -3600, 3600);
            return Put(index, std::move(o));
        }
        case 44: {
            const double l = r.S32(), t = r.S32(), rt = r.S32(), b = r.S32(), w = r.S32(), h = r.S32();
            if (!r.ok()) return false;
            p_.RoundRect(l, t, rt, b, w, h);
            return true;
        }
        case 45:
        case 46:
        case 47: {
            const double l = r.S32(), t = r.S32(), rt = r.S32(), b = r.S32();
            const double xs = r.S32(), ys = r.S32(), xe = r.S32(), ye = r.S32();
            if (!r.ok()) return false;
            // The shape codes are 0 for an arc (45), 1 for a pie (47) and 2 for a chord (46).
            p_.ArcShape(type == 45 ? 0 : type == 47 ? 1 : 2, l, t, rt, b, xs, ys, xe, ye);
            return true;
        }
        case 57: {
            const uint32_t dir = r.U32();
            if (!r.ok()) return false;
            p_.st().arcDir = dir == AD_CLOCKWISE ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE;
            return true;
        }
        case 59: p_.BeginPath(); return true;
        case 60: p_.EndPath(); return true;
        case 61: p_.CloseFigure(); return true;
        // The argument works as two bits, 1 to fill and 2 to stroke, so type 63 passes 3 for both.
        case 62: p_.DrawPath(1); return true;
        case 63: p_.DrawPath(3); return true;
        case 64: p_.DrawPath(2); return true;
        case 67: {
            const uint32_t mode = r.U32();
            if (!r.ok() || mode < RGN_AND || mode > RGN_COPY) return false;
            p_.ClipPath(int(mode));
            return true;
        }
        case 68: p_.AbortPath(); return true;
        case 71:
        case 74: {
            r.Skip(16);
            const uint32_t size = r.U32();
            // Type 71 names a brush by index, stored before the region data; type 74 has no such
            // field and passes -1. The index must be read here, or Bytes would start 4 bytes
            // early.
            const int brush = type == 71 ? int(r.U32()) : -1;
            const uint8_t* data = r.Bytes(size);
            std::vector<RECT> rects;
            if (!r.ok() || !RegionRects(data, size, &rects)) return false;
            return p_.FillRects(rects, brush);
        }
        case 72: return true;  // a region's frame
        case 75: {
            const uint32_t size = r.U32();
            const uint32_t mode = r.U32();
            if (!r.ok() || mode < RGN_AND || mode > RGN_COPY) return false;
            std::vector<RECT> rects;
            // A record may carry no region at all. ClipRects then gets an empty list with the
            // mode, and the record is not refused.
            if (size > 0) {
                const uint8_t* data = r.Bytes(size);
                if (!r.ok() || !RegionRects(data, size, &rects)) return false;
            }
            p_.ClipRects(rects, int(mode), false);
            return true;
        }
        case 76:
        case 77: return Blit(type, r);
        case 80:
        case 81: return DibRecord(type, r);
        case 83:
        case 84: return Text(type, r);
        default: return false;
        }
    }

private:
    // Stores an object at its index, replacing what was there. The table grows only as far as
    // needed, from 3 slots to 6 for index 5, and the limit is checked first so that a wild index
    // cannot make it huge. Growing may move the objects, so a pointer obtained from Slot should
    // not be kept across this call.
    bool Put(uint32_t index, Object o) {
        // Index 0 stands for the metafile itself.
        if (index == 0 || index >= limit_) return false;
        if (index >= p_.objects().size()) p_.objects().resize(size_t(index) + 1);
        p_.objects()[index] = std::move(o);
        return true;
    }

    bool Text(uint32_t type, Reader& r) {
        r.Skip(16);  // bounds
        r.U32();     // graphics mode
        r.F32();
        r.F32();
        const double x = r.S32(), y = r.S32();
        const uint32_t count = r.U32();
        const uint32_t offString = r.U32();
        const uint32_t options = r.U32();
        RECT clip{r.S32(), r.S32(), r.S32(), r.S32()};
        const uint32_t offDx = r.U32();
        // A character takes at least one byte, so a count above the record's size is impossible.
        // Refusing it here comes before the count is multiplied or used in a loop.
        if (!r.ok() || count > r.size()) return false;
        const size_t unit = type == 84 ? 2 : 1;
        const uint8_t* chars = count == 0 ? nullptr : r.At(offString, size_t(count) * unit);
        if (count != 0 && chars == nullptr) return false;
        std::u16string text;
        if (type == 84) {
            // Wide characters are put together from two bytes, low byte first, so the text may
            // start at an odd address.
            for (uint32_t i = 0; i < count; ++i) text.push_back(char16_t(chars[2 * i] | (chars[2 * i + 1] << 8)));
        } else {
            text = AnsiText(chars, count);
        }
        std::vector<double> dx;
        // With this option there are two 32-bit distances per character, 8 bytes apart from pair
        // to pair. Only the first of them, the x distance, is used.
        const size_t step = (options & 0x2000) != 0 ? 8 : 4;  // ETO_PDY: x and y
        if (offDx != 0 && count != 0) {
            if (const uint8_t* d = r.At(offDx, size_t(count) * step)) {
                for (uint32_t i = 0; i < count; ++i) {
                    const uint8_t* v = d + i * step;
                    dx.push_back(double(int32_t(uint32_t(v[0]) | (uint32_t(v[1]) << 8) | (uint32_t(v[2]) << 16) |
                                                (uint32_t(v[3]) << 24))));
                }
            }
        }
        // Distances are usable only with one per UTF-16 unit. If the array is absent or
        // unreadable, or AnsiText returned a length other than count, they are dropped and the
        // player gets null.
        if (dx.size() != text.size()) dx.clear();
        // The rectangle matters only for an opaque background or clipping, and an empty one is not
        // passed on.
        const bool boxed = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0 && clip.right > clip.left &&
                           clip.bottom > clip.top;
        p_.Text(x, y, options, boxed ? &clip : nullptr, text, dx.empty() ? nullptr : &dx);
        return true;
    }

    bool Blit(uint32_t type, Reader& r) {
        r.Skip(16);
        const double x = r.S32(), y = r.S32(), w = r.S32(), h = r.S32();
        const uint32_t rop = r.U32();
        const int sx = r.S32(), sy = r.S32();
        r.Skip(24);  // the source's transform
        r.U32();     // its background colour
        const uint32_t usage = r.U32();
        const uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        // Type 76 stores no source size, so the source is as large as the destination. Type 77 has
        // its own two fields after the bitmap offsets.
        int sw = int(w), sh = int(h);
        if (type == 77) {
            sw = r.S32();
            sh = r.S32();
        }
        if (!r.ok()) return false;
        // Without a bitmap this is a pattern operation on the destination alone. It has to be
        // handled before the offsets are looked up, since there is nothing for them to point to.
        if (cbBmi == 0) {
            p_.PatBlt(x, y, w, h, rop);
            return true;
        }
        const uint8_t* bmi = r.At(offBmi, cbBmi);
        const uint8_t* bits = r.At(offBits, cbBits);
        if (bmi == nullptr || bits == nullptr) return false;
        return p_.Bitmap(x, y, w, h, sx, sy, sw, sh, bmi, cbBmi, bits, cbBits, usage, rop);
    }

    bool DibRecord(uint32_t type, Reader& r) {
        r.Skip(16);
        const double x = r.S32(), y = r.S32();
        const int sx = r.S32(), sy = r.S32(), sw = r.S32(), sh = r.S32();
        const uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        const uint32_t usage = r.U32();
        // Type 80 stores neither a raster operation nor a destination size, so it is a plain copy
        // (SRCCOPY) at the source's size.
        uint32_t rop = 0x00CC0020u;
        double w = sw, h = sh;
        // The two layouts agree up to the colour usage and differ only in the fields after it,
        // which is why the split comes this late.
        if (type == 81) {
            rop = r.U32();
            w = r.S32();
            h = r.S32();
        } else {
            r.U32();  // first scan line
            r.U32();  // scan lines
        }
        if (!r.ok()) return false;
        const uint8_t* bmi = r.At(offBmi, cbBmi);
        const uint8_t* bits = r.At(offBits, cbBits);
        if (bmi == nullptr || bits == nullptr) return false;
        return p_.Bitmap(x, y, w, h, sx, sy, sw, sh, bmi, cbBmi, bits, cbBits, usage, rop);
    }

    // Held by reference: the Player must outlive this object.
    Player& p_;
    size_t limit_;
};

}  // namespace

// Returns false only when the arguments or the header are unusable. Refused records and a missing
// end record do not change the result; the caller reads those from the play result, which is reset
// before the first early return and may be null.
bool PlayEnhMetafileBits(HDC dc, const RECT& rc, const uint8_t* bytes, size_t size, MetafilePlayResult* result) {
    MetafilePlayResult local;
    if (result == nullptr) result = &local;
    *result = MetafilePlayResult{};
    if (dc == nullptr || bytes == nullptr || size < 88) return false;
    Reader h(bytes, size);
    const uint32_t type = h.U32();
    const uint32_t headerSize = h.U32();
    const int32_t bl = h.S32(), bt = h.S32(), br = h.S32(), bb = h.S32();
    const int32_t fl = h.S32(), ft = h.S32(), fr = h.S32(), fb = h.S32();
    const uint32_t signature = h.U32();
    h.U32();  // version
    h.U32();  // bytes
    h.U32();  // records
    const uint16_t handles = h.U16();
    h.U16();
    h.Skip(12);  // description, palette
    const int32_t devW = h.S32(), devH = h.S32(), mmW = h.S32(), mmH = h.S32();
    // 88 bytes is the smallest header accepted. A longer one, with more fields or a description,
    // is skipped by its stated size.
    if (!h.ok() || type != 1 || signature != kEmfSignature || headerSize < 88 || headerSize > size) return false;
    // An empty target is not an error: there is nothing to draw, and no record is read.
    if (rc.right <= rc.left || rc.bottom <= rc.top) return true;
    Player player(dc, rc, result);
    // The frame in the reference device's pixels; the bounds when it has none.
    const double pxPerMmX = devW > 0 && mmW > 0 ? double(devW) / mmW : 96 / 25.4;
    const double pxPerMmY = devH > 0 && mmH > 0 ? double(devH) / mmH : 96 / 25.4;
    // The frame is in 0.01 mm: a width of 2646 is 26.46 mm, or about 100 pixels at 3.78 per
    // millimetre. Subtracting as double keeps extreme coordinates from overflowing.
    if (fr > fl && fb > ft) {
        player.SetDeviceSpace(fl / 100.0 * pxPerMmX, ft / 100.0 * pxPerMmY, (double(fr) - fl) / 100.0 * pxPerMmX,
                              (double(fb) - ft) / 100.0 * pxPerMmY);
    } else {
        // Bounds are inclusive, hence the + 1: 0 to 99 is 100 pixels.
        player.SetDeviceSpace(bl, bt, double(br) - bl + 1, double(bb) - bt + 1);
    }
    EmfPlay play(player, handles);
    size_t at = headerSize;
    result->played = 1;  // the header
    // Testing at against size first keeps the unsigned subtraction from wrapping. The 8 bytes are
    // the type and size read next.
    while (at <= size && size - at >= 8) {
        Reader head(bytes + at, size - at);
        const uint32_t kind = head.U32();
        const uint32_t length = head.U32();
        // A size that does not fit ends the walk: no later record can be found.
        if (length < 8 || length % 4 != 0 || length > size - at) break;
        // The record whole, read from after its type and size: its offsets
        // count from its start.
        Reader r(bytes + at, length);
        r.Skip(8);
        const bool played = play.Record(kind, r);
        if (played) player.Played();
        else player.Refused();
        // Moves on by the stated length, however much of the record was read and whether or not it
        // was refused.
        at += length;
        // Only the end record sets ended, so a walk that runs out of bytes or meets a bad size
        // leaves it unset. Bytes after the end record are ignored.
        if (kind == 14) {
            result->ended = true;
            break;
        }
    }
    return true;
}
