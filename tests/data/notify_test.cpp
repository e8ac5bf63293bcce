/*
 * Exercises how a report raises events to its host and what a data entry returns when the host
 * destroys the report in the middle of one. NotifyOwner delivers an event to a callback or as
 * WM_COMMAND to a window; the handler leaves its answer with SetActionCode, and that answer comes
 * back as the result of NotifyOwner. HostCallback and OwnerProc are plain functions, so they reach
 * the state of the running test through gHost and gOwner, which have to be set before an event is
 * raised. NotifyTest works with windowless reports, OwnerWindowTest with real windows that route
 * the command.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/entry.h"
#include "data/notify.h"
#include "data/runtime.h"
#include "data_fixture.h"
#include "core/recovery.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

// A copy taken while the event is being handled. NotifyOwner clears the words and the text of the
// report afterwards, so a test could not read them from there.
struct Delivery {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    intptr_t words[6];
    std::u16string text;
};

// What the host callback of the tests sees and does.
struct Host {
    std::vector<Delivery> seen;
    int32_t answer = 0;
    LXInstance* report = nullptr;
    // The callback destroys the report instead of answering. NotifyTest::TearDown then leaves the
    // report alone.
    bool destroy = false;
    LXInstance* other = nullptr;  // runs an entry on this report while handling
    int otherResult = 0;
    // Set only when words[1] holds a text pointer; otherwise the callback must not dereference
    // that word.
    bool textInWord2 = false;
};

Host* gHost = nullptr;

// Records the event first, then runs the nested entry, and only then destroys the report or
// answers. The arguments are read from gHost->report, so that must be the report that raised the
// event.
LRESULT HostCallback(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LXHostContext*) {
    Delivery d{window, message, wParam, lParam, {}, {}};
    for (int i = 0; i < 6; ++i) {
        d.words[i] = gHost->report->eventArgs.words[i];
    }
    if (gHost->textInWord2 && d.words[1] != 0) {
        d.text = reinterpret_cast<const char16_t*>(d.words[1]);
    }
    gHost->seen.push_back(d);
    if (gHost->other != nullptr) {
        // The entry returns 1 when the nested event was answered with 0, which lets otherResult
        // tell a completed entry from one that never ran.
        gHost->otherResult = RunDataEntry(gHost->other, EntryOptions{}, [](LXInstance* target) {
            return NotifyOwner(target, evRowFocusChanged) == 0 ? 1 : 0;
        });
    }
    if (gHost->destroy) {
        DestroyRuntime(gHost->report);
        // Leaves before SetActionCode, which would be handed a destroyed report.
        return 0;
    }
    SetActionCode(gHost->report, gHost->answer);
    return 0;
}

class NotifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        report_ = MakeReport({{itemLong}});
        // The windowless setup has to succeed before the events are raised; the callback is
        // attached last.
        ASSERT_EQ(1, RunWindowlessSetup(report_));
        host_.report = report_;
        gHost = &host_;
        report_->notifyCallback = HostCallback;
    }
    void TearDown() override {
        if (!host_.destroy) {
            DestroyRuntime(report_);
        }
        gHost = nullptr;
    }
    LXInstance* report_ = nullptr;
    Host host_;
};

TEST_F(NotifyTest, AnswerReachesTheRaiserOnceAndTheEventIsClearedAfterwards) {
    host_.answer = 2;
    host_.textInWord2 = true;
    SetEventArgs(report_, {7, 0, 0, 3});
    char16_t* text = SetEventText(report_, u"salary");
    // Set after SetEventArgs, which supplies the words, and after SetEventText, whose returned
    // pointer is the one the host is to see.
    report_->eventArgs.words[1] = reinterpret_cast<intptr_t>(text);
    EXPECT_EQ(2, NotifyOwner(report_, evItemError));
    ASSERT_EQ(1u, host_.seen.size());
    const Delivery& d = host_.seen[0];
    EXPECT_EQ(UINT(WM_COMMAND), d.message);
    // The high word of wParam carries the notification code.
    EXPECT_EQ(0x200u, (d.wParam >> 16) & 0xFFFF);
    EXPECT_EQ(nullptr, d.window);  // a windowless report
    EXPECT_EQ(7, d.words[0]);
    EXPECT_EQ(3, d.words[3]);
    EXPECT_EQ(u"salary", d.text);
    // Both the words and the text must be empty once NotifyOwner is back, or the next event would
    // carry stale arguments.
    for (intptr_t w : report_->eventArgs.words) {
        EXPECT_EQ(0, w);
    }
    EXPECT_EQ(nullptr, report_->eventArgs.text);
    EXPECT_EQ(0, report_->actionCode);
    host_.answer = 0;
    EXPECT_EQ(0, NotifyOwner(report_, evItemError));  // the old answer is not returned again
}

// With nobody to tell, the answer is 0, but the pending event text is still cleared.
TEST_F(NotifyTest, WithoutOwnerAndCallbackNothingIsDelivered) {
    report_->notifyCallback = nullptr;
    SetEventText(report_, u"dropped");
    EXPECT_EQ(0, NotifyOwner(report_, evRetrieveStart));
    EXPECT_EQ(nullptr, report_->eventArgs.text);
    EXPECT_TRUE(host_.seen.empty());
}

// Once the callback has destroyed the report, NotifyOwner does not return to the worker. Control
// goes straight back to RunDataEntry, which yields -1, so code after a notify may rely on the
// report still being there.
TEST_F(NotifyTest, HostDestroyingTheReportMakesTheEntryReturnMinusOne) {
    host_.destroy = true;
    bool reachedAfterNotify = false;
    int result = RunDataEntry(report_, EntryOptions{}, [&](LXInstance* target) {
        NotifyOwner(target, evRetrieveRow);
        reachedAfterNotify = true;  // never: the report is gone
        target->actionCode = 5;
        return 1;
    });
    EXPECT_EQ(-1, result);
    EXPECT_FALSE(reachedAfterNotify);
    EXPECT_FALSE(IsLiveInstance(report_));
}

// With no entry to end, NotifyOwner returns normally and -1 is the only sign that the report is
// gone. The caller has to check it before touching the report again.
TEST_F(NotifyTest, OutsideAnEntryADestroyedReportAnswersMinusOne) {
    host_.destroy = true;
    EXPECT_EQ(-1, NotifyOwner(report_, evRetrieveRow));
}

// The handler runs a complete entry on a second report before it destroys the first. The inner
// entry must not disturb the way back to the outer one, which still ends with -1, and the second
// report must be left with no entry open.
TEST_F(NotifyTest, AnEntryRunByTheHandlerOnAnotherReportLeavesItDisarmed) {
    LXInstance* other = MakeReport({{itemLong}});
    ASSERT_EQ(1, RunWindowlessSetup(other));
    host_.other = other;
    host_.destroy = true;
    int result = RunDataEntry(report_, EntryOptions{}, [](LXInstance* target) {
        NotifyOwner(target, evRetrieveRow);
        return 1;
    });
    EXPECT_EQ(-1, result);
    EXPECT_EQ(1, host_.otherResult);  // other has no callback: answer 0
    ASSERT_NE(nullptr, other->recovery);
    EXPECT_EQ(0, other->recovery->depth);
    // The fixture knows only report_, so the second report is released here.
    DestroyRuntime(other);
}

// A worker that finds its report gone (here: destroyed by the worker itself)
// ends the entry with -1 through the liveness check; a live report passes.
TEST_F(NotifyTest, LivenessCheckEndsTheEntryOfAGoneReport) {
    EXPECT_EQ(5, RunDataEntry(report_, EntryOptions{}, [](LXInstance* target) {
                  VerifyInstanceAlive(target);
                  return 5;
              }));
    host_.destroy = true;  // the fixture must not destroy it again
    EXPECT_EQ(-1, RunDataEntry(report_, EntryOptions{}, [](LXInstance* target) {
                  DestroyRuntime(target);
                  VerifyInstanceAlive(target);
                  return 5;
              }));
}

TEST_F(NotifyTest, EntryCodesForBadInstancesAndStyles) {
    EXPECT_EQ(-5, RunDataEntry(nullptr, EntryOptions{}, [](LXInstance*) { return 1; }));
    // The options carry both the refusal and its code: a crosstab report gets -13 and the result 1
    // of the worker is not seen. The same options let a report of style 0 through.
    EntryOptions crosstab;
    crosstab.crosstabApplies = false;
    crosstab.crosstabCode = -13;
    report_->presentationStyle = lxStyleCrosstab;
    EXPECT_EQ(-13, RunDataEntry(report_, crosstab, [](LXInstance*) { return 1; }));
    report_->presentationStyle = 0;
    EXPECT_EQ(1, RunDataEntry(report_, crosstab, [](LXInstance*) { return 1; }));
    // Refused and completed entries alike leave no recovery level behind.
    EXPECT_EQ(0, report_->recovery->depth);
}

// An entry with followShare hands the worker the report that owns the shared data; with default
// options the worker gets the report that was passed in.
TEST_F(NotifyTest, FollowingSharesWorksOnTheDataOwner) {
    LXInstance* sharer = MakeReport({{itemLong}});
    Table(sharer)->shareOwner = report_;
    EntryOptions change;
    change.followShare = true;
    LXInstance* seen = nullptr;
    RunDataEntry(sharer, change, [&](LXInstance* target) {
        seen = target;
        return 1;
    });
    EXPECT_EQ(report_, seen);
    RunDataEntry(sharer, EntryOptions{}, [&](LXInstance* target) {
        seen = target;
        return 1;
    });
    EXPECT_EQ(sharer, seen);
    DestroyRuntime(sharer);
}

// The table gives for each event where its enabling bit lives. In the checks below, mask 1 is the
// first argument of SetEventMasks, mask 3 is the creation style, and mask 0 means no bit is
// needed, so evItemSetByType passes with its bit unset.
TEST(EventEnable, MasksAndStyleBits) {
    struct Case {
        uint16_t code;
        uint8_t mask;
        uint32_t bit;
    } cases[] = {
        {evItemChanged, 1, 0x200000},    {evItemSetByType, 0, 0},        {evRowFocusChanged, 2, 0x80000000u},
        {evRowSelected, 3, 0x04},        {evNavigatePastStart, 1, 0x80000000u}, {evSqlPreview, 2, 0x20000000},
        {evLeftButtonUp, 0, 0},          {evTreeLevelChanged, 2, 0x8000}, {evUpdateStart, 2, 0x1000000},
    };
    for (const Case& c : cases) {
        EventEnable e = EventEnableOf(c.code);
        EXPECT_EQ(c.mask, e.mask) << std::hex << c.code;
        EXPECT_EQ(c.bit, e.bit) << std::hex << c.code;
    }
    LXInstance* report = MakeReport({{itemLong}});
    EXPECT_EQ(0, SetEventMasks(report, 0x200000, 0));
    EXPECT_TRUE(IsEventEnabled(report, evItemChanged));
    EXPECT_FALSE(IsEventEnabled(report, evRetrieveStart));
    EXPECT_TRUE(IsEventEnabled(report, evItemSetByType));
    EXPECT_FALSE(IsEventEnabled(report, evRowSelected));
    // The masks stay as they were; the style bit alone turns the event on.
    report->creationStyle |= 0x04;
    EXPECT_TRUE(IsEventEnabled(report, evRowSelected));
    DestroyRuntime(report);
}

// Owner windows: WM_COMMAND to the parent (or the "lxprop" window) when the
// creation style asks for it, the callback otherwise.
struct OwnerLog {
    std::vector<WPARAM> commands;
    // The window procedure answers on this report, since it does not take one from the message.
    LXInstance* report = nullptr;
    int32_t answer = 0;
};
OwnerLog* gOwner = nullptr;

// Serves all three windows of the fixture, so the log does not tell which one got a command. The
// null check matters because messages already arrive during window creation, before SetUp has set
// gOwner.
LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && gOwner != nullptr) {
        gOwner->commands.push_back(wp);
        SetActionCode(gOwner->report, gOwner->answer);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

class OwnerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"lvDataOwner";
        RegisterClassW(&wc);
        owner_ = CreateWindowExW(0, u"lvDataOwner", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        other_ = CreateWindowExW(0, u"lvDataOwner", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        // For a child window the menu argument is the control id, here 42, which the tests expect
        // in the low word of wParam.
        child_ = CreateWindowExW(0, u"lvDataOwner", u"", WS_CHILD, 0, 0, 10, 10, owner_,
                                 reinterpret_cast<HMENU>(intptr_t(42)), nullptr, nullptr);
        ASSERT_NE(nullptr, child_);
        report_ = MakeReport({{itemLong}});
        // Starts with no style bits, so each test turns on just the route it wants.
        report_->creationStyle = 0;
        report_->window = child_;
        log_.report = report_;
        gOwner = &log_;
    }
    void TearDown() override {
        // Detached first, so the report is destroyed without a window and the fixture destroys the
        // windows itself.
        report_->window = nullptr;
        DestroyRuntime(report_);
        DestroyWindow(child_);
        DestroyWindow(owner_);
        DestroyWindow(other_);
        gOwner = nullptr;
    }
    HWND owner_ = nullptr;
    HWND other_ = nullptr;
    HWND child_ = nullptr;
    LXInstance* report_ = nullptr;
    OwnerLog log_;
};

// Style bit 0x80 sends the event to the parent. The low word is the control id 42, the high word
// the event's notification code 0x300, and the answer 1 set by the window procedure comes back.
TEST_F(OwnerWindowTest, ParentGetsTheCommandWithTheControlId) {
    report_->creationStyle = 0x80;
    log_.answer = 1;
    EXPECT_EQ(1, NotifyOwner(report_, evRetrieveStart));
    ASSERT_EQ(1u, log_.commands.size());
    EXPECT_EQ(MAKEWPARAM(42, 0x300), log_.commands[0]);
}

TEST_F(OwnerWindowTest, PropertyOwnerGetsTheCommandWithIdTen) {
    // Bit 0x80 is not set here, so the command goes to the window stored in the property. It then
    // carries the fixed id 10 instead of the control id 42.
    report_->creationStyle = 0x80000010u;
    SetPropW(child_, u"lxprop", other_);
    EXPECT_EQ(0, NotifyOwner(report_, evClicked));
    ASSERT_EQ(1u, log_.commands.size());
    EXPECT_EQ(MAKEWPARAM(10, 0x501), log_.commands[0]);
    RemovePropW(child_, u"lxprop");
}

TEST_F(OwnerWindowTest, WhileQueryModeSwitchesOnlyTheCallbackIsCalled) {
    Host host;
    host.report = report_;
    host.answer = 3;
    gHost = &host;
    report_->notifyCallback = HostCallback;
    report_->creationStyle = 0x80;
    // Style 0x80 would send the event to the parent, but this flag overrides it. The answer 3 can
    // only come from the callback, as the log would answer 0.
    report_->flags2 |= 0x1;
    EXPECT_EQ(3, NotifyOwner(report_, evRowFocusChanged));
    EXPECT_TRUE(log_.commands.empty());
    ASSERT_EQ(1u, host.seen.size());
    EXPECT_EQ(0x800u, (host.seen[0].wParam >> 16) & 0xFFFF);
    // host is a local of this test, so the global must not outlive it.
    gHost = nullptr;
}

TEST_F(OwnerWindowTest, WithoutTheNotifyStyleOnlyTheCallbackIsCalled) {
    Host host;
    host.report = report_;
    host.answer = 4;
    gHost = &host;
    report_->notifyCallback = HostCallback;
    // The style is still 0 from SetUp. The callback gets the same wParam a parent window would, id
    // 42 with code 0x300, and the report's window as lParam.
    EXPECT_EQ(4, NotifyOwner(report_, evRetrieveStart));
    EXPECT_TRUE(log_.commands.empty());
    ASSERT_EQ(1u, host.seen.size());
    EXPECT_EQ(child_, host.seen[0].window);
    EXPECT_EQ(reinterpret_cast<LPARAM>(child_), host.seen[0].lParam);
    EXPECT_EQ(MAKEWPARAM(42, 0x300), host.seen[0].wParam);
    gHost = nullptr;
}

}  // namespace

namespace {

// The host's relay reaches the report of a report window and nothing else.
TEST_F(OwnerWindowTest, RelayByWindowRaisesOnTheWindowsReportOnly) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    // Makes room for the pointer stored at index 0 below; without these extra bytes
    // SetWindowLongPtrW would fail.
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = u"lvDataReportLike";
    RegisterClassW(&wc);
    HWND shown = CreateWindowExW(0, u"lvDataReportLike", u"", WS_CHILD, 0, 0, 10, 10, owner_,
                                 reinterpret_cast<HMENU>(intptr_t(7)), nullptr, nullptr);
    HWND stranger = CreateWindowExW(0, u"lvDataReportLike", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, shown);
    ASSERT_NE(nullptr, stranger);
    SetWindowLongPtrW(shown, 0, reinterpret_cast<LONG_PTR>(report_));
    // The link has to hold in both directions: the window stores the report and the report names
    // the window. ReportOfWindow depends on both.
    report_->window = shown;
    report_->creationStyle = 0x80;
    log_.answer = 5;

    EXPECT_EQ(report_, ReportOfWindow(shown));
    // The code is passed on unchanged in the high word, with the control id 7 of this window in
    // the low word.
    EXPECT_EQ(5, NotifyOwnerOfWindow(shown, 0x1234));
    ASSERT_EQ(1u, log_.commands.size());
    EXPECT_EQ(MAKEWPARAM(7, 0x1234), log_.commands[0]);

    // A window whose first word is no live report, the parent window (no
    // extra bytes), a report bound to another window and a destroyed window
    // raise nothing.
    SetWindowLongPtrW(stranger, 0, LONG_PTR(0x1000));
    EXPECT_EQ(0, NotifyOwnerOfWindow(stranger, 0x1234));
    EXPECT_EQ(0, NotifyOwnerOfWindow(owner_, 0x1234));
    // Now the stored pointer is a live report, but that report is bound to shown, so the lookup
    // must still refuse it.
    SetWindowLongPtrW(stranger, 0, reinterpret_cast<LONG_PTR>(report_));
    EXPECT_EQ(nullptr, ReportOfWindow(stranger));
    EXPECT_EQ(0, NotifyOwnerOfWindow(stranger, 0x1234));
    DestroyWindow(stranger);
    EXPECT_EQ(0, NotifyOwnerOfWindow(stranger, 0x1234));
    EXPECT_EQ(nullptr, ReportOfWindow(nullptr));
    // Still the one command from the valid relay, so none of the refused calls reached the owner.
    EXPECT_EQ(1u, log_.commands.size());

    // Binds the report to the fixture's child again before shown goes away, so it does not keep a
    // destroyed window.
    report_->window = child_;
    DestroyWindow(shown);
}

}  // namespace
