// The recording DC: each drawing call with its resolved pen, brush, font,
// colours and clip, compared as text lines.
#include <unistd.h>

#include "gdi_fixture.h"

using namespace gditest;

namespace {

using GdiRecord = Canvas;

// Sets up every piece of DC state first, then draws, so that each recorded line must show the
// state in force at its own call.
TEST_F(GdiRecord, CallsCarryTheirResolvedState) {
    HPEN pen = CreatePen(PS_DASH, 1, RGB(0x11, 0x22, 0x33));
    HBRUSH brush = CreateHatchBrush(HS_BDIAGONAL, RGB(0x44, 0x55, 0x66));
    HFONT font = pinnedFont(u"Arial", -12, FW_BOLD);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SelectObject(dc, font);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, TRANSPARENT);
    IntersectClipRect(dc, 0, 0, 40, 30);
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 30, 2);
    Rectangle(dc, 5, 6, 15, 16);
    // TextOutW is logged as ExtTextOutW, with zeros for the options and rectangle it does not
    // have.
    TextOutW(dc, 3, 4, u"Total", 5);
    RECT r{0, 0, 20, 10};
    // FillRect brings its own brush, so its line shows C0C0C0 where the others show the selected
    // hatch.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    std::vector<LvDrawOp> got = ops();
    // Only the four drawing calls are logged. MoveToEx leaves no entry of its own; its point
    // appears as the first two numbers of LineTo.
    ASSERT_EQ(got.size(), 4u);
    // Colours are printed as COLORREF values in hex, blue first: RGB(0x11, 0x22, 0x33) reads
    // 332211. A pen is style/width/colour and a brush is style/colour/hatch, so PS_DASH gives
    // pen=1/1/332211. The 1 after bk is TRANSPARENT, and rop2=13 is the default R2_COPYPEN.
    const char* expected[] = {
        "LineTo(1,2,30,2) pen=1/1/332211 brush=2/665544/3 font=Arial/-12/700 text=030201 bk=FFFFFF/1 "
        "rop2=13 clip=0,0,40,30",
        "Rectangle(5,6,15,16) pen=1/1/332211 brush=2/665544/3 font=Arial/-12/700 text=030201 "
        "bk=FFFFFF/1 rop2=13 clip=0,0,40,30",
        "ExtTextOutW(3,4,0,0,0,0,0) \"Total\" pen=1/1/332211 brush=2/665544/3 font=Arial/-12/700 "
        "text=030201 bk=FFFFFF/1 rop2=13 clip=0,0,40,30",
        "FillRect(0,0,20,10) pen=1/1/332211 brush=0/C0C0C0/0 font=Arial/-12/700 text=030201 "
        "bk=FFFFFF/1 rop2=13 clip=0,0,40,30",
    };
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].toString(), expected[i]);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
}

TEST_F(GdiRecord, CoordinatesAreDeviceUnits) {
    SetMapMode(dc, MM_LOENGLISH);  // hundredths of an inch, y upwards
    SetViewportOrgEx(dc, 0, 40, nullptr);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 50, 25);
    ASSERT_EQ(ops().size(), 1u);
    // At 96 dpi, x = 50 * 96 / 100 = 48. With y upwards, 25 units are 24 pixels above the origin:
    // 40 - 24 = 16.
    EXPECT_EQ(ops()[0].args, (std::vector<int>{0, 40, 48, 16}));
}

TEST_F(GdiRecord, RecordingAndPixelsAgree) {
    // The same drawing, recorded and drawn: a grid line at y = 9 in grey.
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    SelectObject(dc, grey);
    MoveToEx(dc, 0, 9, nullptr);
    LineTo(dc, W, 9);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // The pen is gone before the log is read, so the entry must hold the colour itself and not
    // depend on the handle.
    DeleteObject(grey);
    auto got = ops();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "LineTo");
    EXPECT_EQ(got[0].penColor, RGB(128, 128, 128));
    EXPECT_EQ(got[0].args[1], 9);
    // LineTo leaves out its end point, so a line from 0 to W covers x = 0 to 63, exactly W pixels
    // in the single row y = 9.
    EXPECT_EQ(count(RGB(128, 128, 128), 0, 9, W, 10), W);
    // Recording can be stopped and the log cleared.
    lvDcSetRecording(dc, false);
    Rectangle(dc, 0, 0, 5, 5);
    // The rectangle drawn with recording off adds nothing, and the earlier entry stays until the
    // log is cleared.
    EXPECT_EQ(ops().size(), 1u);
    lvDcClearRecording(dc);
    EXPECT_TRUE(ops().empty());
}

TEST(GdiRecordOnly, WithoutPixelsOnlyRecords) {
    HDC dc = lvCreateRecordingDC(100, 50, false);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(Ellipse(dc, 0, 0, 10, 10));
    RECT r{0, 0, 5, 5};
    EXPECT_TRUE(InvertRect(dc, &r));
    // The point lies inside the DC, but there is no surface to read from. Drawing calls still
    // succeed and are logged.
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
    auto got = lvDcRecordedOps(dc);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "Ellipse");
    EXPECT_EQ(got[1].name, "InvertRect");
    // With no clip set, the recorded clip is the whole DC, here 100 wide.
    EXPECT_EQ(got[1].clip.right, 100);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    DeleteDC(dc);
    // Asking a deleted DC for its log gives an empty list.
    EXPECT_TRUE(lvDcRecordedOps(dc).empty());
    EXPECT_EQ(lvCreateRecordingDC(0, 10, false), nullptr);
}

TEST(GdiPng, WritesTheSurface) {
    HDC dc = lvCreateRecordingDC(10, 10, true);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 2, 2, 8, 8);
    std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_gdi_png_test.png";
    EXPECT_TRUE(lvDcWritePng(dc, path.c_str()));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    std::remove(path.c_str());
    // A PNG file begins with an eight-byte signature whose second to fourth bytes spell PNG.
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    EXPECT_EQ(sig[3], 'G');
    DeleteDC(dc);
}

}  // namespace
