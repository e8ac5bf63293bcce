/*
 * Replays metafile drawing on a GDI device context, fitted into a frame rectangle. Coordinates
 * pass through the world transform and map mode into picture space, then through the frame's scale
 * onto the target. Drawing state sits in st_ as object indices and plain values; Realize turns it
 * into GDI objects just before they are needed and Unrealize drops them. While a path is open,
 * lines and polygons collect as figures in target coordinates instead of being drawn. The clip
 * lives in the target itself, so saved_ must stay in step with the target's own saves, which are
 * stacked above base_.
 */
#include "platform/win/metafile_player_internal.h"

#include <algorithm>
#include <cmath>

#include "platform/shr/text16.h"

namespace lv::mf {

namespace {

// Far enough for any picture, near enough that no unit conversion of the
// target overflows.
constexpr double kFar = 4.0e6;
// The largest pen and font the target is asked for, in its units.
constexpr double kMaxPen = 4096;
constexpr double kMaxFont = 16384;
// The most points a path holds (each record adds a bounded number).
constexpr size_t kMaxPathPoints = size_t(1) << 22;
// The most pixels of one bitmap record.
constexpr int64_t kMaxDibPixels = int64_t(16) * 1024 * 1024;

// NaN is caught first because std::clamp would pass it through and lround has no defined result
// for it. After the clamp the value fits an int, infinities included.
int Round(double v) {
    if (!(v == v)) return 0;  // NaN
    return int(std::lround(std::clamp(v, -kFar, kFar)));
}

// A ratio that cannot be formed counts as 1, so a zero or broken extent leaves sizes unscaled
// instead of spreading infinities through the mapping. SafeRatio(300, 0) gives 1, SafeRatio(300,
// 600) gives 0.5.
double SafeRatio(double num, double den) {
    if (den == 0 || !std::isfinite(num) || !std::isfinite(den)) return 1;
    double r = num / den;
    return std::isfinite(r) ? std::clamp(r, -1.0e9, 1.0e9) : 1;
}

}  // namespace

// Rebuilds a bitmap header of either kind as a 40-byte header followed by masks and four-byte
// colours, the one layout that the GDI calls here are given. The outputs are written only after
// the last check, so a false return leaves them untouched. *height is the absolute height; the
// sign, which tells the row order, stays in the header inside *bmi.
bool DibInfo(const uint8_t* info, size_t infoSize, std::vector<uint8_t>* bmi, size_t* bitsNeeded, int* width,
             int* height, size_t* infoBytes) {
    if (info == nullptr || infoSize < 12) return false;
    Reader r(info, infoSize);
    const uint32_t headerSize = r.U32();
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    if (headerSize == 12) {
        // The old core header: 16-bit sizes, colours of three bytes.
        h.biWidth = r.U16();
        h.biHeight = r.S16();
        h.biPlanes = r.U16();
        h.biBitCount = r.U16();
    } else if (headerSize >= 40 && headerSize <= infoSize) {
        h.biWidth = r.S32();
        h.biHeight = r.S32();
        h.biPlanes = r.U16();
        h.biBitCount = r.U16();
        h.biCompression = r.U32();
        // Passes over the image size and the two resolution fields, which are not needed here, to
        // reach the colour count.
        r.Skip(12);
        h.biClrUsed = r.U32();
    } else {
        return false;
    }
    if (!r.ok()) return false;
    const uint32_t bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // Run-length and other compressed forms are refused: the size needed is computed from width,
    // height and depth, which holds only for plain rows.
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32))) return false;
    // Widened to 64 bits before the sign is turned, since the most negative 32-bit height has no
    // positive counterpart in 32 bits. The product below is 64-bit for the same reason.
    const int64_t w = h.biWidth, hh = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    if (w <= 0 || hh <= 0 || w > 32767 || hh > 32767 || w * hh > kMaxDibPixels) return false;
    size_t colors = 0;
    if (bits <= 8) {
        const size_t most = size_t(1) << bits;
        // A count of zero or one above the depth's limit means a full table: with 4 bits a pixel,
        // 0 and 200 both give 16 colours, while 5 gives 5.
        colors = h.biClrUsed != 0 && h.biClrUsed < most ? h.biClrUsed : most;
    }
    const size_t entry = headerSize == 12 ? 3 : 4;
    // With a 40-byte header the three masks stand after it and push the colour table back by 12
    // bytes.
    const size_t masks = h.biCompression == BI_BITFIELDS && headerSize == 40 ? 12 : 0;
    const size_t tableAt = headerSize;
    if (tableAt + masks + colors * entry > infoSize) {
        // A table that the record cut short: only the colours it holds.
        if (bits > 8 || tableAt + masks > infoSize) return false;
        // With 8 bits a pixel, a 40-byte header and 140 bytes in all, 100 bytes are left for the
        // table, so 25 colours are kept.
        colors = (infoSize - tableAt - masks) / entry;
        if (colors == 0) return false;
    }
    // At least one colour entry is reserved even when there is no table, because BITMAPINFO itself
    // ends in one entry and the buffer is later read through that type.
    bmi->assign(40 + masks + std::max<size_t>(colors, 1) * 4, 0);
    std::memcpy(bmi->data(), &h, sizeof h);
    if (masks != 0) std::memcpy(bmi->data() + 40, info + tableAt, masks);
    if (h.biCompression == BI_BITFIELDS && headerSize > 40 && headerSize >= 52) {
        // The masks inside a longer header follow the 40 bytes.
        bmi->resize(40 + 12 + std::max<size_t>(colors, 1) * 4, 0);
        std::memcpy(bmi->data() + 40, info + 40, 12);
    }
    // Counted from the end of the buffer, so it holds whether or not masks stand before the
    // colours.
    const size_t colorsAt = bmi->size() - std::max<size_t>(colors, 1) * 4;
    for (size_t i = 0; i < colors; ++i) {
        // Entries of three bytes widen to four here; the fourth byte is set to zero whatever the
        // source had in it.
        const uint8_t* c = info + tableAt + masks + i * entry;
        uint8_t* to = bmi->data() + colorsAt + i * 4;
        to[0] = c[0];
        to[1] = c[1];
        to[2] = c[2];
        to[3] = 0;
    }
    if (colors > 0) {
        BITMAPINFOHEADER* out = reinterpret_cast<BITMAPINFOHEADER*>(bmi->data());
        // The header must name the number of colours really present, or GDI would expect a full
        // table and read past the end of a shortened one.
        out->biClrUsed = uint32_t(colors);
    }
    // Rows are padded to a multiple of four bytes: 10 pixels of 24 bits are 240 bits, which take 8
    // words, or 32 bytes.
    const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
    *bitsNeeded = stride * size_t(hh);
    // In a packed bitmap this is the offset of the first pixel; DrawPackedDibBits relies on it.
    if (infoBytes != nullptr) *infoBytes = tableAt + masks + colors * entry;
    *width = int(w);
    *height = int(hh);
    return true;
}

// The length comes with the bytes, so the text needs no terminating zero.
std::u16string AnsiText(const uint8_t* bytes, size_t n) {
    if (bytes == nullptr || n == 0) return {};
    return text16::FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes), n));
}

// Reads count pairs of 32-bit (wide) or 16-bit numbers. An empty result can mean a count of zero
// or a count the record cannot hold; the state of the reader tells them apart.
std::vector<Pt> ReadPoints(Reader& r, size_t count, bool wide) {
    std::vector<Pt> pts;
    // Checked before anything is reserved, so a corrupt count cannot ask for huge memory. Dividing
    // the bytes left avoids the overflow that multiplying the count could bring: 10 bytes hold 2
    // narrow points, so a count of 3 fails.
    if (count > r.left() / (wide ? 8 : 4)) {
        r.Skip(r.left() + 1);  // fails the reader
        return pts;
    }
    pts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // x and y are read in statements of their own because the order of reading matters, and
        // the order in which function arguments are evaluated is not fixed.
        const double x = wide ? r.S32() : r.S16();
        const double y = wide ? r.S32() : r.S16();
        pts.push_back({x, y});
    }
    return pts;
}

// Reads five numbers of 16 or 32 bits and then eight single bytes, in the order of LOGFONT, so
// these lines cannot be rearranged. The face name is not read; the caller has to fill it in.
void ReadFontFields(Reader& r, bool wide, LOGFONTW* lf) {
    auto number = [&] { return wide ? r.S32() : int32_t(r.S16()); };
    lf->lfHeight = number();
    lf->lfWidth = number();
    lf->lfEscapement = number();
    lf->lfOrientation = number();
    lf->lfWeight = number();
    lf->lfItalic = r.U8();
    lf->lfUnderline = r.U8();
    lf->lfStrikeOut = r.U8();
    lf->lfCharSet = r.U8();
    lf->lfOutPrecision = r.U8();
    lf->lfClipPrecision = r.U8();
    lf->lfQuality = r.U8();
    lf->lfPitchAndFamily = r.U8();
}

// The target is saved before anything on it is changed, so that the destructor can hand it back as
// it came. The frame's clip is set after that save and therefore has to be applied again whenever
// base_ is restored.
Player::Player(HDC dc, const RECT& frame, MetafilePlayResult* result) : dc_(dc), frame_(frame), result_(result) {
    base_ = SaveDC(dc_);
    IntersectClipRect(dc_, frame_.left, frame_.top, frame_.right, frame_.bottom);
    SetGraphicsMode(dc_, GM_COMPATIBLE);
    SetTextCharacterExtra(dc_, 0);
}

// Our objects leave the target before they are deleted. Restoring to base_ also discards any saves
// made above it by Save that were not restored.
Player::~Player() {
    Unrealize();
    if (base_ != 0) RestoreDC(dc_, base_);
}

// Sets the step from picture to target that MapF uses: a picture 1000 wide in a frame 200 wide
// gives sx_ = 0.2. w and h are references, so a zero becomes 1 for the caller too.
void Player::FitOver(double x, double y, double& w, double& h) {
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    px_ = x;
    py_ = y;
    sx_ = SafeRatio(frame_.right - frame_.left, w);
    sy_ = SafeRatio(frame_.bottom - frame_.top, h);
}

// Window and viewport start out equal, so the map mode at first changes nothing and logical units
// are picture units until a record alters one of them.
void Player::SetPicture(double x, double y, double w, double h, bool) {
    FitOver(x, y, w, h);
    Mapping& m = st_.map;
    m.mode = MM_ANISOTROPIC;
    m.wox = m.vox = x;
    m.woy = m.voy = y;
    m.wex = m.vex = w;
    m.wey = m.vey = h;
}

void Player::SetDeviceSpace(double x, double y, double w, double h) {
    deviceSpace_ = true;
    FitOver(x, y, w, h);
    st_.map = Mapping{};
}

// Gives the lowest free slot, or -1 when the table is full; the table does not grow here. The
// lowest must come first, since later records of a metafile name an object by the slot it got in
// this way.
int Player::FreeSlot() const {
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].kind == ObjKind::none) return int(i);
    return -1;
}

// Pens, brushes and fonts are only remembered by index, and Realize looks them up when something
// is drawn. A region has no lasting selection: it replaces the clip at once. Unknown indices
// change nothing.
void Player::Select(int index) {
    Object* o = index >= 0 ? Slot(size_t(index)) : nullptr;
    if (o == nullptr) return;
    switch (o->kind) {
    case ObjKind::pen: st_.pen = index; break;
    case ObjKind::brush: st_.brush = index; break;
    case ObjKind::font: st_.font = index; break;
    case ObjKind::region: ClipRects(o->rects, RGN_COPY, true); break;
    default: break;
    }
}

void Player::SelectStock(uint32_t stock) {
    if (stock <= NULL_BRUSH || stock == DC_BRUSH) {
        // An index of -1 tells Realize to use the stock number instead of a slot.
        st_.brush = -1;
        st_.stockBrush = int(stock == DC_BRUSH ? WHITE_BRUSH : stock);
    } else if ((stock >= WHITE_PEN && stock <= NULL_PEN) || stock == DC_PEN) {
        st_.pen = -1;
        st_.stockPen = int(stock == DC_PEN ? BLACK_PEN : stock);
    } else if (stock >= OEM_FIXED_FONT && stock <= DEFAULT_GUI_FONT) {
        st_.font = -1;
        st_.stockFont = int(stock);
    }
}

// The slot is emptied, not removed, so the indices of the other objects stay valid and FreeSlot
// can give this one out again.
void Player::Delete(size_t index) {
    Object* o = Slot(index);
    if (o == nullptr) return;
    // A deleted object stays drawn with until another is selected.
    *o = Object{};
}

// ---- mapping ----

void Player::SetMapMode(int mode) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
    st_.map.mode = mode;
}

void Player::SetWindowExt(double x, double y) {
    // Extents divide or scale in ToPicture, so a zero is ignored and the earlier values stay in
    // force.
    if (x == 0 || y == 0) return;
    st_.map.wex = x;
    st_.map.wey = y;
}

void Player::SetViewportExt(double x, double y) {
    if (x == 0 || y == 0) return;
    st_.map.vex = x;
    st_.map.vey = y;
    st_.map.viewportSet = true;
}

// A transform that is not finite, too large or without an inverse is dropped as a whole, leaving
// the old one in place.
void Player::SetWorld(double m11, double m12, double m21, double m22, double dx, double dy) {
    for (double v : {m11, m12, m21, m22, dx, dy})
        if (!std::isfinite(v) || std::fabs(v) > 1.0e9) return;
    if (m11 * m22 - m12 * m21 == 0) return;
    Mapping& m = st_.map;
    m.m11 = m11, m.m12 = m12, m.m21 = m21, m.m22 = m22, m.dx = dx, m.dy = dy;
}

// The order of the product matters. Take a world that shifts by 10 and a given transform that
// doubles: mode 2 takes x = 1 to 2 and then 12, mode 3 takes it to 11 and then 22. The products
// are passed by value, so the old matrix is read in full before SetWorld overwrites it.
void Player::ModifyWorld(double m11, double m12, double m21, double m22, double dx, double dy, uint32_t mode) {
    Mapping& m = st_.map;
    if (mode == 1) {  // identity
        SetWorld(1, 0, 0, 1, 0, 0);
    } else if (mode == 2) {  // the given transform, then the world's
        SetWorld(m11 * m.m11 + m12 * m.m21, m11 * m.m12 + m12 * m.m22, m21 * m.m11 + m22 * m.m21,
                 m21 * m.m12 + m22 * m.m22, dx * m.m11 + dy * m.m21 + m.dx, dx * m.m12 + dy * m.m22 + m.dy);
    } else if (mode == 3) {  // the world's, then the given transform
        SetWorld(m.m11 * m11 + m.m12 * m21, m.m11 * m12 + m.m12 * m22, m.m21 * m11 + m.m22 * m21,
                 m.m21 * m12 + m.m22 * m22, m.dx * m11 + m.dy * m21 + dx, m.dx * m12 + m.dy * m22 + dy);
    } else if (mode == 4) {
        SetWorld(m11, m12, m21, m22, dx, dy);
    }
}

// Applies the world transform first, then the window and viewport of the map mode. The window
// origin is taken off before scaling and the viewport origin added after it, so the latter is in
// picture units.
Pt Player::ToPicture(double x, double y) const {
    const Mapping& m = st_.map;
    const double wx = m.m11 * x + m.m21 * y + m.dx;
    const double wy = m.m12 * x + m.m22 * y + m.dy;
    double kx = 1, ky = 1;
    switch (m.mode) {
    case MM_ANISOTROPIC:
        kx = SafeRatio(m.vex, m.wex);
        ky = SafeRatio(m.vey, m.wey);
        break;
    case MM_ISOTROPIC: {
        kx = SafeRatio(m.vex, m.wex);
        ky = SafeRatio(m.vey, m.wey);
        // Both axes take the smaller scale so that shapes keep their proportions, but each keeps
        // its own sign: 2 and -0.5 become 0.5 and -0.5.
        const double k = std::min(std::fabs(kx), std::fabs(ky));
        kx = kx < 0 ? -k : k;
        ky = ky < 0 ? -k : k;
        break;
    }
    case MM_TEXT: break;
    default: {
        // Fixed units (0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch, twips), y up,
        // on a picture of 96 units to the inch.
        const double perInch = m.mode == MM_LOMETRIC    ? 254
                               : m.mode == MM_HIMETRIC  ? 2540
                               : m.mode == MM_LOENGLISH ? 100
                               : m.mode == MM_HIENGLISH ? 1000
                                                        : 1440;
        // In MM_LOMETRIC, 254 units to the right become 96 picture units, and 254 units up become
        // -96, as picture y grows downwards.
        kx = 96.0 / perInch;
        ky = -96.0 / perInch;
        break;
    }
    }
    return {(wx - m.wox) * kx + m.vox, (wy - m.woy) * ky + m.voy};
}

// Keeps fractions, so that scales and path points can be worked out before any rounding. With px_
// = 0, sx_ = 0.2 and the frame starting at 50, a picture x of 100 lands on 70.
Pt Player::MapF(double x, double y) const {
    Pt p = ToPicture(x, y);
    return {(p.x - px_) * sx_ + frame_.left, (p.y - py_) * sy_ + frame_.top};
}

POINT Player::Map(double x, double y) const {
    Pt p = MapF(x, y);
    return {Round(p.x), Round(p.y)};
}

// The length on the target of one logical unit along x. Taking the difference of two mapped points
// removes the offsets, and hypot keeps the result right under rotation and never negative under
// mirroring. The cap keeps products with pen and font sizes finite.
double Player::ScaleX() const {
    Pt a = MapF(0, 0), b = MapF(1, 0);
    return std::min(std::hypot(b.x - a.x, b.y - a.y), 1.0e6);
}

double Player::ScaleY() const {
    Pt a = MapF(0, 0), b = MapF(0, 1);
    return std::min(std::hypot(b.x - a.x, b.y - a.y), 1.0e6);
}

// Corners are put in order after mapping, because a mirrored axis swaps them, while the callers
// rely on left <= right and top <= bottom.
RECT Player::MapBox(double l, double t, double r, double b) const {
    POINT a = Map(l, t), c = Map(r, b);
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// ---- objects on the target ----

void Player::Unrealize() {
    if (pen_ != nullptr) {
        SelectObject(dc_, oldPen_);
        DeleteObject(pen_);
        pen_ = nullptr;
    }
    if (brush_ != nullptr) {
        SelectObject(dc_, oldBrush_);
        DeleteObject(brush_);
        brush_ = nullptr;
    }
    if (font_ != nullptr) {
        SelectObject(dc_, oldFont_);
        DeleteObject(font_);
        font_ = nullptr;
    }
}

// Drops what the last call made and builds the objects asked for from st_, with the mapping of
// this moment, so it has to be called again before each drawing. If an index points to a slot of
// another kind or an empty one, the stock object is used.
void Player::Realize(bool pen, bool brush, bool font) {
    Unrealize();
    if (pen) {
        const Object* o = st_.pen >= 0 ? Slot(size_t(st_.pen)) : nullptr;
        PenDesc d;
        if (o != nullptr && o->kind == ObjKind::pen) {
            d = o->pen;
        } else {
            d.style = st_.stockPen == NULL_PEN ? PS_NULL : PS_SOLID;
            d.color = st_.stockPen == WHITE_PEN ? 0xFFFFFF : 0;
        }
        const int style = int(d.style & PS_STYLE_MASK);
        // Width 0 is GDI's one-pixel line at any scale, used for thin pens that are not geometric.
        // Others scale with the picture: 20 units at a scale of 0.5 give 10.
        int width = d.width <= 1 && (d.style & PS_GEOMETRIC) == 0 ? 0 : Round(std::min(d.width * ScaleX(), kMaxPen));
        HPEN made = nullptr;
        if ((d.style & PS_GEOMETRIC) != 0 && style != PS_NULL) {
            // Only the low 24 bits are passed on, since the high byte of a COLORREF would make GDI
            // take it for a palette reference.
            LOGBRUSH lb{BS_SOLID, d.color & 0xFFFFFF, 0};
            made = ExtCreatePen(DWORD(d.style & (PS_GEOMETRIC | PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK)),
                                DWORD(std::max(width, 1)), &lb, 0, nullptr);
        }
        // Serves plain pens, null pens and geometric ones that could not be made. CreatePen knows
        // no styles above PS_INSIDEFRAME, so those become solid.
        if (made == nullptr) made = CreatePen(style > PS_INSIDEFRAME ? PS_SOLID : style, width, d.color & 0xFFFFFF);
        if (made != nullptr) {
            pen_ = made;
            oldPen_ = SelectObject(dc_, made);
        }
    }
    if (brush) {
        const Object* o = st_.brush >= 0 ? Slot(size_t(st_.brush)) : nullptr;
        HBRUSH made = nullptr;
        if (o != nullptr && o->kind == ObjKind::brush) {
            const BrushDesc& b = o->brush;
            if (b.style == BS_NULL) {
                made = nullptr;
                // brush_ stays null here because a stock brush is not ours to delete.
                oldBrush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
            } else if (b.style == BS_HATCHED && b.hatch <= HS_DIAGCROSS) {
                made = CreateHatchBrush(int(b.hatch), b.color & 0xFFFFFF);
            } else if ((b.style == BS_DIBPATTERNPT || b.style == BS_DIBPATTERN || b.style == BS_PATTERN) &&
                       !b.dib.empty()) {
                made = CreateDIBPatternBrushPt(b.dib.data(), DIB_RGB_COLORS);
            }
            // A hatch number out of range, a pattern without data or a failed creation ends here
            // as a solid brush of the stored colour.
            if (made == nullptr && b.style != BS_NULL) made = CreateSolidBrush(b.color & 0xFFFFFF);
        } else {
            static const COLORREF grays[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
            if (st_.stockBrush >= WHITE_BRUSH && st_.stockBrush <= BLACK_BRUSH) {
                // WHITE_BRUSH to BLACK_BRUSH are the numbers 0 to 4, so the stock number is the
                // index itself.
                made = CreateSolidBrush(grays[st_.stockBrush]);
            } else {
                oldBrush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
            }
        }
        if (made != nullptr) {
            brush_ = made;
            oldBrush_ = SelectObject(dc_, made);
        }
    }
    if (font) {
        const Object* o = st_.font >= 0 ? Slot(size_t(st_.font)) : nullptr;
        LOGFONTW lf{};
        if (o != nullptr && o->kind == ObjKind::font) {
            lf = o->font;
        } else {
            lf.lfHeight = -12;
            lf.lfWeight = 400;
            std::u16string face = u"Arial";
            face.copy(lf.lfFaceName, face.size());
        }
        const double sy = ScaleY(), sx = ScaleX();
        // The sign is kept, as GDI reads a negative height as character height and a positive one
        // as cell height: -12 at a scale of 1.5 becomes -18. Zero would mean a default size that
        // ignores the picture's scale, so it is replaced.
        double height = lf.lfHeight == 0 ? -12 * sy : lf.lfHeight * sy;
        height = std::clamp(height, -kMaxFont, kMaxFont);
        lf.lfHeight = Round(height);
        // A tiny font must not round to 0, which GDI would take as a request for its default size.
        if (lf.lfHeight == 0) lf.lfHeight = height < 0 ? -1 : 1;
        // A width of 0 lets GDI choose the natural one; negative widths end up there too.
        lf.lfWidth = Round(std::clamp(lf.lfWidth * sx, 0.0, kMaxFont));
        // A picture turned over (y growing upwards) turns its texts' angles.
        const Pt a = MapF(0, 0), b = MapF(0, 1);
        if ((b.y - a.y) < 0 && lf.lfEscapement != 0) {
            lf.lfEscapement = -lf.lfEscapement;
            lf.lfOrientation = -lf.lfOrientation;
        }
        // The name may fill the whole array, so the last character is forced to end it.
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        if (HFONT made = CreateFontIndirectW(&lf)) {
            font_ = made;
            oldFont_ = SelectObject(dc_, made);
        }
    }
}

// ---- drawing ----

void Player::MoveTo(double x, double y) {
    st_.cur = {x, y};
    if (inPath_) {
        path_.push_back({MapF(x, y)});
        closed_.push_back(false);
        ++pathPoints_;
    }
}

void Player::LineTo(double x, double y) {
    if (inPath_) {
        PolylineTo({{x, y}});
        return;
    }
    Realize(true, false, false);
    SetROP2(dc_, st_.rop2);
    POINT a = Map(st_.cur.x, st_.cur.y), b = Map(x, y);
    MoveToEx(dc_, a.x, a.y, nullptr);
    ::LineTo(dc_, b.x, b.y);
    st_.cur = {x, y};
}

// Takes points already mapped to the target. A figure that would exceed the limit is left out
// whole, so no half shape gets into the path.
void Player::Figure(const std::vector<Pt>& device, bool closed) {
    if (pathPoints_ + device.size() > kMaxPathPoints) return;
    path_.push_back(device);
    closed_.push_back(closed);
    pathPoints_ += device.size();
}

// Does not move the current position; PolylineTo and PolyBezier set it themselves.
void Player::Polyline(const std::vector<Pt>& pts) {
    if (pts.size() < 2) return;
    if (inPath_) {
        std::vector<Pt> d;
        for (const Pt& p : pts) d.push_back(MapF(p.x, p.y));
        Figure(d, false);
        return;
    }
    Realize(true, false, false);
    SetROP2(dc_, st_.rop2);
    std::vector<POINT> d;
    d.reserve(pts.size());
    for (const Pt& p : pts) d.push_back(Map(p.x, p.y));
    ::Polyline(dc_, d.data(), int(d.size()));
}

void Player::PolylineTo(const std::vector<Pt>& pts) {
    if (pts.empty()) return;
    if (inPath_) {
        // A path can begin with a line and no move before it; its first figure then starts at the
        // current position.
        if (path_.empty()) {
            path_.push_back({MapF(st_.cur.x, st_.cur.y)});
            closed_.push_back(false);
        }
        if (pathPoints_ + pts.size() > kMaxPathPoints) return;
        for (const Pt& p : pts) path_.back().push_back(MapF(p.x, p.y));
        pathPoints_ += pts.size();
        st_.cur = pts.back();
        return;
    }
    // The current position becomes the first point, so even a single point given makes a line.
    std::vector<Pt> all{st_.cur};
    all.insert(all.end(), pts.begin(), pts.end());
    Polyline(all);
    st_.cur = pts.back();
}

// One curve needs four control points, or three when it starts at the current position. Each
// further curve takes three more and starts where the last one ended; leftovers that do not fill a
// curve are ignored. Seven points make two curves and 33 flat points.
void Player::PolyBezier(const std::vector<Pt>& pts, bool fromCurrent) {
    std::vector<Pt> control;
    if (fromCurrent) control.push_back(st_.cur);
    control.insert(control.end(), pts.begin(), pts.end());
    if (control.size() < 4) return;
    // Flattened: sixteen segments a curve.
    std::vector<Pt> flat{control[0]};
    for (size_t i = 0; i + 3 < control.size(); i += 3) {
        const Pt& a = control[i];
        const Pt& b = control[i + 1];
        const Pt& c = control[i + 2];
        const Pt& d = control[i + 3];
        // Starts at 1 because t = 0 is the end of the previous curve, already in the list. At k =
        // 16 u is exactly 0, so the curve ends on d and the next one joins without a gap.
        for (int k = 1; k <= 16; ++k) {
            const double t = k / 16.0, u = 1 - t;
            flat.push_back({u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                            u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
        }
    }
    if (fromCurrent) {
        // PolylineTo adds the current position itself, so it is taken off here to avoid a doubled
        // point.
        flat.erase(flat.begin());
        PolylineTo(flat);
    } else {
        Polyline(flat);
        st_.cur = flat.back();
    }
}

// pts holds the polygons one after another, and counts says how many points belong to each; the
// caller must ensure that the counts do not add up to more than pts holds. Outside a path they go
// out in one call, so that the fill mode works across them and inner polygons can be holes.
void Player::Polygons(const std::vector<Pt>& pts, const std::vector<int>& counts) {
    if (inPath_) {
        size_t at = 0;
        for (int c : counts) {
            std::vector<Pt> d;
            for (int i = 0; i < c; ++i) d.push_back(MapF(pts[at + size_t(i)].x, pts[at + size_t(i)].y));
            at += size_t(c);
            Figure(d, true);
        }
        return;
    }
    Realize(true, true, false);
    SetROP2(dc_, st_.rop2);
    SetPolyFillMode(dc_, st_.polyFill);
    SetBkMode(dc_, st_.bkMode);
    SetBkColor(dc_, st_.bk);
    std::vector<POINT> d;
    d.reserve(pts.size());
    for (const Pt& p : pts) d.push_back(Map(p.x, p.y));
    ::PolyPolygon(dc_, d.data(), counts.data(), int(counts.size()));
}

void Player::Rectangle(double l, double t, double r, double b) {
    if (inPath_) {
        Polygons({{l, t}, {r, t}, {r, b}, {l, b}}, {4});
        return;
    }
    Realize(true, true, false);
    SetROP2(dc_, st_.rop2);
    SetBkMode(dc_, st_.bkMode);
    SetBkColor(dc_, st_.bk);
    RECT box = MapBox(l, t, r, b);
    ::Rectangle(dc_, box.left, box.top, box.right, box.bottom);
}

void Player::RoundRect(double l, double t, double r, double b, double w, double h) {
    if (inPath_) {
        Rectangle(l, t, r, b);
        return;
    }
    Realize(true, true, false);
    SetROP2(dc_, st_.rop2);
    RECT box = MapBox(l, t, r, b);
    ::RoundRect(dc_, box.left, box.top, box.right, box.bottom, Round(std::fabs(w) * ScaleX()),
                Round(std::fabs(h) * ScaleY()));
}

void Player::Ellipse(double l, double t, double r, double b) {
    if (inPath_) {
        std::vector<Pt> ring;
        const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
        // The step is a 64th of a full turn. The last point stops one step short of the first,
        // since Polygons closes the ring.
        for (int k = 0; k < 64; ++k) {
            const double a = k * M_PI / 32;
            ring.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
        }
        Polygons(ring, {64});
        return;
    }
    Realize(true, true, false);
    SetROP2(dc_, st_.rop2);
    RECT box = MapBox(l, t, r, b);
    ::Ellipse(dc_, box.left, box.top, box.right, box.bottom);
}

// kind 0 is an open arc and takes no brush, 1 is a pie, and other values give a chord.
void Player::ArcShape(int kind, double l, double t, double r, double b, double xs, double ys, double xe,
                      double ye) {
    if (inPath_) return;
    Realize(true, kind != 0, false);
    SetROP2(dc_, st_.rop2);
    RECT box = MapBox(l, t, r, b);
    POINT s = Map(xs, ys), e = Map(xe, ye);
    // A picture turned over runs its arcs the other way round.
    const Pt o = MapF(0, 0), dx = MapF(1, 0), dy = MapF(0, 1);
    // The sign of the determinant tells whether the mapping mirrors. With y growing upwards the
    // unit vectors map to (1, 0) and (0, -1), which gives -1, so the direction is swapped; two
    // mirrored axes cancel out.
    const bool flipped = ((dx.x - o.x) * (dy.y - o.y) - (dx.y - o.y) * (dy.x - o.x)) < 0;
    int dir = st_.arcDir;
    if (flipped) dir = dir == AD_COUNTERCLOCKWISE ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE;
    SetArcDirection(dc_, dir);
    if (kind == 0) ::Arc(dc_, box.left, box.top, box.right, box.bottom, s.x, s.y, e.x, e.y);
    else if (kind == 1) ::Pie(dc_, box.left, box.top, box.right, box.bottom, s.x, s.y, e.x, e.y);
    else ::Chord(dc_, box.left, box.top, box.right, box.bottom, s.x, s.y, e.x, e.y);
    // Puts back GDI's default direction, so that it does not linger on the target.
    SetArcDirection(dc_, AD_COUNTERCLOCKWISE);
}

void Player::Pixel(double x, double y, COLORREF color) {
    POINT p = Map(x, y);
    ::SetPixel(dc_, p.x, p.y, color & 0xFFFFFF);
}

void Player::Text(double x, double y, uint32_t options, const RECT* clip, const std::u16string& text,
                  const std::vector<double>* dx) {
    // Empty text still goes on when an opaque box has to be filled.
    if (text.empty() && (options & ETO_OPAQUE) == 0) return;
    Realize(false, false, true);
    SetTextColor(dc_, st_.text & 0xFFFFFF);
    SetBkColor(dc_, st_.bk & 0xFFFFFF);
    SetBkMode(dc_, st_.bkMode);
    ::SetTextAlign(dc_, st_.align & ~UINT(TA_UPDATECP));
    const bool updatesCurrent = (st_.align & TA_UPDATECP) != 0;
    POINT at = updatesCurrent ? Map(st_.cur.x, st_.cur.y) : Map(x, y);
    RECT box{};
    if (clip != nullptr) box = MapBox(clip->left, clip->top, clip->right, clip->bottom);
    std::vector<int> advances;
    // Advances are used only when there is one for each UTF-16 unit, as GDI would read past a
    // shorter array. Without them GDI spaces the text itself.
    if (dx != nullptr && dx->size() >= text.size()) {
        const double sx = ScaleX();
        double sum = 0;
        int placed = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            // Rounded where they end, so that rounding does not add up.
            sum += (*dx)[i] * sx;
            // Three advances of 1.4 end at 1, 3 and 4, so they become 1, 2 and 1 with a total of
            // 4; rounding each alone would give 3.
            const int end = Round(sum);
            advances.push_back(end - placed);
            placed = end;
        }
    }
    // Other option bits are masked out because some of them change what the characters or the
    // advances mean to GDI.
    ExtTextOutW(dc_, at.x, at.y, options & (ETO_OPAQUE | ETO_CLIPPED), clip != nullptr ? &box : nullptr,
                text.c_str(), UINT(text.size()), advances.empty() ? nullptr : advances.data());
    if (updatesCurrent && dx != nullptr) {
        double width = 0;
        for (size_t i = 0; i < text.size() && i < dx->size(); ++i) width += (*dx)[i];
        st_.cur.x += width;
    }
}

// False means that the bitmap or its source box cannot be used. A target box without area counts
// as done and returns true.
bool Player::Bitmap(double x, double y, double w, double h, int sx, int sy, int sw, int sh, const uint8_t* info,
                    size_t infoSize, const uint8_t* bits, size_t bitsSize, uint32_t usage, uint32_t rop) {
    if (usage != DIB_RGB_COLORS) return false;
    std::vector<uint8_t> bmi;
    size_t needed = 0;
    int bw = 0, bh = 0;
    if (!DibInfo(info, infoSize, &bmi, &needed, &bw, &bh) || bits == nullptr || bitsSize < needed) return false;
    // The source box within the bitmap.
    if (sw == 0 || sh == 0) {
        sx = sy = 0;
        sw = bw;
        sh = bh;
    }
    // Compared by subtraction, after the signs and starts are checked, because sx + sw could
    // overflow with values from a damaged record.
    if (sx < 0 || sy < 0 || sw < 0 || sh < 0 || sx > bw || sy > bh || sw > bw - sx || sh > bh - sy) return false;
    RECT box = MapBox(x, y, x + w, y + h);
    if (box.right <= box.left || box.bottom <= box.top) return true;
    // Some raster operations mix in the current brush, so it has to be on the target.
    Realize(false, true, false);
    SetStretchBltMode(dc_, HALFTONE);
    // Rows of a bottom-up bitmap count from its bottom.
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bmi.data());
    // In a bottom-up bitmap 100 rows high, a box 20 high starting at row 10 from the top starts at
    // 100 - 10 - 20 = 70 from the bottom.
    const int sourceY = header->biHeight > 0 ? bh - sy - sh : sy;
    StretchDIBits(dc_, box.left, box.top, box.right - box.left, box.bottom - box.top, sx, sourceY, sw, sh, bits,
                  reinterpret_cast<const BITMAPINFO*>(bmi.data()), DIB_RGB_COLORS, rop);
    return true;
}

void Player::PatBlt(double x, double y, double w, double h, uint32_t rop) {
    Realize(false, true, false);
    RECT box = MapBox(x, y, x + w, y + h);
    ::PatBlt(dc_, box.left, box.top, box.right - box.left, box.bottom - box.top, rop);
}

bool Player::FillRects(const std::vector<RECT>& rects, int brush) {
    if (brush >= 0) {
        const Object* o = Slot(size_t(brush));
        if (o == nullptr || o->kind != ObjKind::brush) return false;
    }
    const int saved = st_.brush;
    // The brush is lent to st_ just for the Realize call, so that the metafile's own selection
    // survives. A negative number means the selected brush.
    if (brush >= 0) st_.brush = brush;
    Realize(false, true, false);
    st_.brush = saved;
    // Asked of the target instead of taken from brush_, which is null when a stock brush is in
    // use.
    HBRUSH current = static_cast<HBRUSH>(GetCurrentObject(dc_, OBJ_BRUSH));
    for (const RECT& r : rects) {
        RECT box = MapBox(r.left, r.top, r.right, r.bottom);
        ::FillRect(dc_, &box, current);
    }
    return true;
}

// ---- clipping and saved states ----

void Player::IntersectClip(double l, double t, double r, double b) {
    RECT box = MapBox(l, t, r, b);
    IntersectClipRect(dc_, box.left, box.top, box.right, box.bottom);
}

void Player::ExcludeClip(double l, double t, double r, double b) {
    RECT box = MapBox(l, t, r, b);
    ExcludeClipRect(dc_, box.left, box.top, box.right, box.bottom);
}

// Intersecting can only shrink a clip, so widening it means going back to base_. RestoreDC uses up
// that save and any above it: a new base_ is made, the frame's clip is set again, and targetSaves
// is zeroed so that Restore does not undo saves that are gone.
void Player::ResetClip() {
    // Back to the frame: the target's state as the playing began, with the
    // metafile's saved states that are open still saved.
    Unrealize();
    RestoreDC(dc_, base_);
    base_ = SaveDC(dc_);
    IntersectClipRect(dc_, frame_.left, frame_.top, frame_.right, frame_.bottom);
    for (State& s : saved_) s.targetSaves = 0;
}

// With logical set, the rectangles pass through the current mapping; otherwise they are in picture
// units and get only the frame's scale. RGN_COPY becomes a reset followed by an intersection, and
// with no rectangles it leaves just the frame. In RGN_AND an empty list clips everything away.
void Player::ClipRects(const std::vector<RECT>& rects, int mode, bool logical) {
    if (mode == RGN_COPY) {
        ResetClip();
        if (rects.empty()) return;
        mode = RGN_AND;
    }
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
        RECT box;
        if (logical) {
            box = MapBox(r.left, r.top, r.right, r.bottom);
        } else {
            box = {Round((r.left - px_) * sx_ + frame_.left), Round((r.top - py_) * sy_ + frame_.top),
                   Round((r.right - px_) * sx_ + frame_.left), Round((r.bottom - py_) * sy_ + frame_.top)};
        }
        POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
        // Clip regions are in device units, while IntersectClipRect takes logical ones, so a
        // transform of the target's own has to be applied by hand. It may mirror, hence the
        // ordering below.
        LPtoDP(dc_, corners, 2);
        HRGN one = CreateRectRgn(std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                                 std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
        CombineRgn(region, region, one, RGN_OR);
        DeleteObject(one);
    }
    ExtSelectClipRgn(dc_, region, mode);
    DeleteObject(region);
    // Never past the frame.
    IntersectClipRect(dc_, frame_.left, frame_.top, frame_.right, frame_.bottom);
}

// Depth is limited so that a metafile full of saves cannot grow memory without end. targetSaves
// records whether the target was really saved along with the state.
void Player::Save() {
    if (saved_.size() >= 4096) return;
    Unrealize();
    State s = st_;
    s.targetSaves = SaveDC(dc_) != 0 ? 1 : 0;
    saved_.push_back(s);
}

void Player::Restore(int which) {
    // Negative: that many states back; positive: the state of that number.
    size_t keep;
    if (which < 0) {
        const size_t back = size_t(-int64_t(which));
        if (back > saved_.size()) return;
        // With three states saved, -1 keeps two and 1 keeps none. The state at index keep is the
        // one restored, and it is dropped along with those above it.
        keep = saved_.size() - back;
    } else {
        if (which == 0 || size_t(which) > saved_.size()) return;
        keep = size_t(which) - 1;
    }
    Unrealize();
    bool targetRestored = true;
    for (size_t i = keep; i < saved_.size(); ++i)
        if (saved_[i].targetSaves == 0) targetRestored = false;
    // The target goes back with it: to the save made with that state.
    if (targetRestored) {
        // One restore for each state dropped, which is right only if each still has its save on
        // the target. If one is missing, counting back would hit the wrong level, so the clip
        // returns to the frame instead.
        for (size_t i = saved_.size(); i > keep; --i) RestoreDC(dc_, -1);
    } else {
        ResetClip();
    }
    st_ = saved_[keep];
    saved_.resize(keep);
}

// ---- paths ----

void Player::BeginPath() {
    path_.clear();
    closed_.clear();
    pathPoints_ = 0;
    inPath_ = true;
}

void Player::AbortPath() {
    BeginPath();
    inPath_ = false;
}

void Player::CloseFigure() {
    if (!closed_.empty()) closed_.back() = true;
}

// Lines up the rounded points of the figures with at least that many points, in the form
// PolyPolygon takes. The figures left out do not appear in counts, so its indices may differ from
// those of path_.
void Player::PathFigures(size_t least, std::vector<POINT>* pts, std::vector<int>* counts) const {
    for (const std::vector<Pt>& figure : path_) {
        if (figure.size() < least) continue;
        for (const Pt& p : figure) pts->push_back({Round(p.x), Round(p.y)});
        counts->push_back(int(figure.size()));
    }
}

// Bit 1 of how fills and bit 2 draws the outline, so 3 does both.
void Player::DrawPath(int how) {
    inPath_ = false;
    if (path_.empty()) return;
    std::vector<POINT> pts;
    std::vector<int> counts;
    PathFigures(2, &pts, &counts);
    if (!counts.empty()) {
        if ((how & 1) != 0) {
            // The fill first, without an outline; then the outline.
            Realize(false, true, false);
            SelectObject(dc_, GetStockObject(NULL_PEN));
            SetPolyFillMode(dc_, st_.polyFill);
            ::PolyPolygon(dc_, pts.data(), counts.data(), int(counts.size()));
        }
        if ((how & 2) != 0) {
            Realize(true, false, false);
            size_t at = 0, figure = 0;
            for (const std::vector<Pt>& f : path_) {
                // Figures this short were left out of pts, so at stays where it is while figure
                // moves on to keep closed_ aligned.
                if (f.size() < 2) {
                    ++figure;
                    continue;
                }
                std::vector<POINT> ring(pts.begin() + std::ptrdiff_t(at), pts.begin() + std::ptrdiff_t(at + f.size()));
                // Polyline does not join the ends, so the first point is repeated. A path that is
                // filled gets each of its figures closed.
                if (closed_[figure] || (how & 1) != 0) ring.push_back(ring.front());
                ::Polyline(dc_, ring.data(), int(ring.size()));
                at += f.size();
                ++figure;
            }
        }
    }
    AbortPath();  // drawn, the path is gone
}

// Figures need three points to enclose an area; if none has them, the clip stays as it is. The
// points are copied out before the path is dropped.
void Player::ClipPath(int mode) {
    std::vector<POINT> pts;
    std::vector<int> counts;
    PathFigures(3, &pts, &counts);
    AbortPath();  // made the clip, the path is gone
    if (counts.empty()) return;
    if (mode == RGN_COPY) {
        ResetClip();
        mode = RGN_AND;
    }
    LPtoDP(dc_, pts.data(), int(pts.size()));
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    size_t at = 0;
    for (int c : counts) {
        HRGN one = CreatePolygonRgn(pts.data() + at, c, st_.polyFill);
        // Combining by XOR cuts out areas covered twice: a small square inside a large one leaves
        // a ring.
        CombineRgn(region, region, one, RGN_XOR);
        DeleteObject(one);
        at += size_t(c);
    }
    ExtSelectClipRgn(dc_, region, mode);
    DeleteObject(region);
    IntersectClipRect(dc_, frame_.left, frame_.top, frame_.right, frame_.bottom);
}

}  // namespace lv::mf

// Draws a whole bitmap whose header, colours and pixels lie in one block, straight onto the given
// context and without a Player. It returns false if the block is malformed or too short, or if GDI
// draws nothing.
bool DrawPackedDibBits(HDC dc, const RECT& rc, const uint8_t* bytes, size_t size, DWORD rop) {
    std::vector<uint8_t> bmi;
    size_t needed = 0, bitsAt = 0;
    int width = 0, height = 0;
    if (!lv::mf::DibInfo(bytes, size, &bmi, &needed, &width, &height, &bitsAt)) return false;
    // The pixels follow the header, the masks and the colours.
    if (bitsAt > size || size - bitsAt < needed) return false;
    const int old = SetStretchBltMode(dc, HALFTONE);
    const int drawn = StretchDIBits(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, 0, 0, width, height,
                                    bytes + bitsAt, reinterpret_cast<const BITMAPINFO*>(bmi.data()), DIB_RGB_COLORS,
                                    rop);
    // The context belongs to the caller, so its stretch mode is put back whether or not the
    // drawing worked.
    SetStretchBltMode(dc, old);
    return drawn != 0;
}
