/*
 * Keeps an OLE state per attached thread, found through a process-wide table keyed by a thread
 * number handed out here. Attach counts a reference on the caller's state, or builds one in a pool
 * of its own, registers it and only then creates the application state, which starts OLE; the
 * detach that drops the last reference takes all of that down again. Entries are added and removed
 * under the table's mutex, while lookups read atomics without it. The window lists, text blocks
 * and lock count hang off a state, so they need an attach first.
 */
#include "ole/ole_thread.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "ole/ole_app_state.h"
#include "ole/ole_codes.h"
#include "ole/ole_message_filter.h"
#include "ole/ole_site.h"
#include "platform/com/ole_runtime.h"
#include "platform/win/clipboard.h"
#include "platform/win/gdi.h"
#include "platform/win/gdiconst.h"
#include "platform/win/paint.h"

namespace {

// One entry of the thread table: the thread's id (0: free) and its state.
struct Entry {
    std::atomic<uint32_t> thread{0};
    std::atomic<OleThreadState*> state{nullptr};
};

struct Table {
    int32_t count;
    Entry* entries;
};

// The table is replaced whole when it grows; retired arrays stay alive so
// that a lookup running without the lock always reads valid memory.
struct ThreadTable {
    std::timed_mutex mutex;
    bool made = false;
    std::atomic<Table*> current{nullptr};
    std::vector<Table*> retired;
    HINSTANCE module = nullptr;      // for the OLE code's resources
    HINSTANCE graphModule = nullptr; // for the graph engine's
};

ThreadTable& TheTable() {
    // Allocated and never deleted, so that no static destructor at process exit can take the table
    // away from a thread that still detaches.
    static auto* table = new ThreadTable();
    return *table;
}

constexpr int32_t initialEntries = 50;
constexpr auto lockWait = std::chrono::milliseconds(20000);

// Waits at most 20 seconds for the table's mutex and goes on either way.
// The deadline is on the system clock: that wait is a plain timed lock, which
// the thread checker of the threads test follows (a steady-clock wait is not).
class TableGuard {
public:
    // Takes no lock before the table is made, so callers reach CurrentTable first:
    // OleThreadTableInit does so directly, and an attach does so through its lookup.
    TableGuard()
        : locked_(TheTable().made &&
                  TheTable().mutex.try_lock_until(std::chrono::system_clock::now() + lockWait)) {}
    ~TableGuard() {
        // A wait that timed out does not own the mutex, and unlocking a mutex the thread does not
        // hold is undefined.
        if (locked_) TheTable().mutex.unlock();
    }
    TableGuard(const TableGuard&) = delete;
    TableGuard& operator=(const TableGuard&) = delete;

private:
    bool locked_;
};

Table* MakeTable(int32_t count) {
    auto* table = new (std::nothrow) Table{count, nullptr};
    if (table == nullptr) return nullptr;
    table->entries = new (std::nothrow) Entry[size_t(count)];
    if (table->entries == nullptr) {
        delete table;
        return nullptr;
    }
    return table;
}

// The table, made on first use when the library's load did not make it.
Table* CurrentTable() {
    ThreadTable& t = TheTable();
    Table* table = t.current.load(std::memory_order_acquire);
    if (table != nullptr) return table;
    static std::once_flag once;
    // Runs once even when threads race here. If the allocation fails, later calls return null as
    // well, which callers must test for. The release store comes last, so a thread that sees the
    // table also sees the flag set.
    std::call_once(once, [&t] {
        t.made = true;
        t.current.store(MakeTable(initialEntries), std::memory_order_release);
    });
    return t.current.load(std::memory_order_acquire);
}

// Index of the first free entry, doubling the table when none is free; -1
// when it cannot grow. Called under the mutex.
int32_t FreeSlot() {
    ThreadTable& t = TheTable();
    Table* table = CurrentTable();
    if (table == nullptr) return -1;
    for (int32_t i = 0; i < table->count; ++i) {
        if (table->entries[i].state.load() == nullptr) return i;
    }
    // Doubling keeps existing indexes valid: with 50 entries all taken, the new table has 100,
    // entries 0 to 49 are copied and index 50, the old count, is the first free one.
    Table* grown = MakeTable(table->count * 2);
    if (grown == nullptr) return -1;
    for (int32_t i = 0; i < table->count; ++i) {
        grown->entries[i].thread.store(table->entries[i].thread.load());
        grown->entries[i].state.store(table->entries[i].state.load());
    }
    // Readers may still be walking the old array, so it is kept rather than freed. The new one is
    // published after its entries are filled, so a reader never meets it half copied.
    t.retired.push_back(table);
    t.current.store(grown, std::memory_order_release);
    return table->count;
}

// Starts at 1 because 0 marks a free entry.
std::atomic<uint32_t> nextThreadId{1};

void DestroyPool(shPool* pool, shPoolOwner* owner) {
    // The owner was created inside the pool, so it goes first. Either may be null when creation
    // stopped halfway.
    if (owner != nullptr) shPoolOwnerDestroy(pool, owner);
    if (pool != nullptr) shPoolDestroy(pool);
}

}  // namespace

uint32_t OleCurrentThreadId() {
    // Drawn on a thread's first call and kept for its life. This is not the system's thread id,
    // which may be reused after a thread ends.
    thread_local uint32_t id = nextThreadId.fetch_add(1);
    return id;
}

int OleThreadTableInit(HINSTANCE module) {
    ThreadTable& t = TheTable();
    // The table must exist before the guard below, which locks nothing until then.
    CurrentTable();
    TableGuard guard;
    t.module = module;
    t.graphModule = module;
    return 1;
}

void OleThreadTableTerm() {}

int OleThreadTableCapacity() {
    Table* table = CurrentTable();
    return table != nullptr ? table->count : 0;
}

int OleThreadTableIndexOfCaller() {
    Table* table = CurrentTable();
    uint32_t id = OleCurrentThreadId();
    for (int32_t i = 0; table != nullptr && i < table->count; ++i) {
        if (table->entries[i].thread.load() == id && table->entries[i].state.load() != nullptr) return i;
    }
    return -1;
}

OleThreadState* OleThreadStateGet() {
    Table* table = CurrentTable();
    if (table == nullptr) return nullptr;
    // No lock is needed: a thread looks for its own number, and only that thread adds or removes
    // an entry under it. A table replaced meanwhile still holds the entry, because growing copies
    // and does not clear.
    uint32_t id = OleCurrentThreadId();
    for (int32_t i = 0; i < table->count; ++i) {
        if (table->entries[i].thread.load(std::memory_order_acquire) == id) {
            OleThreadState* state = table->entries[i].state.load(std::memory_order_acquire);
            if (state != nullptr) return state;
        }
    }
    return nullptr;
}

int32_t OleThreadTableAdd(OleThreadState* state) {
    TableGuard guard;
    int32_t slot = FreeSlot();
    if (slot < 0) return oleNoThreadTableEntry;
    // The table is fetched again because FreeSlot may have replaced it, and the slot may exist in
    // the new one only.
    Entry& e = CurrentTable()->entries[slot];
    e.thread.store(OleCurrentThreadId(), std::memory_order_release);
    e.state.store(state, std::memory_order_release);
    return 0;
}

int32_t OleThreadTableRemove() {
    TableGuard guard;
    Table* table = CurrentTable();
    uint32_t id = OleCurrentThreadId();
    for (int32_t i = 0; table != nullptr && i < table->count; ++i) {
        Entry& e = table->entries[i];
        if (e.thread.load() == id && e.state.load() != nullptr) {
            // The reverse order of adding: a non-null state is what makes an entry count as taken,
            // so it is stored last there and cleared first here.
            e.state.store(nullptr, std::memory_order_release);
            e.thread.store(0, std::memory_order_release);
            return 0;
        }
    }
    return oleNoThreadState;
}

int32_t OlePackThreadFailure(int32_t code) { return OlePack(code, oleClassThread); }

// A count above zero is information, not an error: 2 left gives 0x00020063. Zero or less takes the
// failure class, whose low word is 0xFF9D.
int32_t OlePackThreadInfo(int32_t count) {
    return OlePack(count, count > 0 ? oleClassInfo : oleClassThread);
}

// ---- Thread state -----------------------------------------------------------

OleThreadState::~OleThreadState() {
    // Detach returns at once while this is set, so code run by the deletions below cannot destroy
    // the state a second time. The table entry goes after them, so lookups made meanwhile still
    // find this state.
    closing = 1;
    HeapDelete(app);
    app = nullptr;
    HeapDelete(extra);
    extra = nullptr;
    OleThreadTableRemove();
    if (windowList != nullptr) {
        // Counts down so that removing a record does not shift those still to be visited. The
        // records are deleted one by one before the list itself.
        for (int32_t i = windowList->count(); i >= 1; --i) {
            HeapDelete(windowList->At<OleWindowSiteList>(i));
            windowList->RemoveAt(i);
        }
        HeapDelete(windowList);
        windowList = nullptr;
    }
}

int32_t OleThreadStateAttach() {
    if (OleThreadState* state = OleThreadStateGet()) {
        ++state->refs;
        return 0;
    }
    shPool* pool = shPoolCreateSized("ole thread");
    shPoolOwner* owner = pool != nullptr ? shPoolOwnerCreate(pool, "ole thread") : nullptr;
    if (owner == nullptr) {
        // Running out of memory here or at the state below also returns 0, with no state
        // registered; OleThreadStateGet then gives null.
        DestroyPool(pool, owner);
        return 0;
    }
    auto* state = HeapNew<OleThreadState>(HeapPlace{pool, owner});
    if (state == nullptr) {
        DestroyPool(pool, owner);
        return 0;
    }
    state->refs = 1;
    // Registered before the application state is built, so a lookup made during that construction
    // already finds the state, with its app still null.
    int32_t code = OleThreadTableAdd(state);
    if (code != 0) {
        state->refs = 0;
        HeapDelete(state);
        DestroyPool(pool, owner);
        return OlePackThreadFailure(code);
    }
    auto* app = HeapNew<OleAppState>(HeapPlace{pool, owner}, state);
    if (app != nullptr && app->status == oleStatusReady) {
        state->app = app;
        return 0;
    }
    code = app != nullptr ? OleAppStatusCode(app->status) : oleNoAppState;
    // The app was not yet stored in the state, so the state's destructor would not delete it. That
    // destructor also removes the table entry, so the later OleThreadTableRemove finds nothing and
    // its result is dropped.
    HeapDelete(app);
    state->refs = 0;
    HeapDelete(state);
    DestroyPool(pool, owner);
    OleThreadTableRemove();
    if (code == 0) return 0;
    return code < 0 ? OlePackThreadFailure(code) : OlePackThreadInfo(code);
}

int32_t OleThreadStateDetach() {
    OleThreadState* state = OleThreadStateGet();
    if (state == nullptr || state->closing != 0) return 0;
    int32_t count = --state->refs;
    if (count < 1) {
        // Read before the deletion, because the pool and owner have to outlive the state that was
        // allocated from them.
        shPool* pool = state->pool();
        shPoolOwner* owner = state->owner();
        HeapDelete(state);
        DestroyPool(pool, owner);
        OleThreadTableRemove();
    }
    return count == 0 ? 0 : OlePackThreadInfo(count);
}

// ---- Application state --------------------------------------------------------

int32_t OleAppStatusCode(int32_t status) {
    switch (status) {
    case oleStatusUnsetCode: return oleStatusUnset;
    case oleStatusNoOwner: return oleNoThreadState;
    case oleStatusTooOld: return oleVersionTooOld;
    case oleStatusFourCode: return oleStatusFour;
    case oleStatusInitFailed: return oleInitializeFailed;
    case oleStatusSixCode: return oleStatusSix;
    default: return 0;
    }
}

OleAppState::OleAppState(OleThreadState* owner) : clipboard(this) {
    if (owner == nullptr) {
        status = oleStatusNoOwner;
        return;
    }
    // Where OLE was initialised elsewhere, neither the version test nor OleInitialize runs, and
    // the destructor leaves OleUninitialize out to match.
    if (initialisedElsewhere == 0) {
        if (CoBuildVersion() < 0x20000u) {
            status = oleStatusTooOld;
            return;
        }
        HRESULT hr = OleInitialize(nullptr);
        // comFalse means the thread had OLE initialised already; that still counts as a successful
        // call and has to be balanced by OleUninitialize.
        if (hr != comOk && hr != comFalse) {
            status = oleStatusInitFailed;
            return;
        }
    }
    formatIds[0] = uint16_t(RegisterClipboardFormatW(u"Embed Source"));
    formatIds[1] = uint16_t(RegisterClipboardFormatW(u"Embedded Object"));
    formatIds[2] = uint16_t(RegisterClipboardFormatW(u"Object Descriptor"));
    formatIds[3] = uint16_t(RegisterClipboardFormatW(u"Link Source"));
    formatIds[4] = uint16_t(RegisterClipboardFormatW(u"Link Source Descriptor"));
    accepted[0] = ContentFormat(formatIds[0], tymedIStorage);
    accepted[1] = ContentFormat(formatIds[1], tymedIStorage);
    accepted[2] = ContentFormat(formatIds[2], tymedHGlobal);
    accepted[3] = ContentFormat(cfMetafilePict, tymedMfPict);
    accepted[4] = ContentFormat(cfUnicodeText, tymedHGlobal);
    acceptedCount = 5;
    filter = new (std::nothrow) QVOLEMessageFilter(&timeout);
    if (filter != nullptr) CoRegisterMessageFilter(filter, &filter->previous);
    // Set last: the destructor takes this status as proof that the constructor ran to its end.
    status = oleStatusReady;
}

OleAppState::~OleAppState() {
    // Only a state that initialised OLE undoes it.
    bool initialised = status == oleStatusReady;
    if (initialised) OleFlushClipboard();
    if (filter != nullptr) {
        CoRegisterMessageFilter(nullptr, nullptr);
        delete filter;
        filter = nullptr;
    }
    if (initialised && initialisedElsewhere == 0) OleUninitialize();
}

// ---- Window lists ---------------------------------------------------------------

OleWindowSiteList::~OleWindowSiteList() {
    HeapDelete(sites_);
}

int32_t OleWindowSiteList::IndexOf(const OleSite* site) const {
    for (int32_t i = 1; sites_ != nullptr && i <= sites_->count(); ++i) {
        if (sites_->GetAt(i) == site) return i;
    }
    return oleSiteNotInList;
}

int32_t OleWindowSiteList::Add(OleSite* site) {
    int32_t index = IndexOf(site);
    if (index > 0) return index;
    if (sites_ == nullptr) sites_ = HeapNewLike<HeapPtrList>(this, 25);
    if (sites_ == nullptr) return oleSiteNotAdded;
    int32_t at = sites_->Insert(site, 0);
    return at > 0 ? at : oleSiteNotAdded;
}

int32_t OleWindowSiteList::RemoveAt(int32_t position) {
    if (sites_ == nullptr || sites_->RemoveAt(position) != 0) return oleSiteNotInList;
    return 0;
}

int32_t OleWindowSiteList::Count() const { return sites_ != nullptr ? sites_->count() : 0; }

int32_t OleWindowListFind(OleThreadState* state, HWND window) {
    if (state == nullptr || state->windowList == nullptr) return oleWindowNotInList;
    for (int32_t i = 1; i <= state->windowList->count(); ++i) {
        auto* record = state->windowList->At<OleWindowSiteList>(i);
        if (record != nullptr && record->window() == window) return i;
    }
    return oleWindowNotInList;
}

OleWindowSiteList* OleWindowListAt(OleThreadState* state, int32_t index) {
    if (state == nullptr || state->windowList == nullptr) return nullptr;
    return state->windowList->At<OleWindowSiteList>(index);
}

int32_t OleWindowListRemove(OleThreadState* state, HWND window) {
    int32_t index = OleWindowListFind(state, window);
    if (index < 1) return oleWindowNotInList;
    HeapDelete(state->windowList->At<OleWindowSiteList>(index));
    state->windowList->RemoveAt(index);
    return 0;
}

int32_t OleWindowListEnsure(OleThreadState* state, HWND window) {
    if (state == nullptr) return oleWindowListNotMade;
    if (state->windowList == nullptr) state->windowList = HeapNewLike<HeapPtrList>(state, 25);
    if (state->windowList == nullptr) return oleWindowListNotMade;
    int32_t index = OleWindowListFind(state, window);
    return index > 0 ? index : oleWindowHasNoRecord;
}

int32_t OleWindowListAdd(OleThreadState* state, HWND window) {
    int32_t index = OleWindowListEnsure(state, window);
    // Ensure gives a position when the window is listed and an error when the list cannot be made;
    // both go straight back. Only the missing record leads on to creating one.
    if (index != oleWindowHasNoRecord) return index;
    auto* record = HeapNewLike<OleWindowSiteList>(state, window);
    if (record == nullptr) return oleWindowListNotMade;
    int32_t at = state->windowList->Insert(record, 0);
    if (at <= 0) {
        HeapDelete(record);
        return oleWindowListNotMade;
    }
    return at;
}

// ---- Text blocks, locks, units --------------------------------------------------

int32_t OleThreadAllocText(char16_t** out, int32_t characters, int32_t) {
    OleThreadState* state = OleThreadStateGet();
    if (out == nullptr) return 0;
    *out = nullptr;
    if (state == nullptr || characters < 0) return 0;
    *out = static_cast<char16_t*>(state->AllocZeroed(size_t(characters) * 2));
    return 0;
}

int32_t OleThreadFreeText(char16_t** text) {
    if (text == nullptr || *text == nullptr) return 0;
    OleThreadState* state = OleThreadStateGet();
    // The block came from the caller's own pool, so it must be freed on the thread that allocated
    // it. With no state the pointer is only cleared.
    if (state != nullptr) state->FreeBlock(*text);
    *text = nullptr;
    return 0;
}

int32_t OleThreadLock() {
    OleThreadState* state = OleThreadStateGet();
    if (state == nullptr || state->app == nullptr) return oleNoStateForLock;
    ++state->app->lockCount;
    return 0;
}

int32_t OleThreadUnlock() {
    OleThreadState* state = OleThreadStateGet();
    if (state != nullptr && state->app != nullptr) --state->app->lockCount;
    return 0;
}

namespace {

int Convert(HDC dc, int index, int value, bool toHimetric) {
    HDC screen = dc == nullptr ? GetDC(nullptr) : nullptr;
    int dpi = GetDeviceCaps(dc != nullptr ? dc : screen, index);
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    // An inch is 2540 HIMETRIC units. At 96 dots an inch, 96 pixels give 2540, and 1 pixel gives
    // 26 (26.46 rounded to nearest by MulDiv), which converts back to 1.
    return toHimetric ? MulDiv(2540, value, dpi) : MulDiv(dpi, value, 2540);
}

}  // namespace

int HimetricFromPixelsX(HDC dc, int pixels) { return Convert(dc, LOGPIXELSX, pixels, true); }
int PixelsFromHimetricX(HDC dc, int himetric) { return Convert(dc, LOGPIXELSX, himetric, false); }
int HimetricFromPixelsY(HDC dc, int pixels) { return Convert(dc, LOGPIXELSY, pixels, true); }
int PixelsFromHimetricY(HDC dc, int himetric) { return Convert(dc, LOGPIXELSY, himetric, false); }
