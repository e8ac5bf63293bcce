// The text of graphic objects on a rendered page: an object without a font
// of its own follows the zoom, an auto-size text is laid out as high as its
// drawn font needs (also in scripts that fall back to other fonts),
// justified lines reach both edges and turned text stays in its box.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/aggregate_report.h"
#include "host/render_pages.h"
#include "platform/shr/text16.h"
#include "platform/win/dc_surface.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/paint.h"

namespace {

// The first page of the report's screen view through a recording DC.
std::vector<LvDrawOp> FirstPageOps(LXInstance* in, int zoom) {
    LayOutScreenPages(in, zoom);
    HDC dc = lvCreateRecordingDC(in->clientWidth, in->clientHeight, false);
    PaintScreenPage(in, dc, ScreenPages(in).front());
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    DeleteDC(dc);
    return ops;
}

const LvDrawOp* Drawn(const std::vector<LvDrawOp>& ops, const std::u16string& text) {
    for (const LvDrawOp& op : ops)
        if (op.name == "DrawTextW" && op.text == text) return &op;
    return nullptr;
}

// The height DrawTextW needs for a text broken at words within a width, in
// the font a drawing call recorded.
int NeededHeight(const LvDrawOp& op, const std::u16string& text, int width) {
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontW(op.fontHeight, 0, 0, 0, op.fontWeight, 0, 0, 0, 0, 0, 0, 0, 0, op.fontFace.c_str());
    HGDIOBJ old = SelectObject(dc, font);
    RECT rc{0, 0, width, 0};
    int h = DrawTextW(dc, text.c_str(), -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return h;
}

// An auto-size text without a font of its own, in several scripts and at
// several zooms: drawn with the default 10 points times the zoom, in a
// rectangle as high as that font needs for its lines.
TEST(ObjectText, AutoSizeTextIsLaidOutForTheFontItIsDrawnWith) {
    const std::u16string texts[] = {
        u"A note long enough to be broken over several lines of its box",
        u"\u4E2D\u6587 \u6587\u672C \u6D4B\u8BD5 \u4E2D\u6587 \u6587\u672C \u6D4B\u8BD5 \u4E2D\u6587",
        u"Party \U0001F389 time \U0001F600 for \U0001F44D all of us \U0001F600 again",
        u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0645\u0631\u062D\u0628\u0627 "
        u"\u0628\u0627\u0644\u0639\u0627\u0644\u0645",
    };
    for (const std::u16string& text : texts) {
        const std::u16string source =
            u"release 10;\nlorvantine(units=1 processing=0)\nheader(height=10)\ndetail(height=20)\n"
            u"table(column=(type=long name=n dbname=\"t.n\"))\n"
            u"text(band=detail x=\"0\" y=\"0\" width=\"120\" height=\"16\" height.autosize=yes name=note text=\"" +
            text + u"\")\n";
        InlineRowsReport r(source, {{u"1"}});
        ASSERT_NE(r.instance, nullptr);
        for (int zoom : {50, 100, 200}) {
            std::vector<LvDrawOp> ops = FirstPageOps(r.instance, zoom);
            const LvDrawOp* op = Drawn(ops, text);
            ASSERT_NE(op, nullptr) << text16::ToUtf8(text) << " at " << zoom;
            EXPECT_EQ(op->fontHeight, -13 * zoom / 100) << "at " << zoom;
            const int width = op->args[2] - op->args[0];
            EXPECT_EQ(width, 120 * zoom / 100);
            EXPECT_EQ(op->args[3] - op->args[1], NeededHeight(*op, text, width))
                << text16::ToUtf8(text) << " at " << zoom;
        }
    }
}

// The pixels of the first page on an image.
struct Page {
    std::vector<uint32_t> pixels;
    int width = 0;
    bool Ink(int x, int y) const { return (pixels[size_t(y * width + x)] & 0xFFFFFF) != 0xFFFFFF; }
    // The ink's extent within a rectangle (right < left when none).
    RECT InkBox(const RECT& r) const {
        RECT box{r.right, r.bottom, r.left - 1, r.top - 1};
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (Ink(x, y)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x);
                    box.bottom = std::max<LONG>(box.bottom, y);
                }
        return box;
    }
};

Page PaintPixels(LXInstance* in) {
    LayOutScreenPages(in, 0);
    Page page;
    page.width = in->clientWidth;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, in->clientWidth, in->clientHeight);
    HDC dc = lvDcCreateForSurface(surface, nullptr);
    PaintScreenPage(in, dc, ScreenPages(in).front());
    lvDcFree(dc);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < in->clientHeight; ++y)
        for (int x = 0; x < in->clientWidth; ++x)
            page.pixels.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
    cairo_surface_destroy(surface);
    return page;
}

// Alignment 3: every line but the last of the paragraph ends at the
// rectangle's right edge; left alignment leaves them short.
TEST(ObjectText, JustifiedLinesReachBothEdges) {
    const auto source = [](int alignment) {
        return u"release 10;\nlorvantine(units=1 processing=0 color=16777215)\nheader(height=200)\n"
               u"detail(height=20)\ntable(column=(type=long name=n dbname=\"t.n\"))\n"
               u"text(band=header x=\"20\" y=\"20\" width=\"300\" height=\"160\" alignment=\"" +
               text16::FromUtf8(std::to_string(alignment)) +
               u"\" text=\"Words of a paragraph that runs over three lines of the box, the last one short.\" "
               u"name=para)\n";
    };
    for (int alignment : {0, 3}) {
        InlineRowsReport r(source(alignment), {});
        ASSERT_NE(r.instance, nullptr);
        Page page = PaintPixels(r.instance);
        const RECT first = page.InkBox(RECT{10, 20, 400, 34});   // the first line
        const RECT last = page.InkBox(RECT{10, 50, 400, 80});    // the third line
        EXPECT_EQ(first.left, 20) << alignment;
        if (alignment == 3)
            EXPECT_GE(first.right, 320 - 2);
        else
            EXPECT_LT(first.right, 320 - 10);
        EXPECT_LT(last.right, 320 - 40) << alignment;  // the last line stays as it is
    }
}

// A font turned by 90 degrees draws its text upward inside the object's
// rectangle, from its bottom.
TEST(ObjectText, TurnedTextStaysInItsBox) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0 color=16777215)\nheader(height=200)\ndetail(height=20)\n"
        u"table(column=(type=long name=n dbname=\"t.n\"))\n"
        u"text(band=header x=\"50\" y=\"20\" width=\"24\" height=\"160\" text=\"Upward text\" "
        u"font.escapement=\"900\" font.height=\"-12\" name=turned)\n";
    InlineRowsReport r(source, {});
    ASSERT_NE(r.instance, nullptr);
    Page page = PaintPixels(r.instance);
    const RECT ink = page.InkBox(RECT{0, 0, 400, 200});
    ASSERT_GE(ink.right, ink.left);
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 50 + 24);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 180);
    EXPECT_GT(ink.bottom - ink.top, 50);  // a tall, narrow run of ink: the text stands
    EXPECT_GE(ink.bottom, 180 - 4);        // and starts at the bottom
}

}  // namespace
