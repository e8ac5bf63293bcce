// Objects kept as their compound files: what they stored is read (the name
// of their kind, the cached presentation), damaged presentation streams and
// bitmaps are refused without reading past their bytes, and a site draws
// the cached bitmap once into its screen cache and copies it afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ole/ole_site_api.h"
#include "ole/ole_stored_object.h"
#include "ole/ole_thread.h"
#include "platform/com/storage.h"
#include "platform/win/gdi.h"
#include "platform/win/metafile_player.h"
#include "platform/win/paint.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);

// A 2 x 2 bottom-up bitmap: red and green on top, blue and yellow below.
Bytes Dib() {
    Bytes b;
    for (uint32_t v : {40u, 2u, 2u}) Put32(b, v);
    Put16(b, 1);
    Put16(b, 24);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    const uint8_t rows[2][8] = {{255, 0, 0, 0, 255, 255, 0, 0},    // bottom: blue, yellow (BGR)
                                {0, 0, 255, 0, 255, 0, 0, 0}};     // top: red, green
    for (const auto& row : rows) b.insert(b.end(), row, row + 8);
    return b;
}

Bytes Presentation(uint32_t format, const Bytes& data) {
    Bytes b;
    Put32(b, 0xFFFFFFFF);
    Put32(b, format);
    Put32(b, 4);
    Put32(b, 1);
    Put32(b, 0xFFFFFFFF);
    Put32(b, 2);
    Put32(b, 0);
    Put32(b, 53);
    Put32(b, 53);
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes CompObj(const std::string& type) {
    Bytes b(28, 0);
    Put32(b, uint32_t(type.size() + 1));
    b.insert(b.end(), type.begin(), type.end());
    b.push_back(0);
    return b;
}

// A compound file with the given streams, written by the storage layer.
Bytes CompoundFile(const std::vector<std::pair<std::u16string, Bytes>>& streams) {
    IStorage* made = nullptr;
    EXPECT_TRUE(ComSucceeded(StgCreateDocfile(nullptr, stgmReadWrite | stgmCreate, 0, &made)));
    for (const auto& [name, bytes] : streams) {
        IStream* stream = nullptr;
        EXPECT_TRUE(ComSucceeded(made->CreateStream(name.c_str(), stgmReadWrite | stgmCreate, 0, 0, &stream)));
        stream->Write(bytes.data(), uint32_t(bytes.size()), nullptr);
        stream->Release();
    }
    Bytes out;
    EXPECT_TRUE(ComSucceeded(StgWriteBytes(made, &out)));
    made->Release();
    return out;
}

TEST(OleStoredObject, ReadsTheNameOfItsKindAndItsCachedPicture) {
    Bytes file = CompoundFile({{u"\u0001CompObj", CompObj("Sketch Board")},
                               {u"\u0002OlePres000", Presentation(olePresDib, Dib())}});
    auto object = OleStoredObject::FromBytes(file.data(), file.size());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->bytes(), file);
    EXPECT_EQ(object->userType(), u"Sketch Board");
    const OlePresentation* p = object->PresentationFor(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->format, olePresDib);
    EXPECT_EQ(p->width, 53);
    EXPECT_EQ(p->data, Dib());
    // Bytes that are no compound file, or one cut short, make no object.
    const uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_EQ(OleStoredObject::FromBytes(junk, sizeof junk), nullptr);
    EXPECT_EQ(OleStoredObject::FromBytes(file.data(), 600), nullptr);
}

TEST(OleStoredObject, DamagedPresentationsAndBitmapsAreRefused) {
    Bytes good = Presentation(olePresDib, Dib());
    OlePresentation p;
    EXPECT_TRUE(ParseOlePresentation(good.data(), good.size(), &p));
    // Cut anywhere before the end of its data, the stream does not read.
    for (size_t cut : {size_t(0), size_t(3), size_t(8), size_t(20), good.size() - 1})
        EXPECT_FALSE(ParseOlePresentation(good.data(), cut, &p)) << cut;
    Bytes hugeDevice = good;
    hugeDevice[8] = 0xFF;  // a target device larger than the stream
    EXPECT_FALSE(ParseOlePresentation(hugeDevice.data(), hugeDevice.size(), &p));

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT rc{0, 0, 8, 8};
    Bytes dib = Dib();
    EXPECT_TRUE(DrawPackedDibBits(dc, rc, dib.data(), dib.size()));
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t size;
    };
    const Case cases[] = {
        {"pixels cut short", 0, 40, dib.size() - 1},
        {"header longer than the bytes", 0, 400, dib.size()},
        {"no width", 4, 0, dib.size()},
        {"width beyond the pixels", 4, 3000, dib.size()},
        {"no height", 8, 0, dib.size()},
        {"compressed", 16, 1, dib.size()},
    };
    for (const Case& c : cases) {
        Bytes bad = dib;
        for (int i = 0; i < 4; ++i) bad[c.at + size_t(i)] = uint8_t(c.value >> (8 * i));
        EXPECT_FALSE(DrawPackedDibBits(dc, rc, bad.data(), c.size)) << c.what;
    }
    Bytes odd = dib;
    odd[14] = 7;  // 7 bits a pixel
    EXPECT_FALSE(DrawPackedDibBits(dc, rc, odd.data(), odd.size()));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

class SiteDrawing : public ::testing::Test {
protected:
    void TearDown() override {
        while (OleThreadStateGet() != nullptr) OleThreadStateDetach();
    }
};

TEST_F(SiteDrawing, TheCachedBitmapIsDrawnOnceAndCopiedUntilTheSizeChanges) {
    OleSiteCreateRecord record{};
    OleSite* site = nullptr;
    ASSERT_EQ(OleSiteCreate(&record, &site), 0);
    Bytes file = CompoundFile({{u"\u0002OlePres000", Presentation(olePresDib, Dib())}});
    Bytes block(4);
    int32_t count = int32_t(file.size());
    std::memcpy(block.data(), &count, 4);
    block.insert(block.end(), file.begin(), file.end());
    ASSERT_EQ(OleSiteLoad(site, reinterpret_cast<const OleSiteBlock*>(block.data())), 0);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 60);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 60, 60, WHITENESS);
    OleDrawRequest request{dc, {10, 10, 50, 50}, nullptr, nullptr};
    EXPECT_EQ(OleSiteDraw(site, &request), 0);
    EXPECT_EQ(site->bitmapDraws, 1);
    // The quadrants fall where they are in the picture.
    EXPECT_EQ(GetPixel(dc, 15, 15), kRed);
    EXPECT_EQ(GetPixel(dc, 45, 15), kGreen);
    EXPECT_EQ(GetPixel(dc, 15, 45), kBlue);
    EXPECT_EQ(GetPixel(dc, 45, 45), kYellow);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 55, 55), RGB(255, 255, 255));
    PatBlt(dc, 0, 0, 60, 60, WHITENESS);
    EXPECT_EQ(OleSiteDraw(site, &request), 0);
    EXPECT_EQ(site->bitmapDraws, 1);  // copied, not drawn again
    EXPECT_EQ(GetPixel(dc, 45, 45), kYellow);
    request.rect.right = 51;  // one pixel wider
    EXPECT_EQ(OleSiteDraw(site, &request), 0);
    EXPECT_EQ(site->bitmapDraws, 2);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_EQ(OleSiteRelease(site), 0);
}

}  // namespace
