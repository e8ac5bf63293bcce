// Fuzz target: any bytes as a picture file (BMP, PNG, JPEG or GIF, by its
// first bytes). A refused picture leaves nothing; a decoded one has the
// pixels of its size, never more than the pixel limit, and scales to
// another size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/shr/image_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int32_t page : {0, 2}) {
        shImage image;
        if (!shDecodeImage(data, size, &image, page)) {
            if (!image.pixels.empty() || image.width != 0 || image.height != 0) std::abort();
            continue;
        }
        int64_t pixels = int64_t(image.width) * image.height;
        if (image.width <= 0 || image.height <= 0 || pixels > shImageMaxPixels ||
            image.pixels.size() != size_t(pixels) || image.format != shImageFormatOf(data, size)) {
            std::abort();
        }
        std::shared_ptr<const shImage> scaled = shImageScaled(&image, 7, 5);
        if (scaled == nullptr || scaled->pixels.size() != 35) std::abort();
    }
    return 0;
}
