/*
 * Answers COM while a call out of this thread is rejected or still pending. A filter registered
 * earlier, if there is one, decides about pending calls alone. Otherwise MessagePending first
 * checks the time-out, then throws queued input away, then lets queued paints through. The message
 * queue is reached through a pointer kept per thread, so replacing it on one thread leaves the
 * others alone.
 */
#include "ole/ole_message_filter.h"

#include "platform/win/winconst.h"

namespace {

class WindowSystemQueue final : public OleMessageQueue {
public:
    bool Peek(MSG* msg, UINT first, UINT last, UINT remove) override {
        return PeekMessageW(msg, nullptr, first, last, remove) != FALSE;
    }
    void Dispatch(const MSG& msg) override { DispatchMessageW(&msg); }
    void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        PostMessageW(window, message, wParam, lParam);
    }
};

thread_local OleMessageQueue* threadQueue = nullptr;

OleMessageQueue& Queue() {
    static thread_local WindowSystemQueue windowSystem;
    return threadQueue != nullptr ? *threadQueue : windowSystem;
}

// Queued paints taken in one go at most (a window that never validates
// would otherwise keep answering paint).
constexpr int maxPaints = 1000;

// Messages that count as pending input, in the order they are looked for.
constexpr UINT inputMessages[] = {
    WM_KEYDOWN,        WM_SYSKEYDOWN,     WM_LBUTTONDOWN,    WM_RBUTTONDOWN,    WM_MBUTTONDOWN,
    WM_NCLBUTTONDOWN,  WM_NCRBUTTONDOWN,  WM_NCMBUTTONDOWN,  WM_LBUTTONDBLCLK,  WM_RBUTTONDBLCLK,
    WM_MBUTTONDBLCLK,  WM_NCLBUTTONDBLCLK, WM_NCRBUTTONDBLCLK, WM_NCMBUTTONDBLCLK,
};

// The trace of a cancelled call goes nowhere.
void Trace(const char*) {}

}  // namespace

void OleSetMessageQueue(OleMessageQueue* queue) { threadQueue = queue; }

HRESULT QVOLEMessageFilter::QueryInterface(const ComIid& iid, void** out) {
    if (out == nullptr) return comBadPointer;
    // No reference is counted here, since AddRef and Release answer fixed numbers.
    if (iid == comIidUnknown || iid == comIidMessageFilter) {
        *out = static_cast<IMessageFilter*>(this);
        return comOk;
    }
    *out = nullptr;
    return comNoInterface;
}

uint32_t QVOLEMessageFilter::HandleInComingCall(uint32_t, void*, uint32_t, void*) {
    return serverCallIsHandled;
}

uint32_t QVOLEMessageFilter::RetryRejectedCall(void*, uint32_t elapsed, uint32_t) {
    // Tested before the time-out, so a call is retried in its first 300 ms even under a shorter
    // time-out. With a time-out of 5000, 200 ms gives 0 (at once), 400 gives 300 (wait that long)
    // and 5001 gives -1, which gives the call up.
    if (elapsed <= oleRetryDelay) return 0;
    if (elapsed > *timeout_) return uint32_t(-1);
    return oleRetryDelay;
}

bool QVOLEMessageFilter::InputPending(OleMessageQueue& queue) const {
    for (UINT message : inputMessages) {
        MSG msg{};
        if (queue.Peek(&msg, message, message, PM_NOREMOVE | PM_NOYIELD)) {
            // Bit 30 is set when the key was already down, so a held key does not count as new
            // input. The first kind of message found decides.
            bool repeat = (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
                          (uint64_t(msg.lParam) & 0x40000000u) != 0;
            return !repeat;
        }
    }
    return false;
}

uint32_t QVOLEMessageFilter::MessagePending(void* callee, uint32_t elapsed, uint32_t pendingType) {
    if (previous != nullptr) {
        // An exception must not pass into COM, so it becomes an answer to go on waiting.
        try {
            return previous->MessagePending(callee, elapsed, pendingType);
        } catch (...) {
            return pendingMsgWaitNoProcess;
        }
    }
    if (int32_t(elapsed) > int32_t(*timeout_) && pendingType == pendingTypeTopLevel) {
        Trace("QVOLEMessageFilter::MessagePending() - CALL CANCELED FOR TIMEOUT");
        busy = false;
        return pendingMsgCancelCall;
    }
    OleMessageQueue& queue = Queue();
    if (elapsed > oleInputFlushDelay && !busy && InputPending(queue)) {
        // Peeking can deliver sent messages and so lead back here; the nested call then finds busy
        // set and skips both the flush and the paints.
        busy = true;
        MSG msg{};
        while (queue.Peek(&msg, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE | PM_NOYIELD)) {
        }
        while (queue.Peek(&msg, WM_KEYDOWN, 0x108, PM_REMOVE | PM_NOYIELD)) {
        }
        busy = false;
    }
    if (busy) return pendingMsgWaitDefProcess;
    MSG msg{};
    HWND last = nullptr;
    for (int n = 0; n < maxPaints && queue.Peek(&msg, WM_PAINT, WM_PAINT, PM_REMOVE); ++n) {
        queue.Dispatch(msg);
        last = msg.hwnd;
    }
    if (last != nullptr) queue.Post(last, WM_PAINT, 0, 0);
    return pendingMsgWaitNoProcess;
}
