// Picture decoding (BMP read here; PNG through libpng, JPEG through libjpeg,
// GIF through giflib) and the cache of loaded picture files.
#include "platform/shr/image_cache.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "platform/shr/path_policy.h"

namespace {

// Pictures larger than this are refused rather than decoded: a picture's
// size is checked before anything of its size is allocated, and the limit
// is the library's own (no report or setting raises it).
constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = shImageMaxPixels;
// Picture files larger than this are not read.
constexpr std::streamoff kMaxFileBytes = std::streamoff(64) * 1024 * 1024;

bool SizeUsable(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

uint32_t Premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a != 255) {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t Le16(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The value of a bit field of a pixel scaled to 0..255.
uint32_t MaskChannel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    uint32_t max = mask >> shift;
    return max == 0 ? 0 : ((pixel & mask) >> shift) * 255 / max;
}

// Uncompressed Windows bitmaps of 1, 4, 8, 16, 24 and 32 bits per pixel,
// with the core (12-byte) or info (40-byte and later) header.
bool DecodeBmp(const uint8_t* b, size_t n, shImage* out) {
    if (n < 26) return false;
    uint32_t pixelsAt = Le32(b + 10);
    uint32_t header = Le32(b + 14);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0, colours = 0, paletteEntry = 4;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (header == 12) {
        width = Le16(b + 18);
        height = int16_t(Le16(b + 20));
        bits = Le16(b + 24);
        paletteEntry = 3;
    } else if (header >= 40 && header <= 124 && n >= 14 + size_t(header)) {
        width = int32_t(Le32(b + 18));
        height = int32_t(Le32(b + 22));
        bits = Le16(b + 28);
        compression = Le32(b + 30);
        colours = Le32(b + 46);
        if (compression == 3 || compression == 6) {
            // Bit fields follow the 40-byte header or lie inside a longer one.
            size_t at = 14 + 40;
            int count = compression == 6 ? 4 : 3;
            if (n < at + 4 * size_t(count)) return false;
            for (int i = 0; i < count; ++i) masks[i] = Le32(b + at + 4 * i);
            if (header >= 56) masks[3] = Le32(b + 14 + 52);
        }
    } else {
        return false;
    }
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (!SizeUsable(width, height)) return false;
    bool palette = bits == 1 || bits == 4 || bits == 8;
    if (!palette && bits != 16 && bits != 24 && bits != 32) return false;
    bool fields = compression == 3 || compression == 6;
    if (compression != 0 && !(fields && (bits == 16 || bits == 32))) return false;  // RLE, JPEG, PNG inside
    if (!fields) {
        if (bits == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else if (bits == 32) {
            masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
        }
    }
    std::vector<uint32_t> table;
    if (palette) {
        uint32_t entries = colours == 0 || colours > (1u << bits) ? (1u << bits) : colours;
        size_t at = 14 + size_t(header);
        if (n < at + size_t(entries) * paletteEntry) return false;
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = b + at + size_t(i) * paletteEntry;
            table.push_back(Premultiplied(e[2], e[1], e[0], 255));
        }
    }
    size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    if (pixelsAt > n || (n - pixelsAt) / stride < size_t(height)) return false;
    out->width = int32_t(width);
    out->height = int32_t(height);
    out->pixels.assign(size_t(width) * size_t(height), 0);
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = b + pixelsAt + size_t(topDown ? y : height - 1 - y) * stride;
        uint32_t* dst = out->pixels.data() + size_t(y) * size_t(width);
        for (int64_t x = 0; x < width; ++x) {
            if (palette) {
                size_t bit = size_t(x) * bits;
                uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index >= table.size()) return false;
                dst[x] = table[index];
            } else if (bits == 24) {
                const uint8_t* p = row + size_t(x) * 3;
                dst[x] = Premultiplied(p[2], p[1], p[0], 255);
            } else {
                uint32_t v = bits == 16 ? Le16(row + size_t(x) * 2) : Le32(row + size_t(x) * 4);
                uint32_t a = masks[3] != 0 ? MaskChannel(v, masks[3]) : 255;
                dst[x] = Premultiplied(MaskChannel(v, masks[0]), MaskChannel(v, masks[1]), MaskChannel(v, masks[2]), a);
            }
        }
    }
    return true;
}

bool DecodePng(const uint8_t* b, size_t n, shImage* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, b, n) == 0) return false;
    if (!SizeUsable(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0 ||
        (image.warning_or_error & PNG_IMAGE_ERROR) != 0) {
        png_image_free(&image);
        return false;
    }
    out->width = int32_t(image.width);
    out->height = int32_t(image.height);
    out->pixels.resize(size_t(image.width) * image.height);
    for (size_t i = 0; i < out->pixels.size(); ++i) {
        const uint8_t* p = rgba.data() + 4 * i;
        out->pixels[i] = Premultiplied(p[0], p[1], p[2], p[3]);
    }
    return true;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int warnings;
};

void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void JpegMessage(j_common_ptr info, int level) {
    // Warnings (a truncated or corrupt stream) make the picture refused.
    if (level < 0) ++reinterpret_cast<JpegErrors*>(info->err)->warnings;
}

// The decoding loop apart from any C++ object with a destructor, since a
// library error leaves it by longjmp. Fills rows (width * 4 bytes each, RGB
// or CMYK) through a buffer the caller sized after the header.
bool JpegRead(jpeg_decompress_struct* info, JpegErrors* errors, const uint8_t* b, size_t n,
              std::vector<uint8_t>* pixels, int32_t* width, int32_t* height, bool* cmyk) {
    if (setjmp(errors->jump) != 0) return false;
    jpeg_mem_src(info, b, static_cast<unsigned long>(n));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
    *cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = *cmyk ? JCS_CMYK : JCS_RGB;
    if (!SizeUsable(info->image_width, info->image_height)) return false;
    if (jpeg_start_decompress(info) == 0) return false;
    size_t components = size_t(info->output_components);
    if (components != (*cmyk ? 4u : 3u)) return false;
    *width = int32_t(info->output_width);
    *height = int32_t(info->output_height);
    size_t stride = size_t(*width) * components;
    pixels->resize(stride * size_t(*height));  // an allocation failure throws before any libjpeg state changes
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = pixels->data() + stride * info->output_scanline;
        if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(info);
    return errors->warnings == 0;
}

bool DecodeJpeg(const uint8_t* b, size_t n, shImage* out) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFail;
    errors.manager.emit_message = JpegMessage;
    errors.warnings = 0;
    jpeg_create_decompress(&info);
    std::vector<uint8_t> samples;
    int32_t width = 0, height = 0;
    bool cmyk = false;
    bool ok = JpegRead(&info, &errors, b, n, &samples, &width, &height, &cmyk);
    jpeg_destroy_decompress(&info);
    if (!ok) return false;
    out->width = width;
    out->height = height;
    out->pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < out->pixels.size(); ++i) {
        if (cmyk) {
            // Adobe writes inverted CMYK: each sample is 255 - ink.
            const uint8_t* p = samples.data() + 4 * i;
            out->pixels[i] = Premultiplied(p[0] * p[3] / 255u, p[1] * p[3] / 255u, p[2] * p[3] / 255u, 255);
        } else {
            const uint8_t* p = samples.data() + 3 * i;
            out->pixels[i] = Premultiplied(p[0], p[1], p[2], 255);
        }
    }
    return true;
}

struct GifSource {
    const uint8_t* bytes;
    size_t size;
    size_t at;
};

int GifRead(GifFileType* gif, GifByteType* into, int wanted) {
    auto* s = static_cast<GifSource*>(gif->UserData);
    size_t count = wanted < 0 ? 0 : std::min(size_t(wanted), s->size - s->at);
    std::memcpy(into, s->bytes + s->at, count);
    s->at += count;
    return int(count);
}

// Skips the compressed data of a frame that is not drawn: no pixels are
// made for it.
bool SkipGifFrame(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) != GIF_OK) return false;
    while (block != nullptr) {
        if (DGifGetCodeNext(gif, &block) != GIF_OK) return false;
    }
    return true;
}

// Reads the frame's rows (in the order an interlaced frame stores them)
// into its own pixels and puts them on the screen.
bool DrawGifFrame(GifFileType* gif, const GraphicsControlBlock& control, shImage* out) {
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    // The frame lies on the screen, so its size is within the screen's.
    if (map == nullptr || d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0 ||
        int64_t(d.Left) + d.Width > gif->SWidth || int64_t(d.Top) + d.Height > gif->SHeight) {
        return false;
    }
    std::vector<GifPixelType> line(size_t(d.Width));
    std::vector<int> order;
    if (d.Interlace) {
        const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = starts[pass]; y < d.Height; y += steps[pass]) order.push_back(y);
        }
    } else {
        for (int y = 0; y < d.Height; ++y) order.push_back(y);
    }
    for (int y : order) {
        if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) return false;
        uint32_t* row = out->pixels.data() + size_t(d.Top + y) * size_t(out->width) + size_t(d.Left);
        for (int x = 0; x < d.Width; ++x) {
            int index = line[size_t(x)];
            if (index == control.TransparentColor) continue;
            if (index >= map->ColorCount) return false;
            const GifColorType& c = map->Colors[index];
            row[x] = Premultiplied(c.Red, c.Green, c.Blue, 255);
        }
    }
    return true;
}

// The frame of the page (1-based; 0 the first) on the logical screen, its
// transparent colour left clear: drawn alone, or (compose) as an animation
// shows it, over the frames before it, each of those put away as its
// disposal asks (left, cleared to transparent, or the screen before it
// restored). The file is read record by record and the screen allocated
// only after its size was checked; frames that are not drawn are skipped
// without being decoded, those after the wanted one only counted. out also
// gets the frame's delay and the number of frames.
bool DecodeGif(const uint8_t* b, size_t n, shImage* out, int32_t page, bool compose) {
    GifSource source{b, n, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, GifRead, &error);
    if (gif == nullptr) return false;
    bool ok = false;
    int wanted = page > 0 ? page - 1 : 0;
    int frame = 0;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    bool reading = SizeUsable(gif->SWidth, gif->SHeight);
    auto clearScreen = [&] {
        out->width = gif->SWidth;
        out->height = gif->SHeight;
        out->pixels.assign(size_t(out->width) * size_t(out->height), 0);
    };
    if (reading && compose) clearScreen();
    while (reading && DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) break;
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
                DGifExtensionToGCB(block[0], block + 1, &control) != GIF_OK) {
                break;
            }
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) break;
            }
            if (block != nullptr) break;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) break;
            const int at = frame++;
            if (ok || (at < wanted && !compose)) {
                if (!SkipGifFrame(gif)) break;
            } else if (at == wanted) {
                if (!compose) clearScreen();
                if (!DrawGifFrame(gif, control, out)) break;
                ok = true;
                out->delay = control.DelayTime * 10;
            } else {
                const std::vector<uint32_t> before =
                    control.DisposalMode == DISPOSE_PREVIOUS ? out->pixels : std::vector<uint32_t>();
                if (!DrawGifFrame(gif, control, out)) break;
                if (control.DisposalMode == DISPOSE_BACKGROUND) {
                    const GifImageDesc& d = gif->Image;
                    for (int y = d.Top; y < d.Top + d.Height; ++y)
                        std::fill_n(out->pixels.begin() + ptrdiff_t(size_t(y) * size_t(out->width) + size_t(d.Left)),
                                    d.Width, 0u);
                } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
                    out->pixels = before;
                }
            }
            control = GraphicsControlBlock{};
            control.TransparentColor = NO_TRANSPARENT_COLOR;
        } else {
            break;
        }
    }
    DGifCloseFile(gif, &error);
    // A file cut short after the frame still shows it; the count is what
    // was read.
    if (ok) out->frames = frame;
    return ok;
}

// A scaled copy of a picture: its size.
struct ScaledKey {
    int32_t width;
    int32_t height;
    bool operator==(const ScaledKey&) const = default;
};

constexpr size_t kScaledCopies = 8;

struct CacheEntry {
    shImage image;
    int holders = 0;
    std::vector<std::pair<ScaledKey, std::shared_ptr<const shImage>>> scaled;  // oldest first
};

// The scaled copy: every destination pixel is the average of the source
// pixels it covers (or the one it falls in when enlarging), so the work is
// the source's pixels plus the destination's.
std::shared_ptr<const shImage> MakeScaled(const shImage& source, const ScaledKey& key) {
    auto out = std::make_shared<shImage>();
    out->format = source.format;
    out->width = key.width;
    out->height = key.height;
    out->pixels.resize(size_t(key.width) * size_t(key.height));
    const int64_t sw = source.width, sh = source.height;
    for (int64_t dy = 0; dy < key.height; ++dy) {
        int64_t y0 = dy * sh / key.height, y1 = std::max(y0 + 1, (dy + 1) * sh / key.height);
        for (int64_t dx = 0; dx < key.width; ++dx) {
            int64_t x0 = dx * sw / key.width, x1 = std::max(x0 + 1, (dx + 1) * sw / key.width);
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int64_t y = y0; y < y1; ++y) {
                const uint32_t* row = source.pixels.data() + size_t(y) * size_t(source.width);
                for (int64_t x = x0; x < x1; ++x) {
                    uint32_t p = row[x];
                    sum[0] += p >> 24, sum[1] += (p >> 16) & 0xFF, sum[2] += (p >> 8) & 0xFF, sum[3] += p & 0xFF;
                }
            }
            uint64_t n = uint64_t((y1 - y0) * (x1 - x0));
            out->pixels[size_t(dy) * size_t(key.width) + size_t(dx)] =
                uint32_t(sum[0] / n) << 24 | uint32_t(sum[1] / n) << 16 | uint32_t(sum[2] / n) << 8 | uint32_t(sum[3] / n);
        }
    }
    return out;
}

struct Cache {
    std::mutex lock;
    std::map<std::pair<std::string, int32_t>, std::unique_ptr<CacheEntry>> entries;
};

Cache& TheCache() {
    static Cache* cache = new Cache;  // lives until the process ends
    return *cache;
}

}  // namespace

shImageFormat shImageFormatOf(const uint8_t* b, size_t n) {
    if (b == nullptr) return shImageFormat::Unknown;
    if (n >= 2 && b[0] == 'B' && b[1] == 'M') return shImageFormat::Bmp;
    if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return shImageFormat::Png;
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return shImageFormat::Jpeg;
    if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return shImageFormat::Gif;
    return shImageFormat::Unknown;
}

bool shDecodeAnimationFrame(const uint8_t* bytes, size_t size, shImage* out, int32_t frame) {
    if (out == nullptr) return false;
    if (shImageFormatOf(bytes, size) != shImageFormat::Gif) return shDecodeImage(bytes, size, out, 0);
    *out = shImage{};
    if (!DecodeGif(bytes, size, out, frame, true)) {
        *out = shImage{};
        return false;
    }
    out->format = shImageFormat::Gif;
    return true;
}

bool shDecodeImage(const uint8_t* bytes, size_t size, shImage* out, int32_t page) {
    if (out == nullptr) return false;
    *out = shImage{};
    shImageFormat format = shImageFormatOf(bytes, size);
    bool ok = false;
    switch (format) {
    case shImageFormat::Bmp: ok = DecodeBmp(bytes, size, out); break;
    case shImageFormat::Png: ok = DecodePng(bytes, size, out); break;
    case shImageFormat::Jpeg: ok = DecodeJpeg(bytes, size, out); break;
    case shImageFormat::Gif: ok = DecodeGif(bytes, size, out, page, false); break;
    case shImageFormat::Unknown: break;
    }
    if (!ok) {
        *out = shImage{};
        return false;
    }
    out->format = format;
    return true;
}

bool shPictureNameUsable(std::u16string_view name) {
    if (name.empty() || name.find(u'\0') != std::u16string_view::npos) return false;
    if (name.find(u"://") != std::u16string_view::npos) return false;          // URLs
    if (name.substr(0, 2) == u"\\\\" || name.substr(0, 2) == u"//") return false;  // network shares
    for (std::u16string_view device : {u"/dev/", u"/proc/", u"/sys/"})
        if (name.substr(0, device.size()) == device) return false;
    return true;
}

namespace {

// A picture of the cache: its page (page > 0 or 0), or the frame -page of
// its animation (page < 0).
shImageHandle LoadCached(std::u16string_view name, int32_t page) {
    if (!shPictureNameUsable(name)) return nullptr;
    std::string path = shAllowedFilePath(shPathUse::PictureFile, name);
    if (path.empty()) return nullptr;
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto key = std::make_pair(path, page);
    auto found = cache.entries.find(key);
    if (found != cache.entries.end()) {
        ++found->second->holders;
        return &found->second->image;
    }
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return nullptr;
    std::streamoff size = file.tellg();
    if (size < 0 || size > kMaxFileBytes) return nullptr;
    file.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
    auto entry = std::make_unique<CacheEntry>();
    const bool decoded = page < 0 ? shDecodeAnimationFrame(bytes.data(), bytes.size(), &entry->image, -page)
                                  : shDecodeImage(bytes.data(), bytes.size(), &entry->image, page);
    if (!decoded) return nullptr;
    entry->holders = 1;
    const shImage* image = &entry->image;
    cache.entries.emplace(key, std::move(entry));
    return image;
}

}  // namespace

shImageHandle shImageLoad(std::u16string_view name, int32_t page) {
    return LoadCached(name, page < 0 ? 0 : page);
}

shImageHandle shImageLoadFrame(std::u16string_view name, int32_t frame) {
    return LoadCached(name, -(frame < 1 ? 1 : frame));
}

void shImageRelease(shImageHandle image) {
    if (image == nullptr) return;
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
        if (&it->second->image != image) continue;
        if (--it->second->holders <= 0) cache.entries.erase(it);
        return;
    }
}

size_t shImageCacheCount() {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    return cache.entries.size();
}

std::shared_ptr<const shImage> shImageScaled(shImageHandle image, int32_t width, int32_t height) {
    if (image == nullptr || image->width <= 0 || image->height <= 0 || !SizeUsable(width, height)) return nullptr;
    if (width == image->width && height == image->height) {
        return std::shared_ptr<const shImage>(std::shared_ptr<const shImage>(), image);  // not owned
    }
    ScaledKey key{width, height};
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    CacheEntry* entry = nullptr;
    for (auto& [name, held] : cache.entries) {
        if (&held->image == image) entry = held.get();
    }
    if (entry == nullptr) return MakeScaled(*image, key);
    for (const auto& [made, copy] : entry->scaled) {
        if (made == key) return copy;
    }
    std::shared_ptr<const shImage> copy = MakeScaled(*image, key);
    if (entry->scaled.size() >= kScaledCopies) entry->scaled.erase(entry->scaled.begin());
    entry->scaled.emplace_back(key, copy);
    return copy;
}
