// The message filter's answers while a call into another process is
// pending, against a fake message queue: retries of rejected calls,
// cancelling at the time-out, throwing input away after three seconds, and
// keeping paints flowing.
#include <gtest/gtest.h>

#include <vector>

#include "ole/ole_message_filter.h"
#include "platform/win/winconst.h"

namespace {

class FakeQueue final : public OleMessageQueue {
public:
    std::vector<MSG> queued;
    std::vector<MSG> dispatched;
    std::vector<MSG> posted;

    bool Peek(MSG* msg, UINT first, UINT last, UINT remove) override {
        for (size_t i = 0; i < queued.size(); ++i) {
            if (queued[i].message >= first && queued[i].message <= last) {
                *msg = queued[i];
                if ((remove & PM_REMOVE) != 0) queued.erase(queued.begin() + long(i));
                return true;
            }
        }
        return false;
    }
    void Dispatch(const MSG& msg) override { dispatched.push_back(msg); }
    void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        posted.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
    }
    void Add(UINT message, LPARAM lParam = 0, HWND window = nullptr) {
        queued.push_back(MSG{window, message, 0, lParam, 0, {0, 0}});
    }
};

class MessageFilterTest : public ::testing::Test {
protected:
    void SetUp() override { OleSetMessageQueue(&queue); }
    void TearDown() override { OleSetMessageQueue(nullptr); }
    uint32_t timeout = 300000;
    QVOLEMessageFilter filter{&timeout};
    FakeQueue queue;
};

TEST_F(MessageFilterTest, RejectedCallsAreRetriedUntilTheTimeOut) {
    struct Case {
        uint32_t elapsed;
        uint32_t answer;
    };
    const Case cases[] = {{0, 0}, {300, 0}, {301, 300}, {300000, 300}, {300001, uint32_t(-1)}};
    for (const Case& c : cases) {
        EXPECT_EQ(filter.RetryRejectedCall(nullptr, c.elapsed, 1), c.answer) << c.elapsed;
    }
    EXPECT_EQ(filter.HandleInComingCall(0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(filter.AddRef(), 999u);
    EXPECT_EQ(filter.Release(), 0u);
}

TEST_F(MessageFilterTest, AfterThreeSecondsQueuedInputIsThrownAway) {
    HWND window = reinterpret_cast<HWND>(0x40);
    queue.Add(WM_MOUSEMOVE);
    queue.Add(WM_LBUTTONDOWN);
    queue.Add(WM_KEYDOWN);
    queue.Add(WM_CHAR);
    queue.Add(WM_TIMER);
    queue.Add(WM_PAINT, 0, window);
    EXPECT_EQ(filter.MessagePending(nullptr, 3001, 2), uint32_t(pendingMsgWaitNoProcess));
    // Mouse and keyboard messages went; the timer stays; the paint was
    // dispatched and asked for again.
    ASSERT_EQ(queue.queued.size(), 1u);
    EXPECT_EQ(queue.queued[0].message, UINT(WM_TIMER));
    ASSERT_EQ(queue.dispatched.size(), 1u);
    EXPECT_EQ(queue.dispatched[0].message, UINT(WM_PAINT));
    ASSERT_EQ(queue.posted.size(), 1u);
    EXPECT_EQ(queue.posted[0].hwnd, window);
    EXPECT_EQ(queue.posted[0].message, UINT(WM_PAINT));
    EXPECT_FALSE(filter.busy);
}

TEST_F(MessageFilterTest, InputIsKeptBeforeThreeSecondsAndForAutoRepeatedKeys) {
    struct Case {
        const char* name;
        uint32_t elapsed;
        UINT message;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"3000 ms, a button press", 3000, WM_LBUTTONDOWN, 0},
        {"an auto-repeated key-down", 3001, WM_KEYDOWN, 0x40000000},
        {"an auto-repeated system key-down", 5000, WM_SYSKEYDOWN, 0x40000001},
        {"a mouse move is no pending input", 5000, WM_MOUSEMOVE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue.queued.clear();
        queue.Add(c.message, c.lParam);
        queue.Add(WM_MOUSEMOVE);
        EXPECT_EQ(filter.MessagePending(nullptr, c.elapsed, 2), uint32_t(pendingMsgWaitNoProcess));
        EXPECT_EQ(queue.queued.size(), 2u);
    }
    EXPECT_TRUE(queue.posted.empty());  // no paint was taken
}

TEST_F(MessageFilterTest, TopLevelCallsAreCancelledAtTheTimeOut) {
    queue.Add(WM_LBUTTONDOWN);
    filter.busy = true;
    EXPECT_EQ(filter.MessagePending(nullptr, 300001, pendingTypeTopLevel), uint32_t(pendingMsgCancelCall));
    EXPECT_FALSE(filter.busy);
    // A nested call is not cancelled: the input goes and the wait goes on.
    EXPECT_EQ(filter.MessagePending(nullptr, 300001, 2), uint32_t(pendingMsgWaitNoProcess));
    EXPECT_TRUE(queue.queued.empty());
    // A shorter time-out of the state applies at once.
    timeout = 1000;
    EXPECT_EQ(filter.MessagePending(nullptr, 1001, pendingTypeTopLevel), uint32_t(pendingMsgCancelCall));
}

TEST_F(MessageFilterTest, WhileBusyTheDefaultProcessingWaits) {
    filter.busy = true;
    queue.Add(WM_PAINT, 0, reinterpret_cast<HWND>(0x40));
    EXPECT_EQ(filter.MessagePending(nullptr, 10, 2), uint32_t(pendingMsgWaitDefProcess));
    EXPECT_TRUE(queue.dispatched.empty());
}

// A filter registered before this one answers first.
class ScriptedFilter final : public IMessageFilter {
public:
    HRESULT QueryInterface(const ComIid&, void** out) override {
        *out = nullptr;
        return comNoInterface;
    }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    uint32_t HandleInComingCall(uint32_t, void*, uint32_t, void*) override { return 0; }
    uint32_t RetryRejectedCall(void*, uint32_t, uint32_t) override { return 0; }
    uint32_t MessagePending(void*, uint32_t, uint32_t) override {
        if (fail) throw 1;
        return 2;
    }
    bool fail = false;
};

TEST_F(MessageFilterTest, ThePreviousFilterAnswersFirst) {
    ScriptedFilter previous;
    filter.previous = &previous;
    queue.Add(WM_LBUTTONDOWN);
    EXPECT_EQ(filter.MessagePending(nullptr, 300001, pendingTypeTopLevel), 2u);
    previous.fail = true;
    EXPECT_EQ(filter.MessagePending(nullptr, 5000, 2), 1u);
    EXPECT_EQ(queue.queued.size(), 1u);  // nothing of its own was done
    filter.previous = nullptr;
}

}  // namespace
