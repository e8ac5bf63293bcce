/*
 * Builds metafile bytes in a string by appending little-endian fields, with the picture carried as
 * one 24-bit bitmap. PutDib writes that bitmap and DibBytes gives its size beforehand, because the
 * records around it state their length before their contents. An enhanced metafile is made in a
 * fixed order: EnhMetafileHeader leaves its totals at zero, the records are appended, then
 * FinishEnhMetafile adds the end record and fills the totals in. A Windows metafile has its sizes
 * worked out up front instead, and its placeable header is built separately.
 */
#include "platform/win/metafile.h"

#include <algorithm>

#include "platform/win/metafile_bytes.h"

namespace {

// Overwrites four bytes already in the string, low byte first. It does not grow the string, so at
// + 3 has to lie inside it.
void Set32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, 15 + 3 = 18, and clearing the
// low two bits gives 16.
size_t RowBytes(int width) {
    return (size_t(width) * 3 + 3) & ~size_t(3);
}

// BITMAPINFOHEADER and the rows bottom-up, 24 bits a pixel.
void PutDib(std::string& out, const MetafilePicture& p) {
    const size_t rowBytes = RowBytes(p.width);
    Put32(out, 40);
    Put32(out, uint32_t(p.width));
    Put32(out, uint32_t(p.height));  // positive: bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // no compression
    Put32(out, uint32_t(rowBytes * size_t(p.height)));
    // Dots per inch become pixels per metre, rounded down: 96 * 10000 / 254 = 3779.
    Put32(out, uint32_t(p.dpiX * 10000 / 254));
    Put32(out, uint32_t(p.dpiY * 10000 / 254));
    Put32(out, 0);
    Put32(out, 0);
    const size_t start = out.size();
    // Filling with zeros here also sets the padding at the end of a row, which the pixel loop does
    // not touch.
    out.resize(start + rowBytes * size_t(p.height), '\0');
    for (int y = 0; y < p.height; ++y) {
        const unsigned char* src = p.pixels + size_t(p.height - 1 - y) * size_t(p.stride);
        char* dst = out.data() + start + size_t(y) * rowBytes;
        for (int x = 0; x < p.width; ++x) {
            uint32_t px = uint32_t(src[4 * x]) | (uint32_t(src[4 * x + 1]) << 8) | (uint32_t(src[4 * x + 2]) << 16) |
                          (uint32_t(src[4 * x + 3]) << 24);
            // Premultiplied pixels over white.
            uint32_t a = px >> 24, inv = 255 - a;
            // A premultiplied channel is at most a, so adding 255 - a cannot pass 255: alpha 128
            // with channel 64 gives 64 + 127 = 191. Pixels that are not premultiplied would wrap
            // around in the byte.
            dst[3 * x] = char((px & 0xFF) + inv);
            dst[3 * x + 1] = char(((px >> 8) & 0xFF) + inv);
            dst[3 * x + 2] = char(((px >> 16) & 0xFF) + inv);
        }
    }
}

// Has to match what PutDib appends, since record sizes are written from it. The result is a
// multiple of 4, which keeps the enhanced record aligned.
size_t DibBytes(const MetafilePicture& p) {
    return 40 + RowBytes(p.width) * size_t(p.height);
}

}  // namespace

MetafileFrame MetafileFrameOf(const MetafilePicture& p) {
    // Adding half the resolution rounds to the nearest unit: 100 pixels at 96 dpi give (254000 +
    // 48) / 96 = 2646, or 26.46 mm.
    auto hundredths = [](int pixels, int dpi) { return int32_t((int64_t(pixels) * 2540 + dpi / 2) / (dpi > 0 ? dpi : 96)); };
    return {hundredths(p.width, p.dpiX), hundredths(p.height, p.dpiY)};
}

std::string EnhMetafileHeader(const MetafilePicture& p, std::u16string_view description) {
    const MetafileFrame frame = MetafileFrameOf(p);
    std::string out;
    // Header: 108 bytes, then the description, padded to 4 bytes.
    const size_t descriptionBytes = description.size() * 2;
    // Five characters give 108 + 10 + 3 = 121, rounded down to 120, so the next record starts on a
    // 4-byte boundary.
    const size_t headerSize = (108 + descriptionBytes + 3) & ~size_t(3);
    Put32(out, 1);
    Put32(out, uint32_t(headerSize));
    for (int32_t v : {0, 0, p.width - 1, p.height - 1}) Put32(out, uint32_t(v));  // bounds, inclusive
    for (int32_t v : {0, 0, frame.width, frame.height}) Put32(out, uint32_t(v));  // frame, 0.01 mm
    Put32(out, 0x464D4520);  // " EMF"
    Put32(out, 0x10000);
    // This field is at byte 48, the record count at 52 and the handle count at 56.
    // FinishEnhMetafile writes to those fixed positions, so nothing before them may change size.
    Put32(out, 0);  // bytes, set when finished
    Put32(out, 0);  // records, set when finished
    Put16(out, 1);  // handles, set when finished
    Put16(out, 0);
    Put32(out, uint32_t(description.size()));
    Put32(out, description.empty() ? 0 : 108);
    Put32(out, 0);  // palette entries
    // The reference screen: 1920 x 1080 pixels at the picture's resolution.
    const int32_t screenW = 1920, screenH = 1080;
    // At 96 dpi this is 1920 * 254 / 960 = 508 mm by 285 mm. Readers use pixels over millimetres
    // to turn the frame back into pixels.
    const int32_t mmW = screenW * 254 / (10 * std::max(p.dpiX, 1)), mmH = screenH * 254 / (10 * std::max(p.dpiY, 1));
    for (int32_t v : {screenW, screenH, mmW, mmH}) Put32(out, uint32_t(v));
    Put32(out, 0);  // pixel format size
    Put32(out, 0);  // pixel format offset
    Put32(out, 0);  // no OpenGL
    Put32(out, uint32_t(mmW * 1000));
    Put32(out, uint32_t(mmH * 1000));
    for (char16_t c : description) Put16(out, c);
    out.resize(headerSize, '\0');
    return out;
}

// Call once, after the last record. The handle count includes the reserved index 0, so a metafile
// without objects passes 1.
void FinishEnhMetafile(std::string& emf, uint32_t records, uint16_t handles) {
    // EMR_EOF.
    Put32(emf, 14);
    Put32(emf, 20);
    Put32(emf, 0);
    Put32(emf, 16);
    Put32(emf, 20);
    // Taken after the end record is appended, so that the total includes its 20 bytes.
    Set32(emf, 48, uint32_t(emf.size()));
    Set32(emf, 52, records + 2);  // with the header and the end
    emf[56] = char(handles & 0xFF);
    emf[57] = char(handles >> 8);
}

std::string MetafileDib(const MetafilePicture& p) {
    std::string out;
    PutDib(out, p);
    return out;
}

std::string EnhMetafileBits(const MetafilePicture& p, std::u16string_view description) {
    std::string out = EnhMetafileHeader(p, description);
    // EMR_STRETCHDIBITS: the bitmap stretched over the whole picture.
    const size_t dib = DibBytes(p);
    // The fixed fields take 80 bytes, so the bitmap header starts at 80 and its pixels at 80 + 40
    // = 120, the offsets written below.
    const size_t recordSize = 80 + dib;
    Put32(out, 81);
    Put32(out, uint32_t(recordSize));
    for (int32_t v : {0, 0, p.width - 1, p.height - 1}) Put32(out, uint32_t(v));
    for (int32_t v : {0, 0, 0, 0, p.width, p.height}) Put32(out, uint32_t(v));  // dest x, y; src x, y, cx, cy
    Put32(out, 80);                             // bitmap info offset
    Put32(out, 40);                             // bitmap info size
    Put32(out, 120);                            // bits offset
    Put32(out, uint32_t(dib - 40));             // bits size
    Put32(out, 0);                              // DIB_RGB_COLORS
    Put32(out, 0x00CC0020);                     // SRCCOPY
    Put32(out, uint32_t(p.width));
    Put32(out, uint32_t(p.height));
    PutDib(out, p);
    FinishEnhMetafile(out, 1, 1);
    return out;
}

std::string PlaceableMetafileHeader(const MetafilePicture& p) {
    auto side = [](int v) { return int16_t(std::clamp(v, 0, kMetafileMaxPixels)); };
    return PlaceableMetafileHeader(side(p.width), side(p.height), uint16_t(p.dpiX > 0 ? p.dpiX : 96));
}

std::string PlaceableMetafileHeader(int16_t width, int16_t height, uint16_t unitsPerInch) {
    std::string out;
    Put32(out, 0x9AC6CDD7);
    Put16(out, 0);  // handle
    Put16(out, 0);  // left
    Put16(out, 0);  // top
    Put16(out, uint16_t(width));
    Put16(out, uint16_t(height));
    Put16(out, unitsPerInch);
    Put32(out, 0);
    uint16_t sum = 0;
    // Going through uint8_t keeps bytes of 0x80 and above from being sign-extended into the high
    // half of the word.
    for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(out[i]) | (uint8_t(out[i + 1]) << 8));
    Put16(out, sum);
    return out;
}

std::string WinMetafileBits(const MetafilePicture& p) {
    // Both sides go into signed 16-bit fields, so the caller has to keep them within
    // kMetafileMaxPixels.
    const int16_t extX = int16_t(p.width), extY = int16_t(p.height);
    const size_t dib = DibBytes(p);
    // Sizes here count 16-bit words. The 28 bytes are the size (4), function (2), raster operation
    // (4), colour usage (2) and eight parameters (16).
    const size_t stretchWords = (28 + dib) / 2;
    const size_t totalWords = 9 + 5 + 5 + stretchWords + 3;
    std::string out;
    Put16(out, 1);       // in memory
    Put16(out, 9);       // header words
    Put16(out, 0x0300);
    Put32(out, uint32_t(totalWords));
    Put16(out, 0);       // objects
    // The largest record's size. With at least 34 words, the bitmap record always exceeds the
    // 5-word and 3-word ones.
    Put32(out, uint32_t(stretchWords));
    Put16(out, 0);
    // META_SETWINDOWORG and META_SETWINDOWEXT (y before x).
    Put32(out, 5);
    Put16(out, 0x020B);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 5);
    Put16(out, 0x020C);
    Put16(out, uint16_t(extY));
    Put16(out, uint16_t(extX));
    // META_STRETCHDIB over the window.
    Put32(out, uint32_t(stretchWords));
    Put16(out, 0x0F43);
    Put32(out, 0x00CC0020);  // SRCCOPY
    Put16(out, 0);           // DIB_RGB_COLORS
    // Parameters run in reverse of the call: source height, width, y, x, then destination height,
    // width, y, x.
    for (int v : {p.height, p.width, 0, 0, int(extY), int(extX), 0, 0}) Put16(out, uint16_t(v));
    PutDib(out, p);
    // META_EOF.
    Put32(out, 3);
    Put16(out, 0);
    return out;
}
