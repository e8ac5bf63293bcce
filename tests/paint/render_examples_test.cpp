// Rendering each example report from the sample database: on every screen
// page the drawing calls (recording device context) put each row's items,
// the group headers and the header band's texts where the layout placed
// them, inside their areas of the page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/buffer.h"
#include "data/group_compute.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/group.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "host/render_pages.h"
#include "core/units.h"
#include "objects/column.h"
#include "objects/gob.h"
#include "objects/gob_common.h"
#include "objects/text.h"
#include "paint/column_value.h"
#include "paint/edit_style_parts.h"
#include "paint/edit_styles.h"
#include "paint/report_geometry.h"
#include "paint/sample_database.h"
#include "platform/win/button_glyphs.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"

namespace {

// One example report and what it needs to run. The test reads the file and hands its source to
// RunRetrievedReport with the arguments, where argNames[i] goes with argValues[i], so both vectors
// must have the same length. A pointer to the same record travels on as the context of CheckPages,
// which checks minRows and then looks for each page's texts among the recorded drawing calls.
struct Example {
    const char* file;
    std::vector<const char*> argNames;
    std::vector<const char*> argValues;
    int minRows;  // rows the sample database gives at least
};

// The text an object shows for the row (empty: nothing to find), and where
// its text box begins relative to the object's top-left corner: check boxes
// show their label beside the box, radio buttons the chosen entry's label in
// its cell, code-table columns the display text, edit masks the masked value.
std::u16string ShownText(LXInstance* in, GobDefinition* o, int32_t row, POINT* offset = nullptr) {
    // Computes and expressions are evaluated for the table's current row, and FormatComputeValue
    // is given no row, so the row is set first. It stays set after the return.
    in->tableData->currentRow = row;
    if (offset != nullptr) *offset = POINT{0, 0};
    switch (o->kind) {
    case gobColumn: {
        auto* c = static_cast<ColumnDefinition*>(o);
        // A column can show a row further down than the one its detail starts at: with rowInDetail
        // 2, the detail at row 10 shows the item of row 12.
        int32_t itemRow = row + c->rowInDetail;
        const int glyph = shGetButtonGlyphSize();
        switch (c->editStyle & colStyleMask) {
        case colStyleCheckbox: {
            auto* s = static_cast<const CheckboxSettings*>(c->styleSettings);
            // The label starts one and a half glyph widths in, in whole pixels: a glyph of 13
            // gives 13 + 6 = 19.
            if (offset != nullptr) *offset = POINT{glyph + glyph / 2, 0};
            return s != nullptr && s->text != nullptr ? s->text : u"";
        }
        case colStyleRadioButtons: {
            std::vector<CodeTableEntry> entries = CodeTableEntries(in, c->column);
            int chosen = RadioButtonStyle::SelectedEntry(entries, ItemValueText(in, itemRow, c->column));
            // The object's rectangle is put at the origin, so the label position taken from the
            // cell is already relative to the object's corner, as offset requires.
            RECT item{0, 0, ObjectWidth(in, o), ObjectHeight(in, o, nullptr, row, false)};
            RadioCell cell;
            if (chosen < 0 || !RadioButtonCell(item, int(entries.size()), c->limit, chosen, 13, glyph, false, &cell))
                return {};
            // Reached with a chosen entry and a filled cell; a value matching no entry has
            // returned empty text above, before chosen could index the entries.
            if (offset != nullptr) *offset = POINT{cell.label.left, cell.label.top};
            return entries[chosen].display;
        }
        case colStyleDdlb: return CodeTableShownText(in, itemRow, c->column);
        case colStyleEditMask: return FormatColumnValue(in, c, itemRow);
        default: return GetItemDisplayText(in, bufferPrimary, itemRow, c->column);
        }
    }
    case gobCompute: {
        char16_t* t = FormatComputeValue(in, o, nullptr);
        std::u16string s = t != nullptr ? t : u"";
        // The formatted text belongs to the instance's pool, so it is freed here, after s has
        // taken its copy.
        if (t != nullptr) shPoolFree(in->pool, t);
        return s;
    }
    case gobText:
        return GobValueText(in, static_cast<TextDefinition*>(o)->text, row);
    default:
        return {};
    }
}

struct PageCheck {
    LXInstance* in;
    std::vector<LvDrawOp> ops;
    int page;
    // Expected texts that were seen on this page, which CheckPages adds up over the pages.
    int found = 0;

    // The object's text drawn with its top-left corner at (x, y).
    void ExpectAt(GobDefinition* o, int32_t row, int32_t x, int32_t y, int32_t areaTop, int32_t areaBottom,
                  const char* what) {
        // The comma sets the current row before the visible expression is evaluated, because its
        // result can differ from row to row. An object without an expression counts as visible.
        if (o->visible != nullptr && (in->tableData->currentRow = row, EvalAttrLong(in, o->visible) == 0)) return;
        POINT offset{0, 0};
        std::u16string text = ShownText(in, o, row, &offset);
        x += offset.x;
        y += offset.y;
        // Blank text is neither searched for nor counted, so an empty item cannot fail the page.
        if (IsBlankText(text.c_str())) return;
        bool seen = false;
        for (const LvDrawOp& op : ops) {
            // The arguments are read as left, top, right and bottom, so a call with fewer than
            // four is passed over before it is indexed.
            if (op.text != text || op.args.size() < 4) continue;
            // The same text may be drawn for several rows, so the position must match exactly
            // before the area limits are applied to the call.
            if (op.args[0] == x && op.args[1] == y) {
                seen = true;
                EXPECT_GE(op.args[1], areaTop) << what << " '" << text16::ToUtf8(text) << "' page " << page;
                EXPECT_LE(op.args[3], areaBottom) << what << " '" << text16::ToUtf8(text) << "' page " << page;
            }
        }
        EXPECT_TRUE(seen) << what << " '" << text16::ToUtf8(text) << "' of row " << row << " not drawn at (" << x
                          << ", " << y << ") on page " << page;
        // Counts the object once, even if several calls drew the same text at the same place.
        found += seen ? 1 : 0;
    }
};

// Runs as the callback of RunRetrievedReport. Fatal gtest assertions need a function returning
// void, so the checks here are non-fatal and the return value stays 0; a misplaced text fails the
// test through gtest, not through rc.
int CheckPages(LXInstance* in, void* context, char*, size_t) {
    auto* example = static_cast<const Example*>(context);
    TableData* t = in->tableData;
    int32_t rows = GetRowCount(t, bufferPrimary);
    EXPECT_GE(rows, example->minRows) << example->file;
    // The layout must come first: the page list and the row geometry read below are its results.
    LayOutScreenPages(in, 0);
    std::vector<ScreenPage> pages = ScreenPages(in);
    BandDefinition* detail = in->detailBand;
    int drawn = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        int32_t first = pages[p].firstRow;
        // lastRow is inclusive and end is not: a page of rows 20 to 39 gives first 20 and end 40.
        int32_t end = pages[p].lastRow + 1;
        HDC dc = lvCreateRecordingDC(in->clientWidth, in->clientHeight, false);
        PaintScreenPage(in, dc, pages[p]);
        // The check holds its own vector of the recorded calls, so the device context can be
        // deleted before they are searched. Pages are numbered from 1 in messages.
        PageCheck check{in, lvDcRecordedOps(dc), int(p + 1)};
        DeleteDC(dc);
        // The header band's texts in place on every page.
        for (BandDefinition* b = in->headerBands; b != nullptr; b = b->next)
            for (GobDefinition* o = b->firstGob; o != nullptr; o = o->next)
                if (o->kind == gobText)
                    check.ExpectAt(o, first, ObjectX(in, o), ObjectYToWindow(in, b, ObjectY(in, o), true),
                                   b->windowTop, b->windowBottom, "header");
        int32_t areaTop = detail->windowTop;
        int32_t areaBottom = detail->windowBottom;
        for (int32_t r = first; r < end; ++r) {
            const RowGeometry* g = RowGeometryOf(t->primaryBuffer->rows[r], t->geometrySlot);
            if (g == nullptr) {
                ADD_FAILURE() << "row " << r << " has no geometry";
                continue;
            }
            // The group headers: where a group starts, and repeated at the
            // top of a page that begins inside a group.
            auto* brk = static_cast<GroupBreakRecord*>(g->groupBreaks);
            // Row 0 is left out because its headers come from its own break record. On a later
            // page, say one starting at row 23, the headers of all groups are expected again.
            bool repeated = r == first && r != 0 && in->groups != nullptr;
            if (repeated || (brk != nullptr && brk->firstBegins != nullptr)) {
                // Repeated headers stack from the top of the detail area.
                int32_t top = repeated ? areaTop : ObjectYToWindow(in, detail, brk->headerY, true);
                bool started = repeated;
                for (GroupDefinition* grp = in->groups; grp != nullptr; grp = grp->next) {
                    // Groups ahead of the first one that begins are skipped. If the second of
                    // three groups begins at a row, the headers of the second and third are
                    // expected there.
                    if (grp == (brk != nullptr ? brk->firstBegins : nullptr)) started = true;
                    if (!started || grp->header == nullptr) continue;
                    for (GobDefinition* o = grp->header->firstGob; o != nullptr; o = o->next)
                        check.ExpectAt(o, r, ObjectX(in, o), top + ObjectY(in, o), areaTop, areaBottom,
                                       "group header");
                    // The next header stands directly below this one. A group without a header was
                    // skipped above and takes no height.
                    top += UnitsToPixelsY(in, grp->header->height);
                }
            }
            for (GobDefinition* o = detail->firstGob; o != nullptr; o = o->next)
                check.ExpectAt(o, r, ObjectX(in, o), ObjectYToWindow(in, detail, g->y + ObjectY(in, o), true),
                               areaTop, areaBottom, "row");
        }
        drawn += check.found;
    }
    // Blank and hidden objects are skipped silently, so this total catches a run in which hardly
    // anything was compared: 10 rows need at least 11 texts found.
    EXPECT_GT(drawn, rows) << example->file;  // at least one text a row was found
    return 0;
}

// The sample database is built once for the suite and shared by all examples, then removed after
// the last one.
class RenderExample : public ::testing::TestWithParam<Example> {
protected:
    static void SetUpTestSuite() { dir_ = BuildSampleDatabase("lv-render-examples"); }
    static void TearDownTestSuite() { RemoveSampleDatabase(dir_); }
    static std::string dir_;
};
std::string RenderExample::dir_;

TEST_P(RenderExample, EveryPageDrawsTheTextsWhereTheLayoutPutThem) {
    const Example& e = GetParam();
    std::string source = ReadProjectFile(std::string("examples/") + e.file);
    ASSERT_FALSE(source.empty()) << e.file;
    // The test font is process-wide, so it is set before the report is laid out and drawn, and
    // reset below. No fatal assertion stands between the two calls that could skip the reset.
    lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    std::string database = "sqlite:" + dir_ + "/sample.db";
    char message[512] = {};
    // One count serves both argument arrays. The const_cast is needed for the untyped context
    // pointer; CheckPages turns it back into a const Example.
    int rc = RunRetrievedReport(source.data(), source.size(), database.c_str(), e.argNames.data(),
                                e.argValues.data(), e.argNames.size(), CheckPages, const_cast<Example*>(&e), message,
                                sizeof message);
    lvGdiSetTestFont(TestFontConfig{});
    EXPECT_EQ(rc, 0) << e.file << ": " << message;
}

INSTANTIATE_TEST_SUITE_P(Examples, RenderExample,
                         ::testing::Values(Example{"employee_list.lxs", {}, {}, 10},
                                           Example{"salary_by_department.lxs", {}, {}, 10},
                                           Example{"orders_by_employee.lxs", {"since"}, {"2024-01-01 00:00:00"}, 10},
                                           Example{"employee_form.lxs", {"emp"}, {"301"}, 1}));

}  // namespace
