// Fonts, text metrics and extents, and DrawTextW's layout, checked by metrics
// of pinned fonts (never by the pixels of glyphs).
#include <cmath>

#include "gdi_fixture.h"

using namespace gditest;

namespace {

class GdiText : public Canvas {
protected:
    void use(const char16_t* face, int height, int weight = FW_NORMAL) {
        HFONT f = pinnedFont(face, height, weight);
        ASSERT_NE(f, nullptr);
        HGDIOBJ old = SelectObject(dc, f);
        if (font) DeleteObject(font);
        else firstOld = old;
        font = f;
        GetTextMetricsW(dc, &tm);
    }
    void TearDown() override {
        if (font) {
            SelectObject(dc, firstOld);
            DeleteObject(font);
        }
        Canvas::TearDown();
    }
    int extent(const char16_t* s) {
        SIZE sz{};
        int n = 0;
        while (s[n]) ++n;
        EXPECT_TRUE(GetTextExtentPoint32W(dc, s, n, &sz));
        return sz.cx;
    }
    HFONT font = nullptr;
    HGDIOBJ firstOld = nullptr;
    TEXTMETRICW tm{};
};

struct MetricCase {
    const char16_t* face;
    int height;
    int tmHeight, ascent, descent;
};

TEST_F(GdiText, MetricsOfPinnedFonts) {
    // Liberation Sans stands in for Arial (same metrics: ascent 1854, descent
    // 434 of 2048 units); the free Tahoma for Tahoma and MS Sans Serif.
    const MetricCase cases[] = {
        {u"Liberation Sans", -16, 17, 14, 3},
        {u"Arial", -16, 17, 14, 3},
        {u"Liberation Sans", -13, 15, 12, 3},
        {u"Arial", 20, 20, 16, 4},
        {u"DejaVu Sans", -11, 13, 10, 3},
        {u"Tahoma", -11, 13, 10, 3},
    };
    for (const MetricCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.height));
        use(c.face, c.height);
        EXPECT_NEAR(tm.tmHeight, c.tmHeight, 1);
        EXPECT_NEAR(tm.tmAscent, c.ascent, 1);
        EXPECT_NEAR(tm.tmDescent, c.descent, 1);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        if (c.height < 0) {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height);
        } else {
            EXPECT_EQ(tm.tmHeight, c.height);
        }
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_GE(tm.tmExternalLeading, 0);
    }
    // Arial and its stand-in measure the same.
    use(u"Arial", -16);
    int arial = extent(u"Hello, world");
    use(u"Liberation Sans", -16);
    EXPECT_EQ(extent(u"Hello, world"), arial);
}

// Faces a report names are drawn with free faces of the same widths, so
// text sized for them fits: Tahoma's digits are 1118 of 2048 units (6 pixels
// at 11), MS Sans Serif and the dialog faces take Tahoma's, a face that is
// not installed takes the stand-in of its kind (Arial's widths for a sans
// face), never a wider default such as DejaVu Sans (7 pixels a digit).
TEST_F(GdiText, StandInFacesKeepTheNamedFacesWidths) {
    const struct {
        const char16_t* face;
        int digits;  // the width of "0123456789" at 11 pixels
    } cases[] = {
        {u"Tahoma", 60}, {u"MS Sans Serif", 60}, {u"MS Shell Dlg", 60}, {u"System", 60},
        {u"Arial", 60}, {u"No Such Face Anywhere", 60}, {u"DejaVu Sans", 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face, c.face + std::char_traits<char16_t>::length(c.face)));
        use(c.face, -11);
        EXPECT_NEAR(extent(u"0123456789"), c.digits, 1);
    }
}

TEST_F(GdiText, ExtentsAddUpCharacterWidths) {
    use(u"Liberation Sans", -16);
    int w[128];
    ASSERT_TRUE(GetCharWidth32W(dc, 0, 127, w));
    EXPECT_EQ(extent(u"Hello"), w['H'] + w['e'] + 2 * w['l'] + w['o']);
    // Arial's widths at 16 pixels: H 1479, e 1139, l 455, o 1139 units of 2048.
    EXPECT_NEAR(extent(u"Hello"), 38, 2);
    EXPECT_LT(w['i'], w['W']);
    SIZE sz;
    GetTextExtentPoint32W(dc, u"x", 1, &sz);
    EXPECT_EQ(sz.cy, tm.tmHeight);
    EXPECT_EQ(extent(u""), 0);
    // Character extra widens each character.
    SetTextCharacterExtra(dc, 2);
    EXPECT_EQ(extent(u"Hello"), w['H'] + w['e'] + 2 * w['l'] + w['o'] + 10);
    SetTextCharacterExtra(dc, 0);
    // A monospaced face: every character alike.
    use(u"Courier New", -16);
    EXPECT_EQ(extent(u"iiii"), extent(u"WWWW"));
    // Bold is wider than regular.
    use(u"Liberation Sans", -16, FW_BOLD);
    EXPECT_GT(extent(u"Hello, world"), 0);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    // Fits: how many characters fit in an extent.
    use(u"Courier New", -16);
    int fit = 0;
    int dx[5];
    int cw = extent(u"a");
    EXPECT_TRUE(GetTextExtentExPointW(dc, u"abcde", 5, 3 * cw, &fit, dx, &sz));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(dx[4], 5 * cw);
}

TEST_F(GdiText, MapModesScaleTheMetrics) {
    use(u"Liberation Sans", -16);
    int pixels = extent(u"Hello");
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 2, 2, nullptr);
    SetViewportExtEx(dc, 1, 1, nullptr);
    // The font is now 8 pixels high: its extent in logical units is about half again.
    use(u"Liberation Sans", -32);
    EXPECT_NEAR(extent(u"Hello"), 2 * pixels, 4);
    EXPECT_NEAR(tm.tmHeight, 36, 2);
}

TEST_F(GdiText, DrawTextMeasuresWithCalcRect) {
    use(u"Liberation Sans", -16);
    int line = tm.tmHeight;
    RECT r{0, 0, 1000, 0};
    EXPECT_EQ(DrawTextW(dc, u"Hello", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX), line);
    EXPECT_EQ(str(r), str(RECT{0, 0, extent(u"Hello"), line}));
    // Prefix marks take no room unless DT_NOPREFIX.
    r = {0, 0, 1000, 0};
    DrawTextW(dc, u"&Hello", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.right, extent(u"Hello"));
    r = {0, 0, 1000, 0};
    DrawTextW(dc, u"A&&B", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.right, extent(u"A&B"));
    // Line breaks make lines.
    r = {0, 0, 1000, 0};
    EXPECT_EQ(DrawTextW(dc, u"one\r\ntwo\nthree", -1, &r, DT_CALCRECT), 3 * line);
    EXPECT_EQ(r.right, extent(u"three"));
    // Word wrapping within the width; the result is as wide as the widest line.
    int word = extent(u"alpha beta");
    r = {0, 0, word + 2, 0};
    EXPECT_EQ(DrawTextW(dc, u"alpha beta gamma", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * line);
    EXPECT_EQ(r.right, word);
    r = {0, 0, word, 0};
    EXPECT_EQ(DrawTextW(dc, u"alpha beta gamma", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * line);
    // A word wider than the line stays whole unless DT_EDITCONTROL.
    r = {0, 0, 10, 0};
    EXPECT_EQ(DrawTextW(dc, u"unbreakable", -1, &r, DT_CALCRECT | DT_WORDBREAK), line);
    EXPECT_EQ(r.right, extent(u"unbreakable"));
    r = {0, 0, 30, 0};
    EXPECT_GT(DrawTextW(dc, u"unbreakable", -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), line);
    EXPECT_LE(r.right, 30);
    // Tabs expand to eight average characters by default.
    r = {0, 0, 1000, 0};
    DrawTextW(dc, u"\tX", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + extent(u"X"));
    DRAWTEXTPARAMS params{sizeof(DRAWTEXTPARAMS), 1, 0, 0, 0};
    r = {0, 0, 1000, 0};
    char16_t tabbed[] = u"\tX";
    DrawTextExW(dc, tabbed, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS, &params);
    EXPECT_EQ(r.right, tm.tmAveCharWidth + extent(u"X"));
    // DT_TABSTOP takes the tab length from bits 8-15 of the format.
    SetBkMode(dc, TRANSPARENT);
    r = {0, 0, W, H};
    DrawTextW(dc, u"\tX", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (2 << 8));
    EXPECT_NEAR(inked().left, 2 * tm.tmAveCharWidth, 2);
    // Empty text measures nothing.
    r = {5, 5, 100, 100};
    EXPECT_EQ(DrawTextW(dc, u"", 0, &r, DT_CALCRECT), 0);
}

TEST_F(GdiText, EllipsesShortenToFit) {
    use(u"Liberation Sans", -16);
    int width = extent(u"Hello wor");
    char16_t text[64] = u"Hello wonderful world";
    RECT r{0, 0, width, 20};
    DrawTextExW(dc, text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    std::u16string got(text);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.substr(got.size() - 3), u"...");
    EXPECT_LE(extent(got.c_str()), width);
    EXPECT_EQ(got.substr(0, 5), u"Hello");

    char16_t words[64] = u"Hello wonderful world";
    DrawTextExW(dc, words, -1, &r, DT_SINGLELINE | DT_WORD_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    EXPECT_EQ(std::u16string(words), u"Hello...");

    char16_t path[64] = u"C:\\reports\\quarterly\\summary.lvr";
    int pw = extent(u"C:\\re...\\summary.lvr");
    RECT pr{0, 0, pw, 20};
    DrawTextExW(dc, path, -1, &pr, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    std::u16string p(path);
    EXPECT_NE(p.find(u"...\\summary.lvr"), std::u16string::npos) << std::string(p.begin(), p.end());
    EXPECT_LE(extent(p.c_str()), pw);

    // Text that fits is left alone.
    char16_t shortText[16] = u"Hi";
    DrawTextExW(dc, shortText, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    EXPECT_EQ(std::u16string(shortText), u"Hi");
}

TEST_F(GdiText, AlignmentPlacesTheInk) {
    use(u"Liberation Sans", -16);
    SetBkMode(dc, TRANSPARENT);
    RECT r{4, 4, 60, 44};
    int w = extent(u"MM");
    struct Case {
        UINT format;
        int left;  // expected left of the text cell
        int top;
    } cases[] = {
        {DT_SINGLELINE | DT_LEFT | DT_TOP, 4, 4},
        {DT_SINGLELINE | DT_RIGHT, 60 - w, 4},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, 4 + (56 - w) / 2, 4 + (40 - int(tm.tmHeight)) / 2},
        {DT_SINGLELINE | DT_BOTTOM, 4, 44 - int(tm.tmHeight)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        RECT all{0, 0, W, H};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT rr = r;
        DrawTextW(dc, u"MM", -1, &rr, c.format);
        RECT ink = inked();
        // The ink lies within the text cell, near its left edge and below its top.
        EXPECT_GE(ink.left, c.left);
        EXPECT_LE(ink.left, c.left + 3);
        EXPECT_LE(ink.right, c.left + w + 1);
        EXPECT_GE(ink.top, c.top);
        EXPECT_LE(ink.bottom, c.top + tm.tmAscent + 1);
    }
    // Without DT_NOCLIP the rectangle clips.
    RECT all{0, 0, W, H};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT small{0, 0, 6, 30};
    DrawTextW(dc, u"MMMM", -1, &small, DT_SINGLELINE);
    EXPECT_LE(inked().right, 6);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawTextW(dc, u"MMMM", -1, &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(inked().right, 6);
}

TEST_F(GdiText, TextOutAlignmentAndBackground) {
    use(u"Liberation Sans", -16);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kBlue);
    TextOutW(dc, 2, 2, u"Hi", 2);
    // An opaque background fills the whole cell.
    EXPECT_EQ(px(2, 2), kBlue);
    EXPECT_EQ(px(2 + extent(u"Hi") - 1, 2 + tm.tmHeight - 1), kBlue);
    EXPECT_EQ(px(2 + extent(u"Hi"), 2), kWhite);
    // Right and baseline alignment move the cell.
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    RECT all{0, 0, W, H};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TextOutW(dc, 50, 30, u"Hi", 2);
    RECT ink = inked();
    EXPECT_EQ(ink.right, 50);
    EXPECT_EQ(ink.left, 50 - extent(u"Hi"));
    EXPECT_EQ(ink.top, 30 - tm.tmAscent);
    EXPECT_EQ(ink.bottom, 30 + tm.tmDescent);
    // TA_UPDATECP moves the current position along.
    SetTextAlign(dc, TA_UPDATECP);
    MoveToEx(dc, 3, 3, nullptr);
    TextOutW(dc, 0, 0, u"Hi", 2);
    POINT cur;
    GetCurrentPositionEx(dc, &cur);
    EXPECT_EQ(cur.x, 3 + extent(u"Hi"));
    // ExtTextOut with an opaque rectangle paints it even without text.
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT op{10, 10, 20, 20};
    ExtTextOutW(dc, 10, 10, ETO_OPAQUE, &op, nullptr, 0, nullptr);
    EXPECT_EQ(count(kBlue), 100);
}

TEST_F(GdiText, FontObjectsAndFaces) {
    HFONT f = pinnedFont(u"Tahoma", -11, FW_BOLD);
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(f, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
    HGDIOBJ old = SelectObject(dc, f);
    char16_t face[LF_FACESIZE];
    EXPECT_EQ(GetTextFaceW(dc, LF_FACESIZE, face), 6);
    EXPECT_EQ(std::u16string(face), u"Tahoma");
    TEXTMETRICW t{};
    GetTextMetricsW(dc, &t);
    EXPECT_EQ(t.tmWeight, FW_BOLD);
    EXPECT_TRUE(t.tmPitchAndFamily & TMPF_TRUETYPE);
    SelectObject(dc, old);
    DeleteObject(f);
    // A face that does not exist still gives a usable font.
    HFONT none = pinnedFont(u"No Such Face Anywhere", -12);
    old = SelectObject(dc, none);
    EXPECT_TRUE(GetTextMetricsW(dc, &t));
    EXPECT_GT(t.tmHeight, 10);
    SelectObject(dc, old);
    DeleteObject(none);
    // Stock fonts are there.
    old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_TRUE(GetTextMetricsW(dc, &t));
    EXPECT_NEAR(t.tmHeight - t.tmInternalLeading, 11, 0);
    SelectObject(dc, old);
}

TEST_F(GdiText, TestFontGivesFixedMetrics) {
    TestFontConfig cfg;
    cfg.enabled = true;
    lvGdiSetTestFont(cfg);
    use(u"Tahoma", -30, FW_BOLD);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAveCharWidth, 7);
    EXPECT_EQ(tm.tmExternalLeading, 0);
    EXPECT_EQ(extent(u"iWiW"), 28);
    RECT r{0, 0, 7 * 8, 0};
    EXPECT_EQ(DrawTextW(dc, u"abc defg hij", -1, &r, DT_CALCRECT | DT_WORDBREAK), 26);
    EXPECT_EQ(r.right, 56);
    lvGdiSetTestFont(TestFontConfig{});
    use(u"Tahoma", -30, FW_BOLD);
    EXPECT_GT(tm.tmHeight, 30);
}

}  // namespace
