/*
 * Carries events from a report to its host, and the host's answer back, through fields of the
 * instance. The argument words and the text go out in eventArgs; the answer returns in actionCode,
 * which NotifyOwner clears before a delivery and reads after it. NotifyOwner does not look at the
 * enable table or the masks, so a raiser must ask IsEventEnabled first. The handler may destroy
 * the report, so the instance is checked again before it is read.
 */
#include "data/notify.h"

#include "data/data_services.h"
#include "core/instance.h"
#include "core/instance_registry.h"
#include "core/recovery.h"
#include "platform/shr/pool.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/winconst.h"

namespace {

constexpr uint32_t kStyleOwnerByProperty = 0x80000000u;
constexpr uint32_t kStyleChildReport = 0x10;
// Either this bit or kStyleChildReport is enough for delivery by WM_COMMAND, provided that an
// owner was found and the report is not windowless.
constexpr uint32_t kStyleNotifyOwner = 0x80;
constexpr uint32_t kStyleSelectionFollows = 0x04;
constexpr uint32_t kStateQuerySwitching = 0x1;  // notify the host callback only
constexpr int kPropertyOwnerId = 10;

// Sorted by code.
constexpr EventEnable kEnables[] = {
    {0x100, 1, 0x200000},    {0x200, 1, 0x80000},     {0x300, 1, 0x1},         {0x301, 1, 0x4},
    {0x302, 1, 0x2},         {0x400, 2, 0x1000000},   {0x401, 2, 0x2000000},   {0x500, 1, 0x8000},
    {0x501, 1, 0x10000},     {0x502, 1, 0x40},        {0x600, 1, 0x20000000},  {0x700, 1, 0x100000},
    {0x800, 2, 0x80000000u}, {0x801, 3, 0x04},        {0x802, 2, 0x400000},    {0x900, 2, 0x8000000},
    {0x901, 1, 0x80000000u}, {0x902, 2, 0x4000000},   {0x903, 2, 0x10000000},  {0x904, 1, 0x80},
    {0x905, 1, 0x20000},     {0x906, 2, 0x40000000},  {0x907, 1, 0x1000},      {0x90a, 1, 0x20},
    {0x90b, 1, 0x10},        {0x90c, 1, 0x40000000},  {0x90d, 1, 0x400000},    {0x90e, 2, 0x800000},
    {0x90f, 2, 0x20000000},  {0x910, 1, 0x8},         {0x913, 1, 0x100},       {0x914, 1, 0x200},
    {0x915, 1, 0x800},       {0x916, 1, 0x40000},     {0x917, 1, 0x1000000},   {0x918, 1, 0x800000},
    {0x919, 1, 0x400},       {0x922, 1, 0x2000},      {0xc00, 2, 0x200000},    {0xc01, 2, 0x100000},
    {0xc02, 2, 0x80000},     {0xc03, 2, 0x40000},     {0xc04, 2, 0x20000},     {0xc05, 2, 0x10000},
    {0xc06, 2, 0x8000},
};

void ClearWords(LXInstance* instance) {
    for (intptr_t& w : instance->eventArgs.words) {
        w = 0;
    }
}

}  // namespace

EventEnable EventEnableOf(uint16_t code) {
    size_t lo = 0;
    size_t hi = sizeof(kEnables) / sizeof(kEnables[0]);
    // The search ends on the first entry whose code is not below the wanted one. For 0x911 that is
    // 0x913, so the equality test fails and the event counts as having no enable bit. An entry
    // added out of order could be missed.
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (kEnables[mid].code < code) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < sizeof(kEnables) / sizeof(kEnables[0]) && kEnables[lo].code == code) {
        return kEnables[lo];
    }
    return EventEnable{code, 0, 0};
}

bool IsEventEnabled(const LXInstance* instance, uint16_t code) {
    if (instance == nullptr) {
        return false;
    }
    EventEnable e = EventEnableOf(code);
    switch (e.mask) {
    case 1:
        return (instance->eventMask1 & e.bit) != 0;
    case 2:
        return (instance->eventMask2 & e.bit) != 0;
    case 3:
        return (instance->creationStyle & kStyleSelectionFollows) != 0;
    // Mask 0 lands here: an event without an entry cannot be switched off.
    default:
        return true;
    }
}

int SetEventMasks(LXInstance* instance, uint32_t mask1, uint32_t mask2) {
    if (instance != nullptr) {
        instance->eventMask1 = mask1;
        instance->eventMask2 = mask2;
    }
    return 0;
}

int SetActionCode(LXInstance* instance, int32_t code) {
    if (instance == nullptr) {
        return -5;
    }
    instance->actionCode = code;
    return 0;
}

void SetEventArgs(LXInstance* instance, std::initializer_list<intptr_t> words) {
    ClearWords(instance);
    size_t i = 0;
    for (intptr_t w : words) {
        // A seventh word is dropped. With two words given, places 0 and 1 are set and the others
        // keep the 0 from ClearWords.
        if (i == 6) {
            break;
        }
        instance->eventArgs.words[i++] = w;
    }
}

char16_t* SetEventText(LXInstance* instance, const char16_t* text) {
    // The old text is released before the new one is copied, so the argument must not point into
    // the instance's current event text.
    if (instance->eventArgs.text != nullptr) {
        shPoolFree(instance->pool, instance->eventArgs.text);
        instance->eventArgs.text = nullptr;
    }
    if (text != nullptr) {
        instance->eventArgs.text = shPoolStrDup(instance->pool, text);
    }
    return instance->eventArgs.text;
}

int32_t NotifyOwner(LXInstance* instance, uint16_t code) {
    if (!IsInstanceValid(instance, nullptr)) {
        return -1;
    }
    // Everything delivery needs is read now: afterwards the record may be gone.
    shPool* pool = instance->pool;
    // The text is taken out of the instance, so that an event raised by the host's handler cannot
    // free it through SetEventText while this one is still being delivered.
    char16_t* text = instance->eventArgs.text;
    instance->eventArgs.text = nullptr;
    HWND window = instance->window;
    uint32_t style = instance->creationStyle;
    LXNotifyCallback callback = instance->notifyCallback;
    LXHostContext* context = instance->hostContext;

    HWND owner = nullptr;
    int id = 0;
    if (window != nullptr && (instance->flags2 & kStateQuerySwitching) == 0) {
        if ((style & kStyleOwnerByProperty) != 0) {
            owner = static_cast<HWND>(GetPropW(window, u"lxprop"));
            id = kPropertyOwnerId;
        } else {
            owner = GetParent(window);
            id = GetDlgCtrlID(window);
        }
    }
    if (owner == nullptr && callback == nullptr) {
        ClearWords(instance);
        if (text != nullptr) {
            shPoolFree(pool, text);
        }
        return 0;
    }
    // Read before delivery, because the instance may be gone when the choice between throwing and
    // returning -1 is made.
    bool armed = instance->recovery != nullptr && instance->recovery->depth > 0;
    instance->actionCode = 0;

    // Event 0x500 with id 10 gives 0x0500000A.
    WPARAM wParam = MAKEWPARAM(WORD(id), WORD(code));
    bool byMessage = owner != nullptr && (style & (kStyleChildReport | kStyleNotifyOwner)) != 0 &&
                     (style & lxCreateWindowless) == 0;
    // SendMessageW returns only after the owner has handled the message, so an answer is in
    // actionCode by then. When the message is sent, the callback is passed over even if one is
    // set.
    if (byMessage) {
        SendMessageW(owner, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(window));
    } else if (callback != nullptr) {
        callback(window, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(window), context);
    }

    if (!IsInstanceValid(instance, window)) {
        // The text went with the report's pool.
        if (armed) {
            throw LXReportDestroyed();
        }
        return -1;
    }
    // An event delivered for the same report from inside the handler resets this field too, so the
    // host must set its answer after such an event, not before.
    int32_t answer = instance->actionCode;
    instance->actionCode = 0;
    ClearWords(instance);
    if (text != nullptr) {
        shPoolFree(pool, text);
    }
    return answer;
}

LXInstance* ReportOfWindow(HWND window) {
    if (window == nullptr || !IsWindow(window)) {
        return nullptr;
    }
    // Any window may have a first extra word: its value is only taken for a
    // report when the registry knows it, so nothing unknown is read.
    auto* instance = reinterpret_cast<LXInstance*>(GetWindowLongPtrW(window, 0));
    if (!IsLiveInstance(instance) || instance->window != window) {
        return nullptr;
    }
    return instance;
}

// The enable masks are not consulted, so the event goes out even when its bit is off.
int32_t NotifyOwnerOfWindow(HWND window, uint16_t code) {
    LXInstance* instance = ReportOfWindow(window);
    return instance != nullptr ? NotifyOwner(instance, code) : 0;
}
