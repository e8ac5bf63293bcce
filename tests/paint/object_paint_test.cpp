// The painting of single object kinds through the recording device
// context: the text flags by height and alignment on screen and paper, the
// column items through their own display formats, the calendar button,
// the built-in picture of each button action, pictures stretched, tiled, keyed
// and missing, graphs without an engine, and the empty frames of the kinds
// whose server does not exist here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "data/aggregate_report.h"
#include "data/buffer.h"
#include "definition/band_definition.h"
#include "core/instance.h"
#include "platform/shr/pool.h"
#include "objects/column.h"
#include "definition/describe_entry.h"
#include "data/item_text.h"
#include "paint/shown_text.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "objects/button.h"
#include "paint/band_regions.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/row_layout.h"
#include "platform/shr/files.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/button_glyphs.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/sysmetrics.h"
#include "resources/bitmaps.h"
#include "temp_folder.h"

namespace {

// Lays the report out as a 96-dpi screen view and paints it into a new
// recording device context (with pixels when asked).
HDC PaintView(LXInstance* in, int width, int height, bool pixels) {
    in->screenPixelsPerInchX = in->screenPixelsPerInchY = 96;
    in->pixelsPerInchX = in->pixelsPerInchY = 96;
    in->clientWidth = width;
    in->clientHeight = height;
    LXRegion(in).Layout(width, height);
    ComputeRowLayout(in, true);
    HDC dc = lvCreateRecordingDC(width, height, pixels);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    lvDcClearRecording(dc);
    PaintRecord paint;
    paint.dc = dc;
    LXPainter painter(in, &paint);
    in->root->Accept(&painter);
    return dc;
}

const LvDrawOp* TextOp(const std::vector<LvDrawOp>& ops, const std::u16string& text) {
    for (const LvDrawOp& op : ops)
        if (op.name == "DrawTextW" && op.text == text) return &op;
    return nullptr;
}

class FixedFont : public ::testing::Test {
protected:
    void SetUp() override { lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0}); }
    void TearDown() override { lvGdiSetTestFont(TestFontConfig{}); }
};

using TextFlags = FixedFont;

TEST_F(TextFlags, OneLineBelowOneAndAHalfLines) {
    // Lines are 13 pixels high: 19 is below one and a half lines, 20 is not.
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=100)\n"
        u"table(column=(type=char(20) name=a dbname=\"t.a\"))\n"
        u"text(band=detail text=\"t19\" x=\"0\" y=\"0\" height=\"19\" width=\"60\")\n"
        u"text(band=detail text=\"t20\" x=\"70\" y=\"0\" height=\"20\" width=\"60\" alignment=\"1\")\n"
        u"text(band=detail text=\"tb\" x=\"140\" y=\"0\" height=\"19\" width=\"60\" alignment=\"2\" border=\"2\")\n"
        u"compute(band=detail expression=\"'c19'\" x=\"0\" y=\"30\" height=\"19\" width=\"60\" alignment=\"2\")\n"
        u"compute(band=detail expression=\"'c20'\" x=\"70\" y=\"30\" height=\"20\" width=\"60\")\n"
        u"column(band=detail id=1 x=\"0\" y=\"60\" height=\"19\" width=\"60\" alignment=\"1\")\n"
        u"column(band=detail id=1 x=\"70\" y=\"60\" height=\"20\" width=\"60\" name=c20)\n"
        u"column(band=detail id=1 x=\"140\" y=\"60\" height=\"20\" width=\"60\" name=one edit.autohscroll=yes)\n";
    InlineRowsReport r(source, {{u"v"}});
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    struct Case {
        const char* what;
        std::u16string text;
        int x;  // to tell the columns apart
        UINT screen, paper;
    };
    const UINT tabs = DT_EXPANDTABS, one = DT_SINGLELINE, wrap = DT_WORDBREAK, np = DT_NOPREFIX;
    const Case cases[] = {
        // A text object keeps '&' as an accelerator; on paper a borderless
        // text of a free-form report is not clipped.
        {"text below", u"t19", 0, tabs | one, tabs | one | DT_VCENTER | DT_NOCLIP},
        {"text at", u"t20", 70, tabs | wrap | DT_RIGHT, tabs | wrap | DT_RIGHT | DT_NOCLIP},
        {"text with a border", u"tb", 140, tabs | one | DT_CENTER, tabs | one | DT_CENTER | DT_VCENTER},
        {"compute below", u"c19", 0, tabs | np | one | DT_CENTER, tabs | np | one | DT_CENTER | DT_VCENTER},
        {"compute at", u"c20", 70, tabs | np | wrap, tabs | np | wrap},
        {"column below", u"v", 0, tabs | np | one | DT_RIGHT, tabs | np | one | DT_RIGHT | DT_VCENTER},
        {"column at", u"v", 70, tabs | np | wrap, tabs | np | wrap},
        {"column kept on one line", u"v", 140, tabs | np, tabs | np},
    };
    for (bool printing : {false, true}) {
        in->SetFlag2(lxFlag2Printing, printing);
        HDC dc = PaintView(in, 300, 120, false);
        std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
        DeleteDC(dc);
        for (const Case& c : cases) {
            const LvDrawOp* found = nullptr;
            for (const LvDrawOp& op : ops)
                if (op.name == "DrawTextW" && op.text == c.text && op.args[0] == c.x) found = &op;
            ASSERT_NE(found, nullptr) << c.what;
            EXPECT_EQ(UINT(found->args[4]), printing ? c.paper : c.screen) << c.what << (printing ? " on paper" : "");
        }
    }
    in->SetFlag2(lxFlag2Printing, false);
}

using ColumnItems = FixedFont;

// A column's shown text follows its format on every row: more formats than
// the compiled forms kept for the next rows, the same format for two items
// of different types, a format given by an expression, and a format that
// Modify changes in place between two rounds of rows; each against the
// item formatted with its format compiled anew.
TEST(ColumnFormats, ShownTextsFollowTheirFormatsOnEveryRow) {
    std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\n"
        u"table(column=(type=number name=n dbname=\"t.n\") column=(type=long name=k dbname=\"t.k\")"
        u" column=(type=datetime name=d dbname=\"t.d\"))\n";
    const char16_t* formats[] = {u"0",       u"0.0",     u"0.00",       u"0.000",  u"#,##0",    u"#,##0.0",
                                 u"#,##0.00", u"0.0000", u"0%",         u"0.0e+00", u"0.0%", u"(0)"};
    int x = 0;
    for (const char16_t* f : formats) {
        const std::u16string at = text16::FromUtf8(std::to_string(x));
        source += u"column(band=detail id=1 x=\"" + at + u"\" y=\"0\" height=\"20\" width=\"8\" name=f" + at +
                  u" format=\"" + f + u"\")\n";
        // The second format for the date-time item too (a format of another kind).
        if (x == 10)
            source += u"column(band=detail id=3 x=\"15\" y=\"0\" height=\"20\" width=\"8\" name=d_second"
                      u" format=\"0.0\")\n";
        x += 10;
    }
    // The first format for the long item too; a format by expression.
    source += u"column(band=detail id=2 x=\"200\" y=\"0\" height=\"20\" width=\"8\" name=k_first format=\"0\")\n"
              u"column(band=detail id=1 x=\"210\" y=\"0\" height=\"20\" width=\"8\" name=by_row"
              u" format=\"0~tif(k > 1, '0.00', '0')\")\n";
    InlineRowsReport r(source, {{u"1234.5", u"1", u"2024-03-05 10:20:30"},
                                {u"-7.25", u"2", u"2025-12-31 00:00:00"},
                                {u"0.125", u"3", u"2026-01-01 23:59:59"}});
    ASSERT_NE(r.instance, nullptr);
    LXInstance* in = r.instance;
    TableData* table = in->tableData;
    auto expected = [&](const ColumnDefinition* c, int32_t row, const char16_t* format) {
        const int type = table->columns[c->column].type;
        char16_t* compiled = CompileDisplayFormatFor(in, format, type);
        void* value = table->primaryBuffer->GetItem(row, c->column);
        std::u16string text = FormatItemValue(in, value, type, compiled, false);
        table->primaryBuffer->ReleaseItemCopy(row, c->column, value);
        shPoolFree(in->pool, compiled);
        return text16::ToUtf8(text);
    };
    for (int round = 0; round < 2; ++round) {
        for (int32_t row = 0; row < 3; ++row) {
            for (GobDefinition* g = in->detailBand->firstGob; g != nullptr; g = g->next) {
                const auto* c = static_cast<const ColumnDefinition*>(g);
                const std::string name = text16::ToUtf8(g->name);
                SCOPED_TRACE("round " + std::to_string(round) + " row " + std::to_string(row) + " " + name);
                const char16_t* format = u"0.0";  // d_second's
                if (name == "k_first") format = u"0";
                if (name == "by_row") format = row > 0 ? u"0.00" : u"0";
                if (name[0] == 'f')
                    format = round == 1 && name == "f20" ? u"0.000" : formats[std::stoi(name.substr(1)) / 10];
                EXPECT_EQ(text16::ToUtf8(ShownColumnText(in, c, row)), expected(c, row, format));
            }
        }
        // The third format's column changed in place.
        ASSERT_EQ(ModifyInstance(in, u"f20.format='0.000'"), nullptr);
    }
}

TEST_F(ColumnItems, TheObjectsFormatGivesTheTextItsColourAndNullsTheirSection) {
    // Two objects show the same column with formats of their own; a null
    // item shows the format's null section, a format without one shows
    // nothing; a section's colour replaces the color attribute. Rows are 24
    // pixels apart from y 1.
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\n"
        u"table(column=(type=long name=n dbname=\"t.n\") column=(type=date name=d dbname=\"t.d\"))\n"
        u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"20\" width=\"60\" color=\"8421504\" "
        u"format=\"[RED]#,##0;[BLUE](#,##0);0;~\"none~\"\")\n"
        u"column(band=detail id=1 x=\"70\" y=\"0\" height=\"20\" width=\"60\" color=\"8421504\" format=\"0.0\")\n"
        u"column(band=detail id=2 x=\"140\" y=\"0\" height=\"20\" width=\"80\" color=\"8421504\" "
        u"format=\"[GREEN]yyyy-mm-dd;~\"no date~\"\")\n";
    InlineRowsReport r(source, {{u"1234", u"2024-03-05"}, {u"-7", nullptr}, {nullptr, u"2025-12-31"}});
    ASSERT_NE(r.instance, nullptr);
    HDC dc = PaintView(r.instance, 300, 100, false);
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    DeleteDC(dc);
    const COLORREF grey = 8421504, red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;
    struct Case {
        int x, y;
        std::u16string text;
        COLORREF colour;
    };
    const Case cases[] = {
        {0, 1, u"1,234", red},  {70, 1, u"1234.0", grey}, {140, 1, u"2024-03-05", green},
        {0, 25, u"(7)", blue},  {70, 25, u"-7.0", grey}, {140, 25, u"no date", grey},
        {0, 49, u"none", grey}, {140, 49, u"2025-12-31", green},
    };
    for (const Case& c : cases) {
        const LvDrawOp* found = nullptr;
        for (const LvDrawOp& op : ops)
            if (op.name == "DrawTextW" && op.args[0] == c.x && op.args[1] == c.y) found = &op;
        ASSERT_NE(found, nullptr) << c.x << "," << c.y;
        EXPECT_EQ(found->text, c.text) << c.x << "," << c.y;
        EXPECT_EQ(found->textColor, c.colour) << text16::ToUtf8(c.text);
    }
    // A null item under a format without a null section shows nothing.
    for (const LvDrawOp& op : ops)
        EXPECT_FALSE(op.name == "DrawTextW" && op.args[0] == 70 && op.args[1] == 49 && !op.text.empty()) << op.toString();
}

TEST_F(ColumnItems, TheCalendarButtonOpensOnTheSelectedRowOnly) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=24)\n"
        u"table(column=(type=date name=d dbname=\"t.d\"))\n"
        u"column(band=detail id=1 x=\"0\" y=\"0\" height=\"20\" width=\"100\" editmask.mask=\"yyyy-mm-dd\" "
        u"editmask.ddcalendar=yes)\n";
    InlineRowsReport r(source, {{u"2024-03-05"}, {u"2025-12-31"}});
    ASSERT_NE(r.instance, nullptr);
    TableData* t = r.instance->tableData;
    RowGeometryOf(t->primaryBuffer->rows[1], t->geometrySlot)->flags |= rowGeometrySelected;
    HDC dc = PaintView(r.instance, 200, 60, false);
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    DeleteDC(dc);
    // The arrow's lines inside the button at the right edge of each row.
    const int left = 100 - GetSystemMetrics(SM_CXVSCROLL);
    for (int row : {0, 1}) {
        int black = 0, grey = 0;
        for (const LvDrawOp& op : ops) {
            if (op.name != "FillRect" || op.args[0] <= left || op.args[2] >= 100 || op.args[3] - op.args[1] != 1 ||
                op.args[1] < 1 + 24 * row || op.args[3] > 21 + 24 * row)
                continue;
            black += op.brushColor == 0;
            grey += op.brushColor == GetSysColor(COLOR_GRAYTEXT);
        }
        EXPECT_EQ(black > 0, row == 1) << row;
        EXPECT_EQ(grey > 0, row == 0) << row;
    }
}

using ButtonPictures = FixedFont;

TEST_F(ButtonPictures, EachActionShowsItsBuiltInPicture) {
    // Action -> bitmap: retrieve (both kinds) 200, cancel 201 ... query
    // clear 218; no action, or one out of range, has none.
    struct Case {
        int action, bitmap;
    };
    const Case cases[] = {{1, 200}, {2, 200}, {3, 201}, {4, 202}, {9, 207}, {15, 213}, {19, 217}, {20, 218},
                          {0, 0},   {21, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(ButtonDefaultPicture(c.action), c.bitmap);
        std::string s = "release 10;\nlorvantine(units=1 processing=0)\nheader(height=40)\ndetail(height=10)\n"
                        "table(column=(type=long name=g dbname=\"t.g\"))\n"
                        "button(band=header action=\"" +
                        std::to_string(c.action) + "\" defaultpicture=yes x=\"4\" y=\"4\" height=\"24\" width=\"24\")\n";
        InlineRowsReport r(text16::FromUtf8(s), {{u"1"}});
        ASSERT_NE(r.instance, nullptr);
        HDC dc = PaintView(r.instance, 40, 40, true);
        // The face (within the two-pixel edge) holds the picture stretched to
        // its 20 x 20 pixels, with its greys in the 3-D colours.
        bool copied = false;
        for (const LvDrawOp& op : lvDcRecordedOps(dc))
            if (op.name == "BitBlt") copied = op.args[0] == 6 && op.args[1] == 6 && op.args[2] == 26 && op.args[3] == 26;
        EXPECT_EQ(copied, c.bitmap != 0);
        if (c.bitmap != 0) {
            HBITMAP picture = LoadResourceBitmap(c.bitmap, true);
            ASSERT_NE(picture, nullptr);
            HBITMAP stretched = shStretchBitmap(picture, 20, 20);
            HDC source = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(source, stretched);
            int differ = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) differ += GetPixel(dc, 6 + x, 6 + y) != GetPixel(source, x, y) ? 1 : 0;
            EXPECT_EQ(differ, 0);
            SelectObject(source, old);
            DeleteDC(source);
            DeleteObject(stretched);
            DeleteObject(picture);
        }
        DeleteDC(dc);
    }
    // The pictures differ from each other.
    std::vector<std::vector<COLORREF>> seen;
    for (int id = kButtonPictureFirst; id <= kButtonPictureLast; ++id) {
        HBITMAP b = LoadResourceBitmap(id, false);
        ASSERT_NE(b, nullptr) << id;
        HDC source = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(source, b);
        std::vector<COLORREF> px;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) px.push_back(GetPixel(source, x, y));
        SelectObject(source, old);
        DeleteDC(source);
        DeleteObject(b);
        for (const auto& other : seen) EXPECT_NE(px, other) << id;
        seen.push_back(px);
    }
    EXPECT_EQ(LoadResourceBitmap(199, true), nullptr);
    EXPECT_EQ(LoadResourceBitmap(219, true), nullptr);
}

// Pictures from a folder the settings allow.
class Pictures : public FixedFont {
protected:
    void SetUp() override {
        FixedFont::SetUp();
        const char* old = std::getenv("LORVANTINE_INI");
        if (old != nullptr) saved_ = old, hadIni_ = true;
        dir_ = text16::ToUtf8(shTempDirCreate(u"lvpaintpics"));
        ASSERT_FALSE(dir_.empty());
        // A 2 x 2 picture: red, green (the key colour), blue, black.
        const uint8_t bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,
                               1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               // bottom row first: blue, black
                               255, 0, 0, 0, 0, 0, 0, 0,
                               // top row: red, green
                               0, 0, 255, 0, 255, 0, 0, 0};
        std::ofstream(dir_ + "/p.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
        std::ofstream(dir_ + "/lorvantine.ini") << "[Lorvantine]\nPictureFolders=" << dir_ << "\n";
        setenv("LORVANTINE_INI", (dir_ + "/lorvantine.ini").c_str(), 1);
        shSettingsReload();
    }
    void TearDown() override {
        if (hadIni_) {
            setenv("LORVANTINE_INI", saved_.c_str(), 1);
        } else {
            unsetenv("LORVANTINE_INI");
        }
        shSettingsReload();
        RemoveTempFolder(text16::FromUtf8(dir_));
        FixedFont::TearDown();
    }
    std::string dir_, saved_;
    bool hadIni_ = false;
};

TEST_F(Pictures, StretchedTiledKeyedAndMissing) {
    const std::string p = dir_ + "/p.bmp";
    std::string s = "release 10;\nlorvantine(units=1 processing=0)\nheader(height=60)\ndetail(height=10)\n"
                    "table(column=(type=long name=g dbname=\"t.g\"))\n"
                    "bitmap(band=header filename=\"" + p + "\" stretch=\"1\" x=\"0\" y=\"0\" height=\"8\" width=\"8\")\n"
                    "bitmap(band=header filename=\"" + p + "\" x=\"10\" y=\"0\" height=\"5\" width=\"5\")\n"
                    "bitmap(band=header filename=\"" + p + "\" transparentcolor=\"65280\" stretch=\"1\" "
                    "x=\"20\" y=\"0\" height=\"2\" width=\"2\")\n"
                    "bitmap(band=header filename=\"" + dir_ + "/gone.bmp\" border=\"2\" x=\"30\" y=\"10\" height=\"6\" width=\"6\")\n";
    InlineRowsReport r(text16::FromUtf8(s), {{u"1"}});
    ASSERT_NE(r.instance, nullptr);
    HDC dc = PaintView(r.instance, 60, 60, true);
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), black = 0, white = 0xFFFFFF;
    // Stretched: each pixel four times as wide and high.
    EXPECT_EQ(GetPixel(dc, 0, 0), red);
    EXPECT_EQ(GetPixel(dc, 3, 3), red);
    EXPECT_EQ(GetPixel(dc, 4, 0), green);
    EXPECT_EQ(GetPixel(dc, 7, 7), black);
    EXPECT_EQ(GetPixel(dc, 0, 4), blue);
    // Tiled: the picture repeated at its own size and cut at the edge.
    EXPECT_EQ(GetPixel(dc, 10, 0), red);
    EXPECT_EQ(GetPixel(dc, 12, 0), red);
    EXPECT_EQ(GetPixel(dc, 13, 1), black);
    EXPECT_EQ(GetPixel(dc, 14, 4), red);
    EXPECT_EQ(GetPixel(dc, 15, 0), white);
    // The key colour shows what lies below.
    EXPECT_EQ(GetPixel(dc, 20, 0), red);
    EXPECT_EQ(GetPixel(dc, 21, 0), white);
    EXPECT_NE(GetPixel(dc, 21, 0), green);
    // A picture that is not there: its border and nothing inside.
    EXPECT_EQ(GetPixel(dc, 29, 12), black);
    EXPECT_EQ(GetPixel(dc, 32, 12), white);
    DeleteDC(dc);
}

using Placeholders = FixedFont;

TEST_F(Placeholders, GraphsDrawTheirChartAndObjectsWithoutAServerTheirFrame) {
    const std::u16string source =
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=40)\nsummary(height=120)\n"
        u"table(column=(type=long key=yes name=id dbname=\"t.id\")\n"
        u" column=(type=blob name=pic dbname=\"t.pic\"))\n"
        u"tableblob(band=detail id=2 table=\"t\" keyclause=\"id = :id\" clientname=\"pic\" oleclass=\"Paint.Picture\" "
        u"x=\"4\" y=\"4\" height=\"30\" width=\"50\" border=\"2\")\n"
        u"inkpic(band=detail id=2 table=\"t\" keyclause=\"id = :id\" backimage=\"''\" x=\"60\" y=\"4\" height=\"30\" "
        u"width=\"50\")\n"
        u"graph(band=summary x=\"4\" y=\"4\" height=\"100\" width=\"200\" border=\"5\" graphtype=\"7\" "
        u"title=\"Counts\" category=\"id\" values=\"count(id for graph)\")\n";
    InlineRowsReport r(source, {{u"1"}, {u"2"}});
    ASSERT_NE(r.instance, nullptr);
    HDC dc = PaintView(r.instance, 300, 250, true);
    std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
    // One frame per row for each blob object, where its server would draw.
    int frames = 0;
    for (const LvDrawOp& op : ops)
        if (op.name == "FrameRect" && (op.args[0] == 4 || op.args[0] == 60) && op.args[2] - op.args[0] == 50) ++frames;
    EXPECT_EQ(frames, 2 * 2);
    // The graph: the chart's picture copied into the object's rectangle,
    // with a column per category in the first series colour and nothing
    // outside the rectangle.
    const LvDrawOp* copy = nullptr;
    for (const LvDrawOp& op : ops)
        if (op.name == "BitBlt" && op.args[2] - op.args[0] == 200 && op.args[3] - op.args[1] == 100) copy = &op;
    ASSERT_NE(copy, nullptr);
    const int left = copy->args[0], top = copy->args[1];
    int red = 0, outside = 0;
    for (int y = 0; y < 250; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (GetPixel(dc, x, y) != RGB(255, 0, 0)) continue;
            const bool in = x >= left && x < left + 200 && y >= top && y < top + 100;
            (in ? red : outside) += 1;
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(TextOp(ops, u"No graph engine"), nullptr);
    DeleteDC(dc);
}

}  // namespace
