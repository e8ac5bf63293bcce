// The metafile player's common part: the playing state (the metafile's
// own mapping, selected objects, colours, modes, path), its object table,
// and the drawing calls made on the target DC in the target's units. The
// two readers (metafile_play_wmf.cpp, metafile_play_emf.cpp) take records
// apart and call it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/metafile_player.h"

namespace lv::mf {

// A bounded reader over one record's bytes: every read past its end fails
// and leaves the reader failed.
class Reader {
public:
    Reader(const uint8_t* at, size_t size) : at_(at), size_(size) {}
    bool ok() const { return ok_; }
    size_t left() const { return ok_ ? size_ - pos_ : 0; }
    size_t pos() const { return pos_; }
    const uint8_t* base() const { return at_; }
    size_t size() const { return size_; }
    bool Skip(size_t n) {
        if (!ok_ || n > size_ - pos_) return ok_ = false;
        pos_ += n;
        return true;
    }
    uint8_t U8() { return Take(1) ? at_[pos_ - 1] : 0; }
    uint16_t U16() { return Take(2) ? uint16_t(at_[pos_ - 2] | (at_[pos_ - 1] << 8)) : 0; }
    int16_t S16() { return int16_t(U16()); }
    uint32_t U32() {
        if (!Take(4)) return 0;
        const uint8_t* p = at_ + pos_ - 4;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    int32_t S32() { return int32_t(U32()); }
    float F32() {
        uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    // n bytes at the position (null and failed when fewer are left).
    const uint8_t* Bytes(size_t n) {
        if (!Take(n)) return nullptr;
        return at_ + pos_ - n;
    }
    // Bytes at an offset from the record's start (for records that give
    // offsets): null when they do not lie inside it.
    const uint8_t* At(size_t offset, size_t n) const {
        if (offset > size_ || n > size_ - offset) return nullptr;
        return at_ + offset;
    }

private:
    bool Take(size_t n) {
        if (!ok_ || n > size_ - pos_) {
            ok_ = false;
            return false;
        }
        pos_ += n;
        return true;
    }
    const uint8_t* at_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

struct Pt {
    double x = 0, y = 0;
};

struct PenDesc {
    uint32_t style = PS_SOLID;
    double width = 0;  // logical units; 0 a one-pixel pen
    COLORREF color = 0;
};

struct BrushDesc {
    uint32_t style = BS_SOLID;
    COLORREF color = 0xFFFFFF;
    uint32_t hatch = 0;
    std::vector<uint8_t> dib;  // a pattern brush's packed bitmap
};

enum class ObjKind { none, pen, brush, font, palette, region };

struct Object {
    ObjKind kind = ObjKind::none;
    PenDesc pen;
    BrushDesc brush;
    LOGFONTW font{};
    std::vector<RECT> rects;  // a region's boxes, in logical units
};

// The metafile's mapping of its logical units onto its picture's units.
struct Mapping {
    int mode = MM_TEXT;
    double wox = 0, woy = 0, wex = 1, wey = 1;
    double vox = 0, voy = 0, vex = 1, vey = 1;
    bool viewportSet = false;
    // The world transform (enhanced metafiles): x' = m11 x + m21 y + dx.
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

struct State {
    Mapping map;
    int pen = -1, brush = -1, font = -1;  // object indices, or -1 a stock object
    int stockPen = BLACK_PEN, stockBrush = WHITE_BRUSH, stockFont = SYSTEM_FONT;
    COLORREF text = 0, bk = 0xFFFFFF;
    int bkMode = OPAQUE, polyFill = ALTERNATE, rop2 = R2_COPYPEN, arcDir = AD_COUNTERCLOCKWISE;
    uint32_t align = TA_LEFT | TA_TOP;
    int charExtra = 0;
    Pt cur;
    int targetSaves = 0;  // the target's saves made for this state's clipping
};

class Player {
public:
    Player(HDC dc, const RECT& frame, MetafilePlayResult* result);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The picture's box in the metafile's logical units at the start (its
    // units before any mapping record): it is drawn over the frame.
    void SetPicture(double x, double y, double w, double h, bool yUp = false);
    // Enhanced metafiles: logical units are the reference device's pixels,
    // and the picture is their box.
    void SetDeviceSpace(double x, double y, double w, double h);

    // Counters.
    void Played() { ++result_->played; }
    void Refused() { ++result_->refused; }

    State& st() { return st_; }
    std::vector<Object>& objects() { return objects_; }
    // The object table: a slot by index (null outside it), the lowest free
    // slot of a Windows metafile (-1 when full).
    Object* Slot(size_t index) { return index < objects_.size() ? &objects_[index] : nullptr; }
    int FreeSlot() const;
    void Select(int index);
    void SelectStock(uint32_t stock);
    void Delete(size_t index);

    // Mapping.
    void SetMapMode(int mode);
    void SetWindowOrg(double x, double y) { st_.map.wox = x, st_.map.woy = y; }
    void SetWindowExt(double x, double y);
    void SetViewportOrg(double x, double y) { st_.map.vox = x, st_.map.voy = y, st_.map.viewportSet = true; }
    void SetViewportExt(double x, double y);
    void SetWorld(double m11, double m12, double m21, double m22, double dx, double dy);
    void ModifyWorld(double m11, double m12, double m21, double m22, double dx, double dy, uint32_t mode);
    // A logical point in the target's units.
    POINT Map(double x, double y) const;
    Pt MapF(double x, double y) const;
    // The target's units of one logical unit across and down (absolute).
    double ScaleX() const;
    double ScaleY() const;
    // A logical box in the target's units, left < right and top < bottom.
    RECT MapBox(double l, double t, double r, double b) const;

    // Drawing (logical coordinates).
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void Polyline(const std::vector<Pt>& pts);
    void PolylineTo(const std::vector<Pt>& pts);
    void PolyBezier(const std::vector<Pt>& pts, bool fromCurrent);
    void Polygons(const std::vector<Pt>& pts, const std::vector<int>& counts);
    void Rectangle(double l, double t, double r, double b);
    void RoundRect(double l, double t, double r, double b, double w, double h);
    void Ellipse(double l, double t, double r, double b);
    // kind 0 arc, 1 pie, 2 chord.
    void ArcShape(int kind, double l, double t, double r, double b, double xs, double ys, double xe, double ye);
    void Pixel(double x, double y, COLORREF color);
    void Text(double x, double y, uint32_t options, const RECT* clip, const std::u16string& text,
              const std::vector<double>* dx);
    // A packed bitmap over the logical box; false when it does not make one.
    bool Bitmap(double x, double y, double w, double h, int sx, int sy, int sw, int sh, const uint8_t* info,
                size_t infoSize, const uint8_t* bits, size_t bitsSize, uint32_t usage, uint32_t rop);
    // The brush over a logical box (a pattern copy).
    void PatBlt(double x, double y, double w, double h, uint32_t rop);
    // Logical boxes filled with a brush object (or the selected brush for
    // -1); false, and nothing drawn, when that object is no brush.
    bool FillRects(const std::vector<RECT>& rects, int brush);

    // Clipping, in logical units; a reset brings back the frame.
    void IntersectClip(double l, double t, double r, double b);
    void ExcludeClip(double l, double t, double r, double b);
    // Boxes of the picture's units (device units of an enhanced metafile's
    // reference device, before its transforms) combined with the clip.
    void ClipRects(const std::vector<RECT>& rects, int mode, bool logical);
    void ResetClip();

    void Save();
    void Restore(int which);

    // Paths (enhanced metafiles).
    bool InPath() const { return inPath_; }
    void BeginPath();
    void EndPath() { inPath_ = false; }
    void AbortPath();
    void CloseFigure();
    // 1 fill, 2 stroke, 3 both.
    void DrawPath(int how);
    void ClipPath(int mode);

    void SetTextAlign(uint32_t a) { st_.align = a; }

private:
    // The picture's box laid over the frame (an empty side counts as one
    // unit, and w and h say so).
    void FitOver(double x, double y, double& w, double& h);
    void Realize(bool pen, bool brush, bool font);
    void Unrealize();
    void Figure(const std::vector<Pt>& device, bool closed);
    // The path's figures of at least `least` points, as target points and
    // a count a figure.
    void PathFigures(size_t least, std::vector<POINT>* pts, std::vector<int>* counts) const;
    void ApplyTargetClip();
    Pt ToPicture(double x, double y) const;
    HDC dc_;
    RECT frame_;
    MetafilePlayResult* result_;
    int base_ = 0;
    // Picture units onto the frame: frame = (p - pictureOrigin) * scale + frame origin.
    double px_ = 0, py_ = 0, sx_ = 1, sy_ = 1;
    bool deviceSpace_ = false;
    State st_;
    std::vector<State> saved_;
    std::vector<Object> objects_;
    // What is selected on the target.
    HPEN pen_ = nullptr;
    HBRUSH brush_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr, oldFont_ = nullptr;
    // The path: figures of target points.
    bool inPath_ = false;
    std::vector<std::vector<Pt>> path_;
    std::vector<bool> closed_;
    size_t pathPoints_ = 0;
};

// The largest object table a metafile may ask for.
constexpr size_t kMaxObjects = 65536;

// A packed bitmap's header and colours as StretchDIBits takes them, the
// bytes its pixels need and (when asked) the bytes its header, masks and
// colours take before them; false when the header is none this drawing
// takes or the sizes do not hold.
bool DibInfo(const uint8_t* info, size_t infoSize, std::vector<uint8_t>* bmi, size_t* bitsNeeded, int* width,
             int* height, size_t* infoBytes = nullptr);

// Text of the ANSI code page (a metafile's 8-bit texts).
std::u16string AnsiText(const uint8_t* bytes, size_t n);

// count points, each x then y, of 16-bit coordinates (32-bit when wide);
// none, and the reader failed, when it holds fewer.
std::vector<Pt> ReadPoints(Reader& r, size_t count, bool wide);

// A logical font's fields up to its face name: height, width, escapement,
// orientation and weight (16-bit, or 32-bit when wide), then its eight
// one-byte fields.
void ReadFontFields(Reader& r, bool wide, LOGFONTW* lf);

}  // namespace lv::mf
