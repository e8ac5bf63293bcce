// The sort dialog, driven with the mouse as a user would: columns dragged
// from "Source Data" into the keys list, keys moved and dragged out, an
// expression that does not compile refused with message 66, and the sort
// text that SetSort without a text applies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_fixture.h"
#include "control/dialog_lists.h"
#include "control/sort_dialog.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "data/buffer.h"
#include "data/item_text.h"
#include "data/items.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/win/input.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvSortDialogOwner";

const char16_t kReport[] =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=char(10) name=name dbname=\"t.name\") column=(type=number name=price dbname=\"t.price\")"
    u" column=(type=long dbname=\"t.hidden\") sort=\"name D\")\n"
    u"column(band=detail id=1 x=\"0\" y=\"0\" width=\"80\" height=\"16\" name=name)\n"
    u"compute(band=detail x=\"90\" y=\"0\" width=\"80\" height=\"16\" expression=\"price * 2\" name=twice)\n"
    u"data(\"b\", 2, 1, \"a\", 1, 2, \"c\", 3, 3)\n";

LXInstance* ListOf(HWND dialog, int id) {
    return reinterpret_cast<LXInstance*>(GetWindowLongPtrW(GetDlgItem(dialog, id), 0));
}

std::vector<std::string> Rows(LXInstance* list, int column) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < GetRowCount(list->tableData, bufferPrimary); ++r)
        out.push_back(text16::ToUtf8(GetItemDisplayText(list, bufferPrimary, r, column)));
    return out;
}

// A row's middle in a list's client pixels (rows of 166 thousandths of an
// inch at 96 dpi; the keys list has a header row).
int RowY(int row, bool header) { return (row - 1 + (header ? 1 : 0)) * 166 * 96 / 1000 + 8; }

void Drag(HWND dialog, int fromId, int fromRow, int toId, int toY) {
    HWND from = GetDlgItem(dialog, fromId);
    HWND to = GetDlgItem(dialog, toId);
    lvInjectMouseClient(from, WM_LBUTTONDOWN, 20, RowY(fromRow, fromId == kSortKeysList));
    lvPumpMessages();
    lvInjectMouseClient(to, WM_MOUSEMOVE, 30, toY);
    lvPumpMessages();
    lvInjectMouseClient(to, WM_LBUTTONUP, 30, toY);
    lvPumpMessages();
}

struct Seen {
    std::vector<std::string> sources;
    std::vector<std::string> keys;
    std::vector<std::string> directions;
    std::vector<std::string> keysAfter;
    void (*act)(HWND, Seen*) = nullptr;
};

void Look(HWND dialog, void* context) {
    auto* seen = static_cast<Seen*>(context);
    seen->sources = Rows(ListOf(dialog, kSortSourceList), 1);
    seen->keys = Rows(ListOf(dialog, kSortKeysList), 1);
    seen->directions = Rows(ListOf(dialog, kSortKeysList), 2);
    if (seen->act != nullptr) seen->act(dialog, seen);
    seen->keysAfter = Rows(ListOf(dialog, kSortKeysList), 1);
}

class SortDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        lvResetUi();
        char16_t error[256] = {};
        in_ = lxCompile(kReport, error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, owner_.window,
                                        nullptr, nullptr, in_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetUi();
    }
    std::optional<std::u16string> Run(Seen* seen, int press = IDOK) {
        lvDialogScript script;
        script.templateId = kSortDialogId;
        script.action = Look;
        script.context = seen;
        script.press = press;
        lvScriptDialog(script);
        return ShowSortDialog(in_);
    }
    std::string Result(const std::optional<std::u16string>& r) { return r ? text16::ToUtf8(*r) : "(none)"; }

    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(SortDialogTest, ListsShowTheColumnsAndTheCurrentKeys) {
    Seen seen;
    EXPECT_EQ(Result(Run(&seen)), "name d ");
    EXPECT_EQ(seen.sources, (std::vector<std::string>{"name", "price", "#3 /* t.hidden */", "twice"}));
    EXPECT_EQ(seen.keys, (std::vector<std::string>{"name"}));
    EXPECT_EQ(Result(Run(&seen, IDCANCEL)), "(none)");
}

TEST_F(SortDialogTest, DraggedColumnBecomesAKeyBelowTheLastRow) {
    Seen seen;
    seen.act = [](HWND dialog, Seen*) { Drag(dialog, kSortSourceList, 2, kSortKeysList, RowY(4, true)); };
    EXPECT_EQ(Result(Run(&seen)), "name d price a ");
    EXPECT_EQ(seen.keysAfter, (std::vector<std::string>{"name", "price"}));
}

TEST_F(SortDialogTest, DroppedOnARowGoesBeforeIt) {
    Seen seen;
    seen.act = [](HWND dialog, Seen*) { Drag(dialog, kSortSourceList, 4, kSortKeysList, RowY(1, true) - 6); };
    EXPECT_EQ(Result(Run(&seen)), "twice a name d ");
}

TEST_F(SortDialogTest, KeyDraggedOutIsRemovedAndNoKeysIsABlank) {
    Seen seen;
    seen.act = [](HWND dialog, Seen*) { Drag(dialog, kSortKeysList, 1, kSortSourceList, RowY(1, false)); };
    EXPECT_EQ(Result(Run(&seen)), " ");
    EXPECT_TRUE(seen.keysAfter.empty());
}

TEST_F(SortDialogTest, KeyThatDoesNotCompileKeepsTheDialogOpen) {
    Seen seen;
    seen.act = [](HWND dialog, Seen*) {
        SetItemString(ListOf(dialog, kSortKeysList), bufferPrimary, 1, 1, u"nosuch(");
    };
    EXPECT_EQ(Result(Run(&seen)), "(none)");  // stayed open, then cancelled
    bool warned = false;
    for (const lvUiEvent& e : lvUiEvents())
        warned = warned || (e.kind == lvUiEvent::MessageBoxShown && text16::ToUtf8(e.text) == "Sort statement is invalid.");
    EXPECT_TRUE(warned);
}

// SetSort without a text asks; the chosen keys sort the rows.
TEST_F(SortDialogTest, SetSortWithoutTextAsks) {
    Seen seen;
    seen.act = [](HWND dialog, Seen*) {
        Drag(dialog, kSortKeysList, 1, kSortSourceList, RowY(1, false));
        Drag(dialog, kSortSourceList, 2, kSortKeysList, RowY(1, true));
    };
    lvDialogScript script;
    script.templateId = kSortDialogId;
    script.action = Look;
    script.context = &seen;
    lvScriptDialog(script);
    EXPECT_EQ(CurrentReportWorkers().SetSort(in_, nullptr), 1);
    CurrentReportWorkers().Sort(in_);
    EXPECT_EQ(Rows(in_, 1), (std::vector<std::string>{"a", "b", "c"}));
    // No prompts: no dialog, nothing changes.
    in_->SetFlag3(lxFlag3NoUserPrompts, true);
    EXPECT_EQ(CurrentReportWorkers().SetSort(in_, nullptr), -1);
}

TEST(SortDialogDrop, RowUnderThePointer) {
    struct Case {
        int y, first, last, count, row, offset;
    } cases[] = {
        {0, 1, 5, 5, 1, 0},     // top half of the first row: before it
        {7, 1, 5, 5, 1, 0},
        {9, 1, 5, 5, 2, 1},     // lower half: before the next
        {40, 3, 7, 9, 6, 3},    // scrolled: from the first row shown
        {500, 1, 5, 5, 6, 5},   // below the rows: after the last shown
        {100, 1, 1, 0, 1, 0},   // empty list
    };
    for (const Case& c : cases) {
        int32_t offset = -1;
        EXPECT_EQ(DialogListDropRow(c.y, 96, c.first, c.last, c.count, &offset), c.row) << c.y;
        EXPECT_EQ(offset, c.offset) << c.y;
    }
}

}  // namespace
