// The in-place edit windows of a report window: which columns share an
// editor, the window each edit style gets, and the editor's keys as the
// window system delivers them: the keypad decimal typed as the locale's
// separator, Tab, Enter and the arrows handed to the report window.
#include <gtest/gtest.h>

#include <string>

#include "control/edit_windows.h"
#include "control/report_window.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "objects/column.h"
#include "platform/shr/text16.h"
#include "platform/win/input.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvEditWindowsTestOwner";

// a and b: plain edits on the window colour; c: an edit on red; d: no
// edit style but a values list; e: a check box; f: a second check box.
const char16_t* const kSource =
    u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
    u"table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=char(10) name=b dbname=\"t.b\")"
    u" column=(type=char(10) name=c dbname=\"t.c\") column=(type=char(10) name=d dbname=\"t.d\""
    u" values=\"Small~tS/Large~tL/\") column=(type=char(1) name=e dbname=\"t.e\")"
    u" column=(type=char(1) name=f dbname=\"t.f\"))\n"
    u"column(band=detail id=1 x=\"2\" y=\"2\" width=\"30\" height=\"16\" name=a tabsequence=10 edit.limit=10)\n"
    u"column(band=detail id=2 x=\"40\" y=\"2\" width=\"30\" height=\"16\" name=b tabsequence=20 edit.limit=10)\n"
    u"column(band=detail id=3 x=\"80\" y=\"2\" width=\"30\" height=\"16\" name=c tabsequence=30 edit.limit=10"
    u" background.mode=\"0\" background.color=\"255\")\n"
    u"column(band=detail id=4 x=\"120\" y=\"2\" width=\"30\" height=\"16\" name=d tabsequence=40)\n"
    u"column(band=detail id=5 x=\"160\" y=\"2\" width=\"20\" height=\"16\" name=e tabsequence=50"
    u" checkbox.text=\"E\" checkbox.on=\"Y\" checkbox.off=\"N\")\n"
    u"column(band=detail id=6 x=\"190\" y=\"2\" width=\"20\" height=\"16\" name=f tabsequence=60"
    u" checkbox.text=\"F\" checkbox.on=\"Y\" checkbox.off=\"N\")\n"
    u"data(\"1\", \"2\", \"3\", \"S\", \"Y\", \"N\", \"4\", \"5\", \"6\", \"L\", \"N\", \"Y\","
    u" \"7\", \"8\", \"9\", \"S\", \"Y\", \"Y\")\n";

class EditWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char16_t error[256] = {};
        in_ = lxCompile(kSource, error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 101, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        lvPumpMessages();
        editors_ = EditManagerOf(in_);
        ASSERT_NE(editors_, nullptr);
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
        SetKeys({});
    }
    const ColumnDefinition* Column(int id) {
        return static_cast<const ColumnDefinition*>(in_->tableData->columns[id].object);
    }
    EditSlot* Slot(int id) { return editors_->SlotOf(Column(id)); }
    std::u16string Text(HWND editor) {
        char16_t buffer[64] = {};
        GetWindowTextW(editor, buffer, 64);
        return buffer;
    }
    static void SetKeys(std::initializer_list<std::pair<int, BYTE>> keys) {
        BYTE state[256] = {};
        for (auto [vk, value] : keys) state[vk] = value;
        SetKeyboardState(state);
    }
    // The keypad decimal key pressed with NumLock on: its key down, then
    // the character the keyboard makes of it.
    void KeypadDecimal(HWND editor, char16_t character) {
        SetKeys({{VK_DECIMAL, 0x80}, {VK_NUMLOCK, 0x01}});
        SendMessageW(editor, WM_KEYDOWN, VK_DECIMAL, 0);
        SendMessageW(editor, WM_CHAR, character, 0);
        SetKeys({});
    }

    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
    EditManager* editors_ = nullptr;
};

TEST_F(EditWindowsTest, SlotsSharedByStyleAndColour) {
    EditSlot* a = Slot(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->editWindow, nullptr);
    EXPECT_EQ(Slot(2), a);  // same style, attributes and colour
    EXPECT_EQ(Slot(4), a);  // the compiler gave d the default edit style
    EXPECT_EQ(a->users, 3);
    EXPECT_NE(Slot(3), a);  // another colour
    EXPECT_NE(Slot(3)->editWindow, a->editWindow);
    // A column with a values list and no edit style word at all is a
    // drop-down list that takes typing, with its list popup.
    auto* d = const_cast<ColumnDefinition*>(Column(4));
    d->editStyle = 0;
    editors_->CreateEditWindow(d, true);
    EXPECT_EQ(a->users, 2);
    EXPECT_EQ(Slot(4)->flags, 0x40000002u);
    EXPECT_NE(Slot(4)->listWindow, nullptr);
    // Check boxes have no editor and share their slot.
    EXPECT_EQ(Slot(5)->editWindow, nullptr);
    EXPECT_EQ(Slot(6), Slot(5));
    // Editors are hidden children of the report with the slot's id.
    char16_t name[16] = {};
    GetClassNameW(a->editWindow, name, 16);
    EXPECT_EQ(text16::ToLower(name), u"edit");
    EXPECT_EQ(GetParent(a->editWindow), window_);
    EXPECT_FALSE(IsWindowVisible(a->editWindow));
    EXPECT_EQ(GetDlgCtrlID(a->editWindow), Column(1)->editState + 10);
    EXPECT_EQ(SendMessageW(a->editWindow, WM_GETDLGCODE, 0, 0), 7);
}

// No ink edit control exists here: an ink edit column gets the plain edit
// its style words describe (display only stays read-only).
TEST_F(EditWindowsTest, AnInkEditColumnGetsAPlainEdit) {
    auto* c = const_cast<ColumnDefinition*>(Column(3));
    c->editStyle = colStyleInkEdit | 0x200000u;  // display only
    editors_->CreateEditWindow(c, true);
    ASSERT_NE(Slot(3), nullptr);
    HWND editor = Slot(3)->editWindow;
    ASSERT_NE(editor, nullptr);
    char16_t name[16] = {};
    GetClassNameW(editor, name, 16);
    EXPECT_EQ(text16::ToLower(name), u"edit");
    EXPECT_NE(GetWindowLongW(editor, GWL_STYLE) & ES_READONLY, 0);
}

// A changed colour gives the column a slot of its own; the slot it left
// keeps its other user.
TEST_F(EditWindowsTest, RecreateLeavesTheSharedSlot) {
    EditSlot* shared = Slot(1);
    HWND sharedWindow = shared->editWindow;
    auto* b = const_cast<ColumnDefinition*>(Column(2));
    b->editStyle = colStyleEdit | 0x80000000u;  // case upper
    int users = Slot(1)->users;
    editors_->CreateEditWindow(b, true);
    EXPECT_EQ(Slot(1)->users, users - 1);
    EXPECT_EQ(Slot(1)->editWindow, sharedWindow);
    ASSERT_NE(Slot(2), nullptr);
    EXPECT_NE(Slot(2)->editWindow, sharedWindow);
    EXPECT_NE(GetWindowLongW(Slot(2)->editWindow, GWL_STYLE) & ES_UPPERCASE, 0);
}

TEST_F(EditWindowsTest, KeypadDecimalFollowsTheSeparator) {
    HWND editor = Slot(1)->editWindow;
    in_->decimalSeparator = u',';
    KeypadDecimal(editor, u'.');
    EXPECT_EQ(Text(editor), u",");  // typed as the separator, the '.' dropped
    SendMessageW(editor, WM_CHAR, u'.', 0);
    EXPECT_EQ(Text(editor), u",.");  // a '.' typed on the main keyboard stays
    SetWindowTextW(editor, u"");
    in_->decimalSeparator = u'.';
    KeypadDecimal(editor, u'.');
    EXPECT_EQ(Text(editor), u".");
}

// Tab, Enter and an arrow on the caret's edge line go to the report
// window, which moves the focus; an arrow inside the text stays.
TEST_F(EditWindowsTest, NavigationKeysGoToTheReport) {
    SendMessageW(window_, LXM_SETCOLUMN, 1, 0);
    ASSERT_EQ(in_->tableData->currentColumn, 1);
    HWND editor = Slot(1)->editWindow;
    SendMessageW(editor, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(in_->tableData->currentColumn, 2);
    SendMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(in_->tableData->currentRow, 1);
    SetWindowTextW(editor, u"one\ntwo");
    SendMessageW(editor, EM_SETSEL, 5, 5);  // on the second line
    SendMessageW(editor, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(in_->tableData->currentRow, 1);
    SendMessageW(editor, EM_SETSEL, 1, 1);  // on the first line
    SendMessageW(editor, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(in_->tableData->currentRow, 0);
    // The Tab character itself never reaches the text.
    SetWindowTextW(editor, u"");
    SendMessageW(editor, WM_CHAR, u'\t', 0);
    EXPECT_EQ(Text(editor), u"");
}

}  // namespace
