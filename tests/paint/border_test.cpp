// Borders and bevels: the pixels of every border kind around one rectangle
// at zoom 100 and 50 on screen and on a 600-dpi printer, how far each kind
// reaches, and the gap a group box caption leaves in its frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/gob.h"
#include "paint/accent_helper.h"
#include "paint/paint_fixture.h"
#include "paint/paint_record.h"
#include "platform/win/sysmetrics.h"

namespace {

// An expected pixel: a system colour, black, the untouched background, or
// the colour midway between two system colours.
struct Color {
    // Sys reads only a, Mid reads both a and b, and the other two kinds ignore them.
    enum Kind { Sys, Black, Background, Mid } kind;
    int a = 0, b = 0;
};
Color S(int index) { return {Color::Sys, index}; }
const Color K{Color::Black};
const Color Bg{Color::Background};
Color Mid(int from, int to) { return {Color::Mid, from, to}; }

// Differs from pure black, so an untouched pixel cannot pass for a black border pixel.
constexpr COLORREF kBackground = RGB(1, 2, 3);

// System colours are looked up at comparison time. The tables hold only their indexes and so
// follow whatever palette is in force.
COLORREF Expected(const Color& c) {
    switch (c.kind) {
    case Color::Sys: return GetSysColor(c.a);
    case Color::Black: return 0;
    case Color::Background: return kBackground;
    case Color::Mid: {
        COLORREF a = GetSysColor(c.a), b = GetSysColor(c.b);
        // Works on one channel at a time. The division truncates toward zero, so the result leans
        // to the first colour: from 0 to 255 gives 127, but from 255 to 0 gives 128. The order of
        // the arguments in Mid therefore matters.
        auto mid = [](int x, int y) { return x + (y - x) / 2; };
        return RGB(mid(GetRValue(a), GetRValue(b)), mid(GetGValue(a), GetGValue(b)), mid(GetBValue(a), GetBValue(b)));
    }
    }
    // No listed kind gets here; it only gives the function a result on every path.
    return 0;
}

struct Probe {
    int x, y;
    Color color;
};

enum Scale { Zoom100, Zoom50, Printer600 };

// One border kind at one scale. The probes name single pixels: those on the border fix its
// colours, and the background ones just beside it fix where it stops.
struct BorderCase {
    const char* name;
    int kind;
    Scale scale;
    RECT outer;  // the rectangle grown by the border's reach
    std::vector<Probe> probes;
};

// Every case draws around (100, 100, 160, 140).
const RECT kObject{100, 100, 160, 140};

// Right and bottom edges are exclusive: a box around the object ends at 161, so 160 is its last
// drawn column. The reach of frames, shadows and bevels scales and is cut to whole pixels. The
// resize frame's 4 pixels become 2 at zoom 50 and 4 x 6.25 = 25 on the printer, giving 100 - 25 =
// 75. A bevel's 2 pixels become 1 and 12 (from 12.5), giving 99 and 88. The shadow starts as far
// from the box's corner as it is wide: 99 + 3 = 102 on screen, 99 + 24 = 123 in print.
const std::vector<BorderCase>& Cases() {
    static const std::vector<BorderCase> cases = {
        {"shadow box", 1, Zoom100, {99, 99, 164, 144},
         {{99, 99, K}, {160, 120, K}, {100, 100, Bg}, {161, 102, S(COLOR_BTNSHADOW)}, {161, 101, Bg},
          {163, 143, S(COLOR_BTNSHADOW)}, {102, 141, S(COLOR_BTNSHADOW)}, {101, 141, Bg}, {164, 143, Bg}}},
        {"box", 2, Zoom100, {99, 99, 161, 141},
         {{99, 120, K}, {160, 120, K}, {130, 99, K}, {130, 140, K}, {98, 98, Bg}, {100, 100, Bg}, {161, 141, Bg}}},
        {"resize frame", 3, Zoom100, {96, 96, 164, 144},
         {{96, 120, S(COLOR_3DLIGHT)}, {97, 120, S(COLOR_BTNHIGHLIGHT)}, {98, 120, S(COLOR_INACTIVEBORDER)},
          {99, 120, S(COLOR_3DLIGHT)}, {163, 120, S(COLOR_3DDKSHADOW)}, {162, 120, S(COLOR_BTNSHADOW)},
          {161, 120, S(COLOR_INACTIVEBORDER)}, {160, 120, S(COLOR_3DLIGHT)}, {95, 120, Bg}}},
        {"underline", 4, Zoom100, {100, 100, 160, 141},
         {{100, 140, K}, {159, 140, K}, {99, 140, Bg}, {160, 140, Bg}, {100, 141, Bg}}},
        {"lowered", 5, Zoom100, {98, 98, 162, 142},
         {{98, 120, S(COLOR_BTNSHADOW)}, {99, 120, S(COLOR_3DDKSHADOW)}, {160, 120, S(COLOR_3DLIGHT)},
          {161, 120, S(COLOR_BTNHIGHLIGHT)}, {130, 98, S(COLOR_BTNSHADOW)}, {130, 141, S(COLOR_BTNHIGHLIGHT)},
          {161, 98, S(COLOR_BTNHIGHLIGHT)}, {98, 141, S(COLOR_BTNHIGHLIGHT)}, {97, 120, Bg}, {100, 100, Bg}}},
        {"raised", 6, Zoom100, {98, 98, 162, 142},
         {{98, 120, S(COLOR_3DLIGHT)}, {99, 120, S(COLOR_BTNHIGHLIGHT)}, {160, 120, S(COLOR_BTNSHADOW)},
          {161, 120, S(COLOR_3DDKSHADOW)}}},
        {"button face", 7, Zoom100, {98, 98, 162, 142},
         {{98, 120, S(COLOR_BTNHIGHLIGHT)}, {99, 120, S(COLOR_3DLIGHT)}, {160, 120, S(COLOR_BTNSHADOW)},
          {161, 120, S(COLOR_3DDKSHADOW)}}},
        {"pressed", 8, Zoom100, {98, 98, 162, 142},
         {{98, 120, S(COLOR_BTNSHADOW)}, {99, 120, S(COLOR_3DLIGHT)}, {160, 120, S(COLOR_3DLIGHT)},
          {161, 120, S(COLOR_BTNSHADOW)}}},

        // Half size: the shadow and the frames get thinner, a bevel is one
        // ring in the colours midway between its edges, never none.
        {"shadow box at 50", 1, Zoom50, {99, 99, 162, 142},
         {{99, 99, K}, {161, 100, S(COLOR_BTNSHADOW)}, {161, 99, Bg}, {162, 120, Bg}, {161, 141, S(COLOR_BTNSHADOW)},
          {100, 141, S(COLOR_BTNSHADOW)}, {99, 141, Bg}}},
        {"box at 50", 2, Zoom50, {99, 99, 161, 141}, {{99, 120, K}, {98, 120, Bg}}},
        {"resize frame at 50", 3, Zoom50, {98, 98, 162, 142},
         {{98, 120, S(COLOR_3DLIGHT)}, {99, 120, S(COLOR_BTNHIGHLIGHT)}, {161, 120, S(COLOR_3DDKSHADOW)},
          {160, 120, S(COLOR_BTNSHADOW)}, {97, 120, Bg}}},
        {"underline at 50", 4, Zoom50, {100, 100, 160, 141}, {{100, 140, K}, {100, 141, Bg}}},
        {"lowered at 50", 5, Zoom50, {99, 99, 161, 141},
         {{99, 120, Mid(COLOR_BTNSHADOW, COLOR_3DDKSHADOW)}, {160, 120, Mid(COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT)},
          {98, 120, Bg}, {161, 120, Bg}}},
        {"raised at 50", 6, Zoom50, {99, 99, 161, 141},
         {{99, 120, Mid(COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT)}, {160, 120, Mid(COLOR_3DDKSHADOW, COLOR_BTNSHADOW)}}},
        {"button face at 50", 7, Zoom50, {99, 99, 161, 141},
         {{99, 120, Mid(COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT)}, {160, 120, Mid(COLOR_3DDKSHADOW, COLOR_BTNSHADOW)}}},
        {"pressed at 50", 8, Zoom50, {99, 99, 161, 141},
         {{99, 120, Mid(COLOR_BTNSHADOW, COLOR_3DLIGHT)}, {160, 120, Mid(COLOR_BTNSHADOW, COLOR_3DLIGHT)}}},

        // A 600-dpi printer (scale 6.25): a border is as wide on paper as on
        // screen, bevel rings are 3 printer pixels wide; boxes and the
        // underline stay one pixel.
        {"shadow box printed", 1, Printer600, {99, 99, 185, 165},
         {{99, 99, K}, {160, 120, K}, {161, 123, S(COLOR_BTNSHADOW)}, {161, 122, Bg}, {184, 164, S(COLOR_BTNSHADOW)},
          {185, 164, Bg}, {184, 165, Bg}, {123, 141, S(COLOR_BTNSHADOW)}, {122, 141, Bg}}},
        {"box printed", 2, Printer600, {99, 99, 161, 141}, {{99, 120, K}, {98, 120, Bg}}},
        {"resize frame printed", 3, Printer600, {75, 75, 185, 165},
         {{75, 120, S(COLOR_3DLIGHT)}, {86, 120, S(COLOR_BTNHIGHLIGHT)}, {87, 120, S(COLOR_INACTIVEBORDER)},
          {93, 120, S(COLOR_INACTIVEBORDER)}, {94, 120, S(COLOR_3DLIGHT)}, {99, 120, S(COLOR_3DLIGHT)}, {74, 120, Bg},
          {100, 120, Bg}}},
        {"underline printed", 4, Printer600, {100, 100, 160, 141}, {{100, 140, K}, {100, 141, Bg}}},
        {"lowered printed", 5, Printer600, {88, 88, 172, 152},
         {{88, 120, S(COLOR_BTNSHADOW)}, {90, 120, S(COLOR_BTNSHADOW)}, {97, 120, S(COLOR_3DDKSHADOW)},
          {99, 120, S(COLOR_3DDKSHADOW)}, {171, 120, S(COLOR_BTNHIGHLIGHT)}, {87, 120, Bg}}},
        {"pressed printed", 8, Printer600, {88, 88, 172, 152},
         {{88, 120, S(COLOR_BTNSHADOW)}, {99, 120, S(COLOR_3DLIGHT)}, {160, 120, S(COLOR_3DLIGHT)},
          {171, 120, S(COLOR_BTNSHADOW)}}},
    };
    return cases;
}

class Borders : public PaintTest {
protected:
    // Zoom, printing flag and resolution are set together on every call, so nothing is left over
    // from the previous scale. The printer's factor is 600 / 96 = 6.25, with the zoom at 100.
    void SetScale(Scale scale) {
        in_->zoom = scale == Zoom50 ? 50 : 100;
        in_->SetFlag2(lxFlag2Printing, scale == Printer600);
        in_->pixelsPerInchX = in_->pixelsPerInchY = scale == Printer600 ? 600 : 96;
    }
    // Draws a border on a fresh background and answers the canvas.
    HDC Draw(int kind, const GobDefinition* object = nullptr, const RECT* exclusion = nullptr) {
        // The caller takes over this canvas and has to end it with DeleteDC once its pixels are
        // read.
        HDC dc = lvCreateRecordingDC(300, 300, true);
        RECT all{0, 0, 300, 300};
        HBRUSH brush = CreateSolidBrush(kBackground);
        FillRect(dc, &all, brush);
        // FillRect took the brush as an argument and it was never selected into the DC, so it can
        // be deleted at once.
        DeleteObject(brush);
        PaintRecord paint;
        paint.dc = dc;
        LXPaintAccentHelper::DrawBorder(in_, &paint, object, kObject, kind, exclusion);
        return dc;
    }
};

// For each case the reach is computed and checked against the table first. The same rectangle then
// bounds the search for stray pixels, so the probes check what is drawn and the grid checks what
// must stay untouched.
TEST_F(Borders, EveryKindAtEveryScale) {
    for (const BorderCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        SetScale(c.scale);
        RECT outer = LXPaintAccentHelper::BorderOuterRect(in_, c.kind, kObject);
        // RECT has no comparison of its own; as vectors the four edges can be compared and
        // printed.
        EXPECT_EQ((std::vector<LONG>{outer.left, outer.top, outer.right, outer.bottom}),
                  (std::vector<LONG>{c.outer.left, c.outer.top, c.outer.right, c.outer.bottom}));
        HDC dc = Draw(c.kind);
        for (const Probe& p : c.probes)
            EXPECT_EQ(GetPixel(dc, p.x, p.y), Expected(p.color)) << "at (" << p.x << ", " << p.y << ")";
        // Nothing is drawn outside the border's reach, nor inside the object.
        for (int x = 0; x < 300; x += 3) {
            for (int y = 0; y < 300; y += 3) {
                // The grid visits every third pixel, which finds stray areas but can miss a single
                // column: 98, just left of a box, is not a multiple of 3. Such edges are left to
                // the background probes in the table.
                bool outside = x < outer.left || x >= outer.right || y < outer.top || y >= outer.bottom;
                bool inside = x >= kObject.left && x < kObject.right && y >= kObject.top && y < kObject.bottom;
                if (outside || inside) {
                    // Stops at the first stray pixel, since a misplaced border could otherwise
                    // report thousands of them.
                    ASSERT_EQ(GetPixel(dc, x, y), kBackground) << "at (" << x << ", " << y << ")";
                }
            }
        }
        DeleteDC(dc);
    }
    SetScale(Zoom100);
}

TEST_F(Borders, PrintedBevelRingsAreThreePixelsWide) {
    SetScale(Printer600);
    HDC dc = Draw(5);
    // Four rings of three pixels from the outer to the inner colour.
    std::vector<COLORREF> rings;
    // The left bevel covers columns 88 to 99, twelve pixels, so entries 0 to 2 are the outermost
    // ring and 9 to 11 the one touching the object.
    for (int x = 88; x < 100; ++x) rings.push_back(GetPixel(dc, x, 120));
    DeleteDC(dc);
    SetScale(Zoom100);
    for (int ring = 0; ring < 4; ++ring) {
        EXPECT_EQ(rings[ring * 3], rings[ring * 3 + 1]);
        EXPECT_EQ(rings[ring * 3], rings[ring * 3 + 2]);
        if (ring > 0) {
            // Compares the ring's first pixel with the last one of the ring before, for ring 1
            // entry 3 with entry 2. Together with the equal triples this fixes each change of
            // colour at exactly every third pixel.
            EXPECT_NE(rings[ring * 3], rings[ring * 3 - 1]) << "ring " << ring;
        }
    }
}

TEST_F(Borders, UnknownKindsAndEmptyRectanglesDrawNothing) {
    // 0 and 9 lie directly beside the valid kinds 1 to 8; the other two are far outside, one of
    // them negative.
    for (int kind : {0, 9, -1, 100}) {
        HDC dc = Draw(kind);
        // At this scale all the valid kinds but the underline colour this pixel, so a kind wrongly
        // accepted would most likely show here.
        EXPECT_EQ(GetPixel(dc, 99, 120), kBackground) << kind;
        EXPECT_EQ(GetPixel(dc, 95, 95), kBackground) << kind;
        DeleteDC(dc);
        // A kind that draws nothing must not claim any room around the object either.
        RECT insets = LXPaintAccentHelper::BorderInsets(in_, kind);
        EXPECT_EQ(insets.left + insets.top + insets.right + insets.bottom, 0) << kind;
    }
    HDC dc = lvCreateRecordingDC(50, 50, false);
    PaintRecord paint;
    paint.dc = dc;
    // The rectangle has no width, but grown by the box's one pixel it would span 9 to 11 and
    // become visible. Emptiness therefore has to be judged on the object's own rectangle, before
    // the border is added.
    LXPaintAccentHelper::DrawBorder(in_, &paint, nullptr, RECT{10, 10, 10, 30}, 2, nullptr);
    EXPECT_TRUE(lvDcRecordedOps(dc).empty());
    DeleteDC(dc);
}

TEST_F(Borders, GroupBoxBevelsAreEtchedAndItsCaptionStaysOpen) {
    GobDefinition box{};
    box.kind = gobGroupBox;
    // Etched: shadow outside, highlight inside on the top-left edge.
    HDC dc = Draw(5, &box);
    // The object passed in makes the difference: without a group box, kind 5 has the dark shadow
    // at column 99, as the table shows, and here it has the highlight.
    EXPECT_EQ(GetPixel(dc, 98, 120), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetPixel(dc, 99, 120), GetSysColor(COLOR_BTNHIGHLIGHT));
    DeleteDC(dc);
    // A box frame left open behind the caption in its top edge.
    const RECT caption{110, 95, 140, 105};
    // The caption spans row 99, where the box's top edge runs. Its right side is exclusive, so
    // columns 110 to 139 stay open and the line is present again at 109 and 140. The left edge,
    // away from the caption, is drawn as usual.
    dc = Draw(2, &box, &caption);
    for (int x = 110; x < 140; ++x) EXPECT_EQ(GetPixel(dc, x, 99), kBackground) << x;
    EXPECT_EQ(GetPixel(dc, 109, 99), 0u);
    EXPECT_EQ(GetPixel(dc, 140, 99), 0u);
    EXPECT_EQ(GetPixel(dc, 99, 120), 0u);
    DeleteDC(dc);
}

}  // namespace
