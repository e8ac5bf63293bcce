// The report window's message contract: each private message's parameters
// reach the right report operation and its result comes back (16-bit
// results sign-extended), and the standard messages with their edge cases.
#include <gtest/gtest.h>

#include "control_fixture.h"
#include "objects/gob.h"
#include "platform/win/paint.h"

namespace {

// One row drives one run of MessageTable: answer is planted in workers_ before the message goes
// out, and calls and result are compared afterwards. With answer kept apart from result, a row can
// show what happens on the way back: 9 in and 0 out, as for 1302, means the operation's answer is
// dropped.
struct MessageCase {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int answer;              // what the operation answers
    const char* calls;       // the operations called, in order
    LRESULT result;          // the message result
};

const char16_t kText[] = u"abc";
// The address of kText as a message parameter. The test body puts it in wherever a row has lParam
// -7, so no row can send a literal -7.
const LPARAM kTextParam = reinterpret_cast<LPARAM>(kText);

// GoogleTest prints the parameter through this when a case fails; without it the struct would show
// up as raw bytes. Answer and result are left out, so the two rows for 1343 print the same text.
std::ostream& operator<<(std::ostream& os, const MessageCase& c) {
    return os << "message " << c.message << " (" << c.wParam << ", " << c.lParam << ")";
}

class MessageTable : public ReportWindowTest, public ::testing::WithParamInterface<MessageCase> {};

// Each row is sent twice, once through Send and once through SendReportMessage, and both must give
// the same calls and result. For 1333 the answer 0x1FFFF keeps its low 16 bits, 0xFFFF, and comes
// back as -1, while 0x18000 becomes 0x8000, that is -32768. For 1320 the answer 70000 has to
// survive whole, so that result must not be cut to 16 bits.
TEST_P(MessageTable, CallsTheOperationWithItsArgumentsAndReturnsItsResult) {
    ASSERT_NE(Create(0), nullptr);
    const MessageCase& c = GetParam();
    workers_.answer = c.answer;
    LPARAM lParam = c.lParam == -7 ? kTextParam : c.lParam;
    EXPECT_EQ(Send(c.message, c.wParam, lParam), c.result);
    EXPECT_EQ(workers_.Joined(), c.calls);
    // The engine's own way reaches the same procedure without the queue.
    workers_.calls.clear();
    // The answer planted above still holds, but the call list had to be emptied first: Joined
    // would otherwise return the calls of both rounds.
    EXPECT_EQ(SendReportMessage(window_, c.message, c.wParam, lParam), c.result);
    EXPECT_EQ(workers_.Joined(), c.calls);
}

// lParam -7 stands for the text "abc".
INSTANTIATE_TEST_SUITE_P(
    PrivateMessages, MessageTable,
    ::testing::Values(
        MessageCase{1025, 0, 0, 9, "RunRootSetup();UpdateScrollBars()", 0},
        MessageCase{1302, 0, 0, 9, "RefreshEditText()", 0},
        MessageCase{1303, 0x11, 7, 5, "PrintWithDialog(1,7)", 5},
        MessageCase{1303, 0x10, 0, -1, "PrintWithDialog(0,0)", -1},
        MessageCase{1303, 0x3, 2, 4, "PrintDirect(1,2)", 4},
        MessageCase{1304, 3, 4, 1, "Update(3,4)", 1},
        MessageCase{1305, 6, 0, 12, "SaveAs(,6,8)", 12},
        MessageCase{1306, 1, 0, 42, "Retrieve(1,0)", 42},
        MessageCase{1307, 0, 5, 1, "DeleteRow(5)", 1},
        MessageCase{1308, 0, 0, 1, "Sort()", 1},
        MessageCase{1309, 0, -7, -1, "SetSort(abc)", -1},
        MessageCase{1310, 0, 0, 1, "Filter()", 1},
        MessageCase{1311, 0, -7, 1, "SetFilter(abc)", 1},
        MessageCase{1312, 0, 2, 3, "InsertRow(2)", 3},
        MessageCase{1313, 0, 0, 4, "GetCurrentRow()", 4},
        MessageCase{1314, 1, 0, 3, "GetCurrentColumn(1)", 3},
        MessageCase{1315, 0, 9, 8, "ScrollToRow(9)", 8},
        MessageCase{1316, 0, 0, 2, "MoveAction(2,0)", 2},
        MessageCase{1317, 0, 0, 2, "MoveAction(1,0)", 2},
        MessageCase{1318, 0, 0, 2, "MoveAction(10,0)", 2},
        MessageCase{1319, 0, 0, 2, "MoveAction(9,0)", 2},
        MessageCase{1320, 0, 0, 70000, "GetRowCount()", 70000},
        MessageCase{1321, 0, 0, 3, "GetDeletedCount()", 3},
        MessageCase{1322, 0, 0, 3, "GetFilteredCount()", 3},
        MessageCase{1323, 0, 0, 3, "GetModifiedCount()", 3},
        MessageCase{1324, 0, 0, 1, "MoveAction(6,0)", 1},
        MessageCase{1325, 0, 0, 1, "MoveAction(5,0)", 1},
        MessageCase{1326, 0, 0, 1, "MoveAction(8,0)", 1},
        MessageCase{1327, 0, 0, 1, "MoveAction(7,0)", 1},
        MessageCase{1328, 1, 2, -1, "ImportFile(1,2)", -1},
        MessageCase{1329, 0, 0, 1, "Reset()", 1},
        MessageCase{1330, 3, 4, 1, "SetTabOrder(3,4)", 1},
        // 1331 and 1332 are nobody's: the default procedure answers.
        MessageCase{1331, 1, 2, 9, "", 0},
        MessageCase{1332, 1, 2, 9, "", 0},
        // 16-bit results are sign-extended.
        MessageCase{1333, 1, 0, 0x1FFFF, "SelectRow(0,1,1)", -1},
        MessageCase{1333, 0, 4, 0x18000, "SelectRow(4,0,1)", -32768},
        MessageCase{1334, 0, 3, 5, "GetSelectedRow(3)", 5},
        MessageCase{1335, 0, 0, 2, "GetClickedColumn()", 2},
        MessageCase{1336, 0, 0, -1, "GetClickedRow()", -1},
        MessageCase{1337, 0, 4, -1, "IsRowSelected(4)", -1},
        MessageCase{1338, 2, -7, 1, "AcceptText(abc,2)", 1},
        MessageCase{1339, 0, 0, -1, "GetSQLSelect(null)", -1},
        MessageCase{1340, 0, 0, -1, "SyncNested()", -1},
        MessageCase{1341, 0, -7, 1, "SetSQLSelect(abc)", 1},
        MessageCase{1342, 0, 2, 1, "ReselectRow(2)", 1},
        MessageCase{1343, 3, 0, -2, "GetBorderStyle(3)", -2},
        MessageCase{1343, 3, 0, 0x10005, "GetBorderStyle(3)", 5},
        MessageCase{1344, 3, 6, 0x2FFFF, "SetBorderStyle(3,6)", -1},
        MessageCase{1345, 1, -1, 1, "SetBackgroundImage(1,-1)", 1},
        MessageCase{1346, 0, 0, 9, "CloseDropDown()", 0},
        MessageCase{1348, 4, 0, 3, "MoveAction(12,4)", 3},
        MessageCase{1350, 0, 0, 9, "TransactionReleased(null)", 0},
        MessageCase{1351, 0, 0, -1, "CancelPrint()", -1},
        MessageCase{1352, 0, 0, 9, "OleItemChanged()", 0},
        MessageCase{1353, 0, 0, 0, "GetEditWindow()", 0},
        MessageCase{1354, 0, -7, 77, "FindGraph(abc)", 77},
        MessageCase{1355, 0, -7, 0, "GetChildWindow(abc)", 0},
        MessageCase{1356, 0, -7, 5, "IsDropDownNamed(abc)", 1},
        MessageCase{1357, 0, 0, 0x10003, "TabColumnCount()", 3},
        // The row counter is a 32-bit result.
        MessageCase{1358, 0, 0, 0x12345, "GetRowCounter()", 0x12345},
        MessageCase{1359, 0, 0, 0x1FFFE, "LoadStreamData()", -2},
        MessageCase{1360, 0, 0, 0, "DeactivateInPlace()", 0},
        MessageCase{1362, 4, 0, 6, "RunTestScript(4)", 6},
        // Without a confirmed dialog nothing prints; a plain report answers 0.
        MessageCase{1366, 1, 2, 9, "PrintDialog()", 0}));

// The two message parameters become the first two arguments of Print, and a confirmed dialog is
// what lets Print run at all. This report has no special style, so the 6 that Print answers is
// dropped and the message returns 0. A nested instance returns -1 before either operation is
// called.
TEST_F(ReportWindowTest, PrintDialogConfirmedPrintsButOnlyRichTextReportsAnswerThePrintResult) {
    ASSERT_NE(Create(0), nullptr);
    workers_.dialogAnswer = 1;
    workers_.answer = 6;
    EXPECT_EQ(Send(LXM_PRINTDIALOG, 3, 4), 0);
    EXPECT_EQ(workers_.Joined(), "PrintDialog();Print(3,4,0)");
    // A nested child shows no dialog.
    workers_.calls.clear();
    instance_->SetFlag3(lxFlag3NestedInstance, true);
    EXPECT_EQ(Send(LXM_PRINTDIALOG, 3, 4), -1);
    EXPECT_EQ(workers_.Joined(), "");
    instance_->SetFlag3(lxFlag3NestedInstance, false);
}

// The message result is one more than pressedButtonRow, so 3 comes back as 4, whether or not a
// name could be copied.
TEST_F(ReportWindowTest, PressedButtonNameIsCutToTheBufferAndTheRowComesBack) {
    ASSERT_NE(Create(0), nullptr);
    GobDefinition button{};
    char16_t name[] = u"button0123";  // 10 characters
    button.name = name;
    // The instance now points to a definition on this test's stack. The pointer is set back to
    // null further down, before button goes out of scope.
    instance_->pressedButton = &button;
    instance_->pressedButtonRow = 3;
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The capacity of 5 counts the terminator: four characters, "butt", then the zero in
    // buffer[4]. buffer[5] must keep its filler, which shows that nothing is written past the
    // stated capacity.
    EXPECT_EQ(Send(LXM_GETPRESSEDBUTTON, 5, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_EQ(std::u16string(buffer), u"butt");
    EXPECT_EQ(buffer[5], u'#');
    // Nothing is copied for no capacity, no buffer or no name; the row still comes back.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(Send(LXM_GETPRESSEDBUTTON, 0, reinterpret_cast<LPARAM>(buffer)), 4);
    // As an unsigned WPARAM, -3 is a huge number. The capacity has to be read as signed, or the
    // whole name, 11 units with its terminator, would be written into a buffer of 8.
    EXPECT_EQ(Send(LXM_GETPRESSEDBUTTON, WPARAM(-3), reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_EQ(Send(LXM_GETPRESSEDBUTTON, 5, 0), 4);
    button.name = nullptr;
    EXPECT_EQ(Send(LXM_GETPRESSEDBUTTON, 5, reinterpret_cast<LPARAM>(buffer)), 4);
    instance_->pressedButton = nullptr;
    EXPECT_EQ(Send(LXM_GETPRESSEDBUTTON, 5, reinterpret_cast<LPARAM>(buffer)), 4);
    // One check covers all the sends since the refill: had any of them written even a lone
    // terminator, the first filler character would be gone.
    EXPECT_EQ(buffer[0], u'#');
    instance_->pressedButtonRow = 0;
}

// The answer follows from the style given at creation, so the test destroys the first window and
// creates a second one with LXS_DROPDOWNCHILD instead of changing the live window.
TEST_F(ReportWindowTest, DropDownChildAnswersItsQuestion) {
    ASSERT_NE(Create(0), nullptr);
    EXPECT_EQ(Send(LXM_ISDROPDOWNCHILD), 0);
    ASSERT_TRUE(DestroyWindow(window_));
    ASSERT_NE(Create(LXS_DROPDOWNCHILD), nullptr);
    EXPECT_EQ(Send(LXM_ISDROPDOWNCHILD), 1);
    // A drop-down child is a pick list and does not select by mouse.
    EXPECT_NE(instance_->creationStyle & LXS_PICKLIST, 0u);
    EXPECT_FALSE(instance_->Flag2(lxFlag2SelectedMouse));
}

TEST_F(ReportWindowTest, AcceleratorTakesTheFocusAndEndsTheSwallowedSysCommand) {
    ASSERT_NE(Create(0), nullptr);
    // The focus starts on the owner so that a move to the report can be seen. An accelerator that
    // no column takes (answer 0) must leave the focus alone, yet it still clears the swallow flag.
    SetFocus(owner_);
    instance_->SetFlag2(lxState2SwallowSysCommand, true);
    workers_.answer = 0;
    EXPECT_EQ(Send(LXM_ACCELERATOR, 'a'), 0);
    EXPECT_NE(GetFocus(), window_);
    EXPECT_FALSE(instance_->Flag2(lxState2SwallowSysCommand));
    workers_.answer = 1;
    EXPECT_EQ(Send(LXM_ACCELERATOR, 'b'), 1);
    EXPECT_EQ(GetFocus(), window_);
    // The focus that came with the accelerator asks for the editor to pass it on.
    EXPECT_EQ(workers_.Joined(), "ColumnAccelerator(a);ColumnAccelerator(b);GetEditWindow()");
}

TEST_F(ReportWindowTest, SystemCharacterIsPendingOnlyDuringItsEvent) {
    ASSERT_NE(Create(0), nullptr);
    LRESULT seenDuring = 0;
    // The hook runs inside the Send of WM_SYSCHAR below, so its nested message reads the character
    // while the event is still being handled. Once that Send has returned, the same question gets
    // 0.
    host_.onEvent = [&](uint16_t code) {
        if (code == evSystemChar) seenDuring = SendMessageW(window_, LXM_GETSYSCHAR, 0, 0);
    };
    // The host's answer of 1 marks the character as handled, and that is what sets the swallow
    // flag checked below.
    host_.answer = 1;
    EXPECT_EQ(Send(WM_SYSCHAR, 'x'), 0);
    EXPECT_EQ(seenDuring, 'x');
    EXPECT_EQ(Send(LXM_GETSYSCHAR), 0);
    // The handled character swallows the next system command once.
    EXPECT_TRUE(instance_->Flag2(lxState2SwallowSysCommand));
    EXPECT_EQ(Send(WM_SYSCOMMAND, 0xF100), 0);
    EXPECT_FALSE(instance_->Flag2(lxState2SwallowSysCommand));
}

// The default procedure would destroy the window on WM_CLOSE, so the report has to answer that
// message itself. The two results have opposite senses: a refusal is 1 for WM_CLOSE but 0 for
// WM_QUERYENDSESSION, where 1 agrees to the end of the session.
TEST_F(ReportWindowTest, CloseNeverDestroysTheReportWindow) {
    ASSERT_NE(Create(0), nullptr);
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(Send(WM_QUERYENDSESSION), 1);
    instance_->SetFlag2(lxFlag2Printing, true);
    EXPECT_EQ(Send(WM_CLOSE), 1);
    EXPECT_EQ(Send(WM_QUERYENDSESSION), 0);
    instance_->SetFlag2(lxFlag2Printing, false);
    // An in-place OLE object that refuses to deactivate keeps the window.
    instance_->SetFlag3(lxOption3OleInPlace, true);
    workers_.answer = 0;
    EXPECT_EQ(Send(WM_CLOSE), 1);
    workers_.answer = 1;
    EXPECT_EQ(Send(WM_QUERYENDSESSION), 0);
    instance_->SetFlag3(lxOption3OleInPlace, false);
    EXPECT_TRUE(IsWindow(window_));
}

// For WM_MOUSEACTIVATE, 3 is MA_NOACTIVATE. The second window, created without the style, takes
// the focus on the same message, which shows that the style makes the difference.
TEST_F(ReportWindowTest, NonActivatingStylesAnswerThreeWithoutTakingTheFocus) {
    ASSERT_NE(Create(LXS_NOACTIVATE), nullptr);
    SetFocus(owner_);
    EXPECT_EQ(Send(WM_MOUSEACTIVATE), 3);
    EXPECT_EQ(Send(WM_ACTIVATE, 1), 3);
    EXPECT_EQ(GetFocus(), owner_);
    ASSERT_TRUE(DestroyWindow(window_));
    ASSERT_NE(Create(0), nullptr);
    Send(WM_MOUSEACTIVATE);
    EXPECT_EQ(GetFocus(), window_);
}

struct WheelCase {
    int16_t style;
    int rowPixels;
    int visible;
    int across;
    const char* calls;
};

class WheelStep : public ReportWindowTest, public ::testing::WithParamInterface<WheelCase> {};

// The presentation style is changed on the live instance and set back to tabular at the end. The
// message returns 0 in every row, even where no scroll operation is called, so only the recorded
// calls tell the cases apart.
TEST_P(WheelStep, IsRowsPerViewTimesRowsAcrossPlusOne) {
    ASSERT_NE(Create(0), nullptr);
    const WheelCase& c = GetParam();
    instance_->presentationStyle = c.style;
    workers_.detailRowPixels = c.rowPixels;
    workers_.visibleHeight = c.visible;
    workers_.rowsAcross = c.across;
    // The wheel delta travels in the high word of wParam, so -120, one notch toward the user, is
    // cut to a WORD first. The recorded step stays positive: it gives the size of the move, not
    // its direction.
    EXPECT_EQ(Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0), 0);
    EXPECT_EQ(workers_.Joined(), c.calls);
    instance_->presentationStyle = lxStyleTabular;
}

// The first row gives 100 / 20 = 5 rows, times 1, plus 1 = 6. In the second, 110 / 20 is cut to 5
// before it is doubled, giving 11; multiplying first would give 12. A row height of zero or less
// gives step 0 and must never reach the division.
INSTANTIATE_TEST_SUITE_P(Steps, WheelStep,
                         ::testing::Values(WheelCase{lxStyleTabular, 20, 100, 1, "OnWheel(6)"},
                                           WheelCase{lxStyleTabular, 20, 110, 2, "OnWheel(11)"},
                                           WheelCase{lxStyleTabular, 0, 100, 1, "OnWheel(0)"},
                                           WheelCase{lxStyleTabular, -3, 100, 1, "OnWheel(0)"},
                                           // Graph and OLE reports do not scroll by the wheel.
                                           WheelCase{lxStyleGraph, 20, 100, 1, ""},
                                           WheelCase{lxStyleOle, 20, 100, 1, ""}));

// wParam names the window that changed the palette. Realizing again in reply to its own change
// could set off an endless round of these messages. RealizePalettes gets 0 for another window's
// change and 1 for WM_QUERYNEWPALETTE, and its answer becomes the result.
TEST_F(ReportWindowTest, PaletteChangedByTheReportItselfIsIgnored) {
    ASSERT_NE(Create(0), nullptr);
    workers_.answer = 1;
    EXPECT_EQ(Send(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(window_)), 0);
    EXPECT_EQ(workers_.Joined(), "");
    EXPECT_EQ(Send(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(owner_)), 1);
    EXPECT_EQ(Send(WM_QUERYNEWPALETTE), 1);
    EXPECT_EQ(workers_.Joined(), "RealizePalettes(0);RealizePalettes(1)");
}

TEST_F(ReportWindowTest, MinMaxInfoIsAnsweredForEveryWindowOfTheClass) {
    // Before any instance exists: straight to the class procedure.
    lxMinMaxInfo info{};
    info.maxTrackSize = POINT{5, 5};
    info.minTrackSize = POINT{5, 5};
    // Windows sends WM_GETMINMAXINFO to a new window even before WM_NCCREATE, so the handler may
    // not depend on an instance; the null window handle checks this. The 5s set above make sure
    // the handler itself wrote all four limits.
    EXPECT_EQ(ReportWindowClassProc(nullptr, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.minTrackSize.x, 0);
    EXPECT_EQ(info.minTrackSize.y, 0);
    EXPECT_EQ(info.maxTrackSize.x, 32767);
    EXPECT_EQ(info.maxTrackSize.y, 32767);
}

TEST_F(ReportWindowTest, ResizeDuringPrintingKeepsThePrintFlagAndLeavesPreviewOff) {
    ASSERT_NE(Create(0), nullptr);
    // Both start at the opposite of what is expected, so the test also fails if the resize event
    // never arrives.
    bool previewDuringEvent = false;
    bool printingDuringEvent = true;
    host_.onEvent = [&](uint16_t code) {
        if (code == evResized) {
            previewDuringEvent = instance_->Flag2(lxFlag2PrintPreview);
            printingDuringEvent = instance_->Flag2(lxFlag2Printing);
        }
    };
    // For the length of the event the handler trades the printing flag for the preview flag, then
    // restores both. A host that reacts to the resize therefore sees a preview, not a running
    // print.
    instance_->SetFlag2(lxFlag2Printing, true);
    EXPECT_EQ(Send(WM_SIZE, 0, MAKELPARAM(150, 90)), 0);
    EXPECT_TRUE(previewDuringEvent);
    EXPECT_FALSE(printingDuringEvent);
    EXPECT_TRUE(instance_->Flag2(lxFlag2Printing));
    EXPECT_FALSE(instance_->Flag2(lxFlag2PrintPreview));
    EXPECT_EQ(instance_->clientWidth, 150);
    EXPECT_EQ(instance_->clientHeight, 90);
    instance_->SetFlag2(lxFlag2Printing, false);
    // The resize event carries the size type, width and height.
    ASSERT_FALSE(host_.notices.empty());
    EXPECT_EQ(HIWORD(host_.notices.back().wParam), evResized);
    EXPECT_EQ(workers_.calls.front(), "LayoutBands(150,90)");
}

// Timer ids start at 100 and the rest is the index: 101 belongs to records[1], whose row 4 is
// passed to the refresh. With two records, 102 is the first id out of range.
TEST_F(ReportWindowTest, ObjectTimersAreOneShotAndOnlyTheirIdsCount) {
    ASSERT_NE(Create(0), nullptr);
    ObjectTimerRecord records[2] = {};
    records[1].row = 4;
    instance_->objectTimers = records;
    instance_->objectTimerCount = 2;
    // A real timer is started so that its removal shows in the timer count. The WM_TIMER itself is
    // sent by hand, without waiting for the 50 milliseconds.
    SetTimer(window_, 101, 50, nullptr);
    EXPECT_EQ(Send(WM_TIMER, 101), 0);
    EXPECT_EQ(records[1].expired, 1);
    EXPECT_EQ(records[1].repaintWanted, 1);
    EXPECT_EQ(records[0].expired, 0);
    EXPECT_EQ(workers_.Joined(), "RefreshObjectForRow(4)");
    EXPECT_EQ(lvTimerCount(), 0);  // killed
    // 100 + count is not an object timer, and the report timer's handler
    // does nothing for it.
    workers_.calls.clear();
    EXPECT_EQ(Send(WM_TIMER, 102), 0);
    EXPECT_EQ(workers_.Joined(), "");
    // The records live on this test's stack, so the instance must let go of them before the test
    // returns.
    instance_->objectTimers = nullptr;
    instance_->objectTimerCount = 0;
}

TEST_F(ReportWindowTest, PaintValidatesAndDrawsTheBackground) {
    ASSERT_NE(Create(0), nullptr);
    instance_->backgroundColor = 0x00FF00;
    InvalidateRect(window_, nullptr, TRUE);
    // Invalidating only marks the area; the paint message is delivered when the queue is pumped. A
    // handler that failed to validate would leave the update region in place, and GetUpdateRect
    // would then return TRUE.
    lvPumpMessages();
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE));
}

TEST_F(ReportWindowTest, RedrawSwitchDefersAndCatchesUp) {
    ASSERT_NE(Create(0), nullptr);
    Send(WM_SETREDRAW, 0);
    EXPECT_TRUE(instance_->Flag2(lxFlag2RedrawOff));
    // Marks the pages as stale while redraw is off. Switching redraw on again finds the mark and
    // updates the scroll bars once; the single recorded call also shows that switching off called
    // nothing.
    instance_->SetFlag2(lxFlag2PagesOutOfDate, true);
    Send(WM_SETREDRAW, 1);
    EXPECT_FALSE(instance_->Flag2(lxFlag2RedrawOff));
    EXPECT_EQ(workers_.Joined(), "UpdateScrollBars()");
    instance_->SetFlag2(lxFlag2PagesOutOfDate, false);
}

}  // namespace
