// Metafile bytes: an enhanced metafile and a Windows metafile behind its
// 22-byte placeable header, each holding a painted picture as one
// device-independent bitmap of 24 bits a pixel stretched over the frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A painted picture: rows of 32-bit pixels (0xAARRGGBB, cairo's ARGB32),
// top row first.
struct MetafilePicture {
    const unsigned char* pixels = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    int dpiX = 96;
    int dpiY = 96;
};

// The largest width or height of a picture, pixels.
constexpr int kMetafileMaxPixels = 32767;

// The frame of a picture in 0.01 mm (its width and height).
struct MetafileFrame {
    int32_t width = 0;
    int32_t height = 0;
};
MetafileFrame MetafileFrameOf(const MetafilePicture& picture);

// The enhanced metafile: its header (bounds in pixels, the frame, a
// reference screen at the picture's resolution, the description text),
// one stretch-bits record and the end record.
std::string EnhMetafileBits(const MetafilePicture& picture, std::u16string_view description);
// Its parts: the header record (sizes and counts set by FinishEnhMetafile,
// which also appends the end record, counting the header and the end with
// the given records), and a picture as a device-independent bitmap
// (BITMAPINFOHEADER, then the rows bottom-up, 24 bits a pixel, over white).
std::string EnhMetafileHeader(const MetafilePicture& picture, std::u16string_view description);
void FinishEnhMetafile(std::string& emf, uint32_t records, uint16_t handles);
std::string MetafileDib(const MetafilePicture& picture);

// The 22 bytes before a Windows metafile: the key 0x9AC6CDD7, handle 0,
// the bounding box (0, 0, width, height) in the metafile's own units, the
// picture's pixels (its window), as many units to the inch as the picture
// has pixels (its horizontal resolution), reserved 0, and the exclusive or
// of the ten 16-bit words before it. Readers size the picture from the box
// and the units per inch: it shows at the size of its frame.
std::string PlaceableMetafileHeader(const MetafilePicture& picture);
// The same header over a box of width x height metafile units, unitsPerInch
// of them to the inch.
std::string PlaceableMetafileHeader(int16_t width, int16_t height, uint16_t unitsPerInch);

// The Windows metafile in the anisotropic mapping mode: window origin 0,0
// and extent the picture's pixels, the picture stretched over it, and the
// end record.
std::string WinMetafileBits(const MetafilePicture& picture);
