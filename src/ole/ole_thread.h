// The OLE state of each thread that embeds objects or opens storages: its
// own memory pool, its application state (OLE initialisation, clipboard
// formats, message filter), and the lists of sites per window. The states
// of all threads are found through one process-wide table guarded by a
// mutex. Also here: the packed results of attach and detach, the
// pixel/HIMETRIC conversions and the per-thread text blocks.
#pragma once

#include <cstdint>

#include "graph/graph_heap.h"
#include "platform/win/types.h"

class OleAppState;
class OleSite;

// The sites of one owner window.
class OleWindowSiteList : public HeapObject {
public:
    explicit OleWindowSiteList(HWND window) : window_(window) {}
    ~OleWindowSiteList() override;

    HWND window() const { return window_; }
    // Position (from 1) of the site, or -4155.
    int32_t IndexOf(const OleSite* site) const;
    // The site's position: the existing one, else appended (-4159 when the
    // list cannot be made or grown).
    int32_t Add(OleSite* site);
    // Removes the site at a position: 0, or -4155 out of range.
    int32_t RemoveAt(int32_t position);
    int32_t Count() const;

private:
    HWND window_;
    HeapPtrList* sites_ = nullptr;  // made on first use
};

class OleThreadState : public HeapObject {
public:
    OleThreadState() = default;
    ~OleThreadState() override;

    int32_t refs = 0;
    OleAppState* app = nullptr;
    HeapObject* extra = nullptr;         // owned; never filled by the engine
    HeapPtrList* windowList = nullptr;   // OleWindowSiteList records, made on first use
    int32_t closing = 0;
};

// Set up at library load: the table of 50 entries and its mutex; 1.
int OleThreadTableInit(HINSTANCE module);
// At process detach (the table lives to process end).
void OleThreadTableTerm();
// Entries in the table (tests).
int OleThreadTableCapacity();
// Index of the calling thread's entry, or -1 (tests).
int OleThreadTableIndexOfCaller();
// The calling thread's id as the table keeps it (never 0).
uint32_t OleCurrentThreadId();

// The calling thread's state, or null; takes no lock.
OleThreadState* OleThreadStateGet();
// 0, or a packed failure (code << 16 | 0xFF9D).
int32_t OleThreadStateAttach();
// 0 when no state or the last reference went; else the count left, packed
// (count << 16 | 0x0063, or | 0xFF9D when negative).
int32_t OleThreadStateDetach();
// The thread-state packings.
int32_t OlePackThreadFailure(int32_t code);
int32_t OlePackThreadInfo(int32_t count);

// Registration of a state for the calling thread: 0 or -4003; removal: 0 or -4004.
int32_t OleThreadTableAdd(OleThreadState* state);
int32_t OleThreadTableRemove();

// Window lists of a state (positions from 1).
int32_t OleWindowListFind(OleThreadState* state, HWND window);           // or -4158
OleWindowSiteList* OleWindowListAt(OleThreadState* state, int32_t index);  // or null
int32_t OleWindowListRemove(OleThreadState* state, HWND window);         // 0 or -4158
// Makes the list on first use (-4156); the window's position or -4157.
int32_t OleWindowListEnsure(OleThreadState* state, HWND window);
// Appends a record for the window: its position, or -4156.
int32_t OleWindowListAdd(OleThreadState* state, HWND window);

// A zeroed block of 2 * characters bytes in the thread's pool in *out (null
// without a state); 0.
int32_t OleThreadAllocText(char16_t** out, int32_t characters, int32_t unused);
// Frees such a block and clears the pointer; 0.
int32_t OleThreadFreeText(char16_t** text);
// The application state's lock count: 0, or -6024 without state.
int32_t OleThreadLock();
int32_t OleThreadUnlock();

// Conversions between pixels of a device context (null: the screen) and
// HIMETRIC units (0.01 mm).
int HimetricFromPixelsX(HDC dc, int pixels);
int PixelsFromHimetricX(HDC dc, int himetric);
int HimetricFromPixelsY(HDC dc, int pixels);
int PixelsFromHimetricY(HDC dc, int himetric);
