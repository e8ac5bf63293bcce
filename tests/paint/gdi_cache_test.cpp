// The font, brush and pen caches: font records to device fonts, hatch and
// pen style codes, sharing by equal values, the background and text colour
// state, and freeing.
#include <gtest/gtest.h>

#include <string>

#include "core/instance.h"
#include "objects/gob_groups.h"
#include "paint/gdi_cache.h"
#include "paint/paint_fixture.h"
#include "paint/paint_record.h"
#include "platform/win/gdiconst.h"

namespace {

// One row of the height table: the instance settings and the device go in, and the lfHeight that
// BuildFontRecord must give comes out. The rows pin down where rounding happens. Points to pixels
// is rounded (10 x 600 / 72 = 83.33 gives 83), while each zoom step truncates.
struct FontCase {
    const char* name;
    // Negative is a size in points, so -10 gives -13 at 96 dpi. Positive is a length in the
    // report's units: 20 stays 20 with units 1 and becomes 5 with units 0. Zero takes the default
    // of 10 points.
    int32_t height;       // font.height
    int16_t units;        // report units code
    int16_t zoom;         // 0 means 100
    int16_t previewZoom;  // 0 means 100
    bool preview;
    int printerDpi;       // 0: draw on the screen
    bool metafile;
    // The sign is part of the check: heights given in points stay negative, those given in report
    // units or pixels stay positive.
    LONG expected;
};

// The two zooms are applied one after the other, each truncating: 13 x 150 / 100 = 19, then 19 x
// 200 / 100 = 38. Multiplying both factors first would give 39 and fail the "zoom then preview
// zoom" row.
const FontCase kFontCases[] = {
    {"points at 96 dpi", -10, 1, 0, 0, false, 0, false, -13},
    {"points at 96 dpi, zoom 150 (13.33 rounds to 13, then 19.5 truncates)", -10, 1, 150, 0, false, 0, false, -19},
    {"zoom 100 changes nothing", -12, 1, 100, 0, false, 0, false, -16},
    {"preview zoom only while previewing", -10, 1, 0, 50, false, 0, false, -13},
    {"preview zoom 50 in preview", -10, 1, 0, 50, true, 0, false, -6},
    {"zoom then preview zoom", -10, 1, 150, 200, true, 0, false, -38},
    {"printer at 600 dpi (83.33)", -10, 1, 0, 0, false, 600, false, -83},
    {"printer at 300 dpi (41.67 rounds up)", -10, 1, 0, 0, false, 300, false, -42},
    {"printer with zoom 50", -10, 1, 50, 0, false, 600, false, -41},
    {"a metafile measures at the screen's resolution", -10, 1, 0, 0, false, 600, true, -13},
    {"pixels when the report is in pixels", 20, 1, 0, 0, false, 0, false, 20},
    {"report units (20 / 4 + 1/2 truncated)", 20, 0, 0, 0, false, 0, false, 5},
    {"report units follow the zoom", 40, 0, 200, 0, false, 0, false, 20},
    {"no height: the default 10 points, zoomed as any other", 0, 1, 150, 0, false, 0, false, -19},
    {"no height on a 600 dpi printer", 0, 1, 0, 0, false, 600, false, -83},
};

// Adds nothing to the fixture; TEST_P needs a class that is both the PaintTest fixture and the
// source of the parameter.
class FontRecordTable : public PaintTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontRecordTable, Height) {
    const FontCase& c = GetParam();
    in_->units = c.units;
    in_->zoom = c.zoom;
    in_->previewZoom = c.previewZoom;
    in_->SetFlag2(lxFlag2PrintPreview, c.preview);
    in_->SetFlag3(lxFlag3MetafileCopy, c.metafile);
    HDC dc = dc_;
    if (c.printerDpi != 0) {
        PrinterConfig printer;
        printer.name = u"Font table printer";
        printer.dpi = c.printerDpi;
        // The printer is set up before CreateDCW, which opens it by the same name, so that the
        // device context measures at this row's dpi.
        lvGdiSetPrinter(printer);
        dc = CreateDCW(u"WINSPOOL", printer.name.c_str(), nullptr, nullptr);
        ASSERT_NE(nullptr, dc);
    }
    FontRecord font{};
    font.height = values_.Long(c.height);
    LOGFONTW lf;
    EXPECT_FALSE(BuildFontRecord(in_, &font, &lf, dc));
    EXPECT_EQ(c.expected, lf.lfHeight) << c.name;
    // Only the printer context made above is deleted here; dc_ belongs to the fixture.
    if (dc != dc_) DeleteDC(dc);
}

// A row added to kFontCases becomes a test without further code. The generated tests are numbered,
// so the name of a row shows up only in the failure message.
INSTANTIATE_TEST_SUITE_P(Cases, FontRecordTable, ::testing::ValuesIn(kFontCases));

TEST_F(PaintTest, FontRecordCarriesTheOtherValues) {
    // The family code goes to the high four bits and the pitch to the low ones, so family 2 with
    // pitch 2 gives 0x22. Codes outside the known range count as zero: family 6 with pitch 1
    // leaves 0x01, and pitch 3 leaves nothing.
    struct Case {
        int32_t family, pitch;
        BYTE pitchAndFamily;
    } cases[] = {{1, 0, 0x10}, {2, 2, 0x22}, {3, 1, 0x31}, {4, 0, 0x40}, {5, 2, 0x52}, {6, 1, 0x01}, {0, 3, 0x00}};
    for (const Case& c : cases) {
        FontRecord font{};
        font.family = values_.Long(c.family);
        font.pitch = values_.Long(c.pitch);
        // Left uninitialised on purpose of the check: the value compared below has to be written
        // by BuildFontRecord itself.
        LOGFONTW lf;
        BuildFontRecord(in_, &font, &lf, dc_);
        EXPECT_EQ(c.pitchAndFamily, lf.lfPitchAndFamily) << c.family << "/" << c.pitch;
    }
    FontRecord font{};
    font.face = values_.Text(u"A face name that is longer than thirty-one characters");
    font.charset = values_.Long(2);
    font.weight = values_.Long(700);
    font.italic = values_.Long(1);
    font.underline = values_.Long(1);
    font.strikethrough = values_.Long(1);
    font.width = values_.Long(6);
    // Windows counts both angles in tenths of a degree, so these are 90 and 45 degrees. They
    // differ so that a swap of the two fields would show.
    font.escapement = values_.Long(900);
    font.orientation = values_.Long(450);
    LOGFONTW lf;
    BuildFontRecord(in_, &font, &lf, dc_);
    // lfFaceName has room for 32 characters with the terminator, so the name is cut after 31. The
    // terminator must be written even then, because the string is read up to it.
    EXPECT_EQ(u"A face name that is longer than", std::u16string(lf.lfFaceName));
    EXPECT_EQ(2, lf.lfCharSet);
    EXPECT_EQ(700, lf.lfWeight);
    EXPECT_EQ(1, lf.lfItalic);
    EXPECT_EQ(1, lf.lfUnderline);
    EXPECT_EQ(1, lf.lfStrikeOut);
    EXPECT_EQ(6, lf.lfWidth);
    EXPECT_EQ(900, lf.lfEscapement);
    EXPECT_EQ(450, lf.lfOrientation);
}

TEST_F(PaintTest, EqualFontsShareOneEntryAndDrawWithIt) {
    FontRecord first{};
    first.face = values_.Text(u"Arial");
    first.height = values_.Long(-10);
    // Copied before the first GetFont call, so second holds no cache entry yet and can reach the
    // shared one only through its equal values.
    FontRecord second = first;
    FontRecord bold = first;
    bold.weight = values_.Long(700);
    lvDcSetRecording(dc_, true);
    PaintRecord paint;
    paint.dc = dc_;
    EXPECT_EQ(nullptr, GetFont(in_, &first, &paint, false, false));
    TextOutW(dc_, 0, 0, u"a", 1);
    EXPECT_EQ(nullptr, GetFont(in_, &second, &paint, false, false));
    GetFont(in_, &bold, &paint, false, false);
    TextOutW(dc_, 0, 0, u"b", 1);
    ASSERT_NE(nullptr, FontEntryOf(&first));
    EXPECT_EQ(FontEntryOf(&first), FontEntryOf(&second));
    // The count is of font records that hold the entry. The paint that draws with it does not add
    // one.
    EXPECT_EQ(2, FontEntryOf(&first)->refCount);
    EXPECT_NE(FontEntryOf(&first), FontEntryOf(&bold));
    EXPECT_EQ(FontEntryOf(&bold), paint.font);
    EXPECT_GT(first.value, 0);  // the average-width ratio of a screen font
    auto ops = lvDcRecordedOps(dc_);
    ASSERT_EQ(2u, ops.size());
    EXPECT_EQ(u"Arial", ops[0].fontFace);
    EXPECT_EQ(-13, ops[0].fontHeight);
    // No weight was given to this font, so a recorded 0 is accepted as the normal weight of 400.
    EXPECT_EQ(400, ops[0].fontWeight == 0 ? 400 : ops[0].fontWeight);
    EXPECT_EQ(700, ops[1].fontWeight);

    // A no-cache request makes a font of its own.
    FontRecord alone = first;
    // The copy also took over the entry that first received from GetFont. It is cleared so that
    // alone starts without one.
    alone.cachedFont = nullptr;
    GetFont(in_, &alone, &paint, false, true);
    EXPECT_NE(FontEntryOf(&first), FontEntryOf(&alone));
    EXPECT_EQ(2, FontEntryOf(&first)->refCount);
}

// With the fourth argument true, GetFont selects a font for measuring and returns the one it
// replaced, and the caller has to put that back. The entry keeps the measuring font and the
// drawing font as separate handles, so the drawing font is not made here.
TEST_F(PaintTest, MeasureOnlyAnswersTheFontSelectedBefore) {
    FontRecord font{};
    font.height = values_.Long(-10);
    HGDIOBJ before = GetCurrentObject(dc_, OBJ_FONT);
    PaintRecord paint;
    paint.dc = dc_;
    HFONT previous = GetFont(in_, &font, &paint, true, false);
    EXPECT_EQ(before, previous);
    EXPECT_EQ(nullptr, paint.font);  // measuring does not change the paint's font
    EXPECT_NE(nullptr, FontEntryOf(&font)->measureFont);
    EXPECT_EQ(nullptr, FontEntryOf(&font)->screenFont);
    SelectObject(dc_, previous);
}

TEST_F(PaintTest, ZoomedFontIsProofQualityTrueType) {
    in_->zoom = 150;
    FontRecord font{};
    font.height = values_.Long(-10);
    PaintRecord paint;
    paint.dc = dc_;
    GetFont(in_, &font, &paint, false, false);
    // Reads the font actually selected into the device context, so the check covers what GetFont
    // adds beyond the height: TrueType only and proof quality.
    LOGFONTW lf{};
    GetObjectW(GetCurrentObject(dc_, OBJ_FONT), sizeof lf, &lf);
    EXPECT_EQ(OUT_TT_ONLY_PRECIS, lf.lfOutPrecision);
    EXPECT_EQ(PROOF_QUALITY, lf.lfQuality);
    EXPECT_EQ(-19, lf.lfHeight);
}

TEST_F(PaintTest, FontBiasAddsThePrinterAdvanceInPreview) {
    // Set before GetFont so that the font is measured with these fixed metrics and the expected
    // extra can be computed by hand.
    lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    in_->fontBias = 1;
    in_->SetFlag2(lxFlag2PrintPreview, true);
    FontRecord font{};
    font.height = values_.Long(-10);
    PaintRecord paint;
    paint.dc = dc_;
    GetFont(in_, &font, &paint, false, false);
    // Fixed metrics: 7 pixels at 600 dpi and at 96 dpi; the extra per
    // character is (7000/600 - 7000/96) * 96 / 1000, rounded.
    EXPECT_EQ(int16_t(((7 * 1000 / 600 - 7 * 1000 / 96) * 96 + 499) / 1000), FontEntryOf(&font)->charExtra);
    // The extra is negative here. In integer steps 7000 / 600 is 11 and 7000 / 96 is 72; (11 - 72)
    // x 96 + 499 is -5357, which divided by 1000 truncates to -5. It must be set on the device
    // context as well as kept in the entry, or the text would be drawn without it.
    EXPECT_EQ(FontEntryOf(&font)->charExtra, GetTextCharacterExtra(dc_));
}

struct BrushCase {
    int32_t hatch;
    UINT style;
    // -1 means that the brush has no hatch and the field is not compared.
    int gdiHatch;
};

// The report's hatch codes are not the GDI constants and cannot be passed through: code 1 is
// HS_BDIAGONAL, whose value is 3, and code 2 is HS_VERTICAL, whose value is 1. Code 6 is solid,
// and both 7 and -1 give a transparent brush.
TEST_F(PaintTest, BrushHatchCodes) {
    const BrushCase cases[] = {
        {0, BS_HATCHED, HS_HORIZONTAL}, {1, BS_HATCHED, HS_BDIAGONAL}, {2, BS_HATCHED, HS_VERTICAL},
        {3, BS_HATCHED, HS_CROSS},      {4, BS_HATCHED, HS_FDIAGONAL}, {5, BS_HATCHED, HS_DIAGCROSS},
        {6, BS_SOLID, -1},              {7, BS_NULL, -1},              {-1, BS_NULL, -1},
    };
    lvDcSetRecording(dc_, true);
    PaintRecord paint;
    paint.dc = dc_;
    for (const BrushCase& c : cases) {
        // A new record without an entry on each pass, so SelectBrush has to work from the colour
        // and hatch values.
        BrushAttributes brush{values_.Long(0x0000FF), values_.Long(c.hatch), nullptr};
        SelectBrush(in_, &brush, &paint);
        Rectangle(dc_, 0, 0, 10, 10);
        auto ops = lvDcRecordedOps(dc_);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(c.style, ops.back().brushStyle) << "hatch " << c.hatch;
        if (c.gdiHatch >= 0) {
            EXPECT_EQ(c.gdiHatch, ops.back().brushHatch) << "hatch " << c.hatch;
        }
        if (c.style != BS_NULL) {
            EXPECT_EQ(0x0000FFu, ops.back().brushColor) << "hatch " << c.hatch;
        } else {
            EXPECT_EQ(nullptr, brush.entry->brush) << "a transparent brush keeps no handle";
        }
    }
}

TEST_F(PaintTest, EqualBrushesShareAndTheCurrentOneIsNotSelectedAgain) {
    PaintRecord paint;
    paint.dc = dc_;
    BrushAttributes a{values_.Long(0xFF0000), values_.Long(6), nullptr};
    BrushAttributes b{values_.Long(0xFF0000), values_.Long(6), nullptr};
    SelectBrush(in_, &a, &paint);
    SelectBrush(in_, &b, &paint);
    ASSERT_NE(nullptr, a.entry);
    EXPECT_EQ(a.entry, b.entry);
    EXPECT_EQ(2, a.entry->refCount);
    // Another brush selected behind the cache's back stays: a is current.
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    // Selecting b left the entry it shares with a as the current one, so this call does nothing.
    // Code that selects a brush directly must restore it itself, because SelectBrush does not look
    // at what the device context really holds.
    SelectBrush(in_, &a, &paint);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), GetCurrentObject(dc_, OBJ_BRUSH));
    // A reset request frees the cache before the next selection.
    in_->gdiCacheReset = 1;
    // Setting the reset request has freed nothing yet, so the old handle can still be read here.
    // The next SelectBrush does the freeing and clears the request; a keeps its entry, which gets
    // a new handle.
    HBRUSH old = a.entry->brush;
    SelectBrush(in_, &a, &paint);
    EXPECT_EQ(0, in_->gdiCacheReset);
    EXPECT_NE(old, a.entry->brush);
    EXPECT_EQ(a.entry->brush, GetCurrentObject(dc_, OBJ_BRUSH));
}

struct PenCase {
    int32_t style, width;
    // For the PS_NULL row drawnWidth is not compared, since nothing visible is drawn.
    int gdiStyle, drawnWidth;
};

// Dashed and dotted pens come out 1 wide although 3 is asked for, as plain GDI pens have these
// patterns only at that width. An unknown style such as 9 falls back to solid, and width 0 becomes
// 1.
TEST_F(PaintTest, PenStyleCodes) {
    const PenCase cases[] = {
        {0, 3, PS_SOLID, 3},       {1, 3, PS_DASH, 1},   {2, 3, PS_DOT, 1},
        {3, 3, PS_DASHDOT, 1},     {4, 3, PS_DASHDOTDOT, 1}, {5, 3, PS_NULL, 3},
        {6, 3, PS_INSIDEFRAME, 3}, {9, 2, PS_SOLID, 2},  {0, 0, PS_SOLID, 1},
    };
    lvDcSetRecording(dc_, true);
    PaintRecord paint;
    paint.dc = dc_;
    for (const PenCase& c : cases) {
        PenAttributes pen{values_.Long(c.style), values_.Long(c.width), values_.Long(0x00FF00), nullptr};
        SelectPen(in_, &pen, &paint, false);
        MoveToEx(dc_, 0, 0, nullptr);
        LineTo(dc_, 10, 0);
        auto ops = lvDcRecordedOps(dc_);
        ASSERT_FALSE(ops.empty());
        // The recorded style may carry other bits besides the line pattern, so only the pattern
        // bits are compared.
        EXPECT_EQ(c.gdiStyle, ops.back().penStyle & PS_STYLE_MASK) << "style " << c.style;
        if (c.gdiStyle != PS_NULL) {
            EXPECT_EQ(c.drawnWidth, ops.back().penWidth) << "style " << c.style << " width " << c.width;
            EXPECT_EQ(0x00FF00u, ops.back().penColor);
        }
    }
}

TEST_F(PaintTest, PenWidthFollowsThePrinterWhilePrinting) {
    in_->units = 0;
    in_->pixelsPerInchX = 600;
    in_->SetFlag2(lxFlag2Printing, true);
    PaintRecord paint;
    paint.dc = dc_;
    PenAttributes pen{values_.Long(0), values_.Long(2), values_.Long(0), nullptr};
    SelectPen(in_, &pen, &paint, false);
    // The exact result is 12.5, so the width is truncated, not rounded.
    EXPECT_EQ(12, pen.entry->width);  // 2 x 600 / 96
    in_->units = 1;  // widths given in pixels stay
    // Same attributes as the pen above, with only the report units changed. The cached entry of
    // width 12 must not be handed back for it.
    PenAttributes pixels{values_.Long(0), values_.Long(2), values_.Long(0), nullptr};
    SelectPen(in_, &pixels, &paint, false);
    EXPECT_EQ(2, pixels.entry->width);
}

// One paint runs through all rows, and the last goes from transparent back to opaque, so the mode
// has to be set again on each change. paint.bkMode must stay in step with the device context.
TEST_F(PaintTest, BackgroundModeAndColour) {
    struct Case {
        int32_t mode;
        uint32_t color;
        int bkMode;
    } cases[] = {{0, 0xFFFFFF, OPAQUE}, {1, 0xFFFFFF, TRANSPARENT}, {2, 0x20FFFFFF, TRANSPARENT}, {0, 0x123456, OPAQUE}};
    PaintRecord paint;
    paint.dc = dc_;
    for (const Case& c : cases) {
        BackgroundPair pair{values_.Long(c.mode), values_.Long(int32_t(c.color))};
        SetBackground(in_, &pair, &paint);
        EXPECT_EQ(c.bkMode, GetBkMode(dc_)) << c.mode << "/" << c.color;
        EXPECT_EQ(c.bkMode, paint.bkMode);
    }
    // Reads the colour left by the last row, so that row has to stay last and opaque.
    EXPECT_EQ(0x123456u, GetBkColor(dc_));
}

// While printing on a two-colour device, any text colour but white turns black, even the grey
// 0x808080. Setting keepPrintColors, or not printing at all, leaves the colour alone.
TEST_F(PaintTest, TextColourOnATwoColourPrinter) {
    PrinterConfig mono;
    mono.name = u"Two-colour printer";
    mono.color = false;
    lvGdiSetPrinter(mono);
    HDC printer = CreateDCW(u"WINSPOOL", mono.name.c_str(), nullptr, nullptr);
    ASSERT_NE(nullptr, printer);
    struct Case {
        bool printing;
        int16_t keep;
        uint32_t color;
        COLORREF drawn;
    } cases[] = {
        {true, 0, 0x0000FF, 0},        {true, 0, 0xFFFFFF, 0xFFFFFF}, {true, 0, 0x808080, 0},
        {true, 1, 0x0000FF, 0x0000FF}, {false, 0, 0x0000FF, 0x0000FF},
    };
    for (const Case& c : cases) {
        in_->SetFlag2(lxFlag2Printing, c.printing);
        in_->keepPrintColors = c.keep;
        // A new paint for each row, so no state of the row before is carried over.
        PaintRecord paint;
        paint.dc = printer;
        SetTextColor(in_, c.color, &paint);
        EXPECT_EQ(c.drawn, GetTextColor(printer)) << std::hex << c.color << " keep " << c.keep;
    }
    // The colour printer keeps colours.
    in_->SetFlag2(lxFlag2Printing, true);
    in_->keepPrintColors = 0;
    PaintRecord paint;
    // The flags are those of the first row above and only the device differs, so the change to
    // black depends on the device behind paint.dc.
    paint.dc = dc_;
    SetTextColor(in_, 0x0000FF, &paint);
    EXPECT_EQ(0x0000FFu, GetTextColor(dc_));
    DeleteDC(printer);
}

// FreeGdiCache drops the device handles but not the entries, because font and pen records still
// point at them. The reference count therefore stays, and the next GetFont makes the handle again
// in the same entry. A true second argument spares the fonts.
TEST_F(PaintTest, FreeingKeepsEntriesAndMakesHandlesAgain) {
    FontRecord font{};
    font.height = values_.Long(-10);
    PenAttributes pen{values_.Long(0), values_.Long(1), values_.Long(0), nullptr};
    PaintRecord paint;
    paint.dc = dc_;
    GetFont(in_, &font, &paint, false, false);
    SelectPen(in_, &pen, &paint, false);
    const FontCacheEntry* entry = FontEntryOf(&font);
    FreeGdiCache(in_, true);
    EXPECT_NE(nullptr, entry->screenFont);  // fonts kept
    EXPECT_EQ(nullptr, pen.entry->pen);
    FreeGdiCache(in_, false);
    EXPECT_EQ(nullptr, entry->screenFont);
    EXPECT_EQ(1, entry->refCount);
    // The old paint still names this entry as its current font. A new one starts with none, so
    // GetFont has to select the font again.
    PaintRecord next;
    next.dc = dc_;
    GetFont(in_, &font, &next, false, false);
    EXPECT_EQ(entry, FontEntryOf(&font));
    EXPECT_NE(nullptr, entry->screenFont);
}

TEST_F(PaintTest, PrinterScale) {
    in_->pixelsPerInchX = 600;
    in_->pixelsPerInchY = 300;
    EXPECT_DOUBLE_EQ(1.0, PrinterScale(in_));
    in_->SetFlag2(lxFlag2Printing, true);
    EXPECT_DOUBLE_EQ(6.25, PrinterScaleX(in_));
    EXPECT_DOUBLE_EQ(3.125, PrinterScaleY(in_));
    EXPECT_DOUBLE_EQ(3.125, PrinterScale(in_));
}

}  // namespace
