// Picture files written from pixels read back by the picture decoders as
// the same pixels (GIF: exact up to 256 colours, near beyond); a GIF's
// application data is found whole in its sub-blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/shr/image_cache.h"
#include "platform/shr/image_writer.h"

namespace {

// Fills the picture row by row from the top with 0xRRGGBB values. With manyColours, red follows x
// and green follows y, so no two pixels are alike: 27 by 20 gives 540 colours, more than a GIF
// palette holds. The largest channel values there are 234, 247 and 225; a width above 29 or a
// height above 20 would overflow a channel's byte. Otherwise the quarters are red and blue above
// green and white.
shImage Picture(int32_t width, int32_t height, bool manyColours) {
    shImage image;
    image.width = width;
    image.height = height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.pixels.push_back(manyColours ? uint32_t(x * 9) << 16 | uint32_t(y * 13) << 8 | uint32_t((x + y) * 5)
                                   : (x < width / 2 ? (y < height / 2 ? 0xFF0000u : 0x00FF00u)
                                                    : (y < height / 2 ? 0x0000FFu : 0xFFFFFFu)));
    return image;
}

int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

}  // namespace

TEST(ImageWriter, EachFormatReadsBackAsThePixels) {
    const struct {
        shImageFormat format;
        bool manyColours;
        int tolerance;
    } cases[] = {
        {shImageFormat::Bmp, true, 0},  {shImageFormat::Png, true, 0},  {shImageFormat::Gif, false, 0},
        {shImageFormat::Gif, true, 48}, {shImageFormat::Bmp, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format) * 10 + c.manyColours);
        // An odd width pads the BMP's rows.
        shImage image = Picture(27, 20, c.manyColours);
        std::string bytes;
        ASSERT_TRUE(shEncodeImage(image, c.format, &bytes));
        shImage back;
        ASSERT_TRUE(shDecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &back));
        EXPECT_EQ(back.format, c.format);
        ASSERT_EQ(back.width, 27);
        ASSERT_EQ(back.height, 20);
        int worst = 0;
        // Keeps the largest difference of any single channel; the top byte of a pixel is not
        // compared.
        for (size_t i = 0; i < image.pixels.size(); ++i)
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(Channel(image.pixels[i], shift) - Channel(back.pixels[i], shift)));
        EXPECT_LE(worst, c.tolerance);
    }
    std::string bytes;
    EXPECT_FALSE(shEncodeImage(shImage{}, shImageFormat::Png, &bytes));
    shImage wrong = Picture(4, 4, false);
    // Leaves 15 pixels for a 4 by 4 picture, so the count no longer matches the size.
    wrong.pixels.pop_back();
    EXPECT_FALSE(shEncodeImage(wrong, shImageFormat::Bmp, &bytes));
    EXPECT_FALSE(shEncodeImage(Picture(4, 4, false), shImageFormat::Jpeg, &bytes));
}

TEST(ImageWriter, AGifCarriesItsApplicationDataInSubBlocks) {
    // A sub-block holds at most 255 bytes, so 600 need at least three. The pattern has zeros at 0,
    // 256 and 512, which must not be taken for the end of the data.
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    std::string gif;
    ASSERT_TRUE(shEncodeGifWithData(Picture(8, 8, false), "TESTDATA", "1.0", data, &gif));
    size_t at = gif.find("TESTDATA1.0");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(uint8_t(gif[at - 1]), 11);
    ASSERT_EQ(uint8_t(gif[at - 2]), 0xFF);
    std::vector<uint8_t> found;
    // Skips the 11 name bytes to the first length byte, then hops from length to length until a
    // zero length ends the chain.
    for (at += 11; at < gif.size() && gif[at] != 0; at += 1 + uint8_t(gif[at]))
        found.insert(found.end(), gif.begin() + long(at) + 1, gif.begin() + long(at) + 1 + uint8_t(gif[at]));
    EXPECT_EQ(found, data);
    shImage back;
    ASSERT_TRUE(shDecodeImage(reinterpret_cast<const uint8_t*>(gif.data()), gif.size(), &back));
    EXPECT_EQ(back.pixels[0] & 0xFFFFFF, 0xFF0000u);
}
