// Picture files written from pixels: BMP (24 bits a pixel), PNG and GIF
// (its colours exact up to 256 of them, else reduced to 256), the
// counterparts of the decoders of image_cache.h. A GIF may carry a block of
// application data (an application extension with an eight-character name
// and a three-character code, the data in pieces of at most 255 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shr/image_cache.h"

// The bytes of the picture's file in the format (Bmp, Png or Gif); false for
// an empty picture, pixels that do not match its size or another format.
// Pixels are opaque 0x00RRGGBB (what image_cache decodes, premultiplied,
// reads the same for opaque pixels).
bool shEncodeImage(const shImage& image, shImageFormat format, std::string* out);

// A decoded picture (premultiplied ARGB, as image_cache decodes it) as a
// PNG that keeps its transparency: RGBA when some pixel is not opaque, its
// colours taken back from premultiplied, else RGB as shEncodeImage writes.
bool shEncodePngKeepingAlpha(const shImage& image, std::string* out);

// The GIF with an application extension: name is 8 characters, code 3.
bool shEncodeGifWithData(const shImage& image, std::string_view name, std::string_view code,
                         const std::vector<uint8_t>& data, std::string* out);
