// The message filter of a thread's OLE state: while a call into another
// process is pending it decides whether to retry a rejected call, and keeps
// the user interface alive (paints) while throwing away mouse and keyboard
// input once a call has taken longer than three seconds.
#pragma once

#include <cstdint>

#include "platform/com/ole_runtime.h"
#include "platform/win/message.h"

// The thread's message queue as the filter sees it (the window system's by
// default; tests put a fake in its place).
class OleMessageQueue {
public:
    virtual ~OleMessageQueue() = default;
    virtual bool Peek(MSG* msg, UINT first, UINT last, UINT remove) = 0;
    virtual void Dispatch(const MSG& msg) = 0;
    virtual void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
// The queue filters use from now on on this thread (null: the window system's).
void OleSetMessageQueue(OleMessageQueue* queue);

// Answers of the filter protocol.
enum : uint32_t {
    serverCallIsHandled = 0,
    pendingMsgCancelCall = 0,
    pendingMsgWaitNoProcess = 1,
    pendingMsgWaitDefProcess = 2,
    pendingTypeTopLevel = 1,
};

// Milliseconds after which a pending call throws queued input away.
constexpr uint32_t oleInputFlushDelay = 3000;
// Rejected calls are retried at once up to this many milliseconds, then
// every this many.
constexpr uint32_t oleRetryDelay = 300;

class QVOLEMessageFilter final : public IMessageFilter {
public:
    // The time-out of pending calls in milliseconds is read through the
    // pointer (it belongs to the application state).
    explicit QVOLEMessageFilter(const uint32_t* timeout) : timeout_(timeout) {}
    ~QVOLEMessageFilter() = default;

    // Lives as long as its application state: AddRef answers 999, Release 0.
    HRESULT QueryInterface(const ComIid& iid, void** out) override;
    uint32_t AddRef() override { return 999; }
    uint32_t Release() override { return 0; }
    uint32_t HandleInComingCall(uint32_t callType, void* caller, uint32_t tickCount, void* info) override;
    uint32_t RetryRejectedCall(void* callee, uint32_t elapsed, uint32_t rejectType) override;
    uint32_t MessagePending(void* callee, uint32_t elapsed, uint32_t pendingType) override;

    IMessageFilter* previous = nullptr;  // the filter registered before this one
    bool busy = false;

private:
    bool InputPending(OleMessageQueue& queue) const;
    const uint32_t* timeout_;
};
