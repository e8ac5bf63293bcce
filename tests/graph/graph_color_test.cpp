// Colours of the graph engine: the palette, system colours and their
// resolution, attribute sets shared copy-on-write, the pen and brush cache,
// the monochrome rules, and the names and parsers of the graph dialogs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "graph_fixture.h"

#include "graph/graph_attributes.h"
#include "graph/graph_color.h"
#include "graph/graph_display_list.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/winconst.h"

namespace {

// ListTest supplies the display list. The tests delete what they allocate themselves, holders
// before the set they refer to.
class ColorTest : public graphtest::ListTest {
protected:
    GraphAttributeSet* NewSet(uint32_t color, uint32_t back, uint32_t shade, int32_t pattern = 0) {
        return HeapNewLike<GraphAttributeSet>(list, list, color, back, shade, pattern);
    }
};

// Reads a brush back through GDI, so the tests check what would be painted. If GetObjectW fills in
// nothing, the zeroed struct reads as a solid black brush.
LOGBRUSH BrushOf(HBRUSH brush) {
    LOGBRUSH lb{};
    GetObjectW(brush, sizeof lb, &lb);
    return lb;
}

TEST(GraphColors, PaletteHalvesAndHatches) {
    struct Case {
        int n;
        // COLORREF keeps red in its low byte, so 0x0000FF is red. The numbers 0, 14 and -14 all
        // give the same grey.
        COLORREF color;
    } palette[] = {{1, 0x0000FF}, {2, 0x00FF00}, {3, 0xFF0000}, {0, 0x808080}, {14, 0x808080},
                   {13, 0xC000C0}, {-1, 0x000000}, {-14, 0x808080}};
    for (const Case& c : palette) EXPECT_EQ(DefaultPaletteColor(c.n), c.color) << c.n;
    // Past the palette every series has a colour of its own.
    std::set<COLORREF> seen;
    // insert().second is false for a colour seen before. The loop starts at 1 because 0 shares its
    // grey with 14.
    for (int n = 1; n <= 300; ++n) EXPECT_TRUE(seen.insert(DefaultPaletteColor(n)).second) << n;
    EXPECT_EQ(HalfColor(0xFFFFFF), 0x7F7F7Fu);
    // Each colour byte is halved and rounded down (FF to 7F, 80 to 40, 01 to 00), while the flag
    // byte 0x20 stays whole.
    EXPECT_EQ(HalfColor(0x20FF8001), 0x207F4000u);
    // Palette colours get a hatch by their position, others by their low bit.
    EXPECT_EQ(HatchForColor(0x0000FF), 2);
    EXPECT_EQ(HatchForColor(0x808080), 1);
    // 0x123457 is odd and gets hatch 2; 0x123456 is even and gets hatch 1.
    EXPECT_EQ(HatchForColor(0x123457), 2);
    EXPECT_EQ(HatchForColor(0x123456), 1);
}

TEST(GraphColors, SystemFlagsResolveInTheirOrder) {
    const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // The flag byte stays in the result, so a resolved colour still tells that it came from the
    // system.
    EXPECT_EQ(ResolveSystemColor(0x02000000u), 0x02000000u | windowText);
    // The first flag set decides.
    EXPECT_EQ(ResolveSystemColor(0x42000000u), 0x42000000u | windowText);
    // The low 24 bits do not count under this flag: 0x123456 is replaced by the window colour.
    EXPECT_EQ(ResolveSystemColor(0x40123456u), 0x40000000u | window);
    // Under 0x08000000 the low bits are an index for GetSysColor.
    EXPECT_EQ(ResolveSystemColor(0x08000000u | COLOR_BTNFACE), 0x08000000u | GetSysColor(COLOR_BTNFACE));
    // Transparent and plain colours stay as they are.
    EXPECT_EQ(ResolveSystemColor(0x20FFFFFFu), 0x20FFFFFFu);
    EXPECT_EQ(ResolveSystemColor(0x00123456u), 0x00123456u);
}

TEST_F(ColorTest, PartFollowsAChangedSystemColour) {
    GraphAttributeSet* set = NewSet(0x02000000u, 0xFFFFFF, 0x7F7F7F);
    const COLORREF before = GetSysColor(COLOR_WINDOWTEXT);
    HBRUSH first = set->color()->GetBrush(false);
    EXPECT_EQ(BrushOf(first).lbColor, before);
    const int index = COLOR_WINDOWTEXT;
    const COLORREF green = 0x00AA00;
    SetSysColors(1, &index, &green);
    // Nothing calls SetColor in between, so the part has to resolve its system colour again on
    // each request instead of keeping the first brush.
    HBRUSH second = set->color()->GetBrush(false);
    EXPECT_EQ(BrushOf(second).lbColor, green);
    // System colours outlive the test, so the old value goes back before other tests read
    // COLOR_WINDOWTEXT.
    SetSysColors(1, &index, &before);
    HeapDelete(set);
}

TEST_F(ColorTest, CacheSharesBrushesAndKeepsThemForUnchangedColours) {
    // The two sets differ only in their back colour, so their colour parts ask the cache for the
    // same red.
    GraphAttributeSet* a = NewSet(0x0000FF, 0xFFFFFF, 0x00007F);
    GraphAttributeSet* b = NewSet(0x0000FF, 0x000000, 0x00007F);
    HBRUSH red = a->color()->GetBrush(false);
    EXPECT_EQ(b->color()->GetBrush(false), red);
    // Two requests make one entry. The back and shade parts have none yet, because a brush is made
    // only when it is asked for.
    EXPECT_EQ(list->cache()->BrushCount(), 1);
    // The same colour again: 1, and the brush stays.
    EXPECT_EQ(a->color()->SetColor(0x0000FF), 1);
    EXPECT_EQ(a->color()->GetBrush(false), red);
    EXPECT_EQ(a->color()->SetColor(0x00FF00), 0);
    EXPECT_NE(BrushOf(a->color()->GetBrush(false)).lbColor, 0x0000FFu);
    // Pens by style word: width from bit 8 up.
    HPEN pen = a->back()->GetPen(SetStyleWidth(0, 3), false);
    // SetStyleWidth(0, 3) gives 0x300: style 0 in the low byte and width 3 above it.
    LOGPEN lp{};
    GetObjectW(pen, sizeof lp, &lp);
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(a->back()->GetPen(SetStyleWidth(0, 3), false), pen);
    // Style word 2 has no width bits; its low byte reaches GDI as the pen style, here PS_DOT.
    HPEN dots = a->back()->GetPen(2, false);
    GetObjectW(dots, sizeof lp, &lp);
    EXPECT_EQ(lp.lopnStyle, 2u);
    // The solid pen of width 3 and the dotted one; the repeated request added nothing.
    EXPECT_EQ(list->cache()->PenCount(), 2);
    HeapDelete(a);
    HeapDelete(b);
    // The last reference gone, the entries are gone.
    EXPECT_EQ(list->cache()->BrushCount(), 0);
    EXPECT_EQ(list->cache()->PenCount(), 0);
}

TEST_F(ColorTest, MonochromeBrushesHatchPaletteColours) {
    GraphAttributeSet* set = NewSet(0x0000FF, 0xFFFFFF, 0x20000000u);
    LOGBRUSH red = BrushOf(set->color()->GetBrush(true));
    EXPECT_EQ(red.lbStyle, UINT(BS_HATCHED));
    // Hatch numbers are one higher than the GDI constants: red has hatch 2, and HS_VERTICAL is 1.
    EXPECT_EQ(red.lbHatch, ULONG_PTR(HS_VERTICAL));
    EXPECT_EQ(red.lbColor, 0u);
    LOGBRUSH white = BrushOf(set->back()->GetBrush(true));
    EXPECT_EQ(white.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(white.lbColor, 0xFFFFFFu);
    // The shade's low 24 bits are zero, which would be black. The transparent flag decides
    // instead, and the brush is solid white.
    LOGBRUSH transparent = BrushOf(set->shade()->GetBrush(true));
    EXPECT_EQ(transparent.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(transparent.lbColor, 0xFFFFFFu);
    // A pattern of the set wins over the colour's own hatch.
    set->SetPattern(5);
    // Pattern 5 becomes HS_CROSS, which is 4, by the same step of one. Without a pattern, red gave
    // HS_VERTICAL.
    EXPECT_EQ(BrushOf(set->color()->GetBrush(true)).lbHatch, ULONG_PTR(HS_CROSS));
    HeapDelete(set);
}

TEST_F(ColorTest, HoldersShareUntilTheirFirstChange) {
    GraphAttributeSet* shared = NewSet(0x0000FF, 0xFFFFFF, 0x00007F);
    auto* first = HeapNewLike<GraphAttributeHolder>(list, shared);
    auto* second = HeapNewLike<GraphAttributeHolder>(list, shared);
    EXPECT_EQ(first->set(), shared);
    // Setting the colour it already has still makes the set private.
    EXPECT_EQ(first->SetColor(0x0000FF), 1);
    EXPECT_TRUE(first->ownsSet());
    EXPECT_NE(first->set(), shared);
    EXPECT_EQ(first->SetColor(0x00FF00), 0);
    EXPECT_EQ(first->Color(), 0x00FF00u);
    EXPECT_EQ(second->Color(), 0x0000FFu);
    // A change made directly in the shared set reaches second, which still refers to it, but not
    // first, which has its own copy.
    shared->color()->SetColor(0xFF0000);
    EXPECT_EQ(second->Color(), 0xFF0000u);
    EXPECT_EQ(first->Color(), 0x00FF00u);
    auto* bare = HeapNewLike<GraphAttributeHolder>(list);
    // A holder without a set has nothing to copy or change and answers -1.
    EXPECT_EQ(bare->SetColor(0), -1);
    HeapDelete(first);
    HeapDelete(second);
    HeapDelete(bare);
    // Only the shared set is deleted here; the private copy belongs to first.
    HeapDelete(shared);
}

TEST_F(ColorTest, FillSelectionByKindAndPattern) {
    HDC dc = lvCreateRecordingDC(16, 16, true);
    GraphAttributeSet* set = NewSet(0x0000FF, 0x00FF00, 0xFF0000);
    auto* holder = HeapNewLike<GraphAttributeHolder>(list, set);
    GraphPaintState state;
    struct Case {
        int kind;
        int32_t pattern;
        COLORREF brush;
        COLORREF background;  // 0xFFFFFFFF: not changed
    } cases[] = {
        {graphFillColor, 0, 0x0000FF, 0xFFFFFFFF}, {graphFillBack, 0, 0x00FF00, 0xFFFFFFFF},
        {graphFillShade, 0, 0xFF0000, 0xFFFFFFFF}, {graphFillColor, 4, 0x00FF00, 0x0000FF},
        {graphFillShade, 4, 0x00FF00, 0xFF0000},
    };
    for (const Case& c : cases) {
        set->SetPattern(c.pattern);
        // A colour that no part of the set has, so a background left alone can be told from one
        // that was set.
        SetBkColor(dc, 0x123456);
        ASSERT_EQ(SelectFillAttributes(holder, dc, dc, &state, c.kind, nullptr), 0);
        EXPECT_EQ(BrushOf(static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH))).lbColor, c.brush) << c.kind;
        EXPECT_EQ(GetBkColor(dc), c.background == 0xFFFFFFFF ? 0x123456u : c.background) << c.kind;
        // The same state serves every case, so each selection is undone before the next one saves
        // into it.
        RestoreFillAttributes(dc, &state);
        EXPECT_EQ(GetBkColor(dc), 0x123456u);
    }
    EXPECT_EQ(SelectFillAttributes(holder, dc, dc, &state, 7, nullptr), -1);
    RestoreFillAttributes(dc, &state);
    // The brushes belong to the set's cache entries, and GDI should not lose a brush that is still
    // selected, so the restore comes before these deletions.
    HeapDelete(holder);
    HeapDelete(set);
    DeleteDC(dc);
}

TEST(GraphColors, DialogNamesAndParsers) {
    EXPECT_EQ(std::u16string(RotationName(-900)), u"90 Degrees Right");
    // Angles are in tenths of a degree, so 3600 is a full turn and counts as no rotation.
    EXPECT_EQ(std::u16string(RotationName(3600)), u"(None)");
    EXPECT_EQ(std::u16string(RotationName(450)), u"45 Degrees Left");
    // 3200 is 320 degrees, or 40 to the right; a name covers a range of angles around it.
    EXPECT_EQ(std::u16string(RotationName(3200)), u"45 Degrees Right");
    EXPECT_EQ(RotationFromName(u"90 Degrees Left"), 900);
    EXPECT_EQ(RotationFromName(u"sideways"), -1);
    EXPECT_EQ(std::u16string(LineStyleName(3)), u"Dash-Dot");
    EXPECT_EQ(LineStyleName(6), nullptr);
    EXPECT_EQ(LineStyleFromName(u"Dot"), 2);
    // Names are matched by case, and 99 is the answer for an unknown one.
    EXPECT_EQ(LineStyleFromName(u"dot"), 99);
    EXPECT_EQ(AlignmentFromName(u"Right"), 2);
    // The first argument is the horizontal place, the second the vertical one, where 1 is the
    // bottom and 2 the baseline.
    EXPECT_EQ(TextAlignFlags(1, 1), UINT(TA_CENTER | TA_BOTTOM));
    EXPECT_EQ(TextAlignFlags(2, 2), UINT(TA_RIGHT | TA_BASELINE));
    EXPECT_EQ(TextAlignFlags(0, 0), UINT(TA_LEFT | TA_TOP));
    EXPECT_EQ(SetStyleWidth(2, 4), 0x402u);
    // Style 88 comes back as it is, without width bits.
    EXPECT_EQ(SetStyleWidth(88, 4), 88u);

    struct Case {
        const char16_t* text;
        int result;
        // Read only when the result is 0; text after the number gives -2, no number at the start
        // -1, and a value too large for a double -3.
        double value;
    } cases[] = {{u"12.5", 0, 12.5}, {u"-3e2", 0, -300}, {u"7x", -2, 0}, {u"x7", -1, 0}, {u"", -1, 0},
                 {u"1e999", -3, 0}};
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(ParseGraphDouble(&v, c.text), c.result) << (&c - cases);
        if (c.result == 0) {
            EXPECT_EQ(v, c.value);
        }
    }
}

}  // namespace
