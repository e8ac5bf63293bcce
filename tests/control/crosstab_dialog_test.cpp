// The crosstab definition dialog, driven with the mouse as a user would:
// source columns dragged into the lists (a number summed, anything else
// counted), a value dragged back to the row keys as its bare expression,
// items moved and dragged out, OK held back until every list has an item,
// and the crosstab's new lists after OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_fixture.h"
#include "control/crosstab_dialog.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/buffer.h"
#include "data/item_text.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/describe_entry.h"
#include "expression/attr_expr.h"
#include "objects/crosstab.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvCrosstabDialogOwner";

// Each list starts with exactly one item, so dragging that item away empties the list, which the
// tests of the OK button rely on. The source rows are 1 region (text), 2 year and 3 amount
// (number), and the drags below refer to them by these 1-based numbers.
const char16_t kReport[] =
    u"release 10;\nlorvantine(units=1 processing=4)\nheader(height=20)\ndetail(height=20)\n"
    u"table(column=(type=char(10) name=region dbname=\"t.region\") column=(type=long name=year dbname=\"t.year\")"
    u" column=(type=number name=amount dbname=\"t.amount\") retrieve=\"SELECT region, year, amount FROM t\")\n"
    u"crosstab(band=foreground columns=\"region\" rows=\"year\" values=\"sum(amount for crosstab)\")\n";

using Items = std::vector<std::string>;

// The list control keeps its instance pointer in its window's extra bytes at offset 0. The id must
// be a list of a dialog that is still open, because ItemsOf uses the result directly.
LXInstance* ListOf(HWND dialog, int id) {
    return reinterpret_cast<LXInstance*>(GetWindowLongPtrW(GetDlgItem(dialog, id), 0));
}

// Reads the display text of column 1 for each row of the primary buffer, top to bottom. Rows count
// from 0 here, unlike the 1-based rows that Drag takes. A list without rows gives an empty vector.
Items ItemsOf(HWND dialog, int id) {
    Items out;
    LXInstance* list = ListOf(dialog, id);
    for (int32_t r = 0; r < GetRowCount(list->tableData, bufferPrimary); ++r)
        out.push_back(text16::ToUtf8(GetItemDisplayText(list, bufferPrimary, r, 1)));
    return out;
}

// The middle of a row in a list's client pixels (rows of 166 thousandths
// of an inch at 96 dpi); Above is just under the row's top.
int RowY(int row) { return (row - 1) * 166 * 96 / 1000 + 8; }
// For row 1 this is y = 2, against 8 for RowY(1). A drop at this height goes in before the row,
// while RowY(3) = 39 lies below the last row of a one-item list and appends.
int Above(int row) { return RowY(row) - 6; }

// Presses in one list, then moves and releases in the client pixels of the target list. The
// messages are pumped after each step so that the dialog has handled one before the next arrives.
// The target is a height rather than a row, so a caller can aim above a row or past the last one.
void Drag(HWND dialog, int fromId, int fromRow, int toId, int toY) {
    lvInjectMouseClient(GetDlgItem(dialog, fromId), WM_LBUTTONDOWN, 20, RowY(fromRow));
    lvPumpMessages();
    lvInjectMouseClient(GetDlgItem(dialog, toId), WM_MOUSEMOVE, 30, toY);
    lvPumpMessages();
    lvInjectMouseClient(GetDlgItem(dialog, toId), WM_LBUTTONUP, 30, toY);
    lvPumpMessages();
}

// What Look records while the dialog is open. The flags for the opening state start out opposite
// to what the first test expects, so that test fails if Look never runs. An empty source likewise
// shows that no dialog appeared.
struct Seen {
    Items source, columns, rows, values;
    bool okAtStart = false, okAfter = false;
    bool rebuildChecked = false, rebuildEnabled = true;
    void (*act)(HWND) = nullptr;
};

// Runs inside the open dialog. The opening state has to be read before the gesture, and the lists
// and OK after it; the list controls can't be read once the dialog has closed.
void Look(HWND dialog, void* context) {
    auto* seen = static_cast<Seen*>(context);
    seen->okAtStart = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    seen->rebuildChecked = IsDlgButtonChecked(dialog, kCrosstabRebuild) == BST_CHECKED;
    seen->rebuildEnabled = IsWindowEnabled(GetDlgItem(dialog, kCrosstabRebuild));
    if (seen->act != nullptr) seen->act(dialog);
    seen->source = ItemsOf(dialog, kCrosstabSourceList);
    seen->columns = ItemsOf(dialog, kCrosstabColumnsList);
    seen->rows = ItemsOf(dialog, kCrosstabRowsList);
    seen->values = ItemsOf(dialog, kCrosstabValuesList);
    seen->okAfter = IsWindowEnabled(GetDlgItem(dialog, IDOK));
}

class CrosstabDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        lvResetUi();
        char16_t error[256] = {};
        in_ = lxCompile(kReport, error, nullptr, 0);
        // A fatal failure here skips the test body but still runs TearDown, which is why TearDown
        // checks both the window and the instance.
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, owner_.window,
                                        nullptr, nullptr, in_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        // The window goes first, and the instance is destroyed only if it is still live after
        // that, so it can't be destroyed twice.
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetUi();
    }
    // The script must be registered before the dialog is shown, since the call returns only when
    // the dialog is done. The tests expect 1 when OK applied the lists, 0 when nothing was applied
    // and -2 when the lists don't compile.
    int Run(Seen* seen, int press = IDOK) {
        lvDialogScript script;
        script.templateId = kCrosstabDialogId;
        script.action = Look;
        script.context = seen;
        script.press = press;
        lvScriptDialog(script);
        return ShowCrosstabDialog(window_);
    }
    std::string Describe(const char16_t* request) {
        char16_t* text = DescribeInstance(in_, request);
        // The answer comes from the instance's pool, so it is copied to UTF-8 first and then given
        // back to the same pool. A null answer reads as an empty string.
        std::string out = text != nullptr ? text16::ToUtf8(text) : "";
        if (text != nullptr) shPoolFree(in_->pool, text);
        return out;
    }
    // The crosstab's lists as "columns | rows | values".
    std::string Lists() {
        return Describe(u"lorvantine.crosstab.columns") + " | " + Describe(u"lorvantine.crosstab.rows") + " | " +
               Describe(u"lorvantine.crosstab.values");
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const lvUiEvent& e : lvUiEvents())
            if (e.kind == lvUiEvent::MessageBoxShown) out.push_back(text16::ToUtf8(e.text));
        return out;
    }

    // Constructed with the fixture, before SetUp needs its window as the parent, and destroyed
    // only after TearDown.
    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(CrosstabDialogTest, ListsShowTheSourceAndTheDefinition) {
    Seen seen;
    EXPECT_EQ(Run(&seen, IDCANCEL), 0);
    EXPECT_EQ(seen.source, (Items{"region", "year", "amount"}));
    EXPECT_EQ(seen.columns, Items{"region"});
    EXPECT_EQ(seen.rows, Items{"year"});
    EXPECT_EQ(seen.values, Items{"sum(amount for crosstab)"});
    EXPECT_TRUE(seen.okAtStart);
    EXPECT_TRUE(seen.rebuildChecked);
    EXPECT_FALSE(seen.rebuildEnabled);
    EXPECT_EQ(Lists(), "region | year | sum(amount for crosstab)");
}

// Each gesture from the start: the four lists afterwards.
TEST_F(CrosstabDialogTest, DragsBetweenTheLists) {
    struct Case {
        const char* name;
        void (*act)(HWND);
        Items columns, rows, values;
    } cases[] = {
        {"a number on Values, below the last row: summed",
         [](HWND d) { Drag(d, kCrosstabSourceList, 3, kCrosstabValuesList, RowY(3)); },
         {"region"}, {"year"}, {"sum(amount for crosstab)", "sum(amount for crosstab)"}},
        {"a text on the first value: counted, before it",
         [](HWND d) { Drag(d, kCrosstabSourceList, 1, kCrosstabValuesList, Above(1)); },
         {"region"}, {"year"}, {"count(region for crosstab)", "sum(amount for crosstab)"}},
        {"a value back to Rows: its bare expression, gone from Values",
         [](HWND d) { Drag(d, kCrosstabValuesList, 1, kCrosstabRowsList, RowY(3)); },
         {"region"}, {"year", "amount"}, {}},
        {"a column key to Rows, on its first row",
         [](HWND d) { Drag(d, kCrosstabColumnsList, 1, kCrosstabRowsList, Above(1)); },
         {}, {"region", "year"}, {"sum(amount for crosstab)"}},
        {"a row key moved below the next within its list",
         [](HWND d) {
             // The first drag appends region, giving year, region. The second then moves year past
             // the end, giving region, year.
             Drag(d, kCrosstabSourceList, 1, kCrosstabRowsList, RowY(3));
             Drag(d, kCrosstabRowsList, 1, kCrosstabRowsList, RowY(3));
         },
         {"region"}, {"region", "year"}, {"sum(amount for crosstab)"}},
        {"a source column copied, the source keeps it",
         [](HWND d) { Drag(d, kCrosstabSourceList, 2, kCrosstabColumnsList, RowY(3)); },
         {"region", "year"}, {"year"}, {"sum(amount for crosstab)"}},
        {"a row key dropped outside the lists: removed",
         [](HWND d) { Drag(d, kCrosstabRowsList, 1, kCrosstabSourceList, RowY(1)); },
         {"region"}, {}, {"sum(amount for crosstab)"}},
        {"a source column dropped on the source: nothing",
         [](HWND d) { Drag(d, kCrosstabSourceList, 1, kCrosstabSourceList, RowY(3)); },
         {"region"}, {"year"}, {"sum(amount for crosstab)"}},
    };
    // Every case opens a new dialog over the same crosstab and cancels it, so each one starts
    // again from the one-item lists.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        seen.act = c.act;
        EXPECT_EQ(Run(&seen, IDCANCEL), 0);
        EXPECT_EQ(seen.source, (Items{"region", "year", "amount"}));
        EXPECT_EQ(seen.columns, c.columns);
        EXPECT_EQ(seen.rows, c.rows);
        EXPECT_EQ(seen.values, c.values);
        // OK must follow the lists: the case that drags the only value to Rows leaves Values empty
        // and so expects OK to be disabled.
        EXPECT_EQ(seen.okAfter, !c.columns.empty() && !c.rows.empty() && !c.values.empty());
    }
    EXPECT_EQ(Lists(), "region | year | sum(amount for crosstab)");
}

// OK stays disabled (and refuses) while a list is empty; once each has an
// item the crosstab takes the new lists and is rebuilt at each retrieve.
TEST_F(CrosstabDialogTest, OkAppliesTheNewListsOnceEachHasAnItem) {
    Seen empty;
    empty.act = [](HWND d) { Drag(d, kCrosstabColumnsList, 1, kCrosstabSourceList, RowY(1)); };
    EXPECT_EQ(Run(&empty), 0);  // OK refused, then the dialog was cancelled
    EXPECT_FALSE(empty.okAfter);
    EXPECT_EQ(Lists(), "region | year | sum(amount for crosstab)");

    Seen seen;
    // Region moves to Rows, giving year, region and leaving Columns empty for the moment. Year
    // then fills Columns, and region, being text, is added to Values as a count after the sum.
    seen.act = [](HWND d) {
        Drag(d, kCrosstabColumnsList, 1, kCrosstabRowsList, RowY(3));
        Drag(d, kCrosstabSourceList, 2, kCrosstabColumnsList, RowY(1));
        Drag(d, kCrosstabSourceList, 1, kCrosstabValuesList, RowY(3));
    };
    EXPECT_EQ(Run(&seen), 1);
    EXPECT_EQ(Lists(), "year | year, region | sum(amount for crosstab), count(region for crosstab)");
    EXPECT_EQ(FindCrosstabObject(in_)->dynamic, 1);
    EXPECT_TRUE(Boxes().empty());
}

// Lists that no longer compile over the source: message 38, no dialog.
TEST_F(CrosstabDialogTest, ListsThatDoNotCompileAreReported) {
    // Turns the row key year into xear, which names no source column.
    FindCrosstabObject(in_)->rows->text[0] = u'x';
    Seen seen;
    EXPECT_EQ(Run(&seen), -2);
    EXPECT_TRUE(seen.source.empty());  // not shown
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Cannot recreate the base environment.\r\nPlease synchronize source names with expressions."});
}

TEST_F(CrosstabDialogTest, NothingWithoutPromptsOrForAnotherStyle) {
    // With this flag set neither the dialog nor a message box may appear. The result 0 is the same
    // as for a cancel, so the empty source is what shows that the dialog never opened.
    in_->SetFlag3(lxFlag3NoUserPrompts, true);
    Seen seen;
    EXPECT_EQ(Run(&seen), 0);
    EXPECT_TRUE(seen.source.empty());
    EXPECT_TRUE(Boxes().empty());
}

// The argument is found only when the whole item is one call ending in "for crosstab", in any
// case. Leading blanks are dropped and inner parentheses kept, so max(f(x) for crosstab) gives
// f(x). Anything after the closing parenthesis, such as + 1, gives an empty text.
TEST(CrosstabValueArgument, TheExpressionInsideAValue) {
    struct Case {
        const char16_t* item;
        const char* expected;
    } cases[] = {
        {u"sum(price for crosstab)", "price"},
        {u"count(  a + b FOR CROSSTAB)", "a + b"},
        {u"max(f(x) for crosstab)", "f(x)"},
        {u"price", ""},
        {u"sum(price)", ""},
        {u"sum(price for crosstab) + 1", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(text16::ToUtf8(CrosstabValueArgument(c.item)), c.expected);
}

}  // namespace
