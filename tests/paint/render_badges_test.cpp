// The employee badges example, which holds every object kind and every edit
// style, rendered from the sample database: on every page each object of
// the header, the footer, each row and the summary is drawn where the
// layout put it (through the recording device context), each kind by its
// own drawing calls; and with the real fonts the texts that need other
// fonts (accents, Chinese and Japanese, Arabic and Hebrew, emoji) come out
// of fallback fonts, not as boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/instance.h"
#include "core/units.h"
#include "data/buffer.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "expression/attr_eval.h"
#include "expression/attr_expr.h"
#include "host/render_pages.h"
#include "objects/bitmap.h"
#include "objects/button.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "objects/gob_common.h"
#include "objects/groupbox.h"
#include "objects/line.h"
#include "objects/text.h"
#include "paint/column_value.h"
#include "paint/edit_style_parts.h"
#include "paint/edit_styles.h"
#include "paint/report_geometry.h"
#include "paint/sample_database.h"
#include "platform/shr/pool.h"
#include "platform/shr/settings.h"
#include "platform/shr/text16.h"
#include "platform/win/button_glyphs.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

namespace {

// The drawing calls of one page and what an object's check found there.
struct Page {
    LXInstance* in;
    // A copy of the recorded calls, so it stays usable after the device context it came from is
    // deleted. The checks search the whole list each time, so the order of drawing is not tested.
    std::vector<LvDrawOp> ops;
    // Counts from 1 and is used only in failure messages.
    int number;
    std::set<std::string>* seen;  // the kinds and styles found drawn

    // Matches on the first two arguments, the left and top of the call, and on the text. An empty
    // text matches whatever was drawn there, which callers use when only the place can be checked.
    // Sizes are not compared, so a picture drawn at the right corner but scaled differently still
    // passes.
    bool Has(const char* name, int x, int y, const std::u16string& text = {}) const {
        for (const LvDrawOp& op : ops)
            if (op.name == name && op.args.size() >= 2 && op.args[0] == x && op.args[1] == y &&
                (text.empty() || op.text == text))
                return true;
        return false;
    }
    // Counts calls whose four arguments, read as left, top, right and bottom, lie wholly inside
    // the rectangle, edges included. A call that sticks out by one pixel is not counted, so the
    // radio button check also proves that no glyph leaves its cell.
    int Count(const char* name, const RECT& within) const {
        int n = 0;
        for (const LvDrawOp& op : ops)
            if (op.name == name && op.args.size() >= 4 && op.args[0] >= within.left && op.args[1] >= within.top &&
                op.args[2] <= within.right && op.args[3] <= within.bottom)
                ++n;
        return n;
    }
    // A miss is a non-fatal failure, so one run reports every misplaced object instead of stopping
    // at the first. The label goes into the shared set only when the object was found, and that
    // set is what the test compares with its list of kinds at the end.
    void Expect(bool drawn, const char* what, const GobDefinition* o, int32_t row, const RECT& r) {
        EXPECT_TRUE(drawn) << what << " of '" << (o->name != nullptr ? text16::ToUtf8(o->name) : "?") << "' (row "
                           << row << ") not drawn at (" << r.left << ", " << r.top << ") on page " << number;
        if (drawn) seen->insert(what);
    }

    // Checks one object drawn for the row with its rectangle in the window.
    // Footer values that count pages are checked by their place alone (the
    // page they counted is gone once the page is drawn).
    void Object(GobDefinition* o, int32_t row, const RECT& r) {
        TableData* t = in->tableData;
        // The compute branches below call EvalExprAsText and FormatComputeValue without passing a
        // row, so the table's current row has to be the one being checked before either runs.
        t->currentRow = row;
        switch (o->kind) {
        case gobText:
            Expect(Has("DrawTextW", r.left, r.top, GobValueText(in, static_cast<TextDefinition*>(o)->text, row)),
                   "text", o, row, r);
            break;
        case gobCompute: {
            auto* c = static_cast<ComputeDefinition*>(o);
            // A compute whose expression yields a bitmap is drawn as a picture, and its value is
            // the picture's name. A row with a null or empty name expects no drawing and is passed
            // over without a failure.
            if (c->expression->tree != nullptr && ExprResultType(c->expression->tree) == exprBitmap) {
                char16_t* name = EvalExprAsText(in, c->expression);
                bool named = name != nullptr && name[0] != 0;
                if (name != nullptr) shPoolFree(in->pool, name);
                if (named) Expect(Has("TransparentBlt", r.left, r.top), "picture compute", o, row, r);
                break;
            }
            char16_t* text = FormatComputeValue(in, o, nullptr);
            std::u16string shown = text != nullptr ? text : u"";
            // The text comes from the instance's pool and has to go back there. It is copied into
            // a string first, because the comparison happens after the free.
            if (text != nullptr) shPoolFree(in->pool, text);
            // Clearing the text turns the search below into one by position alone.
            if (o->band == in->footerBand) shown.clear();
            Expect(Has("DrawTextW", r.left, r.top, shown), "compute", o, row, r);
            break;
        }
        case gobColumn: Column(static_cast<ColumnDefinition*>(o), row, r); break;
        case gobButton: {
            auto* b = static_cast<ButtonDefinition*>(o);
            // The default picture flag is tested before the file name, so a button with both is
            // expected to show the default picture. Pictures sit 2 pixels inside the button's
            // corner, captions 4.
            if ((b->buttonFlags & buttonFlagDefaultPicture) != 0) {
                Expect(Has("BitBlt", r.left + 2, r.top + 2), "button picture", o, row, r);
            } else if (b->filename != nullptr) {
                Expect(Has("TransparentBlt", r.left + 2, r.top + 2), "button file picture", o, row, r);
            } else {
                Expect(Has("DrawTextW", r.left + 4, r.top + 4, GobValueText(in, b->text, row)), "button caption", o,
                       row, r);
            }
            break;
        }
        case gobLine: {
            auto* l = static_cast<LineDefinition*>(o);
            int x1 = ObjectXToWindow(in, false, GobValuePixels(in, l->x1), true);
            int x2 = ObjectXToWindow(in, false, GobValuePixels(in, l->x2), true);
            // The end points are relative to the band, while the rectangle is already in window
            // coordinates. WindowRect added ObjectY to the band's top, so taking it off again
            // gives that top back: a rectangle top of 130 with an object y of 30 gives 100, and
            // both y values are added to that.
            const int32_t bandTop = r.top - ObjectY(in, o);
            int y1 = bandTop + GobValuePixels(in, l->y1), y2 = bandTop + GobValuePixels(in, l->y2);
            // Unlike the other kinds, a line has to match in all four coordinates, start point
            // first, so a line drawn from the opposite end does not count.
            bool drawn = false;
            for (const LvDrawOp& op : ops)
                drawn |= op.name == "LineTo" && op.args == std::vector<int>{x1, y1, x2, y2};
            Expect(drawn, "line", o, row, r);
            break;
        }
        case gobRectangle: Expect(Has("Rectangle", r.left, r.top), "rectangle", o, row, r); break;
        case gobRoundRectangle: Expect(Has("RoundRect", r.left, r.top), "round rectangle", o, row, r); break;
        case gobEllipse: Expect(Has("Ellipse", r.left, r.top), "ellipse", o, row, r); break;
        case gobGroupBox:
            Expect(Has("DrawTextW", r.left + 8, r.top, GobValueText(in, static_cast<GroupBoxDefinition*>(o)->text, row)),
                   "group box", o, row, r);
            break;
        case gobBitmap: {
            auto* b = static_cast<BitmapDefinition*>(o);
            std::u16string name = GobValueText(in, b->filename, row);
            // The picture's name decides which outcome is expected: names containing "missing" or
            // "broken" must give an empty frame, and any other name must give a picture.
            bool readable = name.find(u"missing") == std::u16string::npos && name.find(u"broken") == std::u16string::npos;
            if (readable) {
                Expect(Has("TransparentBlt", r.left, r.top), "bitmap", o, row, r);
            } else {
                // Its border and nothing inside.
                EXPECT_EQ(Count("TransparentBlt", r), 0) << text16::ToUtf8(name);
                // The frame lies one pixel outside the object's rectangle on the left and top.
                Expect(Has("Rectangle", r.left - 1, r.top - 1), "empty picture frame", o, row, r);
            }
            break;
        }
        case gobGraph: {
            // The chart's picture copied inside the border (the copy's
            // left, top, right and bottom), and no placeholder anywhere.
            bool copied = false;
            // The copy must lie wholly inside the rectangle and be wider than half of it, so a
            // small picture there is not taken for the chart. In a rectangle 200 pixels wide, a
            // copy of 100 fails and one of 101 passes.
            for (const LvDrawOp& op : ops)
                copied |= op.name == "BitBlt" && op.args.size() >= 4 && op.args[0] >= r.left && op.args[1] >= r.top &&
                          op.args[2] <= r.right && op.args[3] <= r.bottom &&
                          op.args[2] - op.args[0] > (r.right - r.left) / 2;
            // Looks at the whole page, not just this object's rectangle, so a placeholder left by
            // one graph fails the check of each graph on the page.
            for (const LvDrawOp& op : ops) EXPECT_NE(op.text, u"No graph engine");
            Expect(copied, "graph", o, row, r);
            break;
        }
        case gobTableBlob: Expect(Has("FrameRect", r.left, r.top), "table blob", o, row, r); break;
        case gobInkPicture: Expect(Has("FrameRect", r.left, r.top), "ink picture", o, row, r); break;
        default: break;
        }
    }

    void Column(ColumnDefinition* c, int32_t row, const RECT& r) {
        const int glyph = shGetButtonGlyphSize();
        switch (c->editStyle & colStyleMask) {
        case colStyleCheckbox: {
            // The label starts one and a half glyph widths right of the cell's edge, with the half
            // rounded down: a glyph of 13 gives 13 + 6 = 19 pixels.
            auto* s = static_cast<const CheckboxSettings*>(c->styleSettings);
            Expect(Has("TransparentBlt", r.left, r.top) && Has("DrawTextW", r.left + glyph + glyph / 2, r.top, s->text),
                   "check box", c, row, r);
            break;
        }
        case colStyleRadioButtons: {
            std::vector<CodeTableEntry> entries = CodeTableEntries(in, c->column);
            // The index is negative when no entry matches the item's value. It is raised to 0
            // below, so the first entry's label is then the one looked for.
            int chosen = RadioButtonStyle::SelectedEntry(entries, ItemValueText(in, row, c->column));
            RadioCell cell{};
            bool laid = RadioButtonCell(r, int(entries.size()), c->limit, std::max(chosen, 0), 13, glyph, false, &cell);
            // Each entry needs its own glyph inside the cell, but only the label of the chosen
            // entry is checked for place and text.
            Expect(laid && Count("TransparentBlt", r) == int(entries.size()) &&
                       Has("DrawTextW", cell.label.left, cell.label.top, entries[std::max(chosen, 0)].display),
                   "radio buttons", c, row, r);
            break;
        }
        case colStyleDdlb: {
            std::u16string shown = CodeTableShownText(in, row, c->column);
            // An empty value asks for no drawing call. The style therefore enters the set of seen
            // kinds only through a row that has text, and a column empty in every row shows up in
            // the final list of the test.
            if (!shown.empty()) Expect(Has("DrawTextW", r.left, r.top, shown), "drop-down list", c, row, r);
            break;
        }
        case colStyleDdlx: {
            std::u16string shown = GetItemDisplayText(in, bufferPrimary, row, c->column);
            if (!shown.empty()) Expect(Has("DrawTextW", r.left, r.top, shown), "drop-down report", c, row, r);
            break;
        }
        case colStyleEditMask: {
            std::u16string shown = FormatColumnValue(in, c, row);
            // This bit only chooses the label under which the column is recorded; both variants
            // must draw their formatted text at the cell's corner.
            bool spin = (c->editStyle & 0x20000000u) != 0;
            Expect(Has("DrawTextW", r.left, r.top, shown), spin ? "edit mask with spin" : "edit mask with calendar", c,
                   row, r);
            break;
        }
        default: {
            std::u16string shown = GetItemDisplayText(in, bufferPrimary, row, c->column);
            if (!shown.empty())
                Expect(Has("DrawTextW", r.left, r.top, shown),
                       (c->editStyle & colStyleMask) == colStyleInkEdit ? "ink edit" : "edit", c, row, r);
            break;
        }
        }
    }
};

// Turns an object's place in its band into a window rectangle, given the window y of the band's
// top. The height is worked out for the table's current row, so the caller must set that row
// first.
RECT WindowRect(LXInstance* in, GobDefinition* o, int32_t bandTop) {
    int32_t x = ObjectXToWindow(in, false, ObjectX(in, o), true);
    int32_t y = bandTop + ObjectY(in, o);
    return RECT{x, y, x + ObjectWidth(in, o), y + ObjectHeight(in, o, nullptr, in->tableData->currentRow, false)};
}

// Checks the objects of a band drawn at bandTop; with area, only those
// wholly inside it (a band that runs on over two pages).
void CheckBand(Page& page, BandDefinition* band, int32_t row, int32_t bandTop, const BandDefinition* area = nullptr) {
    // A report without this band passes null, and the loop then does nothing.
    for (GobDefinition* o = band != nullptr ? band->firstGob : nullptr; o != nullptr; o = o->next) {
        // Set before WindowRect, which reads it for the height, and set again for each object
        // because checking the previous one may evaluate expressions.
        page.in->tableData->currentRow = row;
        RECT r = WindowRect(page.in, o, bandTop);
        // An object cut by the edge of the area is left out, not failed: with an area ending at
        // 600, an object from 590 to 610 is skipped.
        if (area != nullptr && (r.top < area->windowTop || r.bottom > area->windowBottom)) continue;
        page.Object(o, row, r);
    }
}

// Runs as the callback of RunRetrievedReport, with the set of seen kinds as its context. It lays
// the report out, then paints and checks one page at a time. It returns int, so it can use only
// the EXPECT macros; the ASSERT ones need a void function.
int CheckEveryObject(LXInstance* in, void* context, char*, size_t) {
    auto* seen = static_cast<std::set<std::string>*>(context);
    TableData* t = in->tableData;
    const int32_t rows = GetRowCount(t, bufferPrimary);
    EXPECT_GE(rows, 19);
    LayOutScreenPages(in, 0);
    std::vector<ScreenPage> pages = ScreenPages(in);
    EXPECT_GE(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        HDC dc = lvCreateRecordingDC(in->clientWidth, in->clientHeight, false);
        PaintScreenPage(in, dc, pages[p]);
        // The calls are taken over here, before the device context is deleted on the next line.
        Page page{in, lvDcRecordedOps(dc), int(p + 1), seen};
        DeleteDC(dc);
        const int32_t first = pages[p].firstRow, last = pages[p].lastRow;
        // Header objects are checked with the values of the page's first row, footer objects with
        // those of its last.
        for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next)
            CheckBand(page, b, first, ObjectYToWindow(in, b, 0, true));
        CheckBand(page, in->footerBand, last, ObjectYToWindow(in, in->footerBand, 0, true));
        for (int32_t r = first; r <= last; ++r) {
            // A row without geometry is reported and skipped, so that the remaining rows are still
            // checked and the null pointer is not used.
            const RowGeometry* g = RowGeometryOf(t->primaryBuffer->rows[r], t->geometrySlot);
            if (g == nullptr) {
                ADD_FAILURE() << "row " << r << " has no geometry";
                continue;
            }
            // A page that holds only what runs on after the last row.
            if (g->y + g->height <= pages[p].top) continue;
            // The row's y is its place in the laid-out report; the conversion gives the window
            // position at which its band was drawn on this page.
            CheckBand(page, in->detailBand, r, ObjectYToWindow(in, in->detailBand, g->y, true));
        }
        // The summary on the page that holds it: where its panel was drawn.
        for (const LvDrawOp& op : page.ops)
            if (op.name == "Rectangle" && op.args[2] - op.args[0] == 784 && op.args[3] - op.args[1] == 176)
                CheckBand(page, in->summaryBand, rows - 1, op.args[1] - 4, in->detailBand);
    }
    return 0;
}

// The sample database and settings that let the example's pictures be read.
class BadgesExample : public ::testing::Test {
protected:
    // Runs once for both tests. The settings file must be written and the variable set before the
    // reload, or the picture folder would not be found. The folder is built from the current
    // directory, so the tests have to start where the examples directory is.
    static void SetUpTestSuite() {
        dir_ = BuildSampleDatabase("lv-render-badges");
        ASSERT_FALSE(dir_.empty());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the settings are read again.
        std::ofstream(dir_ + "/lorvantine.ini") << "[Lorvantine]\nPictureFolders=" << cwd << "/examples/pictures\n";
        const char* old = std::getenv("LORVANTINE_INI");
        // Remembers whether the variable existed at all, so that the teardown can tell an unset
        // variable from an empty one. The value is copied because the pointer from getenv may not
        // survive the setenv below.
        hadIni_ = old != nullptr;
        if (hadIni_) savedIni_ = old;
        setenv("LORVANTINE_INI", (dir_ + "/lorvantine.ini").c_str(), 1);
        shSettingsReload();
    }
    static void TearDownTestSuite() {
        if (hadIni_) {
            setenv("LORVANTINE_INI", savedIni_.c_str(), 1);
        } else {
            unsetenv("LORVANTINE_INI");
        }
        // Reloads once the variable is back, so that later suites in the same process do not keep
        // this suite's picture folder.
        shSettingsReload();
        RemoveSampleDatabase(dir_, {"lorvantine.ini"});
    }
    // Opens the badges example against the sample database and hands the loaded instance to the
    // check. Any result other than 0 fails the test and shows the message buffer.
    int Run(int (*check)(LXInstance*, void*, char*, size_t), void* context) {
        std::string source = ReadProjectFile("examples/employee_badges.lxs");
        EXPECT_FALSE(source.empty());
        std::string database = "sqlite:" + dir_ + "/sample.db";
        char message[512] = {};
        int rc = RunRetrievedReport(source.data(), source.size(), database.c_str(), nullptr, nullptr, 0, check, context,
                                    message, sizeof message);
        EXPECT_EQ(rc, 0) << message;
        return rc;
    }
    // Static because the suite's setup runs before any fixture object exists and both tests share
    // the result.
    static std::string dir_, savedIni_;
    static bool hadIni_;
};
std::string BadgesExample::dir_, BadgesExample::savedIni_;
bool BadgesExample::hadIni_ = false;

TEST_F(BadgesExample, EveryObjectIsDrawnWhereTheLayoutPutIt) {
    // Fixed font metrics for the position checks. The default configuration is put back after the
    // run, since the fallback test needs the real fonts.
    lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    // Filled across all pages and rows. The loop at the end is what catches a kind that was
    // skipped everywhere, since a skipped object raises no failure of its own.
    std::set<std::string> seen;
    Run(CheckEveryObject, &seen);
    lvGdiSetTestFont(TestFontConfig{});
    // Every kind of the example and every edit style was found drawn.
    for (const char* what : {"text", "compute", "picture compute", "edit", "ink edit", "drop-down list",
                             "drop-down report", "edit mask with spin", "edit mask with calendar", "check box",
                             "radio buttons", "button picture", "button file picture", "button caption", "line",
                             "rectangle", "round rectangle", "ellipse", "group box", "bitmap", "empty picture frame",
                             "graph", "table blob", "ink picture"})
        EXPECT_TRUE(seen.count(what) != 0) << what;
}

// With the real fonts: the runs of text that the selected font cannot show
// come from fallback fonts.
int CollectRuns(LXInstance* in, void* context, char*, size_t) {
    // The cast must name the same type as the vector the test passes to Run, as the compiler
    // cannot check it through the void pointer.
    auto* runs = static_cast<std::vector<std::pair<std::string, std::u16string>>*>(context);
    LayOutScreenPages(in, 0);
    for (const ScreenPage& page : ScreenPages(in)) {
        HDC dc = lvCreateRecordingDC(in->clientWidth, in->clientHeight, true);
        PaintScreenPage(in, dc, page);
        for (const LvDrawOp& op : lvDcRecordedOps(dc))
            if (op.name == "ShapedRun") runs->emplace_back(text16::ToUtf8(op.fontFace), op.text);
        // Only after the loop above has copied the face and text of each run.
        DeleteDC(dc);
    }
    return 0;
}

TEST_F(BadgesExample, TextsInOtherScriptsDrawFromFallbackFonts) {
    std::vector<std::pair<std::string, std::u16string>> runs;
    Run(CollectRuns, &runs);
    // A character and a family it must come from ("" any: shaped at all).
    struct Want {
        // Looked for inside a single run, so a text split over two fonts would not be found.
        std::u16string text;
        // Part of the font's face name, not the whole of it, so any face containing it will do.
        std::string family;
    };
    const Want wants[] = {
        {u"社員証", "CJK"},      // the title (a text)
        {u"田中", "CJK"},        // a badge name (a compute)
        {u"\U0001FAAA", "Emoji"},  // the title's emoji
        {u"\U0001F3A7", "Emoji"},  // a badge name's emoji
        {u"תגים", ""},           // Hebrew, right to left
        {u"حداد", ""},           // Arabic, joined and right to left
    };
    for (const Want& w : wants) {
        bool found = false;
        // The text and the family must match in the same run; the right text from one font and the
        // right family in another run do not add up to a pass.
        for (const auto& [family, text] : runs)
            if (text.find(w.text) != std::u16string::npos && family.find(w.family) != std::string::npos) found = true;
        EXPECT_TRUE(found) << text16::ToUtf8(w.text) << " from " << w.family;
    }
}

}  // namespace
