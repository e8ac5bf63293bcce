// Bitmaps: device-dependent and DIB-section bitmaps on cairo image surfaces,
// and conversion of device-independent pixel data in and out.

#include <cstring>
#include <mutex>

#include "platform/win/draw_library.h"
#include "platform/win/gdi_internal.h"

namespace lv::gdi {

// Keeps each bitmap as a 32-bit cairo surface, whatever its nominal depth, and translates DIB rows
// on the way in and out. A DIB header is first checked and decoded into a DibLayout, which readRow
// uses to unpack pixels; writeRow packs them again. DIB sections also have bits that the program
// can touch directly: at 32 bits these are the surface's own memory, at other depths dibSyncIn and
// dibSyncOut carry changes across. Sections are listed under a lock so that GdiFlush can reach
// them all.
std::vector<BitmapObj*>& dibSections() {
    // Allocated once and never freed, so bitmaps destroyed during program exit still find the
    // list. The lock below is kept the same way.
    static auto* v = new std::vector<BitmapObj*>;
    return *v;
}

// The DIB sections are one list for every thread.
std::mutex& dibLock() {
    static auto* m = new std::mutex;
    return *m;
}

// The body runs before the members are destroyed, so a surface laid over ownBits is released while
// that memory still exists. A section that failed during creation is not in the list, and the
// search then finds nothing.
BitmapObj::~BitmapObj() {
    if (dib) {
        std::lock_guard<std::mutex> hold(dibLock());
        auto& v = dibSections();
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == this) {
                v.erase(v.begin() + long(i));
                break;
            }
    }
    if (surface) cairo_surface_destroy(surface);
}

namespace {

// Bitmaps larger than this (a 8192 x 8192 image) are refused.
constexpr long long kMaxPixels = 1LL << 26;

cairo_surface_t* blankSurface(int w, int h, uint32_t fill) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    // Cairo reports failure through an error surface rather than null, and that surface is
    // destroyed like any other.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // New image surfaces start zeroed, so a fill of 0 needs no pass.
    if (fill) {
        unsigned char* d = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(d + size_t(y) * stride);
            for (int x = 0; x < w; ++x) row[x] = fill;
        }
        // Cairo must be told of pixels written behind its back, or it may go on using what it had
        // cached.
        cairo_surface_mark_dirty(s);
    }
    return s;
}

// DIB rows are padded to 32 bits. Five pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
// so 16 bytes. The 64-bit product keeps wide rows from overflowing.
size_t dibStride(int w, int bpp) { return size_t(((long long)w * bpp + 31) / 32) * 4; }

// Gate for everything that decodes a DIB. Height may be negative, meaning top-down rows, but width
// may not; BI_BITFIELDS is accepted only at the depths that have masks.
bool validHeader(const BITMAPINFOHEADER& h) {
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0) return false;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart.
    long long hh = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
    if ((long long)h.biWidth * hh > kMaxPixels) return false;
    switch (h.biBitCount) {
    case 1: case 4: case 8: case 24:
        return h.biCompression == BI_RGB;
    case 16: case 32:
        return h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS;
    default:
        return false;
    }
}

// Number of colour table entries present. At 4 bits, a biClrUsed of 10 gives 10, while 0 or 300
// gives the full 16; depths above 8 have no table here.
int colorCount(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8) return 0;
    int max = 1 << h.biBitCount;
    return h.biClrUsed && int(h.biClrUsed) < max ? int(h.biClrUsed) : max;
}

// A DIB header in decoded form. The palette is empty above 8 bits, and masks are set only for 16
// and 32 bits.
struct DibLayout {
    int width = 0, height = 0;  // height positive
    bool bottomUp = true;
    int bpp = 0;
    size_t stride = 0;
    std::vector<uint32_t> palette;  // x8r8g8b8
    uint32_t masks[3] = {0, 0, 0};
};

bool layoutOf(const BITMAPINFO* bmi, UINT usage, DibLayout& out) {
    if (!bmi) return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (!validHeader(h)) return false;
    out.width = h.biWidth;
    // Cannot overflow: validHeader has already bounded the pixel count.
    out.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    out.bottomUp = h.biHeight > 0;
    out.bpp = h.biBitCount;
    out.stride = dibStride(out.width, out.bpp);
    // Stepping by biSize rather than by the struct's size also gets past longer header versions.
    const unsigned char* after = reinterpret_cast<const unsigned char*>(bmi) + h.biSize;
    if (h.biCompression == BI_BITFIELDS) {
        std::memcpy(out.masks, after, sizeof out.masks);
    } else if (out.bpp == 16) {
        // Plain 16-bit pixels are 5-5-5, with the top bit unused.
        out.masks[0] = 0x7C00;
        out.masks[1] = 0x03E0;
        out.masks[2] = 0x001F;
    } else if (out.bpp == 32) {
        out.masks[0] = 0xFF0000;
        out.masks[1] = 0x00FF00;
        out.masks[2] = 0x0000FF;
    }
    // The table starts at the same place as the masks would. The two never meet, since masks need
    // 16 or 32 bits and a table at most 8.
    int n = colorCount(h);
    for (int i = 0; i < n; ++i) {
        if (usage == DIB_PAL_COLORS) {
            // Palette indices: without palettes, read them as grey levels.
            uint16_t idx;
            std::memcpy(&idx, after + i * 2, 2);
            uint32_t g = idx & 0xFF;
            out.palette.push_back((g << 16) | (g << 8) | g);
        } else {
            RGBQUAD q;
            // Copied out rather than read in place, as a packed DIB need not be aligned.
            std::memcpy(&q, after + i * 4, 4);
            out.palette.push_back((uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue);
        }
    }
    return true;
}

// Scales one masked channel to 0..255 with rounding. For v 0x4000 and mask 0x7C00 the shift is 10,
// m is 31 and c is 16, so the result is (16 * 255 + 15) / 31 = 132.
uint32_t maskChannel(uint32_t v, uint32_t mask) {
    // An empty mask would keep the shift loop from finding a set bit.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint32_t m = mask >> shift;
    uint32_t c = (v >> shift) & m;
    return m ? (c * 255 + m / 2) / m : 0;
}

// Reads row r (in DIB order) of a DIB into x8r8g8b8 pixels.
void readRow(const DibLayout& L, const unsigned char* row, uint32_t* out) {
    // A pixel may name an index past a short colour table; it becomes black instead of reading
    // beyond the palette.
    auto pal = [&L](uint32_t i) { return i < L.palette.size() ? L.palette[i] : 0u; };
    for (int x = 0; x < L.width; ++x) {
        uint32_t v = 0;
        switch (L.bpp) {
        // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
        case 1: v = pal((row[x >> 3] >> (7 - (x & 7))) & 1); break;
        // Even pixels take the high half of the byte, odd ones the low half.
        case 4: v = pal((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
        case 8: v = pal(row[x]); break;
        case 16: {
            uint32_t p = uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
            v = (maskChannel(p, L.masks[0]) << 16) | (maskChannel(p, L.masks[1]) << 8) |
                maskChannel(p, L.masks[2]);
            break;
        }
        case 24: v = uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x + 2]) << 16); break;
        case 32: {
            uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            v = (maskChannel(p, L.masks[0]) << 16) | (maskChannel(p, L.masks[1]) << 8) |
                maskChannel(p, L.masks[2]);
            break;
        }
        }
        out[x] = v;
    }
}

// Handles 1, 24 and 32 bits and writes nothing for other depths, so callers check the depth first.
// At 1 bit each pixel sets or clears its own bit, so the row need not be zeroed beforehand.
void writeRow(int bpp, const uint32_t* in, int w, unsigned char* row) {
    for (int x = 0; x < w; ++x) {
        uint32_t v = in[x] & 0xFFFFFF;
        switch (bpp) {
        case 1: {
            // White (and light colours) are 1, the rest 0, as the table written says.
            unsigned lum = ((v >> 16) & 0xFF) * 30 + ((v >> 8) & 0xFF) * 59 + (v & 0xFF) * 11;
            // The weights add up to 100, hence the scaled threshold. Pure green gives 255 * 59 =
            // 15045 and becomes white; pure red gives 7650 and becomes black.
            if (lum >= 128 * 100) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            else row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
            break;
        }
        case 24:
            row[3 * x] = uint8_t(v);
            row[3 * x + 1] = uint8_t(v >> 8);
            row[3 * x + 2] = uint8_t(v >> 16);
            break;
        case 32: std::memcpy(row + 4 * x, &v, 4); break;
        }
    }
}

}  // namespace

// A surface holding the pixels of a DIB (top-down x8r8g8b8).
cairo_surface_t* surfaceFromDib(const BITMAPINFO* bmi, const void* bits, UINT usage) {
    DibLayout L;
    if (!layoutOf(bmi, usage, L) || !bits) return nullptr;
    cairo_surface_t* s = blankSurface(L.width, L.height, 0);
    if (!s) return nullptr;
    unsigned char* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    const auto* src = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < L.height; ++y) {
        // Bottom-up DIBs store the lowest picture row first: with height 3, picture row 0 is read
        // from stored row 2.
        int r = L.bottomUp ? L.height - 1 - y : y;
        readRow(L, src + size_t(r) * L.stride, reinterpret_cast<uint32_t*>(d + size_t(y) * stride));
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Makes a black bitmap that has no handle yet; the caller passes it to addObject. bpp is only
// recorded, as the surface has 32-bit pixels in every case.
BitmapObj* newBitmap(int w, int h, int bpp) {
    if (w <= 0 || h <= 0 || (long long)w * h > kMaxPixels) return nullptr;
    cairo_surface_t* s = blankSurface(w, h, 0);
    if (!s) return nullptr;
    auto* bm = new BitmapObj;
    bm->surface = s;
    bm->width = w;
    bm->height = h;
    bm->bpp = bpp;
    bm->mono = bpp == 1;
    return bm;
}

// One shared 1 x 1 monochrome bitmap, made at the first call and returned whenever a bitmap of
// zero width or height is asked for.
HBITMAP stockBitmap() {
    static HBITMAP stock = [] {
        BitmapObj* bm = newBitmap(1, 1, 1);
        bm->stock = true;
        return static_cast<HBITMAP>(addObject(bm));
    }();
    return stock;
}

// Copies the surface as it stands into an independent bitmap. The copy is always top-down and is
// not a DIB section, so it needs neither flipped nor a place in the list.
std::shared_ptr<BitmapObj> copyBitmap(const BitmapObj* src) {
    auto bm = std::make_shared<BitmapObj>();
    bm->width = src->width;
    bm->height = src->height;
    bm->bpp = src->bpp;
    bm->mono = src->mono;
    bm->surface = blankSurface(src->width, src->height, 0);
    if (!bm->surface) return nullptr;
    // Drawing still pending in cairo has to reach memory before the pixels are read directly.
    cairo_surface_flush(src->surface);
    int ss = cairo_image_surface_get_stride(src->surface), ds = cairo_image_surface_get_stride(bm->surface);
    unsigned char* sd = cairo_image_surface_get_data(src->surface);
    unsigned char* dd = cairo_image_surface_get_data(bm->surface);
    for (int y = 0; y < src->height; ++y) {
        int sy = src->flipped ? src->height - 1 - y : y;
        std::memcpy(dd + size_t(y) * ds, sd + size_t(sy) * ss, size_t(src->width) * 4);
    }
    cairo_surface_mark_dirty(bm->surface);
    return bm;
}

std::shared_ptr<BitmapObj> bitmapFromPackedDib(const void* packed) {
    const auto* bmi = static_cast<const BITMAPINFO*>(packed);
    DibLayout L;
    if (!layoutOf(bmi, DIB_RGB_COLORS, L)) return nullptr;
    // The bits follow the header and its table or masks. With a 40-byte header, a full 8-bit table
    // puts them at 40 + 1024 = 1064, and three masks put them at 52.
    size_t colors = L.palette.size() * 4 + (bmi->bmiHeader.biCompression == BI_BITFIELDS ? 12 : 0);
    const unsigned char* bits = static_cast<const unsigned char*>(packed) + bmi->bmiHeader.biSize + colors;
    cairo_surface_t* s = surfaceFromDib(bmi, bits, DIB_RGB_COLORS);
    if (!s) return nullptr;
    auto bm = std::make_shared<BitmapObj>();
    bm->surface = s;
    bm->width = L.width;
    bm->height = L.height;
    bm->bpp = L.bpp;
    return bm;
}

// DIB sections of other depths than 32 bits keep a separate surface: the bits
// are read into it when the bitmap is selected into a DC and written back by
// GdiFlush, GetDIBits and when it leaves the DC.
void dibSyncIn(BitmapObj* bm) {
    // At 32 bits the surface already lies on dibBits, so there is nothing to carry over.
    if (!bm || !bm->dib || bm->bpp == 32 || !bm->dibBits) return;
    // CreateDIBSection laid out the front of ownBits as a header followed by its table or masks,
    // so it can be decoded like a caller's DIB.
    BITMAPINFO* bmi = reinterpret_cast<BITMAPINFO*>(bm->ownBits.data());
    cairo_surface_t* s = surfaceFromDib(bmi, bm->dibBits, DIB_RGB_COLORS);
    if (!s) return;
    cairo_surface_flush(bm->surface);
    // Both surfaces have the same size and format, so one block copy fits. The pixels are replaced
    // rather than the surface, because a cairo context may be drawing on it.
    std::memcpy(cairo_image_surface_get_data(bm->surface), cairo_image_surface_get_data(s),
                size_t(cairo_image_surface_get_stride(s)) * size_t(bm->height));
    cairo_surface_mark_dirty(bm->surface);
    cairo_surface_destroy(s);
}

void dibSyncOut(BitmapObj* bm) {
    if (!bm || !bm->dib || bm->bpp == 32 || !bm->dibBits) return;
    if (bm->bpp != 1 && bm->bpp != 24) return;  // other depths are read-only here
    cairo_surface_flush(bm->surface);
    unsigned char* d = cairo_image_surface_get_data(bm->surface);
    int stride = cairo_image_surface_get_stride(bm->surface);
    size_t ds = dibStride(bm->width, bm->bpp);
    // The stored header keeps the sign of the caller's height, which gives the row order the
    // program expects in its bits.
    bool bottomUp = bm->bih.biHeight > 0;
    for (int y = 0; y < bm->height; ++y) {
        int r = bottomUp ? bm->height - 1 - y : y;
        writeRow(bm->bpp, reinterpret_cast<uint32_t*>(d + size_t(y) * stride), bm->width,
                 static_cast<unsigned char*>(bm->dibBits) + size_t(r) * ds);
    }
}

}  // namespace lv::gdi

using namespace lv::gdi;

HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h) {
    DcObj* dc = lookupDc(hdc);
    if (!dc) return nullptr;
    if (w == 0 || h == 0) return static_cast<HBITMAP>(stockBitmap());
    // A memory DC holding a monochrome bitmap makes monochrome bitmaps.
    bool mono = false;
    if (dc->kind == DcKind::Memory)
        if (auto* bm = lookupAs<BitmapObj>(dc->st.bitmap, OBJ_BITMAP)) mono = bm->mono;
    // The bitmap takes its depth from what the memory DC holds; everything else gets 32 bits.
    BitmapObj* bm = newBitmap(w, h, mono ? 1 : 32);
    return bm ? static_cast<HBITMAP>(addObject(bm)) : nullptr;
}

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
    if (planes != 1 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return nullptr;
    if (w == 0 || h == 0) return static_cast<HBITMAP>(stockBitmap());
    BitmapObj* bm = newBitmap(w, h, int(bpp));
    if (!bm) return nullptr;
    // Pixels given at 4, 8 or 16 bits are not read, and such a bitmap starts black. The 16-bit
    // padding differs from a DIB's: a monochrome row one pixel wide takes 2 bytes here and 4
    // there.
    if (bits && (bpp == 1 || bpp == 24 || bpp == 32)) {
        // Device-dependent rows are padded to 16 bits; 1 means white.
        size_t stride = size_t(((long long)w * bpp + 15) / 16) * 2;
        unsigned char* d = cairo_image_surface_get_data(bm->surface);
        int ds = cairo_image_surface_get_stride(bm->surface);
        const auto* src = static_cast<const unsigned char*>(bits);
        for (int y = 0; y < h; ++y) {
            // Rows are top-down here, so no flip is needed.
            const unsigned char* row = src + size_t(y) * stride;
            auto* out = reinterpret_cast<uint32_t*>(d + size_t(y) * ds);
            for (int x = 0; x < w; ++x) {
                if (bpp == 1) out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
                else if (bpp == 24)
                    out[x] = uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x + 2]) << 16);
                else {
                    uint32_t v;
                    std::memcpy(&v, row + 4 * x, 4);
                    // The unused top byte is dropped, leaving plain colour values.
                    out[x] = v & 0xFFFFFF;
                }
            }
        }
        cairo_surface_mark_dirty(bm->surface);
    }
    return static_cast<HBITMAP>(addObject(bm));
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                         DWORD) {
    // Cleared first, so that every failure below leaves the caller with null.
    if (bits) *bits = nullptr;
    if (hdc && !lookupDc(hdc)) return nullptr;
    if (section) return nullptr;  // file-mapping sections do not exist here
    DibLayout L;
    if (!layoutOf(bmi, usage, L)) return nullptr;
    auto* bm = new BitmapObj;
    bm->width = L.width;
    bm->height = L.height;
    bm->bpp = L.bpp;
    bm->mono = L.bpp == 1;
    bm->dib = true;
    bm->bih = bmi->bmiHeader;
    bm->bih.biSizeImage = DWORD(L.stride * size_t(L.height));
    // Own copy of the header, colour table and the bits.
    size_t headerBytes = sizeof(BITMAPINFOHEADER) + 256 * 4 + 12;
    bm->ownBits.assign(headerBytes + L.stride * size_t(L.height), 0);
    std::memcpy(bm->ownBits.data(), &bm->bih, sizeof(BITMAPINFOHEADER));
    // A longer header is cut to the basic one in the copy, and biSize must say so, or layoutOf
    // would look for the table in the wrong place.
    reinterpret_cast<BITMAPINFOHEADER*>(bm->ownBits.data())->biSize = sizeof(BITMAPINFOHEADER);
    for (size_t i = 0; i < L.palette.size(); ++i) {
        uint32_t c = L.palette[i];
        // RGBQUAD starts with blue: 0x112233 becomes blue 0x33, green 0x22, red 0x11.
        RGBQUAD q{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
        bm->colors.push_back(q);
        std::memcpy(bm->ownBits.data() + sizeof(BITMAPINFOHEADER) + i * 4, &q, 4);
    }
    if (bmi->bmiHeader.biCompression == BI_BITFIELDS)
        std::memcpy(bm->ownBits.data() + sizeof(BITMAPINFOHEADER), L.masks, 12);
    // Points into ownBits, as the surface may too, so that vector must not be resized while the
    // bitmap lives. The space before it is the same for every depth: 40 + 1024 + 12 = 1076 bytes,
    // a multiple of 4 as the pixels need.
    bm->dibBits = bm->ownBits.data() + headerBytes;
    if (L.bpp == 32) {
        // The caller's bits are the pixels themselves; bottom-up rows are drawn flipped.
        bm->surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bm->dibBits),
                                                          CAIRO_FORMAT_RGB24, L.width, L.height,
                                                          int(L.stride));
        // Cairo sees row 0 at the top, while a bottom-up section keeps its lowest row there. Code
        // that reaches the pixels directly has to mirror the row when this is set.
        bm->flipped = L.bottomUp;
    } else {
        bm->surface = blankSurface(L.width, L.height, 0);
    }
    // Both forms of failure are tested, since blankSurface gives null and cairo's own call gives
    // an error surface.
    if (!bm->surface || cairo_surface_status(bm->surface) != CAIRO_STATUS_SUCCESS) {
        delete bm;
        return nullptr;
    }
    {
        // Listed only once it is complete, as GdiFlush on another thread may use it at once.
        std::lock_guard<std::mutex> hold(dibLock());
        dibSections().push_back(bm);
    }
    if (bits) *bits = bm->dibBits;
    return static_cast<HBITMAP>(addObject(bm));
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* bih, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage) {
    if (!bih || bih->biWidth <= 0 || bih->biHeight == 0) return nullptr;
    if (hdc && !lookupDc(hdc)) return nullptr;
    int h = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
    // The result is not a DIB section: it is monochrome for a 1-bit header and 32-bit otherwise,
    // whatever depth was asked for.
    BitmapObj* bm = newBitmap(bih->biWidth, h, bih->biBitCount == 1 ? 1 : 32);
    if (!bm) return nullptr;
    HBITMAP hb = static_cast<HBITMAP>(addObject(bm));
    // SetDIBits needs a handle, so the object is registered first. Its result is not checked: if
    // bmi does not fit, the caller still gets the black bitmap.
    if ((init & CBM_INIT) && bits && bmi) SetDIBits(hdc, hb, 0, UINT(h), bits, bmi, usage);
    return hb;
}

BOOL GdiFlush() {
    // Held for the whole pass, so a section being destroyed on another thread waits before giving
    // up its surface. Nothing called here may delete a section, because the destructor takes this
    // same lock.
    std::lock_guard<std::mutex> hold(dibLock());
    for (BitmapObj* bm : dibSections()) dibSyncOut(bm);
    return TRUE;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT) {
    if (!lookupDc(hdc) || !bmi) return 0;
    auto* bm = lookupAs<BitmapObj>(hbm, OBJ_BITMAP);
    if (!bm) return 0;
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    // Without a buffer this is a query. A biBitCount of 0 asks for the bitmap's own format; any
    // other value keeps the caller's format and only computes its image size.
    if (!bits) {
        // Describe the bitmap: size, depth and image size.
        if (h.biBitCount == 0) {
            h.biWidth = bm->width;
            h.biHeight = bm->height;
            h.biPlanes = 1;
            h.biBitCount = WORD(bm->bpp);
            h.biCompression = BI_RGB;
        }
        int hh = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        h.biSizeImage = DWORD(dibStride(h.biWidth, h.biBitCount) * size_t(hh));
        return bm->height;
    }
    if (h.biBitCount != 1 && h.biBitCount != 24 && h.biBitCount != 32) return 0;
    if (h.biWidth != bm->width) return 0;
    if (h.biCompression != BI_RGB) return 0;
    if (h.biBitCount == 1) {
        RGBQUAD* pal = bmi->bmiColors;
        // Matches writeRow, which writes light pixels as 1 and dark ones as 0.
        pal[0] = {0, 0, 0, 0};
        pal[1] = {255, 255, 255, 0};
    }
    dibSyncOut(bm);
    cairo_surface_flush(bm->surface);
    unsigned char* d = cairo_image_surface_get_data(bm->surface);
    int ds = cairo_image_surface_get_stride(bm->surface);
    int H = bm->height;
    bool bottomUp = h.biHeight > 0;
    size_t stride = dibStride(bm->width, h.biBitCount);
    int copied = 0;
    for (UINT i = 0; i < lines; ++i) {
        // Computed in 64 bits so that a large start cannot wrap round to a valid row.
        long long r = (long long)start + i;  // DIB row number
        if (r >= H) break;
        int y = bottomUp ? H - 1 - int(r) : int(r);  // row in picture order
        // With H 10 and start 2, the first bottom-up row is r = 2, picture row y = 7; a flipped
        // surface keeps that at sy = 2.
        int sy = bm->flipped ? H - 1 - y : y;
        // Output is packed from row 0 of the buffer, so it needs room for the requested lines
        // only, not for the rows before start.
        writeRow(h.biBitCount, reinterpret_cast<uint32_t*>(d + size_t(sy) * ds), bm->width,
                 static_cast<unsigned char*>(bits) + size_t(i) * stride);
        ++copied;
    }
    h.biSizeImage = DWORD(stride * size_t(copied));
    return copied;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* bmi, UINT usage) {
    if (hdc && !lookupDc(hdc)) return 0;
    auto* bm = lookupAs<BitmapObj>(hbm, OBJ_BITMAP);
    DibLayout L;
    // Widths must agree, since rows are copied without scaling or clipping. Heights may differ,
    // and the loop stops at the shorter one.
    if (!bm || !bits || !layoutOf(bmi, usage, L) || L.width != bm->width) return 0;
    cairo_surface_flush(bm->surface);
    unsigned char* d = cairo_image_surface_get_data(bm->surface);
    int ds = cairo_image_surface_get_stride(bm->surface);
    // Rows are decoded here first, so a monochrome target can be reduced to black and white before
    // its surface changes.
    std::vector<uint32_t> row(size_t(L.width));
    int H = bm->height, copied = 0;
    for (UINT i = 0; i < lines; ++i) {
        long long r = (long long)start + i;
        if (r >= H || r >= L.height) break;
        int y = L.bottomUp ? H - 1 - int(r) : int(r);
        int sy = bm->flipped ? H - 1 - y : y;
        readRow(L, static_cast<const unsigned char*>(bits) + size_t(i) * L.stride, row.data());
        // Only exact white stays white; 0xFEFEFE turns black. This is stricter than the brightness
        // test in writeRow.
        if (bm->mono)
            for (uint32_t& v : row) v = v == 0xFFFFFF ? 0xFFFFFF : 0;
        std::memcpy(d + size_t(sy) * ds, row.data(), size_t(L.width) * 4);
        ++copied;
    }
    // Only the surface has changed. A section of another depth than 32 bits gets its own bits
    // updated by the next dibSyncOut.
    cairo_surface_mark_dirty(bm->surface);
    return copied;
}

// Reports 0 by 0 for any valid bitmap, so the call serves only to tell whether the handle is good.
BOOL GetBitmapDimensionEx(HBITMAP hbm, SIZE* out) {
    if (!lookupAs<BitmapObj>(hbm, OBJ_BITMAP) || !out) return FALSE;
    *out = {0, 0};
    return TRUE;
}
