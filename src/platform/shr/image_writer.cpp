/*
 * Turns a decoded picture into the bytes of a BMP, PNG or GIF file held in a string. The entry
 * points at the end check the picture with Usable and pass it to one encoder per format, which
 * relies on that check. BMP bytes are put together by hand, while libpng and giflib write through
 * callbacks that append to a local string. That string is moved to *out only after the last step
 * has succeeded, so a refused or failed encoding leaves *out as it was.
 */
#include "platform/shr/image_writer.h"

#include <gif_lib.h>
#include <png.h>

#include <csetjmp>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// The encoders index pixels by y * width + x without checking, so the vector must hold exactly
// width * height values. The side limit also keeps their 32-bit row arithmetic from overflowing.
bool Usable(const shImage& image) {
    return image.width > 0 && image.height > 0 && image.width <= 16384 && image.height <= 16384 &&
           image.pixels.size() == size_t(image.width) * size_t(image.height);
}

// Low byte first, as BMP fields are stored, whatever the machine's own byte order.
void Put16(std::string& s, uint32_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

bool EncodeBmp(const shImage& image, std::string* out) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of colour and a row of
    // 16.
    const uint32_t row = (uint32_t(image.width) * 3 + 3) & ~3u;
    const uint64_t body = uint64_t(row) * uint32_t(image.height);
    // The size fields have 32 bits and also count the 54 header bytes. Sides of 16384 give
    // 805,306,368 bytes, so a picture that passed Usable fits.
    if (body > UINT32_MAX - 54) return false;
    std::string s;
    s.reserve(size_t(54 + body));
    s += "BM";
    Put32(s, uint32_t(54 + body));
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, uint32_t(image.width));
    Put32(s, uint32_t(image.height));  // rows bottom-up
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, uint32_t(body));
    Put32(s, 3780);  // 96 dpi
    Put32(s, 3780);
    Put32(s, 0);
    Put32(s, 0);
    // A positive height in the header means the last row comes first, while the pixels are kept
    // top-down. Alpha is dropped, so a translucent premultiplied pixel looks as if drawn on black.
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const uint32_t* p = image.pixels.data() + size_t(y) * size_t(image.width);
        for (int32_t x = 0; x < image.width; ++x) {
            s.push_back(char(p[x] & 0xFF));
            s.push_back(char((p[x] >> 8) & 0xFF));
            s.push_back(char((p[x] >> 16) & 0xFF));
        }
        s.append(row - uint32_t(image.width) * 3, '\0');
    }
    *out = std::move(s);
    return true;
}

void AppendPng(png_structp png, png_bytep bytes, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), length);
}

// The bytes are already in the string. A null flush function would make libpng use its default,
// which expects a FILE.
void FlushPng(png_structp) {}

// Rows of 8-bit RGB or RGBA; libpng's errors come back here through its
// jump.
bool WritePngRows(png_structp png, png_infop info, const shImage& image, bool alpha, std::vector<png_bytep>& rows) {
    // Must come before the first call that can fail. The jump skips destructors, so the vectors
    // belong to the caller, which also destroys the libpng structures after a false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

// alpha: the pixels are premultiplied ARGB and the file keeps their alpha
// (each colour taken back to its full value); else they are opaque RGB.
bool EncodePng(const shImage& image, bool alpha, std::string* out) {
    const size_t channels = alpha ? 4 : 3;
    std::vector<uint8_t> bytes8(size_t(image.width) * size_t(image.height) * channels);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        uint8_t* o = bytes8.data() + i * channels;
        const uint32_t a = p >> 24;
        // Undoes the premultiplying with rounding: alpha 128 and value 64 give (64 * 255 + 64) /
        // 128 = 128. Alpha 0 would divide by zero and has no colour left, and a value above its
        // alpha is capped at 255.
        auto full = [&](uint32_t v) {
            if (!alpha || a == 255) return uint8_t(v);
            return a == 0 ? uint8_t(0) : uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
        };
        o[0] = full((p >> 16) & 0xFF);
        o[1] = full((p >> 8) & 0xFF);
        o[2] = full(p & 0xFF);
        if (alpha) o[3] = uint8_t(a);
    }
    // These point into bytes8, which must not be resized until the rows are written.
    std::vector<png_bytep> rows(size_t(image.height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = bytes8.data() + y * size_t(image.width) * channels;
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &bytes, AppendPng, FlushPng);
    const bool ok = WritePngRows(png, info, image, alpha, rows);
    png_destroy_write_struct(&png, &info);
    if (!ok) return false;
    *out = std::move(bytes);
    return true;
}

// giflib takes a count other than length as a failed write.
int AppendGif(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), size_t(length));
    return length;
}

// The palette and each pixel's index into it: exact for up to 256 colours,
// else the library's reduction to 256.
bool Palette(const shImage& image, std::vector<GifColorType>* colors, std::vector<GifByteType>* indices) {
    const size_t count = image.pixels.size();
    indices->resize(count);
    std::unordered_map<uint32_t, GifByteType> seen;
    bool exact = true;
    for (size_t i = 0; i < count && exact; ++i) {
        uint32_t c = image.pixels[i] & 0xFFFFFFu;
        auto found = seen.find(c);
        if (found == seen.end()) {
            // A 257th colour does not fit a one-byte index, so the exact attempt ends here.
            if (seen.size() == 256) {
                exact = false;
                break;
            }
            // The index is the number of colours seen before this one, which is also its place in
            // colors.
            found = seen.emplace(c, GifByteType(seen.size())).first;
            colors->push_back({GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)});
        }
        (*indices)[i] = found->second;
    }
    if (exact) return true;
    std::vector<GifByteType> r(count), g(count), b(count);
    for (size_t i = 0; i < count; ++i) {
        r[i] = GifByteType(image.pixels[i] >> 16);
        g[i] = GifByteType(image.pixels[i] >> 8);
        b[i] = GifByteType(image.pixels[i]);
    }
    // Replaces what the exact attempt collected; the reduction rewrites the indices too. size goes
    // in as the room available and comes back as the number of colours used.
    colors->assign(256, GifColorType{0, 0, 0});
    int size = 256;
    if (GifQuantizeBuffer(unsigned(image.width), unsigned(image.height), &size, r.data(), g.data(), b.data(),
                          indices->data(), colors->data()) != GIF_OK)
        return false;
    colors->resize(size_t(size));
    return true;
}

bool EncodeGif(const shImage& image, std::string_view name, std::string_view code, const std::vector<uint8_t>* data,
               std::string* out) {
    std::vector<GifColorType> colors;
    std::vector<GifByteType> indices;
    if (!Palette(image, &colors, &indices)) return false;
    int bits = 1;
    while ((1 << bits) < int(colors.size())) ++bits;
    // giflib accepts only colour maps whose size is a power of two: 5 colours give bits = 3 and
    // three black entries that no pixel uses.
    colors.resize(size_t(1) << bits, GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(1 << bits, colors.data());
    if (map == nullptr) return false;
    std::string bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendGif, &error);
    if (gif == nullptr) {
        GifFreeMapObject(map);
        return false;
    }
    // Application extensions belong to GIF89a. The version goes out with the screen descriptor, so
    // it is set first.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, image.width, image.height, bits, 0, map) == GIF_OK;
    if (ok && data != nullptr) {
        // The block is exactly 11 bytes, 8 of name and 3 of code; longer texts are cut and shorter
        // ones filled with spaces.
        std::string head = std::string(name.substr(0, 8)) + std::string(8 - std::min<size_t>(8, name.size()), ' ') +
                           std::string(code.substr(0, 3)) + std::string(3 - std::min<size_t>(3, code.size()), ' ');
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, head.data()) == GIF_OK;
        // A sub-block's length is one byte, so 600 bytes go out as 255, 255 and 90. Empty data
        // writes none.
        for (size_t at = 0; ok && at < data->size(); at += 255) {
            const size_t n = std::min<size_t>(255, data->size() - at);
            ok = EGifPutExtensionBlock(gif, int(n), data->data() + at) == GIF_OK;
        }
        ok = ok && EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
    for (int32_t y = 0; ok && y < image.height; ++y)
        ok = EGifPutLine(gif, indices.data() + size_t(y) * size_t(image.width), image.width) == GIF_OK;
    // Closing comes first in the condition so that it also runs after a failure. It writes the
    // file's terminator, so bytes is complete only afterwards.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    // The screen descriptor took its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    if (!ok) return false;
    *out = std::move(bytes);
    return true;
}

}  // namespace

// JPEG and Unknown are refused. PNG is written here without alpha.
bool shEncodeImage(const shImage& image, shImageFormat format, std::string* out) {
    if (!Usable(image)) return false;
    switch (format) {
    case shImageFormat::Bmp: return EncodeBmp(image, out);
    case shImageFormat::Png: return EncodePng(image, false, out);
    case shImageFormat::Gif: return EncodeGif(image, {}, {}, nullptr, out);
    default: return false;
    }
}

// A single pixel with alpha below 255 selects RGBA; a fully opaque picture is written as the
// smaller RGB.
bool shEncodePngKeepingAlpha(const shImage& image, std::string* out) {
    if (!Usable(image)) return false;
    const bool opaque =
        std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
    return EncodePng(image, !opaque, out);
}

// The extension is written even when data is empty, since EncodeGif tests the pointer and not the
// size.
bool shEncodeGifWithData(const shImage& image, std::string_view name, std::string_view code,
                         const std::vector<uint8_t>& data, std::string* out) {
    return Usable(image) && EncodeGif(image, name, code, &data, out);
}
