// The shared library's picture cache: BMP, PNG, JPEG and GIF files decoded
// into 32-bit pixels (premultiplied ARGB in native byte order, the layout
// cairo's ARGB32 surfaces use) and kept once per file while some object
// holds them. Files come only from the folders that the PictureFolders
// setting lists (see path_policy.h): a picture name may come from a row, so
// URLs, device paths and anything outside those folders are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class shImageFormat { Unknown, Bmp, Png, Jpeg, Gif };

struct shImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // width * height, rows top-down
    shImageFormat format = shImageFormat::Unknown;
    // An animated picture (GIF): the number of its frames and how long this
    // frame shows, in milliseconds; 1 and 0 for any other picture.
    int32_t frames = 1;
    int32_t delay = 0;
};

// The largest picture the decoders accept, in pixels (64 MB decoded); at
// most 16,384 on a side. A picture's size is checked against it before
// anything of that size is allocated; no report or setting raises it.
constexpr int64_t shImageMaxPixels = int64_t(16) * 1024 * 1024;

// The format that the first bytes announce.
shImageFormat shImageFormatOf(const uint8_t* bytes, size_t size);
// Decodes a whole picture held in memory. page picks the frame of a
// multi-page picture (GIF; from 1, 0 is the first), drawn alone. False for an unknown
// format or damaged, truncated or oversized data; *out is then empty.
bool shDecodeImage(const uint8_t* bytes, size_t size, shImage* out, int32_t page = 0);
// The frame (from 1) of an animated picture as its animation shows it:
// drawn over the frames before it, each put away as its disposal asks. A
// picture that does not animate gives itself.
bool shDecodeAnimationFrame(const uint8_t* bytes, size_t size, shImage* out, int32_t frame);

// A held picture of the cache; null for none.
using shImageHandle = const shImage*;

// Loads (or finds) the picture of a file allowed by the picture folders:
// null when the name is refused, unreadable or no picture. Each handle
// returned must be released once.
shImageHandle shImageLoad(std::u16string_view name, int32_t page = 0);
// The same for a frame (from 1) of the picture's animation
// (shDecodeAnimationFrame).
shImageHandle shImageLoadFrame(std::u16string_view name, int32_t frame);
// Lets go of a handle; null is ignored. The picture is freed with its last
// holder.
void shImageRelease(shImageHandle image);
// Pictures the cache holds now (for tests).
size_t shImageCacheCount();

// A picture scaled to width x height (premultiplied, as decoded): every
// pixel the average of the picture's pixels it covers, or the one it falls
// in when enlarged. For a held picture it is made once per size (a few
// sizes are kept), so that drawing the picture on many rows scales it
// once; at its own size it is the picture itself. Null for a null picture,
// an empty size or one past the pixel limit.
std::shared_ptr<const shImage> shImageScaled(shImageHandle image, int32_t width, int32_t height);

// True when a picture name may be opened at all: not empty, no URL scheme,
// no network share, no device or process file. The folder check is the
// path policy's.
bool shPictureNameUsable(std::u16string_view name);
