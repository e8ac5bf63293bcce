/*
 * Turns a list of recorded drawing calls into the bytes of an enhanced metafile or of a Windows
 * metafile. KindOf sorts a call and checks that it has enough arguments; WalkDrawing then goes
 * through the list once, remembers the pen, brush, font and text colours last sent, and passes a
 * RecordWriter the changes followed by the call. EmfRecords and WmfRecords encode these in their
 * format and append them through EmfWriter or WmfWriter, which also gather the totals the file
 * header needs. Copied-in bitmaps are cut out of the painted picture instead of being taken from
 * the call. The totals are complete only after the walk, so the header is finished or written
 * last.
 */
#include "platform/win/metafile_records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/shr/text16.h"
#include "platform/win/gdiconst.h"
#include "platform/win/metafile_bytes.h"

namespace {

// Windows metafile coordinates are signed 16-bit words. A value outside them is held at the
// nearest end, since a plain cast would wrap it to the other side: 40000 becomes 32767 here, not
// -25536.
int Clamp16(int v) {
    return std::clamp(v, -32768, 32767);
}

// What a recorded call becomes.
enum class Kind { none, text, line, polyline, polygon, polyPolygon, rectangle, fill, frame, ellipse, roundRect, pie,
                  chord, arc, pixel, bitmap };

// The rings of a recorded polygon or polygon set: each ring's count of
// points and the points (x, y pairs) after them; false when the counts do
// not match the points.
bool Rings(const LvDrawOp& op, std::vector<int>* counts, std::vector<int>* points) {
    const std::vector<int>& a = op.args;
    counts->clear();
    if (op.name == "Polygon") {
        // A single polygon has no count in front, just its pairs: six values are one ring of three
        // points. Fewer than two points or an odd value count is refused.
        if (a.size() < 4 || a.size() % 2 != 0) return false;
        counts->push_back(int(a.size() / 2));
        *points = a;
        return true;
    }
    // A set begins with its number of rings, then a count for each ring. Keeping that number below
    // the size of the list keeps the reads of a[1 + i] below inside it.
    if (a.empty() || a[0] < 1 || size_t(a[0]) >= a.size()) return false;
    const size_t rings = size_t(a[0]);
    size_t total = 0;
    for (size_t i = 0; i < rings; ++i) {
        // This also stops a negative count before the cast to size_t would turn it into a huge
        // one.
        if (a[1 + i] < 2) return false;
        total += size_t(a[1 + i]);
        counts->push_back(a[1 + i]);
    }
    // The length must match exactly: two triangles are 1 + 2 + 2 * 6 = 15 values, and a list of 14
    // or 16 is refused.
    if (a.size() != 1 + rings + 2 * total) return false;
    points->assign(a.begin() + std::ptrdiff_t(1 + rings), a.end());
    return true;
}

// The least argument counts here are what lets the writers index op.args without checks of their
// own: an arc reads up to a[9], a rounded rectangle up to a[5]. Raise the count here before a
// writer reads further. A call with an unlisted name or too few arguments becomes none, and the
// walk passes over it.
Kind KindOf(const LvDrawOp& op) {
    const std::string& n = op.name;
    if (n == "TextRun") return op.args.size() >= 10 ? Kind::text : Kind::none;
    if (n == "LineTo") return op.args.size() >= 4 ? Kind::line : Kind::none;
    if (n == "Polyline") return op.args.size() >= 4 ? Kind::polyline : Kind::none;
    if (n == "Polygon" || n == "PolyPolygon") {
        std::vector<int> counts, points;
        if (!Rings(op, &counts, &points)) return Kind::none;
        return n == "Polygon" ? Kind::polygon : Kind::polyPolygon;
    }
    if (n == "Pie") return op.args.size() >= 10 ? Kind::pie : Kind::none;
    if (n == "Chord") return op.args.size() >= 10 ? Kind::chord : Kind::none;
    if (n == "Arc") return op.args.size() >= 10 ? Kind::arc : Kind::none;
    if (n == "Rectangle") return op.args.size() >= 4 ? Kind::rectangle : Kind::none;
    if (n == "FillRect") return op.args.size() >= 4 ? Kind::fill : Kind::none;
    if (n == "FrameRect") return op.args.size() >= 4 ? Kind::frame : Kind::none;
    if (n == "Ellipse") return op.args.size() >= 4 ? Kind::ellipse : Kind::none;
    if (n == "RoundRect") return op.args.size() >= 6 ? Kind::roundRect : Kind::none;
    if (n == "SetPixel") return op.args.size() >= 2 ? Kind::pixel : Kind::none;
    // A pattern copy paints the brush: a filled area.
    if (n == "PatBlt") return op.args.size() >= 9 && uint32_t(op.args[8]) == 0x00F00021u ? Kind::fill : Kind::none;
    // The five copies are treated alike because only their destination box, the first four
    // arguments, is used; the pixels come from the painted picture.
    if (n == "BitBlt" || n == "StretchBlt" || n == "TransparentBlt" || n == "StretchDIBits" || n == "AlphaBlend")
        return op.args.size() >= 4 ? Kind::bitmap : Kind::none;
    return Kind::none;
}

// Drawing that no record here carries (curves, inversions): the picture
// then starts with its painted pixels as one bitmap, and the records go over
// it.
bool NeedsPixels(const std::vector<LvDrawOp>& ops) {
    // KindOf answers none for both of these names, so without the bitmap beneath the records their
    // drawing would be lost.
    for (const LvDrawOp& op : ops) {
        const std::string& n = op.name;
        if (n == "PolyBezier" || n == "InvertRgn") return true;
    }
    return false;
}

// Fills and frames are left out on purpose: both are written as rectangles, and PenOf then gives
// them a null pen so that no outline is drawn around them.
bool UsesPen(Kind k) {
    return k == Kind::line || k == Kind::polyline || k == Kind::polygon || k == Kind::polyPolygon ||
           k == Kind::rectangle || k == Kind::ellipse || k == Kind::roundRect || k == Kind::pie || k == Kind::chord ||
           k == Kind::arc;
}
// Lines, polylines and arcs use a pen but no brush; they get the null brush from BrushOf.
bool UsesBrush(Kind k) {
    return k == Kind::rectangle || k == Kind::fill || k == Kind::frame || k == Kind::ellipse ||
           k == Kind::roundRect || k == Kind::polygon || k == Kind::polyPolygon || k == Kind::pie ||
           k == Kind::chord;
}

// The box (left, top, right, bottom) around points given as x, y pairs.
void Bounds(const std::vector<int>& xy, int* l, int* t, int* r, int* b) {
    *l = *r = xy[0];
    *t = *b = xy[1];
    // The first pair starts the box, so the list must hold at least one; Rings passes none with
    // fewer than two points. The right and bottom found are the largest coordinates themselves,
    // not one past them.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        *l = std::min(*l, xy[i]);
        *r = std::max(*r, xy[i]);
        *t = std::min(*t, xy[i + 1]);
        *b = std::max(*b, xy[i + 1]);
    }
}

// The four one-unit sides a frame paints with its brush, as filled boxes
// (right and bottom outside); none for an empty box.
std::vector<RECT> FrameSides(const std::vector<int>& a) {
    const int l = a[0], t = a[1], r = a[2], b = a[3];
    if (r <= l || b <= t) return {};
    // The top and bottom sides take the corners, and the upright sides run between them, so that
    // no pixel is painted twice. A box 0, 0, 10, 10 gives rows 0 and 9 in full and columns 0 and 9
    // from 1 to 9. In a box one or two units high the upright sides come out empty or inverted,
    // which the callers skip.
    return {RECT{l, t, r, t + 1}, RECT{l, b - 1, r, b}, RECT{l, t + 1, l + 1, b - 1}, RECT{r - 1, t + 1, r, b - 1}};
}

// The three keys hold a tool's values as they will be written, already reduced by PenOf, BrushOf
// and FontOf. Their equality decides whether the walk sends a new object, so a value that changes
// the record must be part of the key.
struct PenKey {
    int style, width;
    COLORREF color;
    bool operator==(const PenKey&) const = default;
};
struct BrushKey {
    UINT style;
    COLORREF color;
    int hatch;
    bool operator==(const BrushKey&) const = default;
};
struct FontKey {
    std::u16string face;
    int em, weight, italic, underline, strike, escapement;
    bool operator==(const FontKey&) const = default;
};

PenKey PenOf(const LvDrawOp& op, Kind k) {
    // The other fields are zero so that null pens from calls with different pen settings compare
    // equal and are not sent again.
    if (!UsesPen(k)) return {PS_NULL, 0, 0};
    // Only the low byte of the style and the 24 colour bits are kept, and a width of 0 or less
    // becomes 1.
    return {op.penStyle & 0xFF, std::max(op.penWidth, 1), op.penColor & 0xFFFFFF};
}
BrushKey BrushOf(const LvDrawOp& op, Kind k) {
    if (!UsesBrush(k)) return {BS_NULL, 0, 0};
    // A style other than hatched or null is written as solid in the brush colour. The hatch is
    // zeroed unless it is used, so that a leftover hatch value does not make two equal solid
    // brushes differ.
    UINT style = op.brushStyle == BS_HATCHED ? BS_HATCHED : op.brushStyle == BS_NULL ? BS_NULL : BS_SOLID;
    return {style, op.brushColor & 0xFFFFFF, style == BS_HATCHED ? op.brushHatch : 0};
}
// Takes the arguments of a text call, which KindOf has checked to hold at least ten values: the em
// height is a[3], then weight, italic, underline, strike and escapement up to a[8].
FontKey FontOf(const LvDrawOp& op) {
    const std::vector<int>& a = op.args;
    std::u16string face = op.fontFace.empty() ? std::u16string(u"Arial") : op.fontFace;
    // Both formats give the face name 32 places, the last one for its closing zero.
    if (face.size() > 31) face.resize(31);
    return {face, std::max(a[3], 1), a[4], a[5], a[6], a[7], a[8]};
}

// The pixels of the painted picture under a rectangle (clipped to it).
std::optional<MetafilePicture> Cut(const MetafilePicture& p, const std::vector<int>& a, RECT* at) {
    RECT r{std::max(a[0], 0), std::max(a[1], 0), std::min(a[2], p.width), std::min(a[3], p.height)};
    // Nothing is cut when the box lies outside the picture or is empty, or when the picture has no
    // pixels; callers then write no record.
    if (r.right <= r.left || r.bottom <= r.top || p.pixels == nullptr) return std::nullopt;
    MetafilePicture part = p;
    // The part shares the picture's memory and stride; only the start moves, at four bytes a
    // pixel. With a stride of 400, left 5 and top 2 start at byte 2 * 400 + 5 * 4 = 820. The part
    // is valid only as long as the picture's pixels are.
    part.pixels = p.pixels + size_t(r.top) * size_t(p.stride) + size_t(r.left) * 4;
    part.width = int(r.right - r.left);
    part.height = int(r.bottom - r.top);
    *at = r;
    return part;
}

// The pixels a copy-in call put on the picture: its destination within the
// clip it was drawn under, so that a picture larger than the place it was
// clipped to stays within that place.
std::optional<MetafilePicture> CutDrawn(const MetafilePicture& p, const LvDrawOp& op, RECT* at) {
    const std::vector<int>& a = op.args;
    // The arguments are taken as left, top, right and bottom. A copy from 0 to 200 across under a
    // clip from 50 to 120 gives the columns 50 to 120, and the rectangle handed back says where
    // they belong.
    return Cut(p,
               {std::max(a[0], int(op.clip.left)), std::max(a[1], int(op.clip.top)),
                std::min(a[2], int(op.clip.right)), std::min(a[3], int(op.clip.bottom))},
               at);
}

// The run's characters in the ANSI code page, one byte for each UTF-16 unit
// pair or unit, with their advances.
void AnsiRun(const std::u16string& text, const std::vector<int>& args, std::string* bytes, std::vector<int>* dx) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Advances start at the eleventh argument, one for each UTF-16 unit; a missing one counts
        // as 0.
        int advance = 10 + i < args.size() ? args[10 + i] : 0;
        size_t units = 1;
        // A high surrogate takes the unit after it along, and both advances are added, so the
        // characters that follow keep their place: 7 and 0 give one byte with an advance of 7.
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) {
            units = 2;
            advance += 11 + i < args.size() ? args[11 + i] : 0;
        }
        std::string one = units == 1 ? text16::ToAnsi(std::u16string_view(&text[i], 1)) : std::string("?");
        // Exactly one byte goes out for each advance. A pair, or a unit whose conversion is not a
        // single byte, becomes a question mark, which keeps the two lists the same length.
        bytes->push_back(one.size() == 1 ? one[0] : '?');
        dx->push_back(advance);
        i += units - 1;
    }
}

// ---- enhanced metafile ----

class EmfWriter {
public:
    // The string is borrowed and must outlive the writer. It may already hold a header, which the
    // record count does not include.
    explicit EmfWriter(std::string* out) : out_(out) {}
    uint32_t records = 0;

    // A record's size is in bytes and includes its type and size fields: two values make 8 + 4 * 2
    // = 16.
    void Record(uint32_t type, std::initializer_list<uint32_t> values) {
        Put32(*out_, type);
        Put32(*out_, uint32_t(8 + 4 * values.size()));
        for (uint32_t v : values) Put32(*out_, v);
        ++records;
    }
    // The bytes must already be a whole record with its own type and size in front, a multiple of
    // four bytes long.
    void Raw(const std::string& record) {
        out_->append(record);
        ++records;
    }

private:
    std::string* out_;
};

// The high bit of an object number selects a stock object instead of a slot of the metafile's
// table.
constexpr uint32_t kEmfStock = 0x80000000u;
// Each kind of tool has one fixed slot that is deleted and created anew. Slot 0 stands for the
// metafile itself, so numbering begins at 1.
constexpr uint32_t kEmfPen = 1, kEmfBrush = 2, kEmfFont = 3;

// The record has a fixed length: 12 bytes of type, size and slot, 28 of font fields and 64 of face
// name make the 104 written below.
std::string EmfFont(const FontKey& f) {
    std::string r;
    Put32(r, 82);  // EMR_EXTCREATEFONTINDIRECTW
    Put32(r, 104);
    Put32(r, kEmfFont);
    // A negative height asks for the em height; a positive one would be taken as the height of the
    // whole character cell.
    Put32(r, uint32_t(-f.em));
    Put32(r, 0);
    Put32(r, uint32_t(f.escapement));
    Put32(r, uint32_t(f.escapement));
    Put32(r, uint32_t(f.weight));
    r.push_back(char(f.italic ? 1 : 0));
    r.push_back(char(f.underline ? 1 : 0));
    r.push_back(char(f.strike ? 1 : 0));
    r.push_back(char(1));  // DEFAULT_CHARSET
    r.push_back(char(0));  // out precision
    r.push_back(char(0));  // clip precision
    r.push_back(char(4));  // antialiased quality
    r.push_back(char(0));  // pitch and family
    for (size_t i = 0; i < 32; ++i) Put16(r, i < f.face.size() ? f.face[i] : 0);
    return r;
}

std::string EmfText(const LvDrawOp& op) {
    const std::vector<int>& a = op.args;
    const std::u16string& text = op.text;
    const uint32_t count = uint32_t(text.size());
    // The string is padded to a multiple of four so that the advances after it stay aligned. Five
    // characters take 10 bytes, padded to 12, so the advances begin at 76 + 12 = 88 and the record
    // is 88 + 20 = 108 bytes long.
    const uint32_t stringBytes = (count * 2 + 3) & ~3u;
    const uint32_t offString = 76, offDx = offString + stringBytes;
    const uint32_t size = offDx + 4 * count;
    std::string r;
    Put32(r, 84);  // EMR_EXTTEXTOUTW
    Put32(r, size);
    for (LONG v : {op.clip.left, op.clip.top, op.clip.right, op.clip.bottom}) Put32(r, uint32_t(v));  // bounds
    Put32(r, 1);  // GM_COMPATIBLE
    Put32(r, 0);  // x scale (unused)
    Put32(r, 0);  // y scale
    // This point is on the baseline because EnhMetafileRecords sets that text alignment before any
    // text is written.
    Put32(r, uint32_t(a[0]));  // reference: the baseline's start
    Put32(r, uint32_t(a[1]));
    Put32(r, count);
    Put32(r, offString);
    Put32(r, ETO_CLIPPED);
    for (LONG v : {op.clip.left, op.clip.top, op.clip.right, op.clip.bottom}) Put32(r, uint32_t(v));
    Put32(r, offDx);
    for (char16_t c : text) Put16(r, c);
    // Fills the gap between the string's end and the offset promised above, from 86 to 88 bytes in
    // the five-character case.
    r.resize(offDx, '\0');
    // The count of advances must equal the count of characters, so missing ones are written as 0.
    for (uint32_t i = 0; i < count; ++i) Put32(r, uint32_t(10 + i < a.size() ? a[10 + i] : 0));
    return r;
}

std::string EmfBitmap(const MetafilePicture& part, const RECT& at) {
    const std::string dib = MetafileDib(part);
    std::string r;
    Put32(r, 81);  // EMR_STRETCHDIBITS
    Put32(r, uint32_t(80 + dib.size()));
    // Bounds include their last pixel, hence the one less on the right and bottom; the destination
    // size further down is the full width and height.
    for (LONG v : {at.left, at.top, at.right - 1, at.bottom - 1}) Put32(r, uint32_t(v));
    for (int32_t v : {int32_t(at.left), int32_t(at.top), 0, 0, part.width, part.height}) Put32(r, uint32_t(v));
    // These are offsets from the record's start and sizes: the bitmap header at 80 for 40 bytes,
    // then the pixels at 120. They hold only while MetafileDib returns a 40-byte header with the
    // pixels right behind it.
    Put32(r, 80);
    Put32(r, 40);
    Put32(r, 120);
    Put32(r, uint32_t(dib.size() - 40));
    Put32(r, 0);           // DIB_RGB_COLORS
    Put32(r, 0x00CC0020);  // SRCCOPY
    // The destination is as large as the source, so the pixels are placed one to one.
    Put32(r, uint32_t(part.width));
    Put32(r, uint32_t(part.height));
    r += dib;
    return r;
}

// ---- Windows metafile ----

class WmfWriter {
public:
    explicit WmfWriter(std::string* out) : out_(out) {}
    size_t largest = 0;  // words of the largest record
    int mostObjects = 0;

    // Sizes in this format count 16-bit words, with three for the size and function fields: two
    // parameters make a record of 5. Each parameter is cut to its low 16 bits, so coordinates must
    // be clamped by the caller.
    void Record(uint16_t function, std::initializer_list<int> words) {
        Put32(*out_, uint32_t(3 + words.size()));
        Put16(*out_, function);
        for (int w : words) Put16(*out_, uint16_t(w));
        largest = std::max(largest, 3 + words.size());
    }
    void Raw(uint16_t function, const std::string& parameters) {
        // Parameters of an odd length are rounded up to a whole word and padded below: 5 bytes
        // become 3 words, 6 with the record's head. This keeps the body's length even, which the
        // file size in WinMetafileRecords relies on.
        const size_t words = 3 + (parameters.size() + 1) / 2;
        Put32(*out_, uint32_t(words));
        Put16(*out_, function);
        out_->append(parameters);
        if (parameters.size() % 2 != 0) out_->push_back('\0');
        largest = std::max(largest, words);
    }
    // An object takes the lowest free index of the table.
    int Create() {
        // A create record does not name its slot; the player picks the lowest free one. This table
        // must follow the same rule or later selects name the wrong object. With a pen in 0 and a
        // brush in 1, a new pen goes to 2, the old pen frees 0, and the next object created takes
        // 0.
        auto it = std::find(used_.begin(), used_.end(), false);
        int index = int(it - used_.begin());
        if (it == used_.end()) used_.push_back(true);
        else *it = true;
        // The table never shrinks, so its size is the number of slots the header has to ask for.
        mostObjects = std::max(mostObjects, int(used_.size()));
        return index;
    }
    void Delete(int index) {
        // A negative index means that no object of this kind was created before.
        if (index < 0) return;
        Record(0x01F0, {index});  // META_DELETEOBJECT
        used_[size_t(index)] = false;
    }

private:
    std::string* out_;
    std::vector<bool> used_;
};

std::string WmfFont(const FontKey& f) {
    std::string p;
    // The height is limited before it is negated, so the result fits a signed 16-bit word.
    Put16(p, uint16_t(int16_t(-std::min(f.em, 32767))));
    Put16(p, 0);
    Put16(p, uint16_t(Clamp16(f.escapement)));
    Put16(p, uint16_t(Clamp16(f.escapement)));
    Put16(p, uint16_t(f.weight));
    p.push_back(char(f.italic ? 1 : 0));
    p.push_back(char(f.underline ? 1 : 0));
    p.push_back(char(f.strike ? 1 : 0));
    p.push_back(char(0));  // ANSI_CHARSET
    p.push_back(char(0));
    p.push_back(char(0));
    p.push_back(char(4));
    p.push_back(char(0));
    std::string face = text16::ToAnsi(f.face);
    // The converted name may have a different length from the UTF-16 one, so it is cut or filled
    // to 32 bytes here and its last byte forced to zero.
    face.resize(32, '\0');
    face[31] = '\0';
    p += face;
    return p;
}

// The drawing walked once for both formats: the walk keeps the pen, brush,
// font and text colours last selected and tells the writer only what
// changes, then hands it the call itself.
class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    // `replacing`: an earlier pen (brush, font) is selected and goes.
    virtual void Pen(const PenKey& pen, bool replacing) = 0;
    virtual void Brush(const BrushKey& brush, bool replacing) = 0;
    virtual void Font(const FontKey& font, bool replacing) = 0;
    virtual void TextColor(COLORREF color) = 0;
    virtual void BkMode(int mode) = 0;
    virtual void BkColor(COLORREF color) = 0;
    virtual void Draw(Kind kind, const LvDrawOp& op) = 0;
};

// The remembered values start empty, so the first call that needs a tool always sends it. After
// that a record is sent only on a change: two rectangles in a row with the same pen and brush give
// two drawing records and nothing between them.
void WalkDrawing(const std::vector<LvDrawOp>& ops, RecordWriter& writer) {
    std::optional<PenKey> pen;
    std::optional<BrushKey> brush;
    std::optional<FontKey> font;
    std::optional<COLORREF> textColor, bkColor;
    std::optional<int> bkMode;
    for (const LvDrawOp& op : ops) {
        const Kind k = KindOf(op);
        if (k == Kind::none) continue;
        // Both tools are checked even when the shape uses just one, because a player draws with
        // whatever is selected: a fill after a rectangle needs the null pen, or it would gain the
        // rectangle's outline.
        if (UsesPen(k) || UsesBrush(k)) {
            if (PenKey p = PenOf(op, k); pen != p) {
                writer.Pen(p, pen.has_value());
                pen = p;
            }
            if (BrushKey b = BrushOf(op, k); brush != b) {
                writer.Brush(b, brush.has_value());
                brush = b;
            }
        }
        if (k == Kind::text) {
            if (FontKey f = FontOf(op); font != f) {
                writer.Font(f, font.has_value());
                font = f;
            }
            if (textColor != (op.textColor & 0xFFFFFF)) {
                textColor = op.textColor & 0xFFFFFF;
                writer.TextColor(*textColor);
            }
            // Any mode other than opaque is treated as transparent, so an odd value causes no
            // extra record.
            const int mode = op.bkMode == OPAQUE ? OPAQUE : TRANSPARENT;
            if (bkMode != mode) {
                bkMode = mode;
                writer.BkMode(mode);
            }
            // The background colour matters only behind opaque text. A change during transparent
            // runs is not sent until an opaque run needs it.
            if (mode == OPAQUE && bkColor != (op.bkColor & 0xFFFFFF)) {
                bkColor = op.bkColor & 0xFFFFFF;
                writer.BkColor(*bkColor);
            }
        }
        // The call comes after its tools and colours, since records take effect in the order they
        // are played.
        writer.Draw(k, op);
    }
}

class EmfRecords final : public RecordWriter {
public:
    EmfRecords(const MetafilePicture& picture, EmfWriter* w) : picture_(picture), w_(*w) {}

    void Pen(const PenKey& p, bool replacing) override {
        w_.Record(37, {kEmfStock | 8});  // NULL_PEN selected before the old pen goes
        if (replacing) w_.Record(40, {kEmfPen});
        // A null pen needs no object of its own, as the stock one selected above simply stays in
        // place.
        if (p.style != PS_NULL) {
            w_.Record(38, {kEmfPen, uint32_t(p.style), uint32_t(p.width), 0, p.color});
            w_.Record(37, {kEmfPen});
        }
    }
    // Follows the same order as the pen: step onto the stock brush, free the slot, then create and
    // select the new brush in that slot.
    void Brush(const BrushKey& b, bool replacing) override {
        w_.Record(37, {kEmfStock | 5});  // NULL_BRUSH
        if (replacing) w_.Record(40, {kEmfBrush});
        if (b.style != BS_NULL) {
            w_.Record(39, {kEmfBrush, b.style, b.color, uint32_t(b.hatch)});
            w_.Record(37, {kEmfBrush});
        }
    }
    void Font(const FontKey& f, bool replacing) override {
        // The slot can be reused only once its font is no longer selected, so the stock font takes
        // over first. For the first font there is nothing to free.
        if (replacing) {
            w_.Record(37, {kEmfStock | 13});  // SYSTEM_FONT
            w_.Record(40, {kEmfFont});
        }
        w_.Raw(EmfFont(f));
        w_.Record(37, {kEmfFont});
    }
    void TextColor(COLORREF c) override { w_.Record(24, {c}); }
    void BkMode(int mode) override { w_.Record(18, {uint32_t(mode)}); }
    void BkColor(COLORREF c) override { w_.Record(25, {c}); }

    void Draw(Kind k, const LvDrawOp& op) override {
        const std::vector<int>& a = op.args;
        switch (k) {
        case Kind::text: w_.Raw(EmfText(op)); break;
        case Kind::line:
            w_.Record(27, {uint32_t(a[0]), uint32_t(a[1])});  // EMR_MOVETOEX
            w_.Record(54, {uint32_t(a[2]), uint32_t(a[3])});  // EMR_LINETO
            break;
        case Kind::polyline: {
            std::string r;
            // An odd last value is left out both of this count and of the loops, so the two agree:
            // five values are two points.
            const uint32_t points = uint32_t(a.size() / 2);
            Put32(r, 4);  // EMR_POLYLINE
            Put32(r, 28 + 8 * points);
            int l = a[0], t = a[1], rr = a[0], b = a[1];
            for (size_t i = 0; i + 1 < a.size(); i += 2) {
                l = std::min(l, a[i]);
                rr = std::max(rr, a[i]);
                t = std::min(t, a[i + 1]);
                b = std::max(b, a[i + 1]);
            }
            for (int v : {l, t, rr, b}) Put32(r, uint32_t(v));
            Put32(r, points);
            for (size_t i = 0; i + 1 < a.size(); i += 2) {
                Put32(r, uint32_t(a[i]));
                Put32(r, uint32_t(a[i + 1]));
            }
            w_.Raw(r);
            break;
        }
        case Kind::polygon:
        case Kind::polyPolygon: {
            std::vector<int> counts, points;
            // The result needs no check, because KindOf gives these kinds only when Rings has
            // succeeded on the same call.
            Rings(op, &counts, &points);
            int l, t, rr, b;
            Bounds(points, &l, &t, &rr, &b);
            std::string r;
            const bool one = k == Kind::polygon;
            Put32(r, one ? 3 : 8);  // EMR_POLYGON, EMR_POLYPOLYGON
            // A triangle takes 28 + 4 * 6 = 52 bytes. Two triangles as a set take 32 + 4 * 2 + 4 *
            // 12 = 88, as the set also stores its number of rings and a count for each.
            Put32(r, uint32_t(one ? 28 + 4 * points.size() : 32 + 4 * counts.size() + 4 * points.size()));
            for (int v : {l, t, rr, b}) Put32(r, uint32_t(v));
            if (!one) Put32(r, uint32_t(counts.size()));
            Put32(r, uint32_t(points.size() / 2));
            if (!one)
                for (int c : counts) Put32(r, uint32_t(c));
            for (int v : points) Put32(r, uint32_t(v));
            w_.Raw(r);
            break;
        }
        case Kind::pie:
        case Kind::chord:
        case Kind::arc:
            // EMR_PIE, EMR_CHORD, EMR_ARC: the box, the radials' points.
            w_.Record(k == Kind::pie ? 47 : k == Kind::chord ? 46 : 45,
                      {uint32_t(a[0]), uint32_t(a[1]), uint32_t(a[2]), uint32_t(a[3]), uint32_t(a[6]), uint32_t(a[7]),
                       uint32_t(a[8]), uint32_t(a[9])});
            break;
        case Kind::rectangle: w_.Record(43, {uint32_t(a[0]), uint32_t(a[1]), uint32_t(a[2]), uint32_t(a[3])}); break;
        case Kind::fill:
            // Without a pen the right and bottom edges stay out: one more.
            w_.Record(43, {uint32_t(a[0]), uint32_t(a[1]), uint32_t(a[2] + 1), uint32_t(a[3] + 1)});
            break;
        case Kind::frame:
            for (const RECT& side : FrameSides(a)) {
                // Skips the upright sides of a very low frame; the one unit added below would
                // otherwise give an empty side some extent.
                if (side.right <= side.left || side.bottom <= side.top) continue;
                w_.Record(43, {uint32_t(side.left), uint32_t(side.top), uint32_t(side.right + 1),
                               uint32_t(side.bottom + 1)});
            }
            break;
        case Kind::ellipse: w_.Record(42, {uint32_t(a[0]), uint32_t(a[1]), uint32_t(a[2]), uint32_t(a[3])}); break;
        case Kind::roundRect:
            w_.Record(44, {uint32_t(a[0]), uint32_t(a[1]), uint32_t(a[2]), uint32_t(a[3]), uint32_t(a[4]),
                           uint32_t(a[5])});
            break;
        case Kind::pixel: {
            // The pixel's colour is the third argument when the call has one, else the call's pen
            // colour.
            COLORREF c = a.size() >= 3 ? COLORREF(a[2]) & 0xFFFFFF : op.penColor & 0xFFFFFF;
            w_.Record(15, {uint32_t(a[0]), uint32_t(a[1]), c});  // EMR_SETPIXELV
            break;
        }
        case Kind::bitmap: {
            RECT at{};
            // A copy that lies wholly outside its clip or the picture leaves no record.
            if (std::optional<MetafilePicture> part = CutDrawn(picture_, op, &at)) w_.Raw(EmfBitmap(*part, at));
            break;
        }
        case Kind::none: break;
        }
    }

private:
    const MetafilePicture& picture_;
    EmfWriter& w_;
};

// Unlike the enhanced writer, this one creates a real object even for a null pen or brush, and its
// slots move: each new tool takes a free slot while the old one still holds its own, so the index
// now in use is remembered for each kind.
class WmfRecords final : public RecordWriter {
public:
    WmfRecords(const MetafilePicture& picture, WmfWriter* w) : picture_(picture), w_(*w) {}

    // The new object is selected before the old one goes.
    void Pen(const PenKey& p, bool) override {
        int index = w_.Create();
        // A colour is split over two words, low one first: 0xC08040 becomes 0x8040 and 0x00C0.
        w_.Record(0x02FA, {p.style, Clamp16(p.width), 0, int(p.color & 0xFFFF), int(p.color >> 16)});
        Select(index, &penIndex_);
    }
    void Brush(const BrushKey& b, bool) override {
        int index = w_.Create();
        w_.Record(0x02FC, {int(b.style), int(b.color & 0xFFFF), int(b.color >> 16), b.hatch});
        Select(index, &brushIndex_);
    }
    void Font(const FontKey& f, bool) override {
        int index = w_.Create();
        w_.Raw(0x02FB, WmfFont(f));
        Select(index, &fontIndex_);
    }
    void TextColor(COLORREF c) override { Colour(0x0209, c); }
    void BkMode(int mode) override { w_.Record(0x0102, {mode}); }
    void BkColor(COLORREF c) override { Colour(0x0201, c); }

    void Draw(Kind k, const LvDrawOp& op) override {
        const std::vector<int>& a = op.args;
        switch (k) {
        case Kind::text: Text(op); break;
        case Kind::line:
            // Parameters of the fixed records run backwards in this format, so y is written before
            // x; point lists such as a polyline's keep x first.
            w_.Record(0x0214, {Clamp16(a[1]), Clamp16(a[0])});  // META_MOVETO
            w_.Record(0x0213, {Clamp16(a[3]), Clamp16(a[2])});  // META_LINETO
            break;
        case Kind::polyline: {
            std::string p;
            Put16(p, uint16_t(a.size() / 2));
            for (size_t i = 0; i + 1 < a.size(); i += 2) {
                Put16(p, uint16_t(Clamp16(a[i])));
                Put16(p, uint16_t(Clamp16(a[i + 1])));
            }
            w_.Raw(0x0325, p);  // META_POLYLINE
            break;
        }
        case Kind::polygon:
        case Kind::polyPolygon: {
            std::vector<int> counts, points;
            Rings(op, &counts, &points);
            // This format counts in 16 bits.
            if (counts.size() > 0x7FFF || points.size() / 2 > 0x7FFF) break;
            // The skipped shape leaves no record at all, as a count cut to 16 bits would not match
            // the points behind it.
            std::string p;
            if (k == Kind::polyPolygon) {
                Put16(p, uint16_t(counts.size()));
                for (int c : counts) Put16(p, uint16_t(c));
            } else {
                Put16(p, uint16_t(points.size() / 2));
            }
            for (int v : points) Put16(p, uint16_t(Clamp16(v)));
            w_.Raw(k == Kind::polygon ? 0x0324 : 0x0538, p);  // META_POLYGON, META_POLYPOLYGON
            break;
        }
        case Kind::pie:
        case Kind::chord:
        case Kind::arc:
            // META_PIE, META_CHORD, META_ARC: the radials' points, then the
            // box, each y before x, backwards.
            w_.Record(k == Kind::pie ? 0x081A : k == Kind::chord ? 0x0830 : 0x0817,
                      {Clamp16(a[9]), Clamp16(a[8]), Clamp16(a[7]), Clamp16(a[6]), Clamp16(a[3]), Clamp16(a[2]),
                       Clamp16(a[1]), Clamp16(a[0])});
            break;
        case Kind::rectangle: Box(0x041B, a[0], a[1], a[2], a[3]); break;
        // The extra unit has the same reason as in the enhanced format, the null pen. It is added
        // before the clamping in Box, so an edge at 32767 stays there and does not wrap.
        case Kind::fill: Box(0x041B, a[0], a[1], a[2] + 1, a[3] + 1); break;
        case Kind::frame:
            for (const RECT& side : FrameSides(a)) {
                if (side.right > side.left && side.bottom > side.top)
                    Box(0x041B, side.left, side.top, side.right + 1, side.bottom + 1);
            }
            break;
        case Kind::ellipse: Box(0x0418, a[0], a[1], a[2], a[3]); break;
        case Kind::roundRect:
            w_.Record(0x061C,
                      {Clamp16(a[5]), Clamp16(a[4]), Clamp16(a[3]), Clamp16(a[2]), Clamp16(a[1]), Clamp16(a[0])});
            break;
        case Kind::pixel: {
            COLORREF c = a.size() >= 3 ? COLORREF(a[2]) & 0xFFFFFF : op.penColor & 0xFFFFFF;
            w_.Record(0x041F, {int(c & 0xFFFF), int(c >> 16), Clamp16(a[1]), Clamp16(a[0])});  // META_SETPIXEL
            break;
        }
        case Kind::bitmap: {
            RECT at{};
            std::optional<MetafilePicture> part = CutDrawn(picture_, op, &at);
            if (!part) break;
            // Source and destination have the same size, so the cut pixels are not scaled.
            StretchDib(*part, {part->height, part->width, 0, 0, int(at.bottom - at.top), int(at.right - at.left),
                               int(at.top), int(at.left)});
            break;
        }
        case Kind::none: break;
        }
    }

    // META_STRETCHDIB of a picture: source and destination boxes as the
    // record lists them (height, width, y, x of each).
    void StretchDib(const MetafilePicture& part, std::initializer_list<int> boxes) {
        std::string p;
        Put32(p, 0x00CC0020);  // SRCCOPY
        Put16(p, 0);           // DIB_RGB_COLORS
        for (int v : boxes) Put16(p, uint16_t(Clamp16(v)));
        p += MetafileDib(part);
        w_.Raw(0x0F43, p);
    }

private:
    void Select(int index, int* held) {
        // The order matters: the new object is selected first, so the old one is no longer in use
        // when its slot is freed. On the first call the held index is -1 and Delete does nothing.
        w_.Record(0x012D, {index});
        w_.Delete(*held);
        *held = index;
    }
    void Colour(uint16_t function, COLORREF c) { w_.Record(function, {int(c & 0xFFFF), int(c >> 16)}); }
    // Rectangles go bottom, right, top, left.
    void Box(uint16_t function, int l, int t, int r, int b) {
        w_.Record(function, {Clamp16(b), Clamp16(r), Clamp16(t), Clamp16(l)});
    }
    void Text(const LvDrawOp& op) {
        const std::vector<int>& a = op.args;
        std::string bytes;
        std::vector<int> dx;
        AnsiRun(op.text, a, &bytes, &dx);
        std::string p;
        Put16(p, uint16_t(Clamp16(a[1])));
        Put16(p, uint16_t(Clamp16(a[0])));
        // The count is in bytes after the conversion, not in UTF-16 units, and leaves out the
        // padding byte added below.
        Put16(p, uint16_t(bytes.size()));
        Put16(p, ETO_CLIPPED);
        // The clip box is written left, top, right, bottom, unlike the reversed boxes of the shape
        // records.
        for (LONG v : {op.clip.left, op.clip.top, op.clip.right, op.clip.bottom}) Put16(p, uint16_t(Clamp16(int(v))));
        p += bytes;
        if (bytes.size() % 2 != 0) p.push_back('\0');
        // Without advances: readers of this older format keep a run whole
        // (with them some draw each character on its own).
        w_.Raw(0x0A32, p);  // META_EXTTEXTOUT
    }

    const MetafilePicture& picture_;
    WmfWriter& w_;
    // The slot now selected for each kind, or -1 before the first one is created.
    int penIndex_ = -1, brushIndex_ = -1, fontIndex_ = -1;
};

}  // namespace

std::string EnhMetafileRecords(const MetafilePicture& picture, const std::vector<LvDrawOp>& ops,
                               std::u16string_view description) {
    std::string out = EnhMetafileHeader(picture, description);
    EmfWriter w(&out);
    // Recorded text positions are baseline starts, so this must come before the first text record.
    w.Record(22, {TA_BASELINE | TA_LEFT});  // EMR_SETTEXTALIGN
    // The bitmap goes in before the walk so that the records are drawn over it and not hidden by
    // it.
    if (NeedsPixels(ops)) {
        RECT at{};
        if (std::optional<MetafilePicture> all = Cut(picture, {0, 0, picture.width, picture.height}, &at))
            w.Raw(EmfBitmap(*all, at));
    }
    EmfRecords records(picture, &w);
    WalkDrawing(ops, records);
    // Four slots are the pen, brush and font plus the reserved slot 0. The call has to follow the
    // walk, when the number of records is known.
    FinishEnhMetafile(out, w.records, 4);
    return out;
}

std::string WinMetafileRecords(const MetafilePicture& picture, const std::vector<LvDrawOp>& ops) {
    // The body is built apart from the header, which stands in front of it but holds its size,
    // object count and largest record.
    std::string body;
    WmfWriter w(&body);
    w.Record(0x020B, {0, 0});                                             // META_SETWINDOWORG
    // The window is as large as the picture, so one logical unit is one picture pixel and the
    // recorded coordinates can be written as they are, within the 16-bit range.
    w.Record(0x020C, {Clamp16(picture.height), Clamp16(picture.width)});  // META_SETWINDOWEXT
    w.Record(0x012E, {TA_BASELINE | TA_LEFT});                            // META_SETTEXTALIGN
    WmfRecords records(picture, &w);
    if (NeedsPixels(ops))
        records.StretchDib(picture, {picture.height, picture.width, 0, 0, picture.height, picture.width, 0, 0});
    WalkDrawing(ops, records);
    w.Record(0x0000, {});  // META_EOF
    std::string out;
    Put16(out, 1);  // in memory
    Put16(out, 9);  // header words
    Put16(out, 0x0300);
    // The size is in words and includes the header's nine: a body of 100 bytes gives 9 + 50 = 59.
    Put32(out, uint32_t(9 + body.size() / 2));
    // At least one slot is declared, even when the drawing created no object.
    Put16(out, uint16_t(std::max(w.mostObjects, 1)));
    Put32(out, uint32_t(w.largest));
    Put16(out, 0);
    return out + body;
}
