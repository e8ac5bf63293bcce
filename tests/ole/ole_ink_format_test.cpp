// Stored ink read into strokes: both packet codecs (every variable-length
// table and fixed widths, with and without second differences), drawing
// attributes picked per stroke, transforms, further packet properties;
// damaged ink refused with a reason at every length it can be cut to and
// at every byte it can be changed in, never read past its end. Strokes
// drawn on a picture land where their HIMETRIC points say, in their colour
// and pen width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ole/ole_ink_draw.h"
#include "ole/ole_ink_format.h"
#include "ink_writer.h"

using namespace inktest;

namespace {

const std::vector<int64_t> kXs = {0, 5, 12, 40, -3, 700, 70000, -123456, 1000000, 999999, 2, 0};
const std::vector<int64_t> kYs = {7, 7, 8, 10, 13, 17, -22, 4096, -4096, 0, 1, 65535};

InkDrawing Decoded(const Bytes& ink) {
    InkDrawing out;
    std::string why;
    EXPECT_TRUE(DecodeInk(ink.data(), ink.size(), &out, &why)) << why;
    return out;
}

void ExpectPoints(const InkStroke& stroke, const std::vector<int64_t>& xs, const std::vector<int64_t>& ys) {
    ASSERT_EQ(stroke.points.size(), xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        EXPECT_EQ(stroke.points[i].x, double(xs[i])) << i;
        EXPECT_EQ(stroke.points[i].y, double(ys[i])) << i;
    }
}

}  // namespace

TEST(InkFormat, EveryCodecGivesBackThePoints) {
    std::vector<uint8_t> algorithms;
    for (uint8_t table = 0; table < 8; ++table) {
        algorithms.push_back(uint8_t(inkCodecVariable | table));
        algorithms.push_back(uint8_t(inkCodecVariable | inkCodecDeltaDelta | table));
    }
    algorithms.push_back(uint8_t(inkCodecPacked | 31));
    algorithms.push_back(uint8_t(inkCodecPacked | 22));
    for (uint8_t algorithm : algorithms) {
        SCOPED_TRACE(int(algorithm));
        InkDrawing ink = Decoded(Ink(Stroke(kXs, kYs, algorithm)));
        ASSERT_EQ(ink.strokes.size(), 1u);
        ExpectPoints(ink.strokes[0], kXs, kYs);
        // No attributes stored: black, the default pen.
        EXPECT_EQ(ink.strokes[0].attributes.color, 0u);
        EXPECT_EQ(ink.strokes[0].attributes.width, 53u);
    }
    // Small second differences fit a narrow fixed width.
    const std::vector<int64_t> line = {100, 110, 120, 130, 141, 151};
    ExpectPoints(Decoded(Ink(Stroke(line, line, inkCodecPacked | inkCodecDeltaDelta | 10))).strokes.at(0), line,
                 line);
}

TEST(InkFormat, StrokesTakeTheAttributesTransformAndDescriptorTheirIndexesPick) {
    Bytes tags;
    Bytes table;
    Bytes red = Attributes(0x0000FF, 300), blue = Attributes(0xFF0000, 120, 1, 40);
    Uint(table, red.size()), Append(table, red);
    Uint(table, blue.size()), Append(table, blue);
    Block(tags, 2, table);
    // Two transforms: the identity scaled by two, and a translation.
    Bytes transforms;
    Uint(transforms, 17), Float(transforms, 2.0f);
    Uint(transforms, 20), Float(transforms, 10.0f), Float(transforms, -5.0f);
    Block(tags, 15, transforms);
    // A descriptor that adds pressure to x and y.
    Bytes descriptor;
    Uint(descriptor, 56);
    Block(tags, 5, descriptor);
    Append(tags, Stroke({1, 2}, {3, 4}, 0x80, {{500, 600}}));
    Uint(tags, 9), Uint(tags, 1);   // blue
    Uint(tags, 23), Uint(tags, 1);  // translated
    Append(tags, Stroke({1, 2}, {3, 4}, 0xA2, {{500, 600}}));
    InkDrawing ink = Decoded(Ink(tags));
    ASSERT_EQ(ink.strokes.size(), 2u);
    EXPECT_EQ(ink.strokes[0].attributes.color, 0x0000FFu);
    EXPECT_EQ(ink.strokes[0].attributes.width, 300u);
    EXPECT_EQ(ink.strokes[0].points[1].x, 4.0);
    EXPECT_EQ(ink.strokes[0].points[1].y, 8.0);
    EXPECT_EQ(ink.strokes[1].attributes.color, 0xFF0000u);
    EXPECT_EQ(ink.strokes[1].attributes.tip, 1u);
    EXPECT_EQ(ink.strokes[1].attributes.transparency, 40u);
    EXPECT_EQ(ink.strokes[1].points[0].x, 11.0);
    EXPECT_EQ(ink.strokes[1].points[0].y, -2.0);
}

TEST(InkFormat, DamagedInkIsRefusedWithAReason) {
    Bytes unknownTag;
    Uint(unknownTag, 40);
    Bytes badIndex;
    Uint(badIndex, 9), Uint(badIndex, 3);
    Append(badIndex, Stroke({1}, {1}, 0x80));
    Bytes tooMany;
    Uint(tooMany, 1000);
    tooMany.push_back(0x80);
    Bytes tooManyStroke;
    Block(tooManyStroke, 10, tooMany);
    Bytes codec = Stroke({1, 2}, {1, 2}, 0x80);
    codec[3] = 0x40;  // the x values' algorithm byte
    Bytes table9 = Stroke({1, 2}, {1, 2}, 0x80);
    table9[3] = 0x89;
    Bytes width0 = Stroke({1, 2}, {1, 2}, 0x80);
    width0[3] = 0x00;
    Bytes customTag;
    Uint(customTag, 100), Uint(customTag, 0);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"another version", {1, 0}},
        {"a count past the end", {0, 9, 10}},
        {"a number that never ends", {0, 3, 0x80, 0x80, 0x80}},
        {"a tag of unknown kind", Ink(unknownTag)},
        {"an attribute index past the table", Ink(badIndex)},
        {"more points than bytes", Ink(tooManyStroke)},
        {"an unknown compression", Ink(codec)},
        {"an unknown code table", Ink(table9)},
        {"a width of no bits", Ink(width0)},
        {"an identifier the table lacks", Ink(customTag)},
    };
    for (const Case& c : cases) {
        InkDrawing out;
        out.strokes.resize(1);
        std::string why;
        EXPECT_FALSE(DecodeInk(c.bytes.data(), c.bytes.size(), &out, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(out.strokes.empty()) << c.what;
    }
    // Codes that fit 32 bits as values but climb past them as second
    // differences.
    Bytes big;
    Uint(big, 3);
    Append(big, Values({int64_t(INT32_MAX), int64_t(INT32_MAX), int64_t(INT32_MAX)}, 0x80));
    Append(big, Values({0, 0, 0}, 0x80));
    Bytes bigStroke;
    Block(bigStroke, 10, big);
    InkDrawing out;
    Bytes plain = Ink(bigStroke);
    EXPECT_TRUE(DecodeInk(plain.data(), plain.size(), &out));
    bigStroke[3] = 0xA0;
    Bytes runaway = Ink(bigStroke);
    std::string why;
    EXPECT_FALSE(DecodeInk(runaway.data(), runaway.size(), &out, &why));
    EXPECT_NE(why.find("out of range"), std::string::npos) << why;
}

TEST(InkFormat, CutOrChangedInkNeverReadsPastItsEnd) {
    Bytes tags;
    Block(tags, 3, Attributes(0x00FF00, 200));
    Append(tags, Stroke(kXs, kYs, 0xA1));
    Append(tags, Stroke({5, 6, 7}, {8, 9, 10}, 0x0C));
    const Bytes good = Ink(tags);
    ASSERT_EQ(Decoded(good).strokes.size(), 2u);
    // Each shorter copy lives in a buffer of exactly its size, so reading
    // one byte too far shows under the address sanitizer.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        InkDrawing out;
        EXPECT_FALSE(DecodeInk(cut.data(), cut.size(), &out)) << n;
    }
    for (size_t i = 0; i < good.size(); ++i) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes changed = good;
            changed[i] ^= flip;
            InkDrawing out;
            std::string why;
            if (!DecodeInk(changed.data(), changed.size(), &out, &why)) {
                EXPECT_FALSE(why.empty());
            }
        }
    }
}

TEST(InkDrawing, StrokesLandWhereTheirPointsSayInTheirColourAndWidth) {
    Bytes tags;
    Bytes table;
    // Red, 8 pixels wide (212 HIMETRIC); blue, 1 pixel; a green tap; an
    // invisible stroke.
    for (const Bytes& a : {Attributes(0x0000FF, 212), Attributes(0xFF0000, 26), Attributes(0x00FF00, 265),
                           Attributes(0x000000, 500, 0, 255)}) {
        Uint(table, a.size());
        Append(table, a);
    }
    Block(tags, 2, table);
    // 96 pixels = 2540 HIMETRIC.
    Append(tags, Stroke({265, 2275}, {1270, 1270}, 0x80));  // (10,48) to (86,48)
    Uint(tags, 9), Uint(tags, 1);
    Append(tags, Stroke({1270, 1270}, {265, 794}, 0x80));  // (48,10) to (48,30)
    Uint(tags, 9), Uint(tags, 2);
    Append(tags, Stroke({2117}, {2117}, 0x80));  // a dot at (80,80)
    Uint(tags, 9), Uint(tags, 3);
    Append(tags, Stroke({0, 2540}, {2540, 0}, 0x80));
    InkDrawing ink = Decoded(Ink(tags));
    std::vector<uint32_t> px;
    ASSERT_TRUE(RenderInkPixels(ink, 96, 96, &px));
    auto at = [&](int x, int y) { return px[size_t(y) * 96 + size_t(x)]; };
    EXPECT_EQ(at(48, 47), 0xFF0000u);  // red, 0xRRGGBB
    EXPECT_EQ(at(20, 51), 0xFF0000u);  // 8 wide: 44..52
    EXPECT_EQ(at(20, 56), 0xFFFFFFu);
    EXPECT_EQ(at(48, 20), 0x0000FFu);  // blue
    EXPECT_EQ(at(52, 20), 0xFFFFFFu);  // 1 wide
    EXPECT_EQ(at(80, 80), 0x00FF00u);  // the tap
    EXPECT_EQ(at(70, 26), 0xFFFFFFu);  // the invisible diagonal
    // Nothing of the ink outside the picture, nothing at all without ink.
    EXPECT_FALSE(RenderInkPixels(ink, 0, 10, &px));
    ASSERT_TRUE(RenderInkPixels(InkDrawing{}, 8, 8, &px));
    for (uint32_t p : px) EXPECT_EQ(p, 0xFFFFFFu);
}
