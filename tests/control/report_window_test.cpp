// The report window's life: creation from an instance, a creation record or
// a window text, the window-less filter, the report timer's interval rule,
// where notifications go, and a report destroyed by its host while a
// message is being handled.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "control_fixture.h"
#include "control/scroll_manager.h"
#include "data/buffer.h"
#include "data/runtime.h"
#include "data/table_data.h"
#include "definition/compile_report.h"
#include "definition/describe_entry.h"
#include "definition/lorvantine.h"
#include "core/instance_registry.h"
#include "core/recovery.h"
#include "platform/shr/clock.h"
#include "platform/shr/text16.h"
#include "platform/win/dialog.h"
#include "platform/shr/pool.h"
#include "lorvantine_interfaces.h"

namespace {

TEST_F(ReportWindowTest, CreationBindsTheInstanceAndSetsUpItsRunTime) {
    instance_->eventMask1 = 0;
    ASSERT_NE(Create(0), nullptr);
    EXPECT_EQ(GetWindowInstance(window_), instance_);
    EXPECT_EQ(instance_->window, window_);
    ASSERT_NE(instance_->ctrl, nullptr);
    EXPECT_EQ(instance_->ctrl->instance, instance_);
    EXPECT_EQ(instance_->ctrl->root, instance_->root);
    ASSERT_NE(instance_->root->scrollManager, nullptr);
    EXPECT_EQ(instance_->ctrl->scrollManager, instance_->root->scrollManager);
    EXPECT_EQ(instance_->root->scrollManager->instance, instance_);
    LXLorvantineCtrl* ctrl = nullptr;
    EXPECT_EQ(GetControlObject(instance_, &ctrl), 1);
    EXPECT_EQ(ctrl, instance_->ctrl);
    EXPECT_EQ(GetControlObject(nullptr, &ctrl), 0);
    EXPECT_EQ(ctrl, nullptr);
    // Buffers, masks, metrics, formats.
    ASSERT_NE(instance_->tableData, nullptr);
    EXPECT_NE(instance_->tableData->primaryBuffer, nullptr);
    EXPECT_NE(instance_->tableData->deleteBuffer, nullptr);
    EXPECT_NE(instance_->tableData->filterBuffer, nullptr);
    EXPECT_EQ(instance_->eventMask1, 0xFFFFFFFFu);
    EXPECT_EQ(instance_->eventMask2, 0xFFFFFFFFu);
    EXPECT_EQ(instance_->pixelsPerInchX, 96);
    EXPECT_EQ(instance_->screenPixelsPerInchY, 96);
    EXPECT_GT(instance_->charHeight, 0);
    EXPECT_NE(instance_->numberFormat, nullptr);
    EXPECT_EQ(instance_->decimalSeparator, u'.');
    EXPECT_TRUE(instance_->Flag3(lxOption3ModernLook));
    EXPECT_FALSE(instance_->Flag3(lxFlag3NoUserPrompts));
}

TEST_F(ReportWindowTest, DestroyingTheWindowTearsDownTheRunTimeAndKeepsTheInstance) {
    instance_->timerWanted = 1;
    ASSERT_NE(Create(0), nullptr);
    EXPECT_EQ(lvTimerCount(), 1);
    ASSERT_TRUE(DestroyWindow(window_));
    EXPECT_EQ(lvTimerCount(), 0);
    ASSERT_TRUE(IsLiveInstance(instance_));
    EXPECT_EQ(instance_->window, nullptr);
    EXPECT_EQ(instance_->tableData->primaryBuffer, nullptr);
    // The control object goes with the instance (the teardown below runs
    // under the sanitizer in the sanitizer build).
    EXPECT_NE(instance_->ctrl, nullptr);
}

TEST_F(ReportWindowTest, InstanceDestroyedBeforeItsWindowLeavesAnInertWindow) {
    ASSERT_NE(Create(0), nullptr);
    DestroyRuntime(instance_);
    EXPECT_EQ(GetWindowInstance(window_), nullptr);
    EXPECT_EQ(Send(LXM_ROWCOUNT), 0);  // default procedure
    EXPECT_EQ(workers_.Joined(), "");
    EXPECT_TRUE(DestroyWindow(window_));
}

TEST_F(ReportWindowTest, CreationRecordHoldsTheInstanceInItsFourthField) {
    void* record[4] = {nullptr, nullptr, nullptr, instance_};
    HWND w = CreateWindowExW(0, lxReportClass, u"r", WS_CHILD | LXS_PARAMRECORD, 0, 0, 10, 10, owner_, nullptr,
                             lxModuleHandle(), record);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetWindowInstance(w), instance_);
    DestroyWindow(w);
    // A null fourth field binds nothing.
    record[3] = nullptr;
    workers_.calls.clear();
    w = CreateWindowExW(0, lxReportClass, u"r", WS_CHILD | LXS_PARAMRECORD, 0, 0, 10, 10, owner_, nullptr,
                        lxModuleHandle(), record);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetWindowInstance(w), nullptr);
    EXPECT_EQ(workers_.Joined(), "");  // no load by name either
    DestroyWindow(w);
}

TEST_F(ReportWindowTest, WindowTextNamesTheReportToLoad) {
    // Without an instance the window text is loaded; here it loads the
    // compiled report.
    workers_.loadResult = instance_;
    HWND w = CreateWindowExW(0, lxReportClass, u"lxo(emp)", WS_CHILD, 0, 0, 10, 10, owner_, nullptr,
                             lxModuleHandle(), nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(workers_.calls.front(), "LoadLibraryReport(qvlxo105.dll,emp)");
    EXPECT_EQ(GetWindowInstance(w), instance_);
    EXPECT_TRUE(instance_->ctrl->loadedByName);
    DestroyWindow(w);
    // A failed load binds nothing; an unknown pointer is not read.
    workers_.loadResult = nullptr;
    workers_.calls.clear();
    int notAnInstance[64] = {};
    w = CreateWindowExW(0, lxReportClass, u"mylib", WS_CHILD, 0, 0, 10, 10, owner_, nullptr, lxModuleHandle(),
                        notAnInstance);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(workers_.Joined(), "LoadLibraryReport(mylib,)");
    EXPECT_EQ(GetWindowInstance(w), nullptr);
    DestroyWindow(w);
}

struct TextCase {
    const char16_t* text;
    bool ok;
    const char16_t* library;  // null: the engine's full path
    const char16_t* object;
};

class WindowText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WindowText, SplitsLibraryAndObjectWithTheAliases) {
    const TextCase& c = GetParam();
    std::u16string library;
    std::u16string object;
    ASSERT_EQ(ParseReportWindowText(c.text, &library, &object), c.ok);
    if (!c.ok) return;
    EXPECT_EQ(library, c.library != nullptr ? std::u16string(c.library) : EngineModulePath());
    EXPECT_EQ(object, c.object);
}

INSTANTIATE_TEST_SUITE_P(Texts, WindowText,
                         ::testing::Values(TextCase{u"lxo(emp)", true, u"qvlxo105.dll", u"emp"},
                                           TextCase{u"LXO(emp)", true, u"qvlxo105.dll", u"emp"},
                                           TextCase{u"typ(x)", true, u"qvvm105.dll", u"x"},
                                           TextCase{u"reports.lxl", true, u"reports.lxl", u""},
                                           TextCase{u"reports.lxl(a b", true, u"reports.lxl", u"a b"},
                                           TextCase{u"", false, u"", u""},
                                           TextCase{u"(emp)", false, u"", u""},
                                           TextCase{nullptr, false, u"", u""}));

TEST(WindowTextOwnModule, TheEngineFileNameBecomesItsFullPath) {
    const std::u16string& file = EngineModuleFileName();
    ASSERT_FALSE(file.empty());
    std::u16string library;
    std::u16string object;
    ASSERT_TRUE(ParseReportWindowText((file + u"(sort_expr)").c_str(), &library, &object));
    EXPECT_EQ(library, EngineModulePath());
    EXPECT_EQ(object, u"sort_expr");
}

TEST_F(ReportWindowTest, WindowlessWindowAnswersOnlyPrivateMessagesSizeAndDestroy) {
    ASSERT_NE(Create(LXS_WINDOWLESS), nullptr);
    ASSERT_EQ(GetWindowInstance(window_), instance_);
    EXPECT_TRUE(instance_->Flag3(lxFlag3NoUserPrompts));
    workers_.answer = 3;
    EXPECT_EQ(Send(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5)), 0);
    EXPECT_EQ(Send(WM_GETDLGCODE), 0);  // not the report's 7
    InvalidateRect(window_, nullptr, TRUE);
    lvPumpMessages();
    EXPECT_EQ(workers_.Joined(), "");
    // No hit-test event either.
    Send(WM_NCHITTEST, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(host_.notices.empty());
    EXPECT_EQ(Send(LXM_ROWCOUNT), 3);
    EXPECT_EQ(Send(WM_SIZE, 0, MAKELPARAM(30, 40)), 0);
    EXPECT_EQ(workers_.Joined(), "GetRowCount();LayoutBands(30,40);UpdateScrollBars()");
    // Events of a window-less report never go by WM_COMMAND.
    instance_->creationStyle |= LXS_DROPDOWNCHILD;
    host_.notices.clear();
    Send(WM_SIZE, 0, MAKELPARAM(31, 40));
    ASSERT_FALSE(host_.notices.empty());
    EXPECT_EQ(host_.notices.back().to, nullptr);
    ASSERT_TRUE(DestroyWindow(window_));
    EXPECT_EQ(instance_->window, nullptr);
}

TEST_F(ReportWindowTest, HitTestAsksTheHostFirst) {
    ASSERT_NE(Create(0), nullptr);
    host_.answer = HTCAPTION;
    EXPECT_EQ(Send(WM_NCHITTEST, 0, MAKELPARAM(5, 6)), HTCAPTION);
    ASSERT_EQ(host_.notices.size(), 1u);
    EXPECT_EQ(HIWORD(host_.notices[0].wParam), evHitTest);
    host_.answer = 0;
    POINT inside{10, 10};
    ClientToScreen(window_, &inside);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), DefWindowProcW(window_, WM_NCHITTEST, 0,
                                                                                   MAKELPARAM(inside.x, inside.y)));
    EXPECT_EQ(host_.notices.size(), 2u);
}

struct TimerCase {
    int32_t interval;          // the report's interval, ms
    UINT windowTimer;          // the window timer set
    int ticks;                 // window timer ticks run
    int refreshes;             // refreshes of the time-dependent objects
};

class ReportTimer : public ReportWindowTest, public ::testing::WithParamInterface<TimerCase> {
protected:
    static void Trace(void* context, const lvTraceRecord& r) {
        if (r.kind == lvTraceKind::TimerSet && r.wParam == lxReportTimerId) {
            *static_cast<UINT*>(context) = UINT(r.lParam);
        }
    }
};

TEST_P(ReportTimer, WindowTimerIsCappedAndTheReportIntervalDecidesTheRefresh) {
    const TimerCase& c = GetParam();
    shManualClock clock;
    clock.ticks = 5000;
    shClock* previous = shSetClock(&clock);
    UINT set = 0;
    lvSetMessageTracer(Trace, &set);
    instance_->timerWanted = 1;
    instance_->timerInterval = c.interval;
    HWND w = Create(0);
    lvSetMessageTracer(nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(set, c.windowTimer);
    lvPumpMessages();
    workers_.calls.clear();
    for (int i = 0; i < c.ticks; ++i) {
        clock.Advance(c.windowTimer);
        lvPumpMessages();
    }
    int refreshes = 0;
    for (const std::string& call : workers_.calls) refreshes += call == "RefreshTimeDependents()" ? 1 : 0;
    EXPECT_EQ(refreshes, c.refreshes);
    DestroyWindow(w);
    shSetClock(previous);
}

INSTANTIATE_TEST_SUITE_P(Intervals, ReportTimer,
                         ::testing::Values(TimerCase{0, 60000, 3, 3}, TimerCase{120000, 60000, 6, 3},
                                           TimerCase{60000, 60000, 2, 2}, TimerCase{30000, 30000, 4, 4},
                                           TimerCase{90000, 60000, 6, 3}, TimerCase{1000, 1000, 5, 5}));

TEST_F(ReportWindowTest, NoTimeDependentObjectsNoReportTimer) {
    instance_->timerInterval = 1000;
    ASSERT_NE(Create(0), nullptr);
    EXPECT_EQ(lvTimerCount(), 0);
    // A stray report-timer tick refreshes nothing.
    EXPECT_EQ(Send(WM_TIMER, lxReportTimerId), 0);
    EXPECT_EQ(workers_.Joined(), "");
}

// ---- Notification routing ----

struct RouteCase {
    DWORD style;
    bool byOwnerProperty;  // the popup style with an "lxprop" owner
    bool byMessage;        // WM_COMMAND to an owner window, else the host callback
    int id;
};

class Routing : public ReportWindowTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, EventsGoByWmCommandOrToTheHostCallback) {
    const RouteCase& c = GetParam();
    workers_.loadResult = instance_;  // a report loaded by its window text
    HWND propertyOwner = nullptr;
    if (c.byOwnerProperty) {
        propertyOwner = CreateWindowExW(0, u"lvTestReportOwner", u"other", 0, 0, 0, 10, 10, nullptr, nullptr,
                                        TestModule(), nullptr);
        window_ = lxCreateControlWindow(nullptr, u"r", WS_POPUP | c.style, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                        instance_);
        ASSERT_NE(window_, nullptr);
        SetPropW(window_, u"lxprop", propertyOwner);
    } else {
        ASSERT_NE(Create(c.style), nullptr);
    }
    // The callback is registered through its message.
    instance_->notifyCallback = nullptr;
    auto callback = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, LXHostContext*) -> LRESULT {
        gTestHost->Handle(nullptr, window, wParam, lParam);
        EXPECT_EQ(message, UINT(WM_COMMAND));
        return 0;
    };
    EXPECT_EQ(Send(LXM_SETCALLBACK, 0, reinterpret_cast<LPARAM>(+callback)), 0);
    host_.notices.clear();
    host_.answer = 0x55;
    // WM_MOVE raises 0x911 and answers with the host's answer.
    EXPECT_EQ(Send(WM_MOVE, 0, MAKELPARAM(3, 4)), 0x55);
    ASSERT_EQ(host_.notices.size(), 1u);
    const Notice& n = host_.notices[0];
    EXPECT_EQ(n.to, c.byMessage ? (c.byOwnerProperty ? propertyOwner : owner_) : nullptr);
    EXPECT_EQ(LOWORD(n.wParam), c.id);
    EXPECT_EQ(HIWORD(n.wParam), evMoved);
    EXPECT_EQ(reinterpret_cast<HWND>(n.lParam), window_);
    EXPECT_EQ(n.reportWindow, window_);
    DestroyWindow(window_);
    if (propertyOwner != nullptr) DestroyWindow(propertyOwner);
}

INSTANTIATE_TEST_SUITE_P(Routes, Routing,
                         ::testing::Values(RouteCase{0, false, false, 7},
                                           RouteCase{LXS_DROPDOWNCHILD, false, true, 7},
                                           RouteCase{LXS_LOADBYNAME, false, true, 7},
                                           RouteCase{LXS_DROPDOWNCHILD, true, true, 10},
                                           RouteCase{0, true, false, 10}));

// ---- The report destroyed by its host during a message ----

TEST_F(ReportWindowTest, HostDestroyingTheReportInAHandlerGetsMinusOneAndNothingIsTouched) {
    ASSERT_NE(Create(0), nullptr);
    host_.onEvent = [&](uint16_t code) {
        if (code == evMoved) DestroyReport();
    };
    EXPECT_EQ(Send(WM_MOVE, 0, 0), -1);
    EXPECT_FALSE(IsLiveInstance(instance_));
    // The window stays, inert.
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(Send(LXM_ROWCOUNT), 0);
}

TEST_F(ReportWindowTest, DestroyedDuringAResizeEventThroughTheEngineDirectCall) {
    ASSERT_NE(Create(0), nullptr);
    host_.onEvent = [&](uint16_t code) {
        if (code == evResized) DestroyReport();
    };
    EXPECT_EQ(SendReportMessage(window_, WM_SIZE, 0, MAKELPARAM(120, 80)), -1);
    EXPECT_FALSE(IsLiveInstance(instance_));
}

TEST_F(ReportWindowTest, DestroyingTheWindowInAHandlerEndsTheMessageWithMinusOne) {
    ASSERT_NE(Create(0), nullptr);
    host_.onEvent = [&](uint16_t code) {
        if (code == evMoved) DestroyWindow(window_);
    };
    EXPECT_EQ(Send(WM_MOVE, 0, 0), -1);
    EXPECT_FALSE(IsWindow(window_));
    // The instance outlives its window and is armed no more: a later
    // notification outside any message is answered, not thrown.
    ASSERT_TRUE(IsLiveInstance(instance_));
    ASSERT_NE(instance_->recovery, nullptr);
    EXPECT_EQ(instance_->recovery->depth, 0);
}

TEST_F(ReportWindowTest, NestedMessagesBothEndWhenTheInnerHandlerDestroysTheReport) {
    ASSERT_NE(Create(0), nullptr);
    LRESULT inner = 0;
    host_.onEvent = [&](uint16_t code) {
        if (code == evMoved) {
            // The host reacts by resizing the report; that event destroys it.
            inner = SendMessageW(window_, WM_SIZE, 0, MAKELPARAM(60, 60));
        } else if (code == evResized) {
            DestroyReport();
        }
    };
    EXPECT_EQ(Send(WM_MOVE, 0, 0), -1);
    EXPECT_EQ(inner, -1);
    EXPECT_FALSE(IsLiveInstance(instance_));
}

TEST_F(ReportWindowTest, EveryMessageRestoresTheOuterRecoveryDepth) {
    ASSERT_NE(Create(0), nullptr);
    int depthDuring = -1;
    host_.onEvent = [&](uint16_t) { depthDuring = instance_->recovery->depth; };
    Send(WM_MOVE, 0, 0);
    EXPECT_EQ(depthDuring, 1);
    EXPECT_EQ(instance_->recovery->depth, 0);
    // A data entry around the message keeps its own arming.
    host_.onEvent = nullptr;
    Send(WM_SIZE, 0, MAKELPARAM(50, 50));
    EXPECT_EQ(instance_->recovery->depth, 0);
}

}  // namespace

namespace {

// The built-in operations behind the messages, over the report's own rows.
TEST_F(ReportWindowTest, BuiltInOperationsAnswerFromTheReportsRows) {
    SetReportWorkers(nullptr);
    const char16_t* one[] = {u"1"};
    const char16_t* two[] = {u"2"};
    ASSERT_TRUE(AddInitialRow(instance_, one, 1));
    ASSERT_TRUE(AddInitialRow(instance_, two, 1));
    ASSERT_NE(Create(0), nullptr);
    EXPECT_EQ(Send(LXM_ROWCOUNT), 2);
    EXPECT_EQ(Send(LXM_DELETEDCOUNT), 0);
    EXPECT_EQ(Send(LXM_FILTEREDCOUNT), 0);
    EXPECT_EQ(Send(LXM_ISROWSELECTED, 0, 3), -1);
    EXPECT_EQ(Send(LXM_ISROWSELECTED, 0, 0), -1);
    EXPECT_EQ(Send(LXM_ISROWSELECTED, 0, 2), 0);
    EXPECT_EQ(Send(LXM_DELETEROW, 0, 1), 1);
    EXPECT_EQ(Send(LXM_ROWCOUNT), 1);
    EXPECT_EQ(Send(LXM_RESET), 1);
    EXPECT_EQ(Send(LXM_ROWCOUNT), 0);
    EXPECT_EQ(Send(LXM_INSERTROW, 0, 0), 1);  // the new row's number
    EXPECT_EQ(Send(LXM_ROWCOUNT), 1);
    EXPECT_EQ(Send(LXM_MODIFIEDCOUNT), 0);
    // The report names no table to update: with nothing of its own changed
    // (the new row was not edited) its update is done at once.
    EXPECT_EQ(Send(LXM_UPDATE), 0);
    // Operations that are not here yet answer their failure.
    EXPECT_EQ(Send(LXM_CANCELPRINT), -1);
    // Save-as without a file name asks for one, which this build cannot.
    EXPECT_EQ(Send(LXM_SAVEAS, 1, 0), -2);
    EXPECT_EQ(Send(LXM_GETEDITWINDOW), 0);
    EXPECT_EQ(Send(LXM_SETSORT, 0, 0), -1);  // the sort dialog
    EXPECT_EQ(Send(LXM_GETBORDERSTYLE, 1), -4);  // the column has no object
}

// The import message reads the host's request, or, without a file name,
// the file the user picks in the open dialog.
TEST_F(ReportWindowTest, ImportFileMessageImportsTheNamedOrThePickedFile) {
    SetReportWorkers(nullptr);
    std::string path = ::testing::TempDir() + "lv_import_message.tsv";
    std::ofstream(path, std::ios::binary) << "a\n7\n\n8\n";
    std::u16string file = text16::FromUtf8(path);
    ASSERT_NE(Create(0), nullptr);
    lvImportRequest request{file.c_str(), 0x0004, 1, 0, 1, 0, 1};
    EXPECT_EQ(Send(LXM_IMPORTFILE, 0, reinterpret_cast<LPARAM>(&request)), 2);  // header and blank line skipped
    EXPECT_EQ(Send(LXM_ROWCOUNT), 2);
    lvResetUi();
    lvScriptOpenFile(file);
    EXPECT_EQ(Send(LXM_IMPORTFILE, 0, 0), 2);
    ASSERT_FALSE(lvUiEvents().empty());
    EXPECT_EQ(lvUiEvents().back().kind, lvUiEvent::FileDialogShown);
    EXPECT_EQ(lvUiEvents().back().text, u"Select Import File");
    lvScriptOpenFile(u"");  // cancelled
    request.fileName = nullptr;
    EXPECT_EQ(Send(LXM_IMPORTFILE, 0, reinterpret_cast<LPARAM>(&request)), 0);
    EXPECT_EQ(Send(LXM_ROWCOUNT), 4);
    EXPECT_EQ(Send(LXM_MODIFIEDCOUNT), 4);  // imported rows are new rows to insert
    lvResetUi();
    std::remove(path.c_str());
}

// The border style messages read and change the border of a column's
// object, as the semantic slots do.
TEST(ReportWindowBorderStyle, MessagesReadAndChangeTheColumnObjectsBorder) {
    SetReportWorkers(nullptr);
    const char16_t* source =
        u"release 10;\nlorvantine(units=1 processing=0)\ndetail(height=16)\n"
        u"table(column=(type=long name=a dbname=\"t.a\") column=(type=long name=b dbname=\"t.b\"))\n"
        u"column(band=detail id=1 x=\"2\" y=\"0\" width=\"60\" height=\"16\" name=a border=\"2\")\n";
    char16_t error[256] = {};
    LXInstance* in = lxCompile(source, error, nullptr, 0);
    ASSERT_NE(in, nullptr) << text16::ToUtf8(error);
    HWND window = lxCreateControlWindow(nullptr, u"report", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, in);
    ASSERT_NE(window, nullptr);
    struct Case {
        UINT message;
        WPARAM column;
        LPARAM style;
        LRESULT answer;
    } cases[] = {
        {LXM_GETBORDERSTYLE, 1, 0, 2},
        {LXM_SETBORDERSTYLE, 1, 5, 0},
        {LXM_GETBORDERSTYLE, 1, 0, 5},
        {LXM_SETBORDERSTYLE, 1, 7, -5},  // no such style
        {LXM_GETBORDERSTYLE, 1, 0, 5},
        {LXM_GETBORDERSTYLE, 2, 0, -4},  // b has no object
        {LXM_SETBORDERSTYLE, 2, 1, -4},
        {LXM_GETBORDERSTYLE, 3, 0, -2},  // no such column
        {LXM_SETBORDERSTYLE, 0, 1, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageW(window, c.message, c.column, c.style), c.answer)
            << c.message << " (" << c.column << ", " << c.style << ")";
    }
    char16_t* border = DescribeInstance(in, u"a.border");
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(text16::ToUtf8(border), "5");
    shPoolFree(in->pool, border);
    DestroyWindow(window);
    DestroyRuntime(in);
}

}  // namespace
