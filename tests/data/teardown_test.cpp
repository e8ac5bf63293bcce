// The teardown of a report: the order-dependent releases of timers, kept
// files, the parent's child list, the host word of the set-up, and that no
// copy of the pointer stays valid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/runtime.h"
#include "data_fixture.h"
#include "core/instance_children.h"
#include "core/keyword.h"
#include "platform/shr/files.h"
#include "platform/shr/text16.h"
#include "platform/win/gdi.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "styles/crosstab_base.h"

namespace {

// AddChildInstance refuses a report whose creationStyle lacks this bit, so the tests that need a
// child set it by hand.
constexpr uint32_t kChildStyle = 0x10;

// Differs from a plain MakeReport just by the style bit. The child comes back unlinked, and the
// caller has to end it with DestroyRuntime.
LXInstance* MakeChild() {
    LXInstance* child = MakeReport({{itemLong}});
    child->creationStyle |= kChildStyle;
    return child;
}

// Follows nextChild from the parent's firstChild, so the vector keeps the list's order and a
// comparison checks order as well as membership. A parent without children gives an empty vector.
std::vector<LXInstance*> Children(const LXInstance* parent) {
    std::vector<LXInstance*> out;
    for (LXInstance* c = parent->firstChild; c != nullptr; c = c->nextChild) {
        out.push_back(c);
    }
    return out;
}

// Existence is judged by whether the file opens for reading. The handle is closed at once, so the
// check leaves nothing open on a file that a teardown is about to delete.
bool FileExists(const char16_t* name) {
    shFile* f = shFileOpenRead(name);
    if (f == nullptr) {
        return false;
    }
    shFileClose(f);
    return true;
}

TEST(Teardown, ChildLeavesItsParentsListWhereverItStands) {
    // Children are linked at the head: the list reads c, b, a.
    struct Case {
        int destroyed;  // index into {a, b, c}
        std::vector<int> left;
    };
    // The three cases take out the tail (a), the middle (b) and the head (c) of the list.
    // Destroying index 0, for example, has to leave {2, 1}, which reads c, b.
    for (const Case& k : {Case{0, {2, 1}}, Case{1, {2, 0}}, Case{2, {1, 0}}}) {
        LXInstance* parent = MakeReport({{itemLong}});
        LXInstance* kids[3] = {MakeChild(), MakeChild(), MakeChild()};
        for (LXInstance* kid : kids) {
            ASSERT_EQ(1, RunWindowlessSetup(kid));
            ASSERT_TRUE(AddChildInstance(parent, kid));
        }
        // No call unlinks the child beforehand: DestroyRuntime itself has to close the gap in the
        // parent's list.
        DestroyRuntime(kids[k.destroyed]);
        std::vector<LXInstance*> expected;
        for (int i : k.left) {
            expected.push_back(kids[i]);
        }
        EXPECT_EQ(expected, Children(parent)) << "destroyed " << k.destroyed;
        // The remaining children go before the parent, so that firstChild can still be read from a
        // live parent once the list is empty.
        for (int i : k.left) {
            DestroyRuntime(kids[i]);
        }
        EXPECT_EQ(nullptr, parent->firstChild);
        DestroyRuntime(parent);
    }
}

TEST(Teardown, ChildListRefusesWhatIsNoChildReport) {
    LXInstance* parent = MakeReport({{itemLong}});
    LXInstance* plain = MakeReport({{itemLong}});  // no child creation style
    LXInstance* child = MakeChild();
    LXInstance* other = MakeReport({{itemLong}});
    EXPECT_FALSE(AddChildInstance(parent, plain));
    EXPECT_FALSE(AddChildInstance(parent, nullptr));
    EXPECT_FALSE(AddChildInstance(nullptr, child));
    // With the bit set, the parent qualifies by style, so the refusal in the next line can come
    // just from its being its own parent.
    parent->creationStyle |= kChildStyle;
    EXPECT_FALSE(AddChildInstance(parent, parent));
    EXPECT_TRUE(AddChildInstance(parent, child));
    EXPECT_FALSE(AddChildInstance(other, child));  // already has a parent
    EXPECT_EQ(std::vector<LXInstance*>{child}, Children(parent));
    EXPECT_EQ(nullptr, other->firstChild);
    // The linked child is destroyed ahead of its parent here; the opposite order has its own test.
    for (LXInstance* r : {child, plain, other, parent}) {
        DestroyRuntime(r);
    }
}

TEST(Teardown, ParentEndingFirstLeavesNoLinkInItsChildren) {
    LXInstance* parent = MakeReport({{itemLong}});
    LXInstance* a = MakeChild();
    LXInstance* b = MakeChild();
    ASSERT_TRUE(AddChildInstance(parent, a));
    ASSERT_TRUE(AddChildInstance(parent, b));
    // Both children are still linked at this point. Their link fields are read afterwards, so the
    // parent's teardown must have cleared them, or they would hold addresses of a destroyed
    // report.
    DestroyRuntime(parent);
    for (LXInstance* kid : {a, b}) {
        EXPECT_EQ(nullptr, kid->parentInstance);
        EXPECT_EQ(nullptr, kid->nextChild);
    }
    // Their own teardown does not reach for the parent that is gone.
    DestroyRuntime(a);
    DestroyRuntime(b);
}

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(hwnd, msg, wp, lp);
}

class WindowTeardown : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        // Reserves room for one pointer in each window, at offset 0, where the timer test stores
        // the report's address.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = u"lvTeardownHost";
        // The result goes unchecked because SetUp runs again for each test of the fixture, when
        // the class may already be registered. The window creation below is what has to succeed.
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, u"lvTeardownHost", u"", 0, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, window_);
    }
    void TearDown() override { DestroyWindow(window_); }

    // The tracer hands back the context it was installed with, here the test's vector. Other kinds
    // of record are dropped, and wParam holds the id of the killed timer.
    static void Trace(void* context, const lvTraceRecord& r) {
        if (r.kind == lvTraceKind::TimerKilled) {
            static_cast<std::vector<UINT_PTR>*>(context)->push_back(r.wParam);
        }
    }

    HWND window_ = nullptr;
};

TEST_F(WindowTeardown, RunningReportTimerAndSecondTimerAreKilled) {
    // Timers are counted against this starting value, so timers that already exist do not disturb
    // the result.
    int before = lvTimerCount();
    LXInstance* report = MakeReport({{itemLong}});
    report->window = window_;
    report->timerWanted = 1;
    report->timerInterval = 90000;
    ASSERT_EQ(1, RunWindowlessSetup(report));
    ASSERT_EQ(1, report->timerRunning);
    // The test starts this timer itself and then notes its id in the report; secondTimerId is what
    // tells the teardown to kill timer 7.
    ASSERT_NE(0u, SetTimer(window_, 7, 500, nullptr));
    report->secondTimerId = 7;
    SetWindowLongPtrW(window_, 0, reinterpret_cast<LONG_PTR>(report));
    ASSERT_EQ(before + 2, lvTimerCount());

    std::vector<UINT_PTR> killed;
    // Tracing covers just the teardown, so the vector holds no kills from elsewhere. It is
    // switched off before the vector goes out of scope, since the tracer keeps its address.
    lvSetMessageTracer(&WindowTeardown::Trace, &killed);
    DestroyRuntime(report);
    lvSetMessageTracer(nullptr, nullptr);
    // The comparison fixes the order too: the report's running timer 1 goes first, then the second
    // timer 7.
    EXPECT_EQ((std::vector<UINT_PTR>{1, 7}), killed);
    EXPECT_EQ(before, lvTimerCount());
    // The window no longer names the report.
    EXPECT_EQ(0, GetWindowLongPtrW(window_, 0));
}

TEST_F(WindowTeardown, ChildReportRemovesTheOwnerProperty) {
    HWND owner = CreateWindowExW(0, u"lvTeardownHost", u"", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    for (uint32_t style : {0u, kChildStyle}) {
        LXInstance* report = MakeReport({{itemLong}});
        report->creationStyle |= style;
        report->window = window_;
        ASSERT_TRUE(SetPropW(window_, u"lxprop", owner));
        DestroyRuntime(report);
        // With style 0 the property must still name the owner; with the child bit it must be gone.
        // The removal below clears what the first round leaves on the shared window.
        EXPECT_EQ(style != 0 ? nullptr : owner, GetPropW(window_, u"lxprop")) << style;
        RemovePropW(window_, u"lxprop");
    }
    DestroyWindow(owner);
}

TEST(Teardown, KeptTemporaryFilesAreDeleted) {
    LXInstance* report = MakeReport({{itemLong}});
    ASSERT_EQ(1, RunWindowlessSetup(report));
    report->tempFileName = MakeTempFileName(report->pool, nullptr);
    ASSERT_NE(nullptr, report->tempFileName);
    ASSERT_NE(u'\0', report->tempFileName[0]);
    char16_t* baseName = MakeTempFileName(report->pool, nullptr);
    ASSERT_NE(nullptr, baseName);
    // Both names were allocated from the report's pool, so they are copied out before the teardown
    // and the later checks read no pool memory.
    std::u16string own = report->tempFileName;
    std::u16string base = baseName;
    ASSERT_TRUE(KeepCrosstabBase(report, report->tableData, baseName));
    // Both files must exist at this point; otherwise the checks after the teardown would pass
    // without anything having been deleted.
    ASSERT_TRUE(FileExists(own.c_str()));
    ASSERT_TRUE(FileExists(base.c_str()));
    DestroyRuntime(report);
    EXPECT_FALSE(FileExists(own.c_str()));
    EXPECT_FALSE(FileExists(base.c_str()));
}

TEST(Teardown, FocusIndicatorBitmapIsDeletedOnlyWhenTheReportMadeIt) {
    // Kind 2 is the report's own hand bitmap; any other kind names a bitmap
    // that belongs to the host.
    for (int16_t kind : {int16_t(2), int16_t(3)}) {
        LXInstance* report = MakeReport({{itemLong}});
        HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
        ASSERT_NE(nullptr, bitmap);
        report->focusIndicatorKind = kind;
        report->focusIndicatorBitmap = bitmap;
        report->focusIndicatorPicture = shPoolStrDup(report->pool, u"hand.bmp");
        DestroyRuntime(report);
        // GetObjectType returns 0 for a handle that names no object, so 0 means deleted. Kind 2
        // expects that; kind 3 expects the bitmap to be alive still, and the test then deletes it.
        EXPECT_EQ(kind == 2, GetObjectType(bitmap) == 0) << kind;
        if (kind != 2) {
            DeleteObject(bitmap);
        }
    }
}

TEST(Teardown, CopyOfTheReportPointerFailsTheValidityCheck) {
    LXInstance* report = MakeReport({{itemLong}, {itemString}});
    ASSERT_EQ(1, RunWindowlessSetup(report));
    // The copy is handed to the validity check and never dereferenced here, as the memory behind
    // it is given up by the teardown.
    LXInstance* copy = report;
    ASSERT_TRUE(IsLiveInstance(copy));
    DestroyRuntime(report);
    EXPECT_FALSE(IsLiveInstance(copy));
    EXPECT_EQ(0, RunWindowlessSetup(nullptr));
}

TEST(Teardown, SetUpCopiesTheHostContextsFourthWord) {
    // The four words all differ, so copying the wrong one would show in hostWord. The context is a
    // local that outlives the report pointing to it.
    LXHostContext host{0, 11, 22, 0x5151};
    LXInstance* report = MakeReport({{itemLong}});
    report->hostContext = &host;
    ASSERT_EQ(1, RunWindowlessSetup(report));
    EXPECT_EQ(0x5151, report->hostWord);
    DestroyRuntime(report);

    // Without a host context the set-up has nothing to copy, and hostWord must read 0.
    LXInstance* bare = MakeReport({{itemLong}});
    ASSERT_EQ(1, RunWindowlessSetup(bare));
    EXPECT_EQ(0, bare->hostWord);
    DestroyRuntime(bare);
}

}  // namespace
