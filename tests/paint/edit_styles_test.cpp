// The edit-style presenters: where radio buttons go, the states and toggles
// of check boxes, the choice of radio entries by key and mouse, the items
// as the painter draws them on screen and on paper, and the drop-down
// arrow with its popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/aggregate_report.h"
#include "data/item_text.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/lorvantine.h"
#include "objects/column.h"
#include "paint/edit_style_parts.h"
#include "paint/edit_styles.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/row_layout.h"
#include "paint/band_regions.h"
#include "platform/shr/text16.h"
#include "platform/win/button_glyphs.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/message.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/window.h"

namespace {

TEST(RadioLayout, CellsRunDownEachColumnFirst) {
    struct Case {
        const char* name;
        int entries, columns, index;
        bool leftText;
        bool ok;
        RECT cell, glyph, label;
    };
    // A 200 x 60 item, line height 14, glyph 13.
    const Case cases[] = {
        {"5 in 2 columns: the third stays in the first column", 5, 2, 2, false, true,
         {0, 40, 100, 60}, {3, 43, 16, 56}, {19, 43, 100, 57}},
        {"5 in 2 columns: the fourth starts the second", 5, 2, 3, false, true,
         {100, 0, 200, 20}, {103, 3, 116, 16}, {119, 3, 200, 17}},
        {"3 in 3 columns, one row", 3, 3, 1, false, true, {66, 0, 132, 60}, {69, 23, 82, 36}, {85, 23, 132, 37}},
        {"text on the left: the button at the cell's end", 2, 2, 0, true, true,
         {0, 0, 100, 60}, {77, 23, 90, 36}, {0, 23, 74, 37}},
        {"one entry is no layout", 1, 1, 0, false, false, {}, {}, {}},
        {"no columns", 4, 0, 0, false, false, {}, {}, {}},
        {"more rows than pixels", 200, 1, 0, false, false, {}, {}, {}},
        {"an index past the entries", 4, 2, 4, false, false, {}, {}, {}},
    };
    const RECT item{0, 0, 200, 60};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadioCell cell{};
        ASSERT_EQ(RadioButtonCell(item, c.entries, c.columns, c.index, 14, 13, c.leftText, &cell), c.ok);
        if (!c.ok) continue;
        auto v = [](const RECT& r) { return std::vector<LONG>{r.left, r.top, r.right, r.bottom}; };
        EXPECT_EQ(v(cell.cell), v(c.cell));
        EXPECT_EQ(v(cell.glyph), v(c.glyph));
        EXPECT_EQ(v(cell.label), v(c.label));
    }
}

// A report with a check box (other value "?"), radio buttons in two columns,
// a one-entry radio column, a drop-down list drawn with its arrow and one
// whose list is always shown.
const std::u16string kStyles =
    u"release 10;\nlorvantine(units=1 processing=0 color=16777215)\ndetail(height=64)\n"
    u"table(column=(type=char(1) update=yes name=flag dbname=\"t.flag\")\n"
    u" column=(type=char(1) update=yes name=size dbname=\"t.size\" values=\"Small\tS/Medium\tM/Large\tL/Huge\tH/Tiny\tT\")\n"
    u" column=(type=char(1) update=yes name=one dbname=\"t.one\" values=\"Only\tO\")\n"
    u" column=(type=long update=yes name=dept dbname=\"t.dept\" values=\"Sales\t20/Research\t50\")\n"
    u" column=(type=long update=yes name=open dbname=\"t.open\" values=\"Sales\t20/Research\t50\"))\n"
    u"column(band=detail id=1 x=\"2\" y=\"2\" height=\"16\" width=\"90\" checkbox.text=\"Flag\" checkbox.on=\"Y\" "
    u"checkbox.off=\"N\" checkbox.other=\"?\" checkbox.threed=yes tabsequence=10)\n"
    u"column(band=detail id=2 x=\"100\" y=\"2\" height=\"48\" width=\"200\" radiobuttons.columns=2 "
    u"radiobuttons.threed=yes tabsequence=20)\n"
    u"column(band=detail id=3 x=\"310\" y=\"2\" height=\"16\" width=\"80\" radiobuttons.columns=1 tabsequence=30)\n"
    u"column(band=detail id=4 x=\"2\" y=\"40\" height=\"20\" width=\"90\" ddlb.useasborder=yes tabsequence=40)\n"
    u"column(band=detail id=5 x=\"310\" y=\"40\" height=\"20\" width=\"80\" ddlb.useasborder=yes ddlb.showlist=yes "
    u"tabsequence=50)\n";

class EditStyles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(report_.instance, nullptr);
        in_ = report_.instance;
        in_->screenPixelsPerInchX = in_->screenPixelsPerInchY = 96;
        in_->pixelsPerInchX = in_->pixelsPerInchY = 96;
        in_->clientWidth = 400;
        in_->clientHeight = 200;
        LXRegion(in_).Layout(400, 200);
        ComputeRowLayout(in_, true);
        UpdateVisibleRowRange(in_);
        lvGdiSetTestFont(TestFontConfig{true, 7, 13, 10, 0});
    }
    void TearDown() override {
        lvGdiSetTestFont(TestFontConfig{});
        if (in_ != nullptr) in_->SetFlag2(lxFlag2Printing, false);
    }
    ColumnDefinition* Column(int id) {
        return static_cast<ColumnDefinition*>(in_->tableData->columns[id].object);
    }
    std::vector<LvDrawOp> Paint() {
        HDC dc = lvCreateRecordingDC(400, 200, false);
        PaintRecord paint;
        paint.dc = dc;
        LXPainter painter(in_, &paint);
        in_->root->Accept(&painter);
        std::vector<LvDrawOp> ops = lvDcRecordedOps(dc);
        DeleteDC(dc);
        return ops;
    }
    // Makes the item of the column in row 0 the current item.
    void Current(int column) {
        in_->tableData->currentRow = 0;
        in_->tableData->currentColumn = column;
    }
    std::string Value(int column) { return text16::ToUtf8(ItemValueText(in_, 0, column)); }

    InlineRowsReport report_{kStyles, {{u"Y", u"L", u"O", u"50", u"20"}}};
    LXInstance* in_ = nullptr;
};

TEST_F(EditStyles, CheckBoxStatesAndToggles) {
    ColumnDefinition* flag = Column(1);
    struct Case {
        const char16_t* value;
        int state;
        const char16_t* next;
    };
    const Case cases[] = {
        {u"Y", checkBoxChecked, u"N"},  {u"N", checkBoxUnchecked, u"?"}, {u"?", checkBoxThird, u"Y"},
        {u"y", checkBoxUnchecked, u"Y"},  // exact comparisons: an unknown value with an off value is unchecked
        {u"null!", checkBoxUnchecked, u"Y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckBoxStyle::StateOf(flag, c.value), c.state) << text16::ToUtf8(c.value);
        EXPECT_EQ(std::u16string(CheckBoxStyle::NextValue(flag, c.value)), c.next) << text16::ToUtf8(c.value);
    }
    // Without an other value, off goes back to on; without an off value an
    // unknown value is drawn checked.
    auto* s = static_cast<CheckboxSettings*>(flag->styleSettings);
    uint32_t saved = flag->editStyle;
    flag->editStyle &= ~checkBoxOther;
    EXPECT_EQ(std::u16string(CheckBoxStyle::NextValue(flag, u"N")), u"Y");
    char16_t* off = s->off;
    s->off = nullptr;
    EXPECT_EQ(CheckBoxStyle::StateOf(flag, u"x"), checkBoxChecked);
    s->off = off;
    flag->editStyle = saved;
}

TEST_F(EditStyles, ToggleRunsOnOffOtherOnThroughTheCurrentItem) {
    Current(1);
    CheckBoxStyle* box = in_->root->checkBoxStyle;
    ASSERT_NE(box, nullptr);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        box->Toggle(-1, -1);
        seen.push_back(Value(1));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"N", "?", "Y"}));
    // A click outside the item changes nothing; read-only reports take no input.
    box->Toggle(1000, 1000);
    EXPECT_EQ(Value(1), "Y");
    in_->SetFlag2(lxFlag2ReadOnly, true);
    box->Toggle(-1, -1);
    in_->SetFlag2(lxFlag2ReadOnly, false);
    EXPECT_EQ(Value(1), "Y");
}

TEST_F(EditStyles, RadioEntriesByKeyAndMouse) {
    Current(2);
    RadioButtonStyle* radio = in_->root->radioButtonStyle;
    ASSERT_NE(radio, nullptr);
    struct Step {
        int32_t x, y;
        const char* value;
    };
    // Entries S M L H T; two columns of three rows in a 200 x 48 item at
    // (100, 2): cells 100 wide and 16 high.
    const Step steps[] = {
        {-1, -1, "M"},   // previous
        {-2, -2, "L"},   // next
        {-3, 4, "T"},    // by number
        {-2, -2, "T"},   // next on the last does nothing
        {-3, 0, "S"},
        {-1, -1, "S"},   // previous on the first does nothing
        {-3, 9, "S"},    // a number past the entries does nothing
        {150, 20, "M"},  // the point: first column, second row
        {250, 36, "M"},  // second column, third row: an empty cell changes nothing
        {250, 4, "H"},   // second column, first row
    };
    for (const Step& s : steps) {
        radio->Input(s.x, s.y);
        EXPECT_EQ(Value(2), s.value) << s.x << ", " << s.y;
    }
    // A one-entry code table takes no input.
    Current(3);
    radio->Input(-2, -2);
    EXPECT_EQ(Value(3), "O");
}

// Counts what the painter drew for the check box and the radio buttons:
// glyph bitmaps, squares and check marks, ellipses.
struct Figures {
    int glyphs = 0, squares = 0, marks = 0, ellipses = 0;
    LONG labelTop = -1;  // of the check box label
    std::vector<std::u16string> labels;
};

Figures Count(const std::vector<LvDrawOp>& ops) {
    Figures f;
    for (const LvDrawOp& op : ops) {
        if (op.name == "TransparentBlt") ++f.glyphs;
        if (op.name == "Ellipse") ++f.ellipses;
        if (op.name == "Rectangle" && op.args[0] == 2 && op.args[2] == 15) ++f.squares;
        if (op.name == "DrawTextW" && op.text == u"\u2714") {
            ++f.marks;
            EXPECT_EQ(op.fontFace, u"Wingdings");
        }
        if (op.name == "DrawTextW" && op.text == u"Flag") f.labelTop = op.args[1];
        if (op.name == "DrawTextW") f.labels.push_back(op.text);
        EXPECT_NE(op.text, u"Only");  // a one-entry radio column draws nothing
    }
    return f;
}

TEST_F(EditStyles, ScreenItemsUseTheGlyphsAndPaperThePlainFigures) {
    // 3-D items on screen: the glyph bitmaps, the check box's at the item's
    // top left with its label one and a half glyphs on.
    std::vector<LvDrawOp> screen = Paint();
    Figures f = Count(screen);
    EXPECT_EQ(f.glyphs, 1 + 5);
    EXPECT_EQ(f.squares + f.ellipses + f.marks, 0);
    for (const LvDrawOp& op : screen) {
        if (op.name == "TransparentBlt") {
            EXPECT_EQ((std::vector<int>{op.args[0], op.args[1]}), (std::vector<int>{2, f.labelTop}));
            break;
        }
    }
    const int glyph = shGetButtonGlyphSize();
    for (const LvDrawOp& op : screen) {
        if (op.text == u"Flag") {
            EXPECT_EQ(op.args[0], 2 + glyph + glyph / 2);
        }
    }
    for (const char16_t* l : {u"Small", u"Medium", u"Large", u"Huge", u"Tiny"})
        EXPECT_NE(std::find(f.labels.begin(), f.labels.end(), l), f.labels.end()) << text16::ToUtf8(l);

    // On paper: a square a line high with the symbol font's check mark, and
    // ellipses (the chosen entry with its dot).
    in_->SetFlag2(lxFlag2Printing, true);
    f = Count(Paint());
    in_->SetFlag2(lxFlag2Printing, false);
    EXPECT_EQ(f.glyphs, 0);
    EXPECT_EQ(f.squares, 1);
    EXPECT_EQ(f.marks, 1);
    EXPECT_EQ(f.ellipses, 5 + 1);

    // Items scaled to the font without the 3-D look are plain on screen too.
    Column(1)->editStyle &= ~checkBoxThreeD;
    Column(2)->editStyle &= ~radioThreeD;
    f = Count(Paint());
    EXPECT_EQ(f.glyphs, 0);
    EXPECT_EQ(f.squares + f.marks, 2);
    EXPECT_EQ(f.ellipses, 5 + 1);
}

TEST_F(EditStyles, DropDownArrowBesideTheTextUnlessTheListIsShown) {
    std::vector<LvDrawOp> ops = Paint();
    // The list drawn with its border: the text "Research" left of the arrow
    // button, whose glyph is filled with the button face; the shown list
    // has no arrow.
    DropDownStyle measure(in_->root);
    DropDownMeasure m = measure.MeasureArrow(RECT{1, 39, 93, 61});
    int faces = 0;
    bool text = false, open = false;
    for (const LvDrawOp& op : ops) {
        if (op.name == "FillRect" && op.brushColor == GetSysColor(COLOR_BTNFACE)) {
            ++faces;
            EXPECT_EQ(op.args[2] - op.args[0], m.glyph.cx);
            EXPECT_GT(op.args[0], 2);
            EXPECT_LE(op.args[2], 93);
        }
        if (op.name == "DrawTextW" && op.text == u"Research") {
            text = true;
            EXPECT_EQ(op.args[0], 2);
            EXPECT_LE(op.args[2], 92 - m.button.cx);
        }
        if (op.name == "DrawTextW" && op.text == u"Sales") {
            open = true;
            EXPECT_EQ(op.args[2], 390);  // the whole item
        }
    }
    EXPECT_EQ(faces, 1);
    EXPECT_TRUE(text);
    EXPECT_TRUE(open);
}

TEST_F(EditStyles, ArrowMeasuresFollowTheItemAndTheZoom) {
    DropDownStyle dd(in_->root);
    struct Case {
        int itemHeight;
        int16_t zoom;
        LONG buttonWidth, insetY, glyphHeight;
    };
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const Case cases[] = {
        {4, 100, bar, 0, 2},     // two pixels of button: no inset
        {6, 100, bar, 1, 2},     // four: one pixel
        {22, 100, bar, 2, 16},   // the usual two
        {22, 200, 2 * bar, 4, 12},
        {8, 200, 2 * bar, 2, 2},  // the zoomed inset would leave nothing: (h - 1) / 2
    };
    for (const Case& c : cases) {
        in_->zoom = c.zoom;
        DropDownMeasure m = dd.MeasureArrow(RECT{0, 0, 100, c.itemHeight});
        EXPECT_EQ(m.button.cx, c.buttonWidth) << c.itemHeight << " at " << c.zoom;
        EXPECT_EQ(m.insets.cy, c.insetY) << c.itemHeight << " at " << c.zoom;
        EXPECT_EQ(m.glyph.cy, c.glyphHeight) << c.itemHeight << " at " << c.zoom;
    }
    in_->zoom = 100;
}

TEST_F(EditStyles, PopupOpensBelowOrAboveAndStaysOnScreen) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"lvTestPopup";
    RegisterClassW(&wc);
    HWND popup = CreateWindowExW(0, u"lvTestPopup", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    DropDownStyle dd(in_->root);
    struct Case {
        RECT item;
        int height, percent;
        RECT expected;
    };
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    const Case cases[] = {
        {{100, 100, 200, 120}, 80, 0, {99, 120, 201, 201}},                   // below
        {{100, sh - 30, 200, sh - 10}, 80, 0, {99, sh - 111, 201, sh - 30}},  // above: no room below
        {{sw - 120, 100, sw - 20, 120}, 80, 150, {sw - 153, 120, sw, 201}},   // wider, moved left
    };
    for (const Case& c : cases) {
        dd.PositionList(popup, c.item, c.height, 0, c.percent, false);
        RECT r{};
        GetWindowRect(popup, &r);
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
    }
    DestroyWindow(popup);
}

}  // namespace
