// The Windows metafile's records taken apart and played (the player's
// calls are in metafile_player.cpp). Parameters come in the records' own
// order: most list their coordinates backwards, y before x.
#include <algorithm>

#include "platform/win/metafile_player_internal.h"

using namespace lv::mf;

namespace {

// A 22-byte placeable header that starts with this value may stand before the standard header. It
// is looked for only when that many bytes are there.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;

// What the play needs from the headers. recordsAt is a byte offset from the start of the whole
// buffer. The four bounds mean something only when placeable is true; a box with no width or no
// height leaves it false.
struct Header {
    size_t recordsAt = 0;
    uint32_t objects = 0;
    bool placeable = false;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};

// Reads the optional placeable header, then the 18-byte standard one, and fails unless both the
// type and the header size are as expected. The records then start at byte 18, or at byte 40
// behind a placeable header.
bool ReadHeader(const uint8_t* bytes, size_t size, Header* h) {
    Reader r(bytes, size);
    if (size >= 22 && r.U32() == kPlaceableKey) {
        r.U16();  // handle
        h->left = r.S16();
        h->top = r.S16();
        h->right = r.S16();
        h->bottom = r.S16();
        r.Skip(8);  // units per inch, reserved, checksum
        // A box of zero width or height cannot scale a picture, so the caller then looks for a
        // window among the records instead. A right below left is kept and gives a negative
        // extent.
        h->placeable = h->right != h->left && h->bottom != h->top;
    } else {
        // The test above may already have taken four bytes, so reading starts again from the first
        // one.
        r = Reader(bytes, size);
    }
    const size_t at = r.pos();
    const uint16_t type = r.U16();
    const uint16_t words = r.U16();
    r.U16();  // version
    r.U32();  // size
    h->objects = r.U16();
    r.U32();  // largest record
    r.U16();
    // The reads above are checked together here, so nothing read from a short buffer is used. The
    // header gives its own size in 16-bit words: 9 words are the 18 bytes added below.
    if (!r.ok() || (type != 1 && type != 2) || words != 9) return false;
    h->recordsAt = at + 18;
    return true;
}

// Every record once, each as its function and a reader of its parameters;
// false from the visitor stops. A record whose size does not fit the bytes
// ends the walk (nothing after it can be found).
template <class Visit>
void Walk(const uint8_t* bytes, size_t size, size_t at, Visit visit) {
    // Six bytes hold the smallest record, a size and a function. Testing at <= size first keeps
    // the unsigned subtraction from wrapping.
    while (at <= size && size - at >= 6) {
        Reader r(bytes + at, size - at);
        const uint32_t words = r.U32();
        const uint16_t function = r.U16();
        // A size below 3 words would make the parameter length wrap, and a size of 0 would never
        // advance. Halving the bytes left, instead of doubling words, avoids overflow: with 20
        // bytes left, up to 10 words are accepted.
        if (words < 3 || words > (size - at) / 2) return;
        // The visitor's reader covers this record alone, so a record with too few parameters fails
        // its own reads and does not run into the next one. A record of 5 words has 10 bytes, 4 of
        // them parameters.
        Reader params(bytes + at + 6, size_t(words) * 2 - 6);
        if (!visit(function, params, words)) return;
        at += size_t(words) * 2;
    }
}

// Keeps the low three bytes and drops the top one, so 0x02FF8040 becomes 0x00FF8040.
COLORREF Color(Reader& r) {
    return r.U32() & 0xFFFFFF;
}

// Turns each record into calls on the Player, which holds the drawing state and the object table.
// Record picks the case and hands the longer ones to the private methods; only the limit on the
// table is kept here.
class WmfPlay {
public:
    // The table may grow to the count the header declares, but not beyond kMaxObjects, whatever
    // the file claims.
    WmfPlay(Player& p, uint32_t objects) : p_(p), limit_(std::min<size_t>(objects, kMaxObjects)) {}

    // One record: true when it was played, false when refused.
    bool Record(uint16_t f, Reader& r, uint32_t words) {
        switch (f) {
        case 0x0201: p_.st().bk = Color(r); break;
        case 0x0102: p_.st().bkMode = r.U16() == OPAQUE ? OPAQUE : TRANSPARENT; break;
        case 0x0103: p_.SetMapMode(r.S16()); break;
        case 0x0104: {
            const int rop = r.S16();
            // A value outside 1 to 16 leaves the current mode as it was, and the record still
            // counts as played.
            if (rop >= 1 && rop <= 16) p_.st().rop2 = rop;
            break;
        }
        case 0x0106: p_.st().polyFill = r.S16() == WINDING ? WINDING : ALTERNATE; break;
        case 0x0107:  // stretch mode: bitmaps are drawn smoothed
        case 0x0108:  // character extra
        case 0x0231:  // mapper flags
        case 0x0234:  // palettes
        case 0x0035:
        case 0x0436:
        case 0x0037:
        case 0x0139:
        case 0x0626:  // escapes
        case 0x0419:  // flood fills need the target's pixels
        case 0x0548:
        case 0x0220:  // offset of the clip region
        case 0x012A:  // inverting a region
            // The records listed above are accepted without effect: none of their parameters is
            // read, and they count as played, not refused.
            r.Skip(0);
            break;
        case 0x0209: p_.st().text = Color(r); break;
        case 0x012E: p_.SetTextAlign(r.U16()); break;
        case 0x020B:
        case 0x020C:
        case 0x020D:
        case 0x020E:
        case 0x020F:
        case 0x0211:
        case 0x0213:
        case 0x0214: {
            // Each declarator is finished before the next begins, so y is read before x. Reads
            // placed straight in a call's arguments would have no such fixed order.
            const double y = r.S16(), x = r.S16();
            if (!r.ok()) return false;
            AtPoint(f, x, y);
            break;
        }
        case 0x0410:
        case 0x0412: {
            // Each axis gives its divisor before its multiplier, and a zero divisor is refused
            // before any division. With a window extent of 1000, xn = 1 and xd = 2 the new extent
            // is 500.
            const double yd = r.S16(), yn = r.S16(), xd = r.S16(), xn = r.S16();
            if (!r.ok() || xd == 0 || yd == 0) return false;
            Mapping& m = p_.st().map;
            if (f == 0x0410) p_.SetWindowExt(m.wex * xn / xd, m.wey * yn / yd);
            else p_.SetViewportExt(m.vex * xn / xd, m.vey * yn / yd);
            break;
        }
        case 0x0415:
        case 0x0416:
        case 0x0418:
        case 0x041B: {
            // The box comes as bottom, right, top, left, and is put back in the usual order for
            // the calls below.
            const double b = r.S16(), rt = r.S16(), t = r.S16(), l = r.S16();
            if (!r.ok()) return false;
            if (f == 0x0415) p_.ExcludeClip(l, t, rt, b);
            else if (f == 0x0416) p_.IntersectClip(l, t, rt, b);
            else if (f == 0x0418) p_.Ellipse(l, t, rt, b);
            else p_.Rectangle(l, t, rt, b);
            break;
        }
        case 0x061C: {
            const double h = r.S16(), w = r.S16(), b = r.S16(), rt = r.S16(), t = r.S16(), l = r.S16();
            if (!r.ok()) return false;
            p_.RoundRect(l, t, rt, b, w, h);
            break;
        }
        case 0x0817:
        case 0x081A:
        case 0x0830: {
            // The end point comes before the start point in the record, while the call takes the
            // start first.
            const double ye = r.S16(), xe = r.S16(), ys = r.S16(), xs = r.S16();
            const double b = r.S16(), rt = r.S16(), t = r.S16(), l = r.S16();
            if (!r.ok()) return false;
            p_.ArcShape(f == 0x0817 ? 0 : f == 0x081A ? 1 : 2, l, t, rt, b, xs, ys, xe, ye);
            break;
        }
        case 0x041F: {
            const COLORREF c = Color(r);
            const double y = r.S16(), x = r.S16();
            if (!r.ok()) return false;
            p_.Pixel(x, y, c);
            break;
        }
        case 0x0324:
        case 0x0325: {
            const int16_t count = r.S16();
            // The count is signed, so this refuses negative counts as well as shapes of fewer than
            // two points, before it is turned into a size.
            if (count < 2) return false;
            std::vector<Pt> pts = ReadPoints(r, size_t(count), false);
            if (!r.ok()) return false;
            if (f == 0x0325) p_.Polyline(pts);
            else p_.Polygons(pts, {int(count)});
            break;
        }
        case 0x0538: {
            const uint16_t polys = r.U16();
            // Each polygon has a two-byte count, so there cannot be more polygons than half the
            // bytes left: 10 bytes allow at most 5.
            if (polys == 0 || polys > r.left() / 2) return false;
            std::vector<int> counts;
            size_t total = 0;
            for (uint16_t i = 0; i < polys; ++i) {
                const int c = r.S16();
                if (c < 2) return false;
                counts.push_back(c);
                total += size_t(c);
            }
            // All the counts come before all the points. Counts of 3 and 4 read one run of 7
            // points, which the counts then divide again.
            std::vector<Pt> pts = ReadPoints(r, total, false);
            if (!r.ok()) return false;
            p_.Polygons(pts, counts);
            break;
        }
        case 0x0521: {
            const int16_t count = r.S16();
            if (count < 0) return false;
            const uint8_t* text = r.Bytes(size_t(count));
            // Text is padded to an even length: 5 characters take 6 bytes, and the position
            // follows the padding.
            r.Skip(size_t(count) % 2);
            const double y = r.S16(), x = r.S16();
            if (!r.ok()) return false;
            p_.Text(x, y, 0, nullptr, AnsiText(text, size_t(count)), nullptr);
            break;
        }
        case 0x0A32: return ExtTextOut(r);
        case 0x061D: {
            const uint32_t rop = r.U32();
            const double h = r.S16(), w = r.S16(), y = r.S16(), x = r.S16();
            if (!r.ok()) return false;
            p_.PatBlt(x, y, w, h, rop);
            break;
        }
        case 0x001E: p_.Save(); break;
        case 0x0127: {
            const int16_t which = r.S16();
            if (!r.ok()) return false;
            p_.Restore(which);
            break;
        }
        case 0x012D: {
            const uint16_t index = r.U16();
            Object* o = p_.Slot(index);
            // An index beyond the table or an empty slot is refused, so Select is called only for
            // an object that exists.
            if (!r.ok() || o == nullptr || o->kind == ObjKind::none) return false;
            p_.Select(index);
            break;
        }
        case 0x01F0: {
            const uint16_t index = r.U16();
            // Unlike selection, deletion asks only that the slot exists, not that it still holds
            // an object.
            if (!r.ok() || p_.Slot(index) == nullptr) return false;
            p_.Delete(index);
            break;
        }
        case 0x02FA: {
            Object o;
            o.kind = ObjKind::pen;
            o.pen.style = r.U16();
            // The width is stored as a point. Its x, without the sign, is the pen's width, and its
            // y is read below only to reach the colour.
            o.pen.width = std::abs(r.S16());
            r.S16();
            o.pen.color = Color(r);
            if (!r.ok()) return false;
            return Add(std::move(o));
        }
        case 0x02FC: {
            Object o;
            o.kind = ObjKind::brush;
            o.brush.style = r.U16();
            o.brush.color = Color(r);
            o.brush.hatch = r.U16();
            if (!r.ok()) return false;
            // This record brings no bitmap for a pattern, so such a brush, or one of a style above
            // the known range, is painted solid in the record's own colour.
            if (o.brush.style == BS_PATTERN || o.brush.style > BS_DIBPATTERNPT) o.brush.style = BS_SOLID;
            return Add(std::move(o));
        }
        case 0x0142: {
            Object o;
            o.kind = ObjKind::brush;
            o.brush.style = BS_DIBPATTERNPT;
            r.U16();  // style
            const uint16_t usage = r.U16();
            const size_t n = r.left();
            const uint8_t* dib = r.Bytes(n);
            std::vector<uint8_t> bmi;
            size_t needed = 0;
            int w = 0, h = 0;
            // A bitmap that cannot be used becomes a solid grey brush instead of a refusal,
            // because later records find their objects by slot number.
            if (!r.ok() || usage != DIB_RGB_COLORS || !DibInfo(dib, n, &bmi, &needed, &w, &h)) {
                o.brush.style = BS_SOLID;  // the slot stays taken
                o.brush.color = 0x808080;
            } else {
                // The brush takes its own copy of the bitmap, header included.
                o.brush.dib.assign(dib, dib + n);
            }
            return Add(std::move(o));
        }
        case 0x01F9: {
            Object o;  // a pattern of the first bitmap kind: grey
            o.kind = ObjKind::brush;
            o.brush.color = 0x808080;
            return Add(std::move(o));
        }
        case 0x02FB: return Font(r);
        case 0x00F7: {
            Object o;
            // The palette keeps no colours; it is added so that it takes a slot.
            o.kind = ObjKind::palette;
            return Add(std::move(o));
        }
        case 0x06FF: {
            Object o;
            o.kind = ObjKind::region;
            r.Skip(14);
            // Here the box comes forwards, left and top first. Only this bounding box is used, so
            // the region is at most one rectangle; an empty or cut-off box gives a region without
            // rectangles that still takes its slot.
            const double l = r.S16(), t = r.S16(), rt = r.S16(), b = r.S16();
            if (r.ok() && rt > l && b > t) o.rects.push_back({int(l), int(t), int(rt), int(b)});
            return Add(std::move(o));
        }
        case 0x012C: {
            const uint16_t index = r.U16();
            Object* o = p_.Slot(index);
            if (!r.ok()) return false;
            // An index that names no region removes the clip, and the record counts as played.
            if (o == nullptr || o->kind != ObjKind::region) {
                p_.ResetClip();
            } else {
                p_.ClipRects(o->rects, RGN_COPY, true);
            }
            break;
        }
        case 0x0228:
        case 0x012B: {
            const uint16_t region = r.U16();
            // Only 0x0228 names a brush; for the other record -1 is passed.
            const int brush = f == 0x0228 ? int(r.U16()) : -1;
            Object* o = p_.Slot(region);
            if (!r.ok() || o == nullptr || o->kind != ObjKind::region) return false;
            if (!p_.FillRects(o->rects, brush)) return false;
            break;
        }
        case 0x0429: break;  // a region's frame
        case 0x0940:
        case 0x0B41:
        case 0x0F43:
        case 0x0D33: return Bitmap(f, r, words);
        default: return false;
        }
        // Cases that end with break count as played only if their reads stayed inside the record.
        return r.ok();
    }

private:
    // The records of one point (given y first): the window's and the
    // viewport's origin and extent, their offsets, a line to it and a move.
    void AtPoint(uint16_t f, double x, double y) {
        // This refers to the live mapping. The offset cases work out the new origin from it before
        // the setter is called.
        const Mapping& m = p_.st().map;
        switch (f) {
        case 0x020B: p_.SetWindowOrg(x, y); break;
        case 0x020C: p_.SetWindowExt(x, y); break;
        case 0x020D: p_.SetViewportOrg(x, y); break;
        case 0x020E: p_.SetViewportExt(x, y); break;
        case 0x020F: p_.SetWindowOrg(m.wox + x, m.woy + y); break;
        case 0x0211: p_.SetViewportOrg(m.vox + x, m.voy + y); break;
        case 0x0213: p_.LineTo(x, y); break;
        default: p_.MoveTo(x, y); break;
        }
    }

    // Puts the object in a free slot, or else at the end of the table. The slot number is how
    // later records name the object, so this order must hold: with a limit of 3 and all three
    // slots taken, a fourth object is refused.
    bool Add(Object o) {
        int slot = p_.FreeSlot();
        if (slot < 0) {
            if (p_.objects().size() >= limit_) return false;
            p_.objects().emplace_back();
            slot = int(p_.objects().size() - 1);
        }
        p_.objects()[size_t(slot)] = std::move(o);
        return true;
    }

    // Reads the fixed fields, then a face name that may end at a zero byte or simply at the end of
    // the record.
    bool Font(Reader& r) {
        Object o;
        o.kind = ObjKind::font;
        LOGFONTW& lf = o.font;
        ReadFontFields(r, false, &lf);
        if (!r.ok()) return false;
        const size_t n = std::min<size_t>(r.left(), LF_FACESIZE - 1);
        const uint8_t* face = r.Bytes(n);
        size_t length = 0;
        while (length < n && face[length] != 0) ++length;
        std::u16string name = AnsiText(face, length);
        // copy() writes no terminator. The limit leaves the last element alone, and a shorter name
        // relies on the array being zeroed beforehand.
        name.copy(lf.lfFaceName, std::min<size_t>(name.size(), LF_FACESIZE - 1));
        return Add(std::move(o));
    }

    bool ExtTextOut(Reader& r) {
        const double y = r.S16(), x = r.S16();
        const int16_t count = r.S16();
        const uint16_t options = r.U16();
        if (!r.ok() || count < 0) return false;
        RECT clip{};
        // The rectangle is present only with one of these two options. Otherwise the text follows
        // the options directly, so a wrong choice here would shift it by eight bytes.
        const bool boxed = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        if (boxed) {
            clip.left = r.S16();
            clip.top = r.S16();
            clip.right = r.S16();
            clip.bottom = r.S16();
        }
        const uint8_t* text = r.Bytes(size_t(count));
        // Checked before the padding is skipped, so text of odd length that ends the record
        // without its padding byte is still drawn.
        if (!r.ok()) return false;
        r.Skip(size_t(count) % 2);
        std::vector<double> dx;
        // The advances are optional and are taken only when there is one for each byte of text: 4
        // bytes of text need 8 more bytes. With fewer, none is used.
        if (r.ok() && r.left() >= size_t(count) * 2) {
            for (int16_t i = 0; i < count; ++i) dx.push_back(r.S16());
        }
        std::u16string shown = AnsiText(text, size_t(count));
        // One advance a character: those of two-byte characters go together.
        if (!dx.empty() && shown.size() != dx.size()) dx.clear();
        p_.Text(x, y, options, boxed ? &clip : nullptr, shown, dx.empty() ? nullptr : &dx);
        return true;
    }

    bool Bitmap(uint16_t f, Reader& r, uint32_t words) {
        // 0x0D33 carries no raster operation, so it gets the value of SRCCOPY.
        const uint32_t rop = f == 0x0D33 ? 0x00CC0020u : r.U32();
        uint16_t usage = DIB_RGB_COLORS;
        double sh = 0, sw = 0, sy = 0, sx = 0, dh = 0, dw = 0, dy = 0, dx = 0;
        if (f == 0x0940 || f == 0x0B41) {
            // A copy, or a stretch that gives the source's size first;
            // without a bitmap, a pattern copy.
            const bool stretch = f == 0x0B41;
            // Only the record's length shows that the bitmap is absent. A copy then has 3 words of
            // size and function, 2 of raster operation and 7 of parameters, 12 in all; the stretch
            // adds the source's height and width, making 14.
            const bool pattern = words == (stretch ? 14u : 12u);
            if (stretch) {
                sh = r.S16();
                sw = r.S16();
            }
            sy = r.S16();
            sx = r.S16();
            // The form without a bitmap has one unused word here; leaving it unread would shift
            // the target's size and position.
            if (pattern) r.S16();
            dh = r.S16();
            dw = r.S16();
            dy = r.S16();
            dx = r.S16();
            if (pattern) {
                if (!r.ok()) return false;
                p_.PatBlt(dx, dy, dw, dh, rop);
                return true;
            }
            // A plain copy gives one size, which serves for both source and target.
            if (!stretch) {
                sw = dw;
                sh = dh;
            }
        } else if (f == 0x0F43) {
            usage = r.U16();
            sh = r.S16();
            sw = r.S16();
            sy = r.S16();
            sx = r.S16();
            dh = r.S16();
            dw = r.S16();
            dy = r.S16();
            dx = r.S16();
        } else {  // the bitmap set into the device at its size
            usage = r.U16();
            r.U16();  // scan lines
            r.U16();  // first scan line
            sy = r.S16();
            sx = r.S16();
            // One height and one width serve for both source and target, so nothing is scaled
            // between them here.
            sh = dh = r.S16();
            sw = dw = r.S16();
            dy = r.S16();
            dx = r.S16();
        }
        // Whatever follows the parameters is the bitmap.
        const size_t n = r.left();
        const uint8_t* dib = r.Bytes(n);
        if (!r.ok() || dib == nullptr) return false;
        // The pixels follow the header and the colour table.
        std::vector<uint8_t> bmi;
        size_t needed = 0, bitsAt = 0;
        int w = 0, h = 0;
        // bitsAt is compared with n before the subtraction, which would otherwise wrap. With n =
        // 100 and bitsAt = 48, up to 52 bytes of pixels fit.
        if (!DibInfo(dib, n, &bmi, &needed, &w, &h, &bitsAt) || bitsAt > n || n - bitsAt < needed) return false;
        return p_.Bitmap(dx, dy, dw, dh, int(sx), int(sy), int(sw), int(sh), dib, bitsAt, dib + bitsAt, needed, usage,
                         rop);
    }

    // Held by reference, so the player must outlive this object.
    Player& p_;
    size_t limit_;
};

}  // namespace

// Plays the records into rc in one walk, after the picture's box is settled. False means a null
// argument or an unreadable header; refused records do not change the return value and are
// reported to the player instead.
bool PlayWinMetafileBits(HDC dc, const RECT& rc, const uint8_t* bytes, size_t size, MetafilePlayResult* result) {
    MetafilePlayResult local;
    // A caller may pass no result; the local one lets the rest write to it without checks.
    if (result == nullptr) result = &local;
    *result = MetafilePlayResult{};
    Header h;
    if (dc == nullptr || bytes == nullptr || !ReadHeader(bytes, size, &h)) return false;
    // An empty rectangle is a success with nothing played, and the result keeps its defaults.
    if (rc.right <= rc.left || rc.bottom <= rc.top) return true;
    Player player(dc, rc, result);
    if (h.placeable) {
        player.SetPicture(h.left, h.top, double(h.right) - h.left, double(h.bottom) - h.top);
    } else {
        // The window the records set first is the picture; without one, a
        // logical unit is a unit of the rectangle.
        bool ext = false, org = false;
        double ox = 0, oy = 0, ex = rc.right - rc.left, ey = rc.bottom - rc.top;
        // A walk of its own, because the box must be set before the first record is played. The
        // first usable origin and the first usable extent win, in either order, and the walk stops
        // once both are found.
        Walk(bytes, size, h.recordsAt, [&](uint16_t f, Reader& r, uint32_t) {
            if (f == 0x020B && !org) {
                oy = r.S16();
                ox = r.S16();
                org = r.ok();
            } else if (f == 0x020C && !ext) {
                const double y = r.S16(), x = r.S16();
                // An extent with a zero side is passed over, and a later record may still supply
                // one.
                if (r.ok() && x != 0 && y != 0) {
                    ex = x;
                    ey = y;
                    ext = true;
                }
            }
            return !(ext && org);
        });
        player.SetPicture(ox, oy, ex, ey);
    }
    WmfPlay play(player, h.objects);
    Walk(bytes, size, h.recordsAt, [&](uint16_t f, Reader& r, uint32_t words) {
        // The end record stops the walk and is counted neither as played nor as refused. If the
        // bytes run out before it, ended is not set here.
        if (f == 0x0000) {
            result->ended = true;
            return false;
        }
        // A refused record does not stop the play, as the walk knows where the next one starts
        // from the size alone.
        if (play.Record(f, r, words)) player.Played();
        else player.Refused();
        return true;
    });
    return true;
}
