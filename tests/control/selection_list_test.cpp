// The object selection: its text read and written back (valid texts,
// ranges, unknown names and malformed texts refused with the old selection
// kept), merging and ordering, Modify and Describe of SELECTED and
// SELECTED.DATA, copying, destroyed objects, painting and mouse gestures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/band_regions.h"
#include "control/selection_gestures.h"
#include "definition/selection_list.h"
#include "data/aggregate_report.h"
#include "data/buffer.h"
#include "data/row_geometry.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/lorvantine.h"
#include "definition/request_text.h"
#include "objects/gob.h"
#include "paint/paint_record.h"
#include "paint/painter.h"
#include "paint/row_layout.h"
#include "platform/shr/hash.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/gdi_config.h"
#include "platform/win/input.h"
#include "platform/win/winconst.h"

namespace {

const std::string kLongName(41, 'n');
const std::string kTooLongName(42, 'n');

std::u16string ReportSource() {
    return text16::FromUtf8(
        "release 10;\nlorvantine(units=1 processing=0)\nheader(height=10)\ndetail(height=10)\n"
        "table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\"))\n"
        "column(band=detail id=1 x=\"0\" y=\"0\" width=\"30\" height=\"10\" name=a tabsequence=20)\n"
        "column(band=detail id=2 x=\"40\" y=\"0\" width=\"30\" height=\"10\" name=b tabsequence=10)\n"
        "compute(band=detail x=\"80\" y=\"0\" width=\"30\" height=\"10\" expression=\"b * 2\" name=c)\n"
        "text(band=detail x=\"120\" y=\"0\" width=\"30\" height=\"10\" text=\"t\" name=t)\n"
        "text(band=header x=\"0\" y=\"0\" width=\"30\" height=\"10\" text=\"h\" name=" +
        kLongName + ")\n" + "text(band=header x=\"40\" y=\"0\" width=\"30\" height=\"10\" text=\"h\" name=" +
        kTooLongName + ")\n");
}

// Six rows: a = r1..r6, b = 1..6.
class SelectionTest : public ::testing::Test {
protected:
    SelectionTest()
        : report_(ReportSource(), {{u"r1", u"1"}, {u"r2", u"2"}, {u"r3", u"3"}, {u"r4", u"4"}, {u"r5", u"5"},
                                   {u"r6", u"6"}}),
          in_(report_.instance) {}

    std::string Text() const { return text16::ToUtf8(GetSelectionListText(in_)); }
    int Set(const std::string& text) { return SetSelectionListText(in_, text16::FromUtf8(text).c_str()); }
    GobDefinition* Object(const char16_t* name) const {
        auto* gob = static_cast<LXGob*>(shHashFind(in_->root->objectNames, name));
        return gob != nullptr ? gob->definition : nullptr;
    }

    InlineRowsReport report_;
    LXInstance* in_;
};

TEST_F(SelectionTest, TextsReadAndWrittenBack) {
    ASSERT_NE(in_, nullptr);
    struct Case {
        std::string text;
        std::string written;  // the selection afterwards
    } cases[] = {
        // Two ranges; the columns of a range in tab order (b before a; the
        // computed field, without a tab position, first).
        {"2/4/a/b;6/6/c", "2/4/b/a;6/6/c"},
        {"2/4/a/c", "2/4/c/a"},
        // The rows keep the order they were given in; names read without
        // regard to case; spaces before a range are skipped.
        {"  3/2/A", "3/2/a"},
        // An object named twice in a range is listed once; ranges over the
        // same rows become one.
        {"1/2/a/a", "1/2/a"},
        {"1/2/a;2/1/b", "1/2/b/a"},
        {"1/1/a;5/6/b;1/1/c", "1/1/c/a;5/6/b"},
        // Any named object; a name of 41 characters.
        {"1/1/t", "1/1/t"},
        {"1/1/" + kLongName, "1/1/" + kLongName},
        // An empty text clears.
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Set("1/1/b"), 1);
        EXPECT_EQ(Set(c.text), 1);
        EXPECT_EQ(Text(), c.written);
        // What is written reads back to the same selection.
        if (!c.written.empty()) {
            EXPECT_EQ(Set(c.written), 1);
            EXPECT_EQ(Text(), c.written);
        }
    }
}

TEST_F(SelectionTest, RefusedTextsKeepTheOldSelection) {
    ASSERT_NE(in_, nullptr);
    const char* refused[] = {
        "1/2/zz", "1/6/a$",          // unknown names
        "1/2/a/zz",                  // one unknown name among known ones
        "0/1/a", "1/0/a",            // rows count from 1
        "1/7/a", "7/1/a",            // six rows
        "1/2",                       // rows without an object
        "1/2/", "1/2/a/",            // "/" not followed by a name
        "1/2/a;", "1/2/a;x/1/a",     // ";" not followed by a row
        "1/2/a//b", "1/2/a b", "1/2/a-b", "1/2/1a", "1/2/_a",
        "a/1/a", "/1/a", "1//a", "1/2;3/4/a",
        "1234567890123/1/a",         // more than 12 digits
        "1/1/a;3",                   // a row number cut short at the end
        "1 2/3/a",                   // a space inside a row number
        "1/2/a;2/3/b\n",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        ASSERT_EQ(Set("2/3/a;5/5/c"), 1);
        EXPECT_EQ(Set(text), 0);
        EXPECT_EQ(Text(), "2/3/a;5/5/c");
    }
    // A name of more than 41 characters is refused even when an object has it.
    ASSERT_NE(Object(text16::FromUtf8(kTooLongName).c_str()), nullptr);
    EXPECT_EQ(Set("1/1/" + kTooLongName), 0);
    EXPECT_EQ(Text(), "2/3/a;5/5/c");
    // With no selection before, a refused text leaves none.
    ASSERT_EQ(Set(""), 1);
    EXPECT_EQ(Set("1/2/zz"), 0);
    EXPECT_EQ(in_->selection, nullptr);
}

TEST_F(SelectionTest, MarksOnlyTheSelectedItems) {
    ASSERT_NE(in_, nullptr);
    ASSERT_EQ(Set("2/4/a/b;6/6/c"), 1);
    GobDefinition* a = Object(u"a");
    GobDefinition* b = Object(u"b");
    GobDefinition* c = Object(u"c");
    std::string seen;
    for (int32_t row = 0; row < 6; ++row) {
        for (GobDefinition* o : {a, b, c}) seen += IsObjectSelected(in_, o, row) ? "x" : ".";
        seen += " ";
    }
    EXPECT_EQ(seen, "... xx. xx. xx. ... ..x ");
}

TEST_F(SelectionTest, CopiesTheSelectedItemsAsTabSeparatedRows) {
    ASSERT_NE(in_, nullptr);
    EXPECT_EQ(text16::ToUtf8(CopySelectionText(in_)), "");
    ASSERT_EQ(Set("2/3/a/c"), 1);
    EXPECT_EQ(text16::ToUtf8(CopySelectionText(in_)), "4\tr2\r\n6\tr3");
    // Ranges follow one another; each range from its lower row.
    ASSERT_EQ(Set("3/2/b;5/5/a"), 1);
    EXPECT_EQ(text16::ToUtf8(CopySelectionText(in_)), "2\r\n3\r\nr5");
}

TEST_F(SelectionTest, ModifyAndDescribeOfTheReport) {
    ASSERT_NE(in_, nullptr);
    EXPECT_EQ(Modify(in_, u"lorvantine.selected='2/4/a/b;6/6/c'"), "");
    EXPECT_EQ(Describe(in_, u"lorvantine.selected"), "2/4/b/a;6/6/c");
    EXPECT_EQ(Describe(in_, u"lorvantine.selected.data"), "2\tr2\r\n3\tr3\r\n4\tr4\r\n12");
    // A refused text fails the request and keeps the selection.
    EXPECT_NE(Modify(in_, u"lorvantine.selected='2/4/nothing'"), "");
    EXPECT_EQ(Describe(in_, u"lorvantine.selected"), "2/4/b/a;6/6/c");
    // An unnamed column is written by its number counted from 0.
    GobDefinition* a = Object(u"a");
    char16_t* name = a->name;
    a->name = nullptr;
    EXPECT_EQ(Describe(in_, u"lorvantine.selected"), "2/4/b/#0;6/6/c");
    a->name = name;
    // An empty text clears.
    EXPECT_EQ(Modify(in_, u"lorvantine.selected=''"), "");
    EXPECT_EQ(Describe(in_, u"lorvantine.selected"), "");
    EXPECT_EQ(Describe(in_, u"lorvantine.selected.data"), "");
}

TEST_F(SelectionTest, ADestroyedObjectLeavesTheSelection) {
    ASSERT_NE(in_, nullptr);
    ASSERT_EQ(Set("1/2/a/c;4/4/c"), 1);
    EXPECT_EQ(Modify(in_, u"destroy c"), "");
    EXPECT_EQ(Text(), "1/2/a");
    EXPECT_EQ(text16::ToUtf8(CopySelectionText(in_)), "r1\r\nr2");
    EXPECT_EQ(Modify(in_, u"destroy a"), "");
    EXPECT_EQ(in_->selection, nullptr);
    EXPECT_EQ(Text(), "");
}

TEST_F(SelectionTest, RowsThatWentAreNotCopied) {
    ASSERT_NE(in_, nullptr);
    ASSERT_EQ(Set("5/6/a"), 1);
    TableData* t = in_->tableData;
    SetRowCount(t, bufferPrimary, 5);  // the last row left the buffer
    EXPECT_EQ(text16::ToUtf8(CopySelectionText(in_)), "r5");
    SetRowCount(t, bufferPrimary, 6);
}

// A 96-dpi screen view laid out; the detail area starts below the header.
void ScreenView(LXInstance* in) {
    in->screenPixelsPerInchX = in->screenPixelsPerInchY = 96;
    in->pixelsPerInchX = in->pixelsPerInchY = 96;
    in->clientWidth = 200;
    in->clientHeight = 100;
    in->layoutWidth = 200;
    in->layoutHeight = 100;
    LXRegion(in).Layout(200, 100);
    ComputeRowLayout(in, true);
    UpdateVisibleRowRange(in);
}

TEST_F(SelectionTest, SelectedItemsArePaintedWhiteOnBlack) {
    ASSERT_NE(in_, nullptr);
    ScreenView(in_);
    ASSERT_EQ(Set("2/2/b"), 1);
    HDC dc = lvCreateRecordingDC(200, 100, false);
    PaintRecord paint;
    paint.dc = dc;
    LXPainter painter(in_, &paint);
    in_->root->Accept(&painter);
    // Texts drawn in white or on a black fill.
    std::vector<std::string> marked;
    bool onBlack = false;
    for (const LvDrawOp& op : lvDcRecordedOps(dc)) {
        if (op.name == "FillRect" || op.name == "PatBlt") onBlack = op.brushColor == 0;
        if (op.name != "DrawTextW") continue;
        std::string text(op.text.begin(), op.text.end());
        if (op.textColor == 0xFFFFFF || onBlack) {
            marked.push_back(text + (onBlack ? " on black" : "") + (op.textColor == 0xFFFFFF ? " white" : ""));
        }
        onBlack = false;
    }
    DeleteDC(dc);
    EXPECT_EQ(marked, std::vector<std::string>{"2 on black white"});
}

class KeysDown {
public:
    explicit KeysDown(std::initializer_list<int> keys) {
        GetKeyboardState(saved_);
        BYTE state[256];
        GetKeyboardState(state);
        for (int k : keys) state[k] = 0x80;
        SetKeyboardState(state);
    }
    ~KeysDown() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

TEST_F(SelectionTest, MouseGestures) {
    ASSERT_NE(in_, nullptr);
    ScreenView(in_);
    const int32_t top = in_->detailBand->windowTop;  // rows are 10 pixels from here
    // Press at the first point, move to the second (none for a click),
    // release, with the keys given held down; the selection afterwards.
    auto gesture = [&](int x0, int y0, int x1, int y1, std::initializer_list<int> keys = {}) {
        KeysDown down(keys);
        StartSelection(in_, x0, top + y0);
        if (x1 >= 0) ExtendSelection(in_, x1, top + y1);
        EndSelection(in_);
        return Text();
    };
    // A drag from row 2 in a to row 3 in b selects both columns over both rows.
    EXPECT_EQ(gesture(5, 15, 45, 25), "2/3/b/a");
    // A click without a drag selects nothing, also on an item.
    EXPECT_EQ(gesture(5, 15, -1, -1), "");
    EXPECT_EQ(gesture(85, 5, -1, -1), "");
    // A small drag over the computed field; Ctrl adds a range, Shift
    // extends the last one.
    EXPECT_EQ(gesture(85, 5, 86, 6), "1/1/c");
    EXPECT_EQ(gesture(45, 45, 46, 46, {VK_CONTROL}), "1/1/c;5/5/b");
    EXPECT_EQ(gesture(5, 55, -1, -1, {VK_SHIFT}), "1/1/c;5/6/b/a");
    // Text objects are never taken by a drag.
    EXPECT_EQ(gesture(115, 5, 140, 8), "");
}

}  // namespace
