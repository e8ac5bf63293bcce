// The edit manager and the editor's text on a report window: the text each
// edit style shows for a stored value and gives back, the drop-down list's
// entries and popup height, the host's answers to item changed and item
// error when Tab leaves a typed text, and a refused text that keeps the
// item and the editor.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/button_actions.h"
#include "control/dropdown_helper.h"
#include "control/edit_windows.h"
#include "control/popup_windows.h"
#include "control/report_input.h"
#include "control/report_window.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "definition/describe_entry.h"
#include "data/buffer.h"
#include "data/code_table.h"
#include "data/data_entries.h"
#include "data/item_text.h"
#include "data/items.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "objects/button.h"
#include "objects/column.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvEditManagerTestOwner";

std::u16string Twenty() {
    std::u16string values;
    for (int i = 0; i < 20; ++i) values += u"v" + text16::FromUtf8(std::to_string(i)) + u"/";
    return values;
}

// a: edit, null when empty; b: a drop-down list whose table repeats a
// display text and a data text and maps "null!"; c: an edit that wants two
// characters; d: an edit through a code table; e: a list of 20 entries.
std::u16string Source() {
    return u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
           u"table(column=(type=char(10) name=a dbname=\"t.a\")"
           u" column=(type=char(10) name=b dbname=\"t.b\" values=\"Small~tS/Large~tL/Small~tX/Huge~tL/None~tnull!/\")"
           u" column=(type=char(10) name=c dbname=\"t.c\" validation=\"len(gettext()) >= 2\")"
           u" column=(type=char(10) name=d dbname=\"t.d\" values=\"Yes~tY/No~tN/\")"
           u" column=(type=char(10) name=e dbname=\"t.e\" values=\"" +
           Twenty() +
           u"\") column=(type=char(1) name=f dbname=\"t.f\"))\n"
           u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"50\" height=\"16\" name=a tabsequence=10 edit.limit=10"
           u" edit.nilisnull=yes)\n"
           u"column(band=detail id=2 x=\"60\" y=\"2\" width=\"50\" height=\"16\" name=b tabsequence=20"
           u" ddlb.allowedit=no ddlb.limit=0)\n"
           u"column(band=detail id=3 x=\"120\" y=\"2\" width=\"50\" height=\"16\" name=c tabsequence=30 edit.limit=10)\n"
           u"column(band=detail id=4 x=\"180\" y=\"2\" width=\"50\" height=\"16\" name=d tabsequence=40 edit.limit=10"
           u" edit.codetable=yes)\n"
           u"column(band=detail id=5 x=\"240\" y=\"2\" width=\"50\" height=\"16\" name=e tabsequence=50"
           u" ddlb.allowedit=no ddlb.limit=0)\n"
           u"column(band=detail id=6 x=\"295\" y=\"2\" width=\"20\" height=\"16\" name=f tabsequence=45"
           u" checkbox.text=\"F\" checkbox.on=\"Y\" checkbox.off=\"N\")\n"
           u"data(\"one\", \"S\", \"xx\", \"Y\", \"v1\", \"N\", \"two\", \"L\", \"yy\", \"N\", \"v2\", \"Y\")\n";
}

std::vector<uint16_t>* gEvents = nullptr;
// The host's answer per event code.
int32_t (*gAnswer)(uint16_t code) = nullptr;

LRESULT Host(HWND window, UINT message, WPARAM wParam, LPARAM, LXHostContext*) {
    if (message != WM_COMMAND) return 0;
    const auto code = uint16_t(HIWORD(wParam));
    if (gEvents != nullptr) gEvents->push_back(code);
    LXInstance* in = GetWindowInstance(window);
    if (in != nullptr && gAnswer != nullptr) SetActionCode(in, gAnswer(code));
    return 0;
}

class EditManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents = &events_;
        gAnswer = nullptr;
        host_.noUserPrompts = 1;
        char16_t error[256] = {};
        const std::u16string source = ReportSource();
        in_ = lxCompile(source.c_str(), error, &host_, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 320, 101, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        in_->notifyCallback = Host;
        lvPumpMessages();
        editors_ = EditManagerOf(in_);
        ASSERT_NE(editors_, nullptr);
        SetFocus(window_);
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
        gEvents = nullptr;
        gAnswer = nullptr;
        SetKeyboardState(std::vector<BYTE>(256, 0).data());
    }
    virtual std::u16string ReportSource() { return Source(); }
    const ColumnDefinition* Column(int id) {
        return static_cast<const ColumnDefinition*>(in_->tableData->columns[id].object);
    }
    int Position(int id) {
        for (int i = 0; i < TabCount(in_->tableData); ++i)
            if (TabColumn(in_->tableData, i) == Column(id)) return i;
        return -1;
    }
    // Makes (row, column) the current item and paints, so that the editor
    // is placed.
    HWND Edit(int32_t row, int id) {
        editors_->Show(row, Position(id), true, true, -1);
        UpdateWindow(window_);
        return editors_->CurrentEditor();
    }
    static std::u16string Text(HWND window) {
        char16_t buffer[128] = {};
        GetWindowTextW(window, buffer, 128);
        return buffer;
    }
    std::u16string Item(int32_t row, int column) { return GetItemRawText(in_, row, column); }
    void Type(HWND editor, const char16_t* text) {
        SendMessageW(editor, EM_SETSEL, 0, -1);
        for (const char16_t* p = text; *p != 0; ++p) SendMessageW(editor, WM_CHAR, *p, 0);
    }

    LXHostContext host_{};
    OwnerWindow owner_{kOwnerClass};
    LXInstance* in_ = nullptr;
    HWND window_ = nullptr;
    EditManager* editors_ = nullptr;
    std::vector<uint16_t> events_;
};

TEST_F(EditManagerTest, TextPerStyle) {
    // Edit: the stored text; empty and nil-is-null gives null.
    HWND a = Edit(0, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Text(a), u"one");
    EXPECT_EQ(editors_->GetText(), u"one");
    SetWindowTextW(a, u"");
    EXPECT_EQ(editors_->GetText(), std::nullopt);
    // An edit without nil-is-null gives an empty text.
    HWND c = Edit(0, 3);
    SetWindowTextW(c, u"");
    EXPECT_EQ(editors_->GetText(), u"");
    // Drop-down list: data shown as display, display given back as data.
    HWND b = Edit(1, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Text(b), u"Large");
    EXPECT_EQ(editors_->GetText(), u"L");
    editors_->SetText(u"null!");
    EXPECT_EQ(Text(b), u"None");
    EXPECT_EQ(editors_->GetText(), std::nullopt);  // the entry's data value is "null!"
    editors_->SetText(nullptr);
    EXPECT_EQ(Text(b), u"None");
    in_->SetFlag2(lxState2EditChanged, false);
    editors_->SetText(u"S");
    EXPECT_EQ(Text(b), u"Small");
    // Setting the text is the engine's doing, not a user's change.
    EXPECT_FALSE(in_->Flag2(lxState2EditChanged));
    EXPECT_EQ(SendMessageW(editors_->SlotOf(Column(2))->listWindow, lbmGetSelection, 0, 0), 0);
    // Edit with a code table: both ways; a text that is no entry stays.
    HWND d = Edit(1, 4);
    EXPECT_EQ(Text(d), u"No");
    EXPECT_EQ(editors_->GetText(), u"N");
    SetWindowTextW(d, u"Maybe");
    EXPECT_EQ(editors_->GetText(), u"Maybe");
}

// A display text or data text that comes again is listed once.
TEST_F(EditManagerTest, ListLeavesOutRepeatedTexts) {
    HWND list = editors_->SlotOf(Column(2))->listWindow;
    ASSERT_NE(list, nullptr);
    std::vector<std::u16string> items;
    for (int i = 0; i < SendMessageW(list, lbmCount, 0, 0); ++i) {
        SendMessageW(list, lbmSelect, i, 0);
        char16_t buffer[32] = {};
        SendMessageW(list, lbmGetSelectedText, 32, reinterpret_cast<LPARAM>(buffer));
        items.push_back(buffer);
    }
    EXPECT_EQ(items, (std::vector<std::u16string>{u"Small", u"Large", u"None"}));
    EXPECT_EQ(CodeTableDataFromDisplay(in_, 2, u"Small"), u"S");
    EXPECT_EQ(CodeTableDataFromDisplay(in_, 2, u"Huge"), u"L");
    EXPECT_EQ(CodeTableDataFromDisplay(in_, 2, u"None"), std::nullopt);
    EXPECT_EQ(CodeTableDataFromDisplay(in_, 2, u"Other"), u"Other");
}

// A change of the code table fills the column's list popup again, without
// a selection: an entry set, the table cleared, new values by Modify.
TEST_F(EditManagerTest, ListFollowsTheCodeTable) {
    HWND list = editors_->SlotOf(Column(2))->listWindow;
    ASSERT_NE(list, nullptr);
    auto items = [&] {
        std::vector<std::u16string> out;
        for (int i = 0; i < SendMessageW(list, lbmCount, 0, 0); ++i) {
            SendMessageW(list, lbmSelect, i, 0);
            char16_t buffer[32] = {};
            SendMessageW(list, lbmGetSelectedText, 32, reinterpret_cast<LPARAM>(buffer));
            out.push_back(buffer);
        }
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::u16string> entries;
    };
    const Case cases[] = {
        {"entry appended", [&] { EXPECT_EQ(SetCodeTableValue(in_, 2, u"Tiny\tT", 9), 0); },
         {u"Small", u"Large", u"None", u"Tiny"}},
        {"entry replaced", [&] { EXPECT_EQ(SetCodeTableValue(in_, 2, u"Grand\tL", 2), 0); },
         {u"Small", u"Grand", u"None", u"Tiny"}},
        {"values modified",
         [&] {
             char16_t* error = ModifyInstance(in_, u"b.values='Alpha~tA/Beta~tB/'");
             EXPECT_EQ(error, nullptr) << text16::ToUtf8(error);
             if (error != nullptr) shPoolFree(in_->pool, error);
         },
         {u"Alpha", u"Beta"}},
        {"table cleared", [&] { EXPECT_EQ(ClearCodeTable(in_, 2), 0); }, {}},
    };
    Edit(0, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageW(list, lbmSelect, 0, 0);
        c.change();
        EXPECT_EQ(SendMessageW(list, lbmGetSelection, 0, 0), -1);
        EXPECT_EQ(items(), c.entries);
    }
}

// A column whose edit style a Modify request changes gets the editor of
// its new style, also while it is the current item: the plain edit made a
// drop-down list shows the new editor over the item, and F4 opens its list.
TEST_F(EditManagerTest, AnEditStyleChangedByModifyGetsItsEditorAnew) {
    HWND before = Edit(0, 1);
    ASSERT_NE(before, nullptr);
    char16_t* error = ModifyInstance(in_, u"a.ddlb.allowedit=yes a.values='Red~tR/Green~tG/'");
    ASSERT_EQ(error, nullptr) << text16::ToUtf8(error);
    EditSlot* slot = editors_->SlotOf(Column(1));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->flags & colStyleMask, uint32_t(colStyleDdlb));
    ASSERT_NE(slot->listWindow, nullptr) << "the drop-down list has its list popup";
    UpdateWindow(window_);
    HWND editor = editors_->CurrentEditor();
    EXPECT_EQ(editor, slot->editWindow);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(IsWindowVisible(editor));
    EXPECT_FALSE(IsWindow(before) && before != editor && IsWindowVisible(before)) << "the old editor is not left shown";
    SetFocus(editor);
    SendMessageW(editor, WM_KEYDOWN, VK_F4, 0);
    EXPECT_TRUE(IsWindowVisible(slot->listWindow));
    EXPECT_EQ(SendMessageW(slot->listWindow, lbmCount, 0, 0), 2);
}

// A column object destroyed by Modify takes its editor and list popup along
// and leaves no slot behind for a later object to be taken for it; the
// objects that shared a slot with it keep theirs.
TEST_F(EditManagerTest, ADestroyedColumnObjectLeavesNoEditorBehind) {
    ASSERT_NE(Edit(0, 2), nullptr);
    const EditSlot* list = editors_->SlotOf(Column(2));
    ASSERT_NE(list, nullptr);
    const HWND listEditor = list->editWindow;
    const HWND listPopup = list->listWindow;
    ASSERT_NE(listPopup, nullptr);
    // c, made null when empty as a is, shares a's editor.
    char16_t* shareError = ModifyInstance(in_, u"c.edit.nilisnull=yes");
    ASSERT_EQ(shareError, nullptr) << text16::ToUtf8(shareError);
    const HWND shared = editors_->SlotOf(Column(1))->editWindow;
    ASSERT_EQ(editors_->SlotOf(Column(3))->editWindow, shared) << "a and c share one editor";
    const ColumnDefinition* a = Column(1);

    char16_t* error = ModifyInstance(in_, u"destroy b destroy c");
    ASSERT_EQ(error, nullptr) << text16::ToUtf8(error);
    EXPECT_FALSE(IsWindow(listEditor));
    EXPECT_FALSE(IsWindow(listPopup));
    EXPECT_EQ(editors_->CurrentEditor(), nullptr);
    EXPECT_TRUE(IsWindow(shared)) << "a still uses the editor it shared with c";
    EXPECT_EQ(editors_->SlotOf(a)->editWindow, shared);
    for (const auto& [column, slot] : editors_->slotOfColumn) {
        bool live = false;
        for (GobDefinition* o = in_->detailBand->firstGob; o != nullptr; o = o->next) live |= o == column;
        EXPECT_TRUE(live) << "slot " << slot << " is kept for a destroyed object";
    }
    EXPECT_EQ(editors_->slotOfColumn.size(), 4u);
    // Editing goes on in the objects that are left.
    EXPECT_EQ(Edit(0, 1), shared);
}

// A column object made by Modify gets an editor of its own style, and the
// current item keeps its editor meanwhile.
TEST_F(EditManagerTest, AColumnObjectMadeByModifyGetsItsEditor) {
    const HWND current = Edit(0, 1);
    ASSERT_NE(current, nullptr);
    char16_t* error = ModifyInstance(in_, u"create column(band=detail id=2 x=\"2\" y=\"20\" width=\"50\" height=\"16\""
                                          u" name=b2 tabsequence=60 ddlb.allowedit=no ddlb.limit=0)");
    ASSERT_EQ(error, nullptr) << text16::ToUtf8(error);
    const ColumnDefinition* made = nullptr;
    for (GobDefinition* o = in_->detailBand->firstGob; o != nullptr; o = o->next)
        if (o->name != nullptr && std::u16string_view(o->name) == u"b2") made = static_cast<const ColumnDefinition*>(o);
    ASSERT_NE(made, nullptr);
    const EditSlot* slot = editors_->SlotOf(made);
    ASSERT_NE(slot, nullptr) << "the new column object has no editor";
    EXPECT_TRUE(IsWindow(slot->editWindow));
    ASSERT_TRUE(IsWindow(slot->listWindow));
    const EditSlot* original = editors_->SlotOf(Column(2));
    ASSERT_NE(original, nullptr);
    EXPECT_NE(slot, original) << "a drop-down list has a slot of its own";
    EXPECT_EQ(SendMessageW(slot->listWindow, lbmCount, 0, 0), SendMessageW(original->listWindow, lbmCount, 0, 0));
    EXPECT_EQ(editors_->CurrentEditor(), current);
}

// The popup of a drop-down list holds up to eight entries of one text
// line and a pixel each.
TEST_F(EditManagerTest, PopupHeights) {
    for (int id : {2, 5}) {
        SCOPED_TRACE(id);
        Edit(0, id);
        HWND list = editors_->SlotOf(Column(id))->listWindow;
        const int lines = id == 2 ? 3 : 8;
        const int textHeight = editors_->TextHeight(Column(id));
        ASSERT_GT(textHeight, 0);
        RECT r{};
        GetWindowRect(list, &r);
        // The popup window is one pixel taller than its list.
        EXPECT_EQ(r.bottom - r.top, lines * (textHeight + 1) + 1 + 1);
    }
}

// Tab after typing a text: the host's answers to item changed (0x100) and
// item error (0x200) decide whether the value is stored and whether the
// focus moves on.
TEST_F(EditManagerTest, AcceptAnswers) {
    struct Case {
        const char16_t* typed;
        int32_t changedAnswer, errorAnswer;
        bool moved;
        const char16_t* stored;
    } cases[] = {
        {u"zz", 0, 0, true, u"zz"},  // valid, stored
        {u"zz", 2, 0, true, u"xx"},  // the host keeps the old value and moves on
        {u"zz", 1, 1, false, u"xx"}, // rejected by the host, refused quietly
        {u"z", 0, 1, false, u"xx"},  // fails the rule, refused quietly
        {u"z", 0, 2, true, u"z"},    // the host takes it anyway
        {u"z", 0, 3, true, u"xx"},   // refused, but the focus moves
        {u"z", 0, 0, false, u"xx"},  // the message (no prompts here) and refused
    };
    static const Case* current = nullptr;
    gAnswer = [](uint16_t code) -> int32_t {
        if (code == evItemChanged) return current->changedAnswer;
        if (code == evItemError) return current->errorAnswer;
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.typed) + " " + std::to_string(c.changedAnswer) + "/" +
                     std::to_string(c.errorAnswer));
        current = &c;
        SetItemString(in_, 0, 1, 3, u"xx");
        HWND editor = Edit(0, 3);
        ASSERT_NE(editor, nullptr);
        Type(editor, c.typed);
        EXPECT_TRUE(in_->Flag2(lxState2EditChanged));
        SendMessageW(editor, WM_KEYDOWN, VK_TAB, 0);
        EXPECT_EQ(in_->tableData->currentColumn == 4, c.moved);
        EXPECT_EQ(Item(0, 3), c.stored);
        if (!c.moved) {
            // The user's text stays in the editor, which keeps the focus.
            EXPECT_EQ(Text(editors_->CurrentEditor()), c.typed);
            EXPECT_EQ(GetFocus(), editors_->CurrentEditor());
        }
    }
}

// A refused text keeps the item and the editor: the move does not happen.
TEST_F(EditManagerTest, RefusedTextStaysOnMove) {
    gAnswer = [](uint16_t code) -> int32_t { return code == evItemError ? 1 : 0; };
    HWND editor = Edit(0, 3);
    Type(editor, u"z");
    events_.clear();
    EXPECT_FALSE(editors_->MoveToItem(1, Position(1), true));
    EXPECT_EQ(in_->tableData->currentRow, 0);
    EXPECT_EQ(in_->tableData->currentColumn, 3);
    EXPECT_EQ(Text(editors_->CurrentEditor()), u"z");
    EXPECT_EQ(events_, (std::vector<uint16_t>{evItemError}));
    // A valid text moves, with the row events and the item focus event.
    Type(editor, u"zz");
    events_.clear();
    EXPECT_TRUE(editors_->MoveToItem(1, Position(1), true));
    EXPECT_EQ(in_->tableData->currentRow, 1);
    EXPECT_EQ(in_->tableData->currentColumn, 1);
    EXPECT_EQ(Item(0, 3), u"zz");
    EXPECT_EQ(Text(editors_->CurrentEditor()), u"two");
    ASSERT_GE(events_.size(), 3u);
    EXPECT_EQ(events_[0], evItemChanged);
    EXPECT_EQ(events_.back(), evItemFocusChanged);
}

// A masked date with its calendar button and a title, above a summary of
// the rows.
class MaskedEditorTest : public EditManagerTest {
protected:
    std::u16string ReportSource() override {
        return u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\nsummary(height=20)\n"
               u"table(column=(type=char(20) name=title dbname=\"t.title\") column=(type=date name=hired"
               u" dbname=\"t.hired\") retrieve=\"SELECT title, hired FROM t\")\n"
               u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"100\" height=\"16\" name=title tabsequence=10)\n"
               u"column(band=detail id=2 x=\"110\" y=\"2\" width=\"100\" height=\"16\" name=hired tabsequence=20"
               u" editmask.mask=\"yyyy-mm-dd\" editmask.ddcalendar=yes)\n"
               u"compute(band=summary name=n expression=\"count(title for all)\" x=\"2\" y=\"2\" height=\"16\""
               u" width=\"100\")\n";
    }
    std::vector<HWND> ShownChildren() {
        std::vector<HWND> shown;
        for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child)) shown.push_back(child);
        return shown;
    }
};

// Rows that go away under an open editor take it with them: with no rows
// left no editor stays drawn over the summary that moves up.
TEST_F(MaskedEditorTest, NoEditorIsLeftWhenTheRowsGo) {
    const std::vector<std::pair<const char*, std::function<void(LXInstance*)>>> ways = {
        {"reset", [](LXInstance* in) { ResetEntry(in); }},
        {"query mode, its criteria typed",
         [this](LXInstance* in) {
             for (const char16_t* mode : {u"lorvantine.querymode=yes", u"lorvantine.querymode=no"}) {
                 char16_t* error = ModifyInstance(in, mode);
                 ASSERT_EQ(error, nullptr) << text16::ToUtf8(error);
                 if (HWND criteria = Edit(0, 2); criteria != nullptr && in->Flag2(lxFlag2QueryMode))
                     Type(criteria, u">2015-01-01");
             }
             ResetEntry(in);
         }},
        {"rows deleted",
         [](LXInstance* in) {
             while (in->tableData->primaryBuffer->rowCount > 0) DeleteRowEntry(in, 1);
         }},
        // The report's Query button turns the redraw off while it switches:
        // the window of the date left behind must go all the same.
        {"the Query button twice",
         [this](LXInstance* in) {
             ASSERT_EQ(RunButtonActionCode(in, nullptr, buttonActionQueryMode, -1), 0);
             ASSERT_TRUE(in->Flag2(lxFlag2QueryMode));
             lvPumpMessages();
             UpdateWindow(window_);
             for (HWND shown : ShownChildren())
                 EXPECT_EQ(shown, editors_->CurrentEditor()) << "a data editor shows over the criteria";
             // The criterion goes to the title: the date is left in query
             // mode.
             const HWND criteria = Edit(0, 1);
             ASSERT_NE(criteria, nullptr);
             Type(criteria, u"zzz");
             ASSERT_EQ(RunButtonActionCode(in, nullptr, buttonActionQueryMode, -1), 0);
             ASSERT_FALSE(in->Flag2(lxFlag2QueryMode));
             ResetEntry(in);
         }},
    };
    for (const auto& [way, loseRows] : ways) {
        SCOPED_TRACE(way);
        for (const char16_t* hired : {u"2011-03-14", u"2019-01-21"}) {
            const int32_t row = InsertRowEntry(in_, 0);
            ASSERT_GT(row, 0);
            ASSERT_EQ(SetItemFromText(in_, bufferPrimary, row, 2, hired), 0);
        }
        const HWND editor = Edit(0, 2);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(IsWindowVisible(editor));
        loseRows(in_);
        lvPumpMessages();
        UpdateWindow(window_);
        EXPECT_FALSE(IsWindowVisible(editor)) << "the editor stays over the rows' place";
        EXPECT_TRUE(ShownChildren().empty()) << "a window is left over the rows' place";
    }
}

// Tab from an editor to a check box: the keys go to the report window,
// which toggles the box; a later accept leaves the value alone.
TEST_F(EditManagerTest, CheckBoxAfterAnEditor) {
    HWND editor = Edit(0, 4);
    SetFocus(editor);
    SendMessageW(editor, WM_KEYDOWN, VK_TAB, 0);
    ASSERT_EQ(in_->tableData->currentColumn, 6);
    EXPECT_EQ(editors_->CurrentEditor(), nullptr);
    EXPECT_EQ(GetFocus(), window_);
    SendMessageW(GetFocus(), WM_CHAR, u' ', 0);
    EXPECT_EQ(Item(0, 6), u"Y");
    SendMessageW(window_, LXM_ACCEPTTEXT, 0, 0);
    EXPECT_EQ(Item(0, 6), u"Y");
    EXPECT_EQ(Item(0, 4), u"Y");
}

// Alt+Down opens the list under the face, a second closes it; Down steps
// through the entries and each step becomes the editor's accepted value.
TEST_F(EditManagerTest, ListKeys) {
    HWND face = Edit(0, 2);
    HWND list = editors_->SlotOf(Column(2))->listWindow;
    SetFocus(face);
    BYTE keys[256] = {};
    keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(face, WM_SYSKEYDOWN, VK_DOWN, 0);
    EXPECT_TRUE(IsWindowVisible(list));
    SendMessageW(face, WM_SYSKEYDOWN, VK_DOWN, 0);
    EXPECT_FALSE(IsWindowVisible(list));
    keys[VK_MENU] = 0;
    SetKeyboardState(keys);
    SendMessageW(face, WM_KEYDOWN, VK_DOWN, 0);
    lvPumpMessages();
    EXPECT_EQ(Text(face), u"Large");
    EXPECT_EQ(Item(0, 2), u"L");
    SendMessageW(face, WM_KEYDOWN, VK_DOWN, 0);
    lvPumpMessages();
    EXPECT_EQ(Text(face), u"None");
    EXPECT_TRUE(Item(0, 2).empty());  // "None" stands for null
    SendMessageW(face, WM_KEYDOWN, VK_DOWN, 0);  // the last entry: nothing moves
    EXPECT_EQ(SendMessageW(list, lbmGetSelection, 0, 0), 2);
    EXPECT_EQ(in_->tableData->currentRow, 0);
}

// Whether Enter stays in the editor as a new line: string columns at least
// two text lines high or growing with their text, unless the host takes the
// key (0x904) or the editor holds criteria of a protected column.
class EnterKeyTest : public EditManagerTest {
protected:
    std::u16string ReportSource() override {
        return u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=48)\n"
               u"table(column=(type=char(40) name=tall dbname=\"t.tall\")"
               u" column=(type=char(40) name=low dbname=\"t.low\")"
               u" column=(type=char(40) name=grows dbname=\"t.grows\")"
               u" column=(type=long name=num dbname=\"t.num\"))\n"
               u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"70\" height=\"40\" name=tall tabsequence=10)\n"
               u"column(band=detail id=2 x=\"80\" y=\"2\" width=\"70\" height=\"16\" name=low tabsequence=20)\n"
               u"column(band=detail id=3 x=\"160\" y=\"2\" width=\"70\" height=\"16\" name=grows tabsequence=30"
               u" height.autosize=yes)\n"
               u"column(band=detail id=4 x=\"240\" y=\"2\" width=\"60\" height=\"40\" name=num tabsequence=40)\n"
               u"data(\"a\", \"b\", \"c\", 1)\n";
    }
};

TEST_F(EnterKeyTest, NewLinesWhereTheColumnHasRoom) {
    in_->eventMask1 |= 0x80;  // Enter in a multi-line edit (0x904) reaches the host
    struct Case {
        int column;
        bool wanted;
    } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        ASSERT_NE(Edit(0, c.column), nullptr);
        EXPECT_EQ(editors_->WantsEnterKey(), c.wanted);
    }
    // The host answering 0x904 keeps Enter out of the editor.
    gAnswer = [](uint16_t code) { return code == 0x904 ? 1 : 0; };
    ASSERT_NE(Edit(0, 1), nullptr);
    EXPECT_FALSE(editors_->WantsEnterKey());
    gAnswer = nullptr;
    EXPECT_TRUE(editors_->WantsEnterKey());
    // Typed into a tall column, Enter is a new line and the item stays.
    HWND tall = Edit(0, 1);
    SetFocus(tall);
    SendMessageW(tall, EM_SETSEL, 1, 1);
    SendMessageW(tall, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(tall, WM_CHAR, u'\r', 0);
    EXPECT_EQ(Text(tall), u"a\r\n");
    EXPECT_EQ(in_->tableData->currentColumn, 1);
    // Criteria of a protected column go into the query editor: Enter moves on.
    in_->SetFlag2(lxFlag2QueryMode, true);
    char16_t* error = ModifyInstance(in_, u"tall.protect=1");
    EXPECT_EQ(error, nullptr);
    ASSERT_EQ(in_->tableData->currentColumn, 1);
    EXPECT_FALSE(editors_->WantsEnterKey());
    in_->SetFlag2(lxFlag2QueryMode, false);
    EXPECT_TRUE(editors_->WantsEnterKey());
}

}  // namespace
