// The metafile player: a drawing of both formats fitted over a rectangle,
// and hostile records (lying sizes, counts and offsets, huge extents and
// bitmaps, objects outside the table) refused one by one while the records
// around them still play, nothing drawn outside the rectangle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/metafile_player.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, int v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}
void Put32(Bytes& b, int64_t v) {
    Put16(b, int(v & 0xFFFF));
    Put16(b, int((v >> 16) & 0xFFFF));
}

// A packed bitmap's 40-byte header, of no colours and no pixels.
Bytes BitmapHeader(int width, int height, int bits) {
    Bytes h;
    Put32(h, 40);
    Put32(h, width);
    Put32(h, height);
    Put16(h, 1);
    Put16(h, bits);
    for (int i = 0; i < 6; ++i) Put32(h, 0);
    return h;
}

// A record a player must refuse, and why.
struct Hostile {
    const char* what;
    Bytes record;
};

using PlayBits = bool (*)(HDC, const RECT&, const uint8_t*, size_t, MetafilePlayResult*);

// ---- Windows metafiles ----

Bytes WmfRecord(int function, const std::vector<int>& words, const Bytes& tail = {}) {
    Bytes r;
    Put32(r, 3 + int64_t(words.size()) + int64_t((tail.size() + 1) / 2));
    Put16(r, function);
    for (int w : words) Put16(r, w);
    r.insert(r.end(), tail.begin(), tail.end());
    if (tail.size() % 2 != 0) r.push_back(0);
    return r;
}

Bytes Wmf(const std::vector<Bytes>& records, int objects = 4) {
    Bytes body;
    for (const Bytes& r : records) body.insert(body.end(), r.begin(), r.end());
    Bytes eof = WmfRecord(0, {});
    body.insert(body.end(), eof.begin(), eof.end());
    Bytes out;
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x300);
    Put32(out, 9 + int64_t(body.size() / 2));
    Put16(out, objects);
    Put32(out, 100);
    Put16(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A window of 100 x 100 units, a red brush and a rectangle over its middle.
std::vector<Bytes> RedSquare() {
    return {WmfRecord(0x0103, {8}),                       // MM_ANISOTROPIC
            WmfRecord(0x020B, {0, 0}),                    // window origin
            WmfRecord(0x020C, {100, 100}),                // window extent
            WmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}),    // brush 0: red
            WmfRecord(0x012D, {0}),                       // selected
            WmfRecord(0x041B, {75, 75, 25, 25})};         // rectangle 25,25 - 75,75
}

class Picture : public ::testing::Test {
protected:
    void SetUp() override {
        // A colour bitmap: a bitmap made compatible with a fresh memory DC
        // would be monochrome, as its default bitmap is.
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(120, 120, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, 120, 120, WHITENESS);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // A drawing of one colour at its middle with a hostile record among its
    // records, played on white: that record alone is refused, the records
    // after it play and nothing is drawn outside the rectangle.
    void RefusedAlone(PlayBits play, const Bytes& file, COLORREF middle, const char* what) {
        PatBlt(dc, 0, 0, 120, 120, WHITENESS);
        MetafilePlayResult result;
        ASSERT_TRUE(play(dc, rc, file.data(), file.size(), &result)) << what;
        EXPECT_EQ(result.refused, 1u) << what;
        EXPECT_EQ(GetPixel(dc, 60, 60), middle) << what;
        EXPECT_TRUE(OnlyInside()) << what;
    }
    // Nothing but white outside the rectangle 10,10 - 110,110.
    bool OnlyInside() {
        for (int i = 0; i < 120; ++i) {
            for (int edge : {0, 5, 114, 119}) {
                if (GetPixel(dc, i, edge) != RGB(255, 255, 255) || GetPixel(dc, edge, i) != RGB(255, 255, 255))
                    return false;
            }
        }
        return true;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    const RECT rc{10, 10, 110, 110};
};

TEST_F(Picture, AWindowsMetafileIsFittedOverTheRectangle) {
    Bytes wmf = Wmf(RedSquare());
    MetafilePlayResult result;
    ASSERT_TRUE(PlayWinMetafileBits(dc, rc, wmf.data(), wmf.size(), &result));
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.refused, 0u);
    EXPECT_EQ(GetPixel(dc, 60, 60), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 30, 30), RGB(255, 255, 255));  // outside the square: 35..85
    EXPECT_EQ(GetPixel(dc, 40, 40), RGB(255, 0, 0));
    EXPECT_TRUE(OnlyInside());
    // Not a metafile at all.
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_FALSE(PlayWinMetafileBits(dc, rc, junk, sizeof junk, &result));
}

TEST_F(Picture, HostileWindowsRecordsAreRefusedOneByOne) {
    const Hostile cases[] = {
        {"a polygon that claims more points than it holds", WmfRecord(0x0324, {30000, 1, 1, 2, 2})},
        {"a polypolygon whose counts pass its points", WmfRecord(0x0538, {2, 3, 3, 0, 0, 5, 5, 9, 0})},
        {"an object outside the table", WmfRecord(0x012D, {4000})},
        {"a text longer than its record", WmfRecord(0x0521, {5000}, Bytes{'a', 'b'})},
        {"a bitmap of a billion pixels", WmfRecord(0x0F43, {0x0020, 0x00CC, 0, 1, 1, 0, 0, 10, 10, 0, 0},
                                                   BitmapHeader(32000, 32000, 24))},
        {"a record of an unknown function", WmfRecord(0x7777, {1, 2, 3})},
        // Cut short, each would move the picture off its square.
        {"a window origin without its x", WmfRecord(0x020B, {500})},
        {"a window offset without its x", WmfRecord(0x020F, {500})},
    };
    for (const Hostile& c : cases) {
        std::vector<Bytes> records = RedSquare();
        records.insert(records.begin() + 3, c.record);
        RefusedAlone(PlayWinMetafileBits, Wmf(records), RGB(255, 0, 0), c.what);
    }
    // A record whose size runs past the bytes ends the walk there.
    Bytes wmf = Wmf(RedSquare());
    wmf[18] = 0xFF;
    wmf[19] = 0xFF;
    MetafilePlayResult result;
    EXPECT_TRUE(PlayWinMetafileBits(dc, rc, wmf.data(), wmf.size(), &result));
    EXPECT_FALSE(result.ended);
}

TEST_F(Picture, HugeExtentsAndFixedUnitsStayInsideTheRectangle) {
    // A window of one unit drawn with a rectangle 30,000 units across, and
    // a picture in 0.01 mm with y upwards.
    for (const std::vector<Bytes>& records :
         {std::vector<Bytes>{WmfRecord(0x020C, {1, 1}), WmfRecord(0x041B, {32000, 32000, -32000, -32000})},
          std::vector<Bytes>{WmfRecord(0x0103, {3}), WmfRecord(0x041B, {-32000, 32000, 0, 0}),
                             WmfRecord(0x0418, {32767, 32767, -32768, -32768})}}) {
        Bytes wmf = Wmf(records);
        PatBlt(dc, 0, 0, 120, 120, WHITENESS);
        MetafilePlayResult result;
        ASSERT_TRUE(PlayWinMetafileBits(dc, rc, wmf.data(), wmf.size(), &result));
        EXPECT_EQ(result.refused, 0u);
        EXPECT_TRUE(OnlyInside());
    }
}

TEST_F(Picture, WindowsBitmapCopiesAndStretchesLandWhereTheyAreSent) {
    // A red bitmap of 2 x 2 pixels, and a red brush selected for the
    // copies that carry no bitmap (pattern copies). Each lands on its box,
    // red.
    Bytes red = BitmapHeader(2, 2, 24);
    for (int row = 0; row < 2; ++row)
        for (uint8_t b : {0, 0, 255, 0, 0, 255, 0, 0}) red.push_back(b);
    struct Blit {
        const char* what;
        Bytes record;
        int insideX, insideY, outsideX, outsideY;  // target pixels
    };
    const Blit blits[] = {
        // A copy takes its size from the source: 2 x 2 units at 50,50.
        {"a bitmap copied", WmfRecord(0x0940, {0x0020, 0x00CC, 0, 0, 2, 2, 50, 50}, red), 61, 61, 62, 62},
        {"a bitmap stretched", WmfRecord(0x0B41, {0x0020, 0x00CC, 2, 2, 0, 0, 50, 50, 25, 25}, red), 40, 40, 30, 30},
        {"a pattern copied", WmfRecord(0x0940, {0x0021, 0x00F0, 0, 0, 0, 50, 50, 25, 25}), 40, 40, 30, 30},
        {"a pattern stretched", WmfRecord(0x0B41, {0x0021, 0x00F0, 0, 0, 0, 0, 0, 50, 50, 25, 25}), 40, 40, 30, 30},
    };
    for (const Blit& b : blits) {
        Bytes wmf = Wmf({WmfRecord(0x0103, {8}), WmfRecord(0x020B, {0, 0}), WmfRecord(0x020C, {100, 100}),
                         WmfRecord(0x02FC, {0, 0x00FF, 0x0000, 0}), WmfRecord(0x012D, {0}), b.record});
        PatBlt(dc, 0, 0, 120, 120, WHITENESS);
        MetafilePlayResult result;
        ASSERT_TRUE(PlayWinMetafileBits(dc, rc, wmf.data(), wmf.size(), &result)) << b.what;
        EXPECT_EQ(result.refused, 0u) << b.what;
        EXPECT_EQ(GetPixel(dc, b.insideX, b.insideY), RGB(255, 0, 0)) << b.what;
        EXPECT_EQ(GetPixel(dc, b.outsideX, b.outsideY), RGB(255, 255, 255)) << b.what;
        EXPECT_TRUE(OnlyInside()) << b.what;
    }
}

// ---- enhanced metafiles ----

Bytes EmfRecord(uint32_t type, const std::vector<int64_t>& values, const Bytes& tail = {}) {
    Bytes r;
    Put32(r, type);
    Put32(r, 8 + 4 * int64_t(values.size()) + int64_t((tail.size() + 3) / 4 * 4));
    for (int64_t v : values) Put32(r, v);
    r.insert(r.end(), tail.begin(), tail.end());
    while (r.size() % 4 != 0) r.push_back(0);
    return r;
}

Bytes Emf(const std::vector<Bytes>& records, int handles = 4) {
    Bytes body;
    for (const Bytes& r : records) body.insert(body.end(), r.begin(), r.end());
    Bytes eof = EmfRecord(14, {0, 16, 20});
    body.insert(body.end(), eof.begin(), eof.end());
    Bytes out;
    Put32(out, 1);
    Put32(out, 88);
    for (int v : {0, 0, 99, 99}) Put32(out, v);           // bounds
    for (int v : {0, 0, 2646, 2646}) Put32(out, v);       // frame: 100 pixels at 96 dpi
    Put32(out, 0x464D4520);
    Put32(out, 0x10000);
    Put32(out, 88 + int64_t(body.size()));
    Put32(out, int64_t(records.size()) + 2);
    Put16(out, handles);
    Put16(out, 0);
    for (int i = 0; i < 3; ++i) Put32(out, 0);
    for (int v : {1920, 1080, 508, 286}) Put32(out, v);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<Bytes> BlueSquare() {
    return {EmfRecord(39, {1, 0, 0xFF0000, 0}),  // brush 1: blue
            EmfRecord(37, {1}), EmfRecord(37, {0x80000008}),  // no pen
            EmfRecord(43, {25, 25, 75, 75})};
}

TEST_F(Picture, AnEnhancedMetafileIsFittedOverTheRectangle) {
    Bytes emf = Emf(BlueSquare());
    MetafilePlayResult result;
    ASSERT_TRUE(PlayEnhMetafileBits(dc, rc, emf.data(), emf.size(), &result));
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.refused, 0u);
    EXPECT_EQ(GetPixel(dc, 60, 60), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 30, 30), RGB(255, 255, 255));
    EXPECT_TRUE(OnlyInside());
    Bytes notEmf = emf;
    notEmf[40] = 'X';  // the signature
    EXPECT_FALSE(PlayEnhMetafileBits(dc, rc, notEmf.data(), notEmf.size(), &result));
}

TEST_F(Picture, HostileEnhancedRecordsAreRefusedOneByOne) {
    const Hostile cases[] = {
        {"a polygon that claims more points than it holds", EmfRecord(3, {0, 0, 0, 0, 1000000, 1, 1, 2, 2})},
        {"a polypolygon whose counts do not add up", EmfRecord(8, {0, 0, 0, 0, 2, 9, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4,
                                                                  5, 5, 6, 6})},
        {"a bitmap whose offsets pass the record", EmfRecord(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 4000, 16, 0,
                                                                  0x00CC0020, 10, 10})},
        {"a bitmap of nine hundred million pixels", EmfRecord(81, {0, 0, 0, 0, 0, 0, 0, 0, 30000, 30000, 80, 40, 120, 4,
                                                                   0, 0x00CC0020, 10, 10},
                                                              BitmapHeader(30000, 30000, 32))},
        {"a text that claims more characters than it holds",
         EmfRecord(84, {0, 0, 0, 0, 1, 0, 0, 10, 10, 200000, 76, 0, 0, 0, 0, 0, 0})},
        {"an object far outside the table", EmfRecord(39, {1000000000, 0, 0xFF, 0})},
        {"a selection of an object never made", EmfRecord(37, {3})},
        {"a record of an unknown type", EmfRecord(9999, {1, 2})},
    };
    for (const Hostile& c : cases) {
        std::vector<Bytes> records = BlueSquare();
        records.insert(records.begin() + 2, c.record);
        RefusedAlone(PlayEnhMetafileBits, Emf(records), RGB(0, 0, 255), c.what);
    }
    // A world transform that scales everything up a billion times and a
    // singular one: the drawing stays inside the rectangle.
    auto floats = [](std::vector<float> f) {
        Bytes b;
        for (float v : f) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            Put32(b, u);
        }
        return b;
    };
    std::vector<Bytes> records = BlueSquare();
    records.insert(records.begin(), EmfRecord(35, {}, floats({1e9f, 0, 0, 1e9f, 0, 0})));
    records.insert(records.begin(), EmfRecord(35, {}, floats({0, 0, 0, 0, 0, 0})));
    Bytes emf = Emf(records);
    PatBlt(dc, 0, 0, 120, 120, WHITENESS);
    MetafilePlayResult result;
    ASSERT_TRUE(PlayEnhMetafileBits(dc, rc, emf.data(), emf.size(), &result));
    EXPECT_TRUE(OnlyInside());
}

TEST_F(Picture, EnhancedPathsAreFilledAndClipWhatFollows) {
    const Bytes brush = EmfRecord(39, {1, 0, 0xFF0000, 0});  // brush 1: blue
    const std::vector<Bytes> filled = {brush, EmfRecord(37, {1}), EmfRecord(37, {0x80000008}),
                                       EmfRecord(59, {}), EmfRecord(43, {25, 25, 75, 75}), EmfRecord(60, {}),
                                       EmfRecord(62, {0, 0, 0, 0})};
    // The path as the clip (a copy of it), then a box over all the picture.
    const std::vector<Bytes> clipped = {brush, EmfRecord(37, {1}), EmfRecord(37, {0x80000008}),
                                        EmfRecord(59, {}), EmfRecord(43, {25, 25, 75, 75}), EmfRecord(60, {}),
                                        EmfRecord(67, {5}), EmfRecord(43, {0, 0, 100, 100})};
    for (const std::vector<Bytes>& records : {filled, clipped}) {
        Bytes emf = Emf(records);
        PatBlt(dc, 0, 0, 120, 120, WHITENESS);
        MetafilePlayResult result;
        ASSERT_TRUE(PlayEnhMetafileBits(dc, rc, emf.data(), emf.size(), &result));
        EXPECT_EQ(result.refused, 0u);
        EXPECT_EQ(GetPixel(dc, 60, 60), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(dc, 30, 30), RGB(255, 255, 255));
        EXPECT_TRUE(OnlyInside());
    }
}

}  // namespace
