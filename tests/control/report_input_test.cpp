// Mouse, keyboard and focus input of a report window, delivered as the
// window system delivers it (injected input, or the messages a host sends):
// which events the host sees for each click, key and focus change and in
// which order, the row and item that get the focus, the vetoes of the host,
// button presses, characters on the current item and accelerators.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "control/report_input.h"
#include "definition/selection_list.h"
#include "control/report_window.h"
#include "control_fixture.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/report_workers.h"
#include "data/buffer.h"
#include "data/items.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "objects/gob.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/sysmetrics.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr char16_t kOwnerClass[] = u"lvInputTestOwner";

// Header 0..20, three rows of 20 pixels from 21, the footer 100..120. Column a
// takes the focus, b is protected, c is a check box; d_t is a text.
std::u16string InputReport(const char* settings = "") {
    std::string s = std::string("release 10;\nlorvantine(units=1 processing=0 ") + settings +
                    ")\nheader(height=20)\ndetail(height=20)\nfooter(height=20)\n"
                    "table(column=(type=char(10) name=a dbname=\"t.a\") column=(type=char(10) name=b dbname=\"t.b\") "
                    "column=(type=char(1) name=c dbname=\"t.c\"))\n"
                    "text(band=header x=\"2\" y=\"2\" width=\"60\" height=\"16\" text=\"Head\" name=h_t)\n"
                    "button(band=header action=\"0\" x=\"100\" y=\"2\" width=\"60\" height=\"16\" text=\"&Go\" "
                    "name=go)\n"
                    "column(band=detail id=1 x=\"2\" y=\"2\" width=\"60\" height=\"16\" name=a tabsequence=10)\n"
                    "column(band=detail id=2 x=\"70\" y=\"2\" width=\"60\" height=\"16\" name=b tabsequence=20 "
                    "protect=\"1\")\n"
                    "column(band=detail id=3 x=\"140\" y=\"2\" width=\"40\" height=\"16\" name=c tabsequence=30 "
                    "checkbox.text=\"&Check\" checkbox.on=\"Y\" checkbox.off=\"N\")\n"
                    "text(band=detail x=\"190\" y=\"2\" width=\"30\" height=\"16\" text=\"t\" name=d_t)\n"
                    "data(\"one\", \"x\", \"Y\", \"two\", \"y\", \"N\", \"three\", \"z\", \"N\")\n";
    return text16::FromUtf8(s);
}

// The events that matter here as "code(row,name)"; the answers by code.
std::vector<std::string>* gEvents = nullptr;
std::map<uint16_t, int32_t>* gAnswers = nullptr;

std::string Hex(uint16_t code) {
    char buffer[8];
    snprintf(buffer, sizeof buffer, "%x", code);
    return buffer;
}

LRESULT RecordEvent(HWND window, UINT message, WPARAM wParam, LPARAM, LXHostContext*) {
    LXInstance* in = ReportOfWindow(window);
    if (message != WM_COMMAND || in == nullptr || gEvents == nullptr) return 0;
    uint16_t code = HIWORD(wParam);
    switch (code) {
    case evClicked:
    case evDoubleClicked:
    case evLeftButtonUp:
    case evRightButtonDown: {
        auto* name = reinterpret_cast<const char16_t*>(in->eventArgs.words[3]);
        gEvents->push_back(Hex(code) + "(" + std::to_string(in->eventArgs.words[2]) + "," +
                           (name != nullptr ? text16::ToUtf8(name) : "-") + ")");
        break;
    }
    case evEditChanged: {
        auto* name = reinterpret_cast<const char16_t*>(in->eventArgs.words[1]);
        auto* text = reinterpret_cast<const char16_t*>(in->eventArgs.words[2]);
        gEvents->push_back("90c(" + std::to_string(in->eventArgs.words[0]) + "," + text16::ToUtf8(name) + "," +
                           text16::ToUtf8(text) + "," + std::to_string(in->eventArgs.words[3]) + ")");
        break;
    }
    case evNavigatePastEnd:
    case evRowFocusChanging:
    case evRowFocusChanged:
    case evItemFocusChanged:
    case evEnterKey:
    case evLostFocus:
    case evGotFocus: gEvents->push_back(Hex(code)); break;
    default: break;
    }
    auto answer = gAnswers->find(code);
    if (answer != gAnswers->end()) SetActionCode(in, answer->second);
    return 0;
}

// The built-in operations, with the scroll manager's and the button
// actions' entries recorded.
class InputWorkers : public ReportWorkers {
public:
    std::vector<std::string> calls;
    LRESULT NavigationKey(LXInstance*, WPARAM key, bool shift, bool, bool) override {
        calls.push_back("Navigate(" + std::to_string(key) + (shift ? ",shift" : "") + ")");
        return 0;
    }
    void RunButtonAction(LXInstance*, GobDefinition* button, int32_t row) override {
        calls.push_back("Button(" + text16::ToUtf8(button->name) + "," + std::to_string(row) + ")");
    }
    int MoveAction(LXInstance* in, int action, int column) override {
        calls.push_back("Move(" + std::to_string(action) + "," + std::to_string(column) + ")");
        return moveAnswer >= 0 ? moveAnswer : ReportWorkers::MoveAction(in, action, column);
    }
    int moveAnswer = -1;  // -1: the built-in answer
    void RefreshEditText(LXInstance*) override { calls.push_back("RefreshEditText"); }
    std::string Joined() const {
        std::string out;
        for (const std::string& c : calls) out += (out.empty() ? "" : ";") + c;
        return out;
    }
};

class ReportInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents = &events_;
        gAnswers = &answers_;
        previous_ = SetReportWorkers(&workers_);
        ASSERT_NE(owner_.window, nullptr);
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        lvResetQueue();
        SetReportWorkers(previous_);
        gEvents = nullptr;
        gAnswers = nullptr;
    }
    void Open(const std::u16string& source) {
        char16_t error[256] = {};
        in_ = lxCompile(source.c_str(), error, nullptr, 0);
        ASSERT_NE(in_, nullptr) << text16::ToUtf8(error);
        window_ = lxCreateControlWindow(nullptr, u"report", WS_CHILD | WS_VISIBLE, 0, 0, 300, 120, owner_.window,
                                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, in_);
        ASSERT_NE(window_, nullptr);
        in_->notifyCallback = RecordEvent;
        lvPumpMessages();
        ASSERT_EQ(GetRowCount(in_->tableData, bufferPrimary), 3);
        SetFocus(window_);
        lvPumpMessages();
        events_.clear();
        workers_.calls.clear();
    }
    void Mouse(UINT message, int x, int y) {
        lvInjectMouseClient(window_, message, x, y);
        lvPumpMessages();
    }
    // A press and a release at one point; the events raised.
    std::string Click(int x, int y) {
        events_.clear();
        Mouse(WM_LBUTTONDOWN, x, y);
        Mouse(WM_LBUTTONUP, x, y);
        return Events();
    }
    std::string Events() const {
        std::string out;
        for (const std::string& e : events_) out += (out.empty() ? "" : " ") + e;
        return out;
    }
    // The item of a row (0-based) and column as text.
    std::string Item(int32_t row, int column) {
        char16_t* text = nullptr;
        int32_t length = 0;
        GetItemString(in_, bufferPrimary, row + 1, column, &text, 0, 0, &length, in_->pool, nullptr);
        std::string out = text != nullptr ? text16::ToUtf8(text) : "";
        return out;
    }
    // "row/column" of the current item (0-based row).
    std::string Current() const {
        return std::to_string(in_->tableData->currentRow) + "/" + std::to_string(in_->tableData->currentColumn);
    }
    void Key(int vk) {
        lvInjectKey(vk, true);
        lvInjectKey(vk, false);
        lvPumpMessages();
    }

    InputWorkers workers_;
    ReportWorkers* previous_ = nullptr;
    std::vector<std::string> events_;
    std::map<uint16_t, int32_t> answers_;
    LXInstance* in_ = nullptr;
    OwnerWindow owner_{kOwnerClass};
    HWND window_ = nullptr;
};

// Each click in turn: the events and the current item afterwards. The
// focus moves only onto an item that takes it; the host may take a click
// (0x501) or refuse the row change (0x802).
TEST_F(ReportInputTest, ClicksTable) {
    Open(InputReport());
    struct Case {
        const char* name;
        int x, y;
        uint16_t answerCode;
        const char* events;
        const char* current;
    } cases[] = {
        {"item a of row 2", 10, 45, 0, "501(2,a) 802 800 700 909(2,a)", "1/1"},
        {"protected item of row 3", 80, 65, 0, "501(3,b) 909(3,b)", "1/1"},
        {"text object of row 1", 200, 25, 0, "501(1,d_t) 909(1,d_t)", "1/1"},
        {"header text", 20, 10, 0, "501(0,h_t) 909(1,h_t)", "1/1"},
        {"footer", 20, 110, 0, "501(0,-) 909(3,-)", "1/1"},
        {"the host takes the click", 10, 25, evClicked, "501(1,a) 909(1,a)", "1/1"},
        {"the host refuses the row", 10, 65, evRowFocusChanging, "501(3,a) 802 909(3,a)", "1/1"},
        {"item c of row 1", 150, 25, 0, "501(1,c) 802 800 700 909(1,c)", "0/3"},
        {"item a of the current row", 10, 25, 0, "501(1,a) 700 909(1,a)", "0/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers_.clear();
        if (c.answerCode != 0) answers_[c.answerCode] = 1;
        EXPECT_EQ(Click(c.x, c.y), c.events);
        EXPECT_EQ(Current(), c.current);
        EXPECT_FALSE(in_->Flag2(lxState2MouseCaptured));
    }
}

// A click on no item of a report without a current item moves the row.
TEST_F(ReportInputTest, AClickOnAnyObjectMovesTheRowWithoutACurrentItem) {
    Open(InputReport());
    in_->tableData->currentColumn = 0;
    EXPECT_EQ(Click(200, 65), "501(3,d_t) 802 800 909(3,d_t)");
    EXPECT_EQ(Current(), "2/0");
    EXPECT_EQ(Click(20, 10), "501(0,h_t) 909(1,h_t)");
    EXPECT_EQ(Current(), "2/0");
}

// A button runs its action when released where it was pressed, not when
// the pointer left it first.
TEST_F(ReportInputTest, ButtonRunsWhenReleasedOverIt) {
    Open(InputReport());
    Click(110, 10);
    EXPECT_EQ(workers_.Joined(), "Button(go,0)");
    EXPECT_EQ(SendMessageW(window_, LXM_GETPRESSEDBUTTON, 0, 0), 1);
    workers_.calls.clear();
    Mouse(WM_LBUTTONDOWN, 110, 10);
    Mouse(WM_MOUSEMOVE, 250, 10);
    Mouse(WM_LBUTTONUP, 250, 10);
    EXPECT_EQ(workers_.Joined(), "");
    EXPECT_EQ(in_->pressedButton, nullptr);
}

// Focus in and out raises 0x906 and 0x905 once each.
TEST_F(ReportInputTest, FocusEvents) {
    Open(InputReport());
    SetFocus(owner_.window);
    lvPumpMessages();
    events_.clear();
    SetFocus(window_);
    SetFocus(window_);
    EXPECT_TRUE(in_->Flag2(lxState2HasFocus));
    SetFocus(owner_.window);
    lvPumpMessages();
    EXPECT_FALSE(in_->Flag2(lxState2HasFocus));
    EXPECT_EQ(Events(), "906 905");
}

// Keys with the report window holding the focus: navigation with the
// Shift state, Enter offered to the host first, Escape restoring the
// editor's text.
TEST_F(ReportInputTest, KeysNavigateOrGoToTheirMessage) {
    Open(InputReport());
    SetFocus(window_);
    lvPumpMessages();
    Key(VK_TAB);
    lvInjectKey(VK_SHIFT, true);
    Key(VK_TAB);
    lvInjectKey(VK_SHIFT, false);
    Key(VK_NEXT);
    Key(VK_ESCAPE);
    EXPECT_EQ(workers_.Joined(), "Navigate(9);Navigate(9,shift);Navigate(34);RefreshEditText");
    workers_.calls.clear();
    events_.clear();
    answers_[evEnterKey] = 1;
    Key(VK_RETURN);
    answers_.clear();
    Key(VK_RETURN);
    EXPECT_EQ(Events(), "904 904");
    EXPECT_EQ(workers_.Joined(), "Navigate(13)");
}

// A space on a current check box toggles it; without a current item it is
// a click on the current row.
TEST_F(ReportInputTest, SpaceTogglesTheCheckBoxOrClicksTheRow) {
    Open(InputReport());
    // The click on the box both makes it current and toggles it.
    Click(150, 25);
    ASSERT_EQ(Current(), "0/3");
    EXPECT_EQ(Item(0, 3), "N");
    lvInjectChar(u' ');
    lvPumpMessages();
    EXPECT_EQ(Item(0, 3), "Y");
    in_->tableData->currentColumn = 0;
    events_.clear();
    lvInjectChar(u' ');
    lvPumpMessages();
    EXPECT_EQ(Events(), "501(1,lorvantine)");
}

// With several rows across, a space on a current item that takes no typing
// used to move to a column id made of the column and the row; the item now
// stays current and the space acts on it.
TEST_F(ReportInputTest, SpaceInRowsAcrossKeepsTheCurrentItem) {
    Open(InputReport("rows_per_detail=2"));
    in_->tableData->currentRow = 0;
    in_->tableData->currentColumn = 3;
    in_->ctrl->input.keepFocusOnReport = true;
    SetFocus(window_);
    lvPumpMessages();
    ASSERT_EQ(Item(0, 3), "Y");
    workers_.calls.clear();
    lvInjectChar(u' ');
    lvPumpMessages();
    EXPECT_EQ(workers_.Joined(), "");
    EXPECT_EQ(Current(), "0/3");
    EXPECT_EQ(Item(0, 3), "N");
    // One row across: the row is shown first.
    in_->rowsPerDetail = 1;
    lvInjectChar(u' ');
    lvPumpMessages();
    EXPECT_EQ(workers_.Joined(), "Move(11,1)");
    EXPECT_EQ(Item(0, 3), "Y");
}

// Alt and a marked character: the check box column's own character
// toggles it when current; a button's runs its action on the current row.
TEST_F(ReportInputTest, Accelerators) {
    Open(InputReport());
    Click(150, 45);
    ASSERT_EQ(Current(), "1/3");
    workers_.calls.clear();
    ASSERT_EQ(Item(1, 3), "Y");
    EXPECT_EQ(SendMessageW(window_, WM_SYSCHAR, 'c', 0), 0);
    EXPECT_EQ(Item(1, 3), "N");
    EXPECT_EQ(SendMessageW(window_, WM_SYSCHAR, 'G', 0), 0);
    EXPECT_EQ(SendMessageW(window_, WM_SYSCHAR, 'q', 0), 0);
    EXPECT_EQ(workers_.Joined(), "Move(12,3);Button(go,1)");
}

// The child controls' notifications: the editor's text changed (0x90c with
// the row, the column's name, the text and the column number; the host's
// answer comes back), and a child report that could not move past its
// edge (0x900 once the move fails too). Controls with ids below 10 and
// other windows' changes are not the report's business.
TEST_F(ReportInputTest, ChildNotifications) {
    Open(InputReport());
    Click(10, 45);
    OwnerWindow editor{u"INKTEXTBOX"};
    OwnerWindow other{u"lvInputTestOther"};
    SetWindowTextW(editor.window, u"typed");
    auto command = [&](int id, WORD code, HWND from) {
        return SendMessageW(window_, WM_COMMAND, MAKEWPARAM(WORD(id), code), reinterpret_cast<LPARAM>(from));
    };
    events_.clear();
    in_->SetFlag2(lxState2EditChanged, false);
    answers_[evEditChanged] = 5;
    EXPECT_EQ(command(5, EN_CHANGE, editor.window), 0);
    EXPECT_EQ(command(11, EN_CHANGE, other.window), 0);
    EXPECT_FALSE(in_->Flag2(lxState2EditChanged));
    EXPECT_EQ(command(11, EN_CHANGE, editor.window), 5);
    EXPECT_TRUE(in_->Flag2(lxState2EditChanged));
    EXPECT_EQ(Events(), "90c(2,a,typed,1)");

    events_.clear();
    workers_.calls.clear();
    EXPECT_EQ(command(12, evNavigatePastTop, other.window), 0);
    workers_.moveAnswer = 0;
    EXPECT_EQ(command(12, evNavigatePastBottom, other.window), 1);
    EXPECT_EQ(workers_.Joined(), "Move(3,0);Move(4,0)");
    // The built-in move took the focus back to the prior row's last item.
    EXPECT_EQ(Events(), "802 800 700 900");
}

// Colours of the child controls: the size box in the scroll bars' colour
// with one brush; the editor in the current column's colours.
TEST_F(ReportInputTest, ChildControlColours) {
    Open(InputReport());
    Click(10, 45);
    HDC dc = GetDC(window_);
    auto colour = [&](UINT message) { return SendMessageW(window_, message, reinterpret_cast<WPARAM>(dc), 0); };
    LRESULT box = colour(WM_CTLCOLORSTATIC);
    EXPECT_NE(box, 0);
    EXPECT_EQ(colour(WM_CTLCOLORSTATIC), box);
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_SCROLLBAR));
    LRESULT editor = colour(WM_CTLCOLOREDIT);
    EXPECT_NE(editor, 0);
    EXPECT_NE(editor, box);
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(colour(WM_CTLCOLORLISTBOX), editor);
    ReleaseDC(window_, dc);
}

TEST(EditorColorTest, ValuesToRGB) {
    struct Case {
        uint32_t value;
        COLORREF rgb;
    } cases[] = {
        {0x40000000, GetSysColor(COLOR_WINDOW)},
        {0x2000000, GetSysColor(COLOR_WINDOWTEXT)},
        {0x10000000, GetSysColor(COLOR_APPWORKSPACE)},
        {0x4000000, GetSysColor(COLOR_BTNFACE)},
        {0x8000000 | COLOR_HIGHLIGHT, GetSysColor(COLOR_HIGHLIGHT)},
        {0x8000000 | 128, 0xFF0000},
        {0x8000000 | 129, 0x0000FF},
        {0x8000000 | 130, 0x800080},
        {0x8000000 | 131, 0x800080},
        {0x8000000 | 200, 0xFFFFFF},
        {0x123456, 0x123456},
        {0x20123456, 0x123456},
    };
    for (const Case& c : cases) EXPECT_EQ(EditorColorToRGB(c.value), c.rgb) << std::hex << c.value;
}

TEST(MarkedAcceleratorTest, LastSingleAmpersandMarks) {
    struct Case {
        const char16_t* text;
        char16_t marked;
    } cases[] = {
        {u"&Save", u'S'}, {u"A&&B", 0}, {u"a&&&b", u'b'}, {u"x&", 0}, {u"&a&b", u'b'}, {u"", 0}, {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MarkedAccelerator(c.text), c.marked);
}

// Double and right clicks name the row and the object under the point.
TEST_F(ReportInputTest, DoubleAndRightClicksNameRowAndObject) {
    Open(InputReport());
    SendMessageW(window_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(80, 45));
    SendMessageW(window_, WM_RBUTTONDOWN, 0, MAKELPARAM(10, 65));
    SendMessageW(window_, WM_RBUTTONDOWN, 0, MAKELPARAM(10, 110));
    EXPECT_EQ(Events(), "500(2,b) 90a(3,a) 90a(0,-)");
    EXPECT_EQ(in_->clickedRow, -1);
}

// With mouse selection on, a drag over items selects them; a click alone
// selects nothing.
TEST_F(ReportInputTest, MouseSelectionDrag) {
    Open(InputReport("selected.mouse=yes"));
    // From the protected item b of row 1 to c of row 2.
    Mouse(WM_LBUTTONDOWN, 80, 25);
    EXPECT_TRUE(in_->Flag2(lxState2MouseCaptured));
    Mouse(WM_MOUSEMOVE, 150, 45);
    Mouse(WM_LBUTTONUP, 150, 45);
    EXPECT_FALSE(in_->Flag2(lxState2MouseCaptured));
    EXPECT_EQ(GetSelectionListText(in_), u"1/2/b/c");
    Click(80, 65);
    EXPECT_EQ(in_->selection, nullptr);
}

// Rows added through the window show at once: a click on an appended row
// names it, and one inserted above the rows shown moves them down.
TEST_F(ReportInputTest, InsertedRowsTakeClicksAtOnce) {
    Open(InputReport());
    MoveWindow(window_, 0, 0, 300, 200, TRUE);
    lvPumpMessages();
    ASSERT_EQ(SendMessageW(window_, LXM_INSERTROW, 0, 0), 4);
    ASSERT_EQ(SendMessageW(window_, LXM_INSERTROW, 0, 0), 5);
    EXPECT_EQ(in_->tableData->lastVisibleRow, 4);
    EXPECT_EQ(Click(200, 105), "501(5,d_t) 802 800 909(5,d_t)");
    ASSERT_EQ(SendMessageW(window_, LXM_INSERTROW, 0, 1), 1);
    EXPECT_EQ(Click(200, 25), "501(1,d_t) 802 800 909(1,d_t)");
    EXPECT_EQ(Item(1, 1), "one");
}

}  // namespace

// Rows deleted through the window leave at once: the rows below move up
// under the mouse, and nothing is hit where the last row was.
TEST_F(ReportInputTest, DeletedRowsLeaveTheWindowAtOnce) {
    Open(InputReport());
    MoveWindow(window_, 0, 0, 300, 200, TRUE);
    lvPumpMessages();
    ASSERT_EQ(in_->tableData->lastVisibleRow, 2);
    ASSERT_EQ(SendMessageW(window_, LXM_DELETEROW, 0, 1), 1);
    EXPECT_EQ(in_->tableData->firstVisibleRow, 0);
    EXPECT_EQ(in_->tableData->lastVisibleRow, 1);
    EXPECT_EQ(Item(0, 1), "two");
    EXPECT_EQ(Click(200, 45), "501(2,d_t) 802 800 909(2,d_t)");
    // Where the third row was there is none now.
    std::string below = Click(200, 65);
    EXPECT_EQ(below.find("(3,"), std::string::npos) << below;
    ASSERT_EQ(SendMessageW(window_, LXM_DELETEROW, 0, 2), 1);
    EXPECT_EQ(in_->tableData->lastVisibleRow, 0);
    below = Click(200, 45);
    EXPECT_EQ(below.find("(2,"), std::string::npos) << below;
}

// Rows sorted or filtered through the window are laid out again at once:
// each place of the window hits the row that now stands there (before, the
// rows kept the places of their old order).
TEST_F(ReportInputTest, SortedOrFilteredRowsTakeTheirNewPlaces) {
    struct Case {
        UINT set, run;
        const char16_t* text;
        const char* first;
        int rows;
    } cases[] = {{LXM_SETSORT, LXM_SORT, u"a d", "two", 3}, {LXM_SETFILTER, LXM_FILTER, u"a <> 'one'", "two", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(text16::ToUtf8(c.text));
        if (window_ != nullptr) DestroyWindow(window_);
        if (in_ != nullptr && IsLiveInstance(in_)) DestroyRuntime(in_);
        Open(InputReport());
        MoveWindow(window_, 0, 0, 300, 200, TRUE);
        lvPumpMessages();
        ASSERT_EQ(SendMessageW(window_, c.set, 0, reinterpret_cast<LPARAM>(c.text)), 1);
        ASSERT_EQ(SendMessageW(window_, c.run, 0, 0), 1);
        lvPumpMessages();
        EXPECT_EQ(Item(0, 1), c.first);
        EXPECT_EQ(in_->tableData->lastVisibleRow, c.rows - 1);
        for (int place = 1; place <= c.rows; ++place) {
            std::string hit = Click(200, 5 + 20 * place);
            EXPECT_EQ(hit.rfind("501(" + std::to_string(place) + ",d_t)", 0), 0u) << place << ": " << hit;
        }
    }
}
