// The per-thread OLE state: attach and detach counts and their packed
// results, the thread table's growth, failures of OLE initialisation, the
// window lists, text blocks, locks and HIMETRIC units.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "ole/ole_app_state.h"
#include "ole/ole_codes.h"
#include "ole/ole_thread.h"
#include "platform/com/ole_runtime.h"

namespace {

// Detaches whatever the test left attached on this thread.
void DetachAll() {
    while (OleThreadStateGet() != nullptr) OleThreadStateDetach();
}

class OleThreadTest : public ::testing::Test {
protected:
    // googletest calls this after a test that stopped at a fatal assertion too, so an attach
    // count, build version or initialise result set by one test does not reach the next one on the
    // same thread.
    void TearDown() override {
        DetachAll();
        ComSetBuildVersionForTest(0);
        ComSetOleInitializeResultForTest(comOk);
    }
};

TEST_F(OleThreadTest, AttachCountsAndDetachPacksWhatIsLeft) {
    // Detaching with nothing attached gives 0, the same answer as the last real detach. The result
    // alone cannot tell the two apart, which is why DetachAll loops on OleThreadStateGet instead.
    EXPECT_EQ(OleThreadStateDetach(), 0);  // nothing attached
    EXPECT_EQ(OleThreadStateAttach(), 0);
    OleThreadState* state = OleThreadStateGet();
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->app, nullptr);
    EXPECT_EQ(state->app->status, oleStatusReady);
    EXPECT_EQ(OleInitializeCount(), 1);
    EXPECT_EQ(OleThreadStateAttach(), 0);
    EXPECT_EQ(OleThreadStateGet(), state);
    EXPECT_EQ(state->refs, 2);
    // The high word holds the attaches still open and the low word holds 0x63 (99). Two attaches
    // less one detach give 65536 + 99 = 65635. When the count reaches zero the result is plain 0,
    // without the 99.
    EXPECT_EQ(OleThreadStateDetach(), (1 << 16) | 0x0063);
    EXPECT_NE(OleThreadStateGet(), nullptr);
    EXPECT_EQ(OleThreadStateDetach(), 0);
    EXPECT_EQ(OleThreadStateGet(), nullptr);
    EXPECT_EQ(OleThreadTableIndexOfCaller(), -1);
    EXPECT_EQ(OleInitializeCount(), 0);  // the state undid its initialisation
    EXPECT_EQ(CoCurrentMessageFilter(), nullptr);
}

TEST_F(OleThreadTest, ReadyStateAcceptsFiveFormatsAndRegistersItsFilter) {
    ASSERT_EQ(OleThreadStateAttach(), 0);
    OleAppState* app = OleThreadStateGet()->app;
    ASSERT_EQ(app->acceptedCount, 5);
    EXPECT_EQ(app->accepted[0].tymed, uint32_t(tymedIStorage));  // embed source
    EXPECT_EQ(app->accepted[2].tymed, uint32_t(tymedHGlobal));   // object descriptor
    EXPECT_EQ(app->accepted[3].cfFormat, cfMetafilePict);
    EXPECT_EQ(app->accepted[4].cfFormat, cfUnicodeText);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(app->accepted[i].dwAspect, uint32_t(dvaspectContent));
        EXPECT_EQ(app->accepted[i].lindex, -1);
        EXPECT_EQ(app->accepted[i].ptd, nullptr);
    }
    EXPECT_NE(app->formatIds[0], app->formatIds[1]);
    // Windows gives registered clipboard formats numbers from 0xC000 up, so this shows that the
    // ids were registered by name and are not predefined formats.
    EXPECT_GE(app->formatIds[0], 0xC000);
    EXPECT_EQ(app->timeout, 300000u);
    EXPECT_NE(CoCurrentMessageFilter(), nullptr);
}

// A failed initialisation leaves no state and no table entry behind.
TEST_F(OleThreadTest, FailedInitialisationIsPackedAndLeavesNothing) {
    struct Case {
        const char* name;
        uint32_t version;
        HRESULT initialize;
        int32_t expected;
    };
    // A failure packs two signed words. In 0xE88FFF9D the high word 0xE88F is -6001 and the low
    // word 0xFF9D is -99; 0xE88D in the second case is -6003. The sign of the low word separates a
    // failure (-99) from a detach that left attaches open (+99). Version 0 in the second case
    // passes the version check, so the initialise result decides.
    const Case cases[] = {
        {"OLE older than 2.0", 0x10005, comOk, int32_t(0xE88FFF9Du)},  // -6001
        {"OleInitialize failed", 0, comOutOfMemory, int32_t(0xE88DFF9Du)},  // -6003
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComSetBuildVersionForTest(c.version);
        ComSetOleInitializeResultForTest(c.initialize);
        EXPECT_EQ(OleThreadStateAttach(), c.expected);
        EXPECT_EQ(OleThreadStateGet(), nullptr);
        EXPECT_EQ(OleThreadTableIndexOfCaller(), -1);
        EXPECT_EQ(OleInitializeCount(), 0);
        ComSetBuildVersionForTest(0);
        ComSetOleInitializeResultForTest(comOk);
    }
    EXPECT_EQ(OlePackThreadFailure(oleVersionTooOld), int32_t(0xE88FFF9Du));
    EXPECT_EQ(OlePackThreadInfo(3), (3 << 16) | 0x63);
}

// The 51st thread doubles the table; the first 50 keep their entries.
TEST_F(OleThreadTest, TableDoublesForTheFiftyFirstThread) {
    // The test needs a table that has not grown yet in this process. Growth outlasts the threads:
    // the capacity is still 100 after all of them have detached.
    ASSERT_EQ(OleThreadTableCapacity(), 50);
    std::mutex lock;
    std::condition_variable changed;
    int attached = 0;
    bool release = false;
    // The start values are ones the calls do not give here: -1 would mean a thread without an
    // entry and 0 a successful attach, so a slot that no thread filled shows up as a mismatch.
    std::vector<int> before(51, -2), after(51, -2);
    std::vector<int32_t> results(51, 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 51; ++t) {
        threads.emplace_back([&, t] {
            std::unique_lock<std::mutex> guard(lock);
            // Taking turns makes the order of attaching equal to t, so thread 50 is the one that
            // finds the table full and must get index 50. The wait gives up the mutex, which lets
            // the others move on.
            changed.wait(guard, [&] { return attached == t; });  // one after another
            results[size_t(t)] = OleThreadStateAttach();
            before[size_t(t)] = OleThreadTableIndexOfCaller();
            ++attached;
            changed.notify_all();
            // Each thread stays attached until the main thread has seen all 51. Were they to
            // detach at once, their entries could be used again and the table would have no need
            // to grow.
            changed.wait(guard, [&] { return release; });
            after[size_t(t)] = OleThreadTableIndexOfCaller();
            OleThreadStateDetach();
        });
    }
    {
        // The guard must be gone before the joins below, because a woken thread has to take the
        // mutex again to leave its wait. Holding it across join would block both sides for good.
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return attached == 51; });
        EXPECT_EQ(OleThreadTableCapacity(), 100);
        release = true;
        changed.notify_all();
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 51; ++t) {
        EXPECT_EQ(results[size_t(t)], 0) << t;
        EXPECT_EQ(after[size_t(t)], before[size_t(t)]) << t;
    }
    EXPECT_EQ(before[50], 50);
    EXPECT_EQ(OleThreadTableCapacity(), 100);
}

TEST_F(OleThreadTest, WindowListsAreKeyedByWindow) {
    ASSERT_EQ(OleThreadStateAttach(), 0);
    OleThreadState* state = OleThreadStateGet();
    HWND a = reinterpret_cast<HWND>(0x10);
    HWND b = reinterpret_cast<HWND>(0x20);
    EXPECT_EQ(OleWindowListFind(state, a), -4158);  // no list yet
    EXPECT_EQ(OleWindowListAt(state, 1), nullptr);
    // Ensure answers -4157 for a window that has no list yet, but the list's position for one that
    // has: window b gets 2 below.
    EXPECT_EQ(OleWindowListEnsure(state, a), -4157);
    EXPECT_EQ(OleWindowListAdd(state, a), 1);
    EXPECT_EQ(OleWindowListAdd(state, b), 2);
    EXPECT_EQ(OleWindowListEnsure(state, b), 2);
    EXPECT_EQ(OleWindowListAt(state, 2)->window(), b);
    // Positions count from 1, so with two lists both 0 and 3 are out of range and give null.
    EXPECT_EQ(OleWindowListAt(state, 3), nullptr);
    EXPECT_EQ(OleWindowListAt(state, 0), nullptr);
    EXPECT_EQ(OleWindowListRemove(state, a), 0);
    // Removing the first list moves b from position 2 to 1. A position kept across a removal may
    // therefore point at another window's list.
    EXPECT_EQ(OleWindowListFind(state, b), 1);
    EXPECT_EQ(OleWindowListRemove(state, a), -4158);
}

TEST_F(OleThreadTest, TextBlocksAndLocksNeedTheThreadState) {
    // The pointer starts as a non-null dummy to prove that the call clears it. Without a thread
    // state the result is still 0, so a caller must test the pointer, whereas OleThreadLock
    // reports -6024.
    char16_t* text = reinterpret_cast<char16_t*>(1);
    EXPECT_EQ(OleThreadAllocText(&text, 10, 0), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(OleThreadLock(), -6024);

    ASSERT_EQ(OleThreadStateAttach(), 0);
    EXPECT_EQ(OleThreadAllocText(&text, 10, 99), 0);
    ASSERT_NE(text, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(text[i], 0);
    EXPECT_EQ(OleThreadFreeText(&text), 0);
    EXPECT_EQ(text, nullptr);

    EXPECT_EQ(OleThreadLock(), 0);
    EXPECT_EQ(OleThreadLock(), 0);
    EXPECT_EQ(OleThreadUnlock(), 0);
    EXPECT_EQ(OleThreadStateGet()->app->lockCount, 1);
}

TEST(OleUnits, HimetricOnTheScreen) {
    EXPECT_EQ(PixelsFromHimetricX(nullptr, 2540), 96);
    EXPECT_EQ(HimetricFromPixelsX(nullptr, 96), 2540);
    EXPECT_EQ(PixelsFromHimetricY(nullptr, 1270), 48);
    EXPECT_EQ(HimetricFromPixelsY(nullptr, 1), 26);  // rounded
}

}  // namespace
