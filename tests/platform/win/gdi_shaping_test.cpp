// Shaped text: characters the selected font lacks are drawn from a fallback
// font, combining marks and right-to-left words are shaped, and the text of
// a printed page can be taken back out of its PDF.
#include <cairo.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gdi_fixture.h"
#include "platform/shr/text16.h"

using namespace gditest;

namespace {

// The shaped runs recorded on dc: the font each run came from and its text.
std::vector<std::pair<std::string, std::u16string>> shapedRuns(HDC dc) {
    std::vector<std::pair<std::string, std::u16string>> out;
    for (const LvDrawOp& op : lvDcRecordedOps(dc))
        if (op.name == "ShapedRun") out.emplace_back(text16::ToUtf8(op.fontFace), op.text);
    return out;
}

// The pixels of a recording DC's surface, written out and read back as PNG
// (empty when that fails).
struct SurfacePixels {
    std::vector<uint32_t> px;
    int width = 0;
    uint32_t At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

SurfacePixels pixelsOf(HDC dc) {
    SurfacePixels out;
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_shaping.png";
    if (!lvDcWritePng(dc, path.c_str())) return out;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    std::remove(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        out.width = cairo_image_surface_get_width(s);
        for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
            for (int x = 0; x < out.width; ++x)
                out.px.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
    }
    cairo_surface_destroy(s);
    return out;
}

// Dark pixels of a recording DC's surface inside a rectangle.
int inkIn(HDC dc, const RECT& r) {
    SurfacePixels p = pixelsOf(dc);
    if (p.px.empty()) return -1;
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((p.At(x, y) & 0xFF) < 128) ++ink;
    return ink;
}

class GdiShaping : public ::testing::Test {
protected:
    void SetUp() override {
        dc = lvCreateRecordingDC(600, 200, true);
        ASSERT_NE(dc, nullptr);
        font = pinnedFont(u"Arial", -24);  // Liberation Sans: no check mark, no Arabic
        old = SelectObject(dc, font);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
    }
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(GdiShaping, MissingCharactersComeFromAFallbackFont) {
    const std::u16string text = u"ok \u2713 \u263A";
    ASSERT_TRUE(TextOutW(dc, 10, 10, text.c_str(), int(text.size())));
    bool fallback = false;
    for (const auto& [family, runText] : shapedRuns(dc)) {
        if (runText.find(u'\u2713') != std::u16string::npos) {
            EXPECT_EQ(family, "DejaVu Sans");
            fallback = true;
        }
        if (runText.find(u"ok") != std::u16string::npos) {
            EXPECT_EQ(family, "Liberation Sans");
        }
    }
    EXPECT_TRUE(fallback);
    // The check mark is measured in the font that draws it: the same em
    // size in DejaVu Sans gives the same advance.
    SIZE inArial{}, inDejaVu{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"\u2713", 1, &inArial));
    HFONT dejavu = pinnedFont(u"DejaVu Sans", -24);
    HGDIOBJ prev = SelectObject(dc, dejavu);
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"\u2713", 1, &inDejaVu));
    SelectObject(dc, prev);
    DeleteObject(dejavu);
    EXPECT_EQ(inArial.cx, inDejaVu.cx);
    EXPECT_GT(inArial.cx, 0);
}

TEST_F(GdiShaping, PlainTextKeepsTheDirectPath) {
    ASSERT_TRUE(TextOutW(dc, 10, 10, u"Plain text", 10));
    EXPECT_TRUE(shapedRuns(dc).empty());
    EXPECT_GT(inkIn(dc, RECT{10, 10, 200, 40}), 0);
}

TEST_F(GdiShaping, CombiningMarksAndArabicAreShaped) {
    RECT r{10, 10, 590, 190};
    const std::u16string text = u"cafe\u0301 \u0633\u0644\u0627\u0645";  // "café" with a combining acute, "salam"
    ASSERT_GT(DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_LEFT | DT_TOP | DT_SINGLELINE), 0);
    auto runs = shapedRuns(dc);
    ASSERT_FALSE(runs.empty());
    bool arabic = false, mark = false;
    for (const auto& [family, runText] : runs) {
        if (runText.find(u'\u0633') != std::u16string::npos) {
            arabic = true;
            EXPECT_EQ(family, "DejaVu Sans");  // Liberation Sans has no Arabic
        }
        if (runText.find(u'\u0301') != std::u16string::npos) mark = true;
    }
    EXPECT_TRUE(arabic);
    EXPECT_TRUE(mark);
    EXPECT_GT(inkIn(dc, RECT{10, 10, 590, 60}), 0);
}

// The rightmost column of a recording DC's surface that holds ink (any
// pixel that is not white: colour glyphs count) inside a rectangle; -1 when
// none.
int inkRight(HDC dc, const RECT& r) {
    SurfacePixels p = pixelsOf(dc);
    int right = -1;
    for (int y = r.top; !p.px.empty() && y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((p.At(x, y) & 0xFFFFFF) != 0xFFFFFF && x > right) right = x;
    return right;
}

// Text that is shaped (fallback fonts, joined Arabic letters, combining
// marks, emoji, other scripts) is measured as it is drawn: right-aligned,
// its ink ends at the rectangle's right edge, and its measured width is the
// distance the ink covers.
TEST(GdiShapingMeasure, ShapedTextMeasuresAsItIsDrawn) {
    struct Case {
        const char* name;
        std::u16string text;
    } cases[] = {
        {"Arabic, joined", u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"},
        {"combining marks", u"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301x"},
        {"Devanagari", u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E"},
        {"Chinese", u"\u4E2D\u6587\u6587\u672C\u6D4B\u8BD5"},
        {"emoji", u"ok \U0001F600 \U0001F389 \U0001F44D"},
    };
    for (const Case& c : cases) {
        HDC dc = lvCreateRecordingDC(600, 100, true);
        ASSERT_NE(dc, nullptr);
        HFONT font = pinnedFont(u"Arial", -24);
        HGDIOBJ old = SelectObject(dc, font);
        RECT box{10, 10, 500, 90};
        ASSERT_GT(DrawTextW(dc, c.text.c_str(), int(c.text.size()), &box, DT_RIGHT | DT_TOP | DT_SINGLELINE), 0)
            << c.name;
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, c.text.c_str(), int(c.text.size()), &size)) << c.name;
        int right = inkRight(dc, RECT{0, 0, 600, 100});
        EXPECT_GE(right, 500 - 4) << c.name;
        EXPECT_LE(right, 500) << c.name;
        // The text starts where the measured width says it does.
        HDC left = lvCreateRecordingDC(600, 100, true);
        HGDIOBJ old2 = SelectObject(left, font);
        RECT at{10, 10, 590, 90};
        DrawTextW(left, c.text.c_str(), int(c.text.size()), &at, DT_LEFT | DT_TOP | DT_SINGLELINE);
        EXPECT_NEAR(inkRight(left, RECT{0, 0, 600, 100}), 10 + size.cx, 4) << c.name;
        SelectObject(left, old2);
        DeleteDC(left);
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
    }
}

// The output of pdftotext for a file (empty when it fails).
std::string pdfText(const std::string& path) {
    std::string cmd = "pdftotext -enc UTF-8 '" + path + "' - 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return {};
    std::string out;
    std::array<char, 256> buf;
    while (fgets(buf.data(), int(buf.size()), p.get())) out += buf.data();
    return out;
}

TEST(GdiShapingPdf, PrintedTextExtracts) {
    HDC dc = CreateDCW(nullptr, u"Lorvantine PDF Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_shaping.pdf";
    const std::u16string out = text16::FromUtf8(path);
    DOCINFOW di{sizeof(DOCINFOW), u"Shaping", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    HFONT f = pinnedFont(u"Arial", -MulDiv(14, GetDeviceCaps(dc, LOGPIXELSY), 72));
    HGDIOBJ old = SelectObject(dc, f);
    const std::u16string lines[] = {u"Done \u2713 and \u263A", u"\uFB01ne print", u"cafe\u0301",
                                    u"\u0643\u062A\u0627\u0628"};  // "kitab"
    int y = 200;
    for (const std::u16string& l : lines) {
        RECT r{200, y, 4000, y + 300};
        DrawTextW(dc, l.c_str(), int(l.size()), &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
        y += 300;
    }
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::string text = pdfText(path);
    std::remove(path.c_str());
    // pdftotext marks right-to-left runs with embedding controls.
    for (const char* mark : {"\u202B", "\u202C", "\u202E"})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, 3);
    EXPECT_NE(text.find("Done \u2713 and \u263A"), std::string::npos) << text;
    EXPECT_TRUE(text.find("\uFB01ne print") != std::string::npos || text.find("fine print") != std::string::npos)
        << text;
    EXPECT_TRUE(text.find("cafe\u0301") != std::string::npos || text.find("caf\u00E9") != std::string::npos)
        << text;
    // The Arabic word in logical order (pdftotext may set a blank after a
    // letter that does not join to the next one).
    std::string joined;
    for (char c : text)
        if (c != ' ') joined += c;
    EXPECT_NE(joined.find("\u0643\u062A\u0627\u0628"), std::string::npos) << text;
}

}  // namespace

namespace {

TEST_F(GdiShaping, LoneSurrogatesDoNotStopLaterDrawing) {
    const char16_t broken[] = {u'a', 0xD800, u'b', 0xDC00, u'c'};
    ASSERT_TRUE(TextOutW(dc, 10, 10, broken, 5));
    ASSERT_TRUE(TextOutW(dc, 10, 100, u"after", 5));
    EXPECT_GT(inkIn(dc, RECT{10, 100, 200, 140}), 0);
}

}  // namespace
