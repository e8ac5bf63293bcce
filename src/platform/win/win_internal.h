// Private to the window system: the records behind window and class handles
// and the process-wide state. Not for callers outside src/platform/win.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/dialog.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_region cairo_region_t;

namespace lv::win {

struct WndClass {
    ATOM atom = 0;
    std::u16string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSm = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCWSTR menuName = nullptr;
    std::vector<LONG_PTR> extra;  // one pointer-sized cell per 4 bytes
    bool system = false;
    int windows = 0;
};

struct ScrollBar {
    int min = 0, max = 100, pos = 0, trackPos = 0;
    UINT page = 0;
    UINT disabledArrows = 0;
};

struct Prop {
    ATOM atom;
    bool ownsAtom;  // added by a string key: the atom is released with the property
    HANDLE data;
};

struct Window {
    HWND handle = nullptr;
    WndClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0, exStyle = 0;
    HWND parent = nullptr;  // the desktop for top-level windows
    HWND owner = nullptr;
    std::vector<HWND> children;  // z-order, top first
    UINT_PTR id = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::u16string text;
    RECT rect{};    // window rectangle in the parent's client coordinates
    RECT client{};  // client rectangle in the parent's client coordinates
    std::vector<LONG_PTR> extra;
    std::vector<Prop> props;
    cairo_region_t* update = nullptr;  // client coordinates; null = empty
    bool erase = false;
    bool internalPaint = false;
    cairo_surface_t* surface = nullptr;
    int surfaceW = 0, surfaceH = 0;
    ScrollBar bars[3];  // SB_HORZ, SB_VERT, SB_CTL
    bool destroying = false;
    bool created = false;
    // Dialogs
    DLGPROC dlgProc = nullptr;
    bool isDialog = false;
    bool dlgEnded = false;
    INT_PTR dlgResult = 0;
    HWND dlgOwnerToEnable = nullptr;  // a modal dialog's owner, disabled while it runs
    // Standard controls: button check and pushed state; edit selection, limit and
    // modified flag; the part of a scroll-bar control being pressed.
    UINT check = 0;
    bool pushed = false;  // a button held down (mouse or space bar)
    int selStart = 0, selEnd = 0;
    UINT textLimit = 30000;
    bool modified = false;
    HFONT font = nullptr;  // WM_SETFONT of an edit control
    int textRightReserve = 0;  // an edit control's text keeps clear of its right edge by this much
    int sbPart = -1;
    // List and combo boxes: the items with their data, and the selection.
    std::vector<std::pair<std::u16string, LONG_PTR>> items;
    int curSel = -1;
    int pressedItem = -1;  // the item a list box's last press was on
    bool dropped = false;
    // The list shown: its first item and the rows' height (0: not yet
    // measured). A combo box keeps its drop-down list window (listPopup),
    // the height its list may take, and the item marked in the open list;
    // the list window knows its combo box (listOf). listBar: made with a
    // vertical bar, shown while the items pass the window's height.
    int topIndex = 0;
    int itemHeight = 0;
    bool listBar = false;
    HWND listPopup = nullptr;
    HWND listOf = nullptr;
    int dropHeight = 0;
    int hotItem = -1;
    ~Window();
};

struct AtomEntry {
    std::u16string name;
    int refs = 0;
};
struct AtomTable {
    std::unordered_map<ATOM, AtomEntry> entries;
    ATOM next = 0xC000;
    ATOM add(LPCWSTR name);
    ATOM find(LPCWSTR name) const;
    ATOM remove(ATOM atom);
    UINT name(ATOM atom, LPWSTR out, int size) const;
    bool lookup(ATOM atom, std::u16string* name) const;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    uint32_t due;
    TIMERPROC proc;
    uint64_t order;
};

struct State {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<WndClass>> classes;
    AtomTable localAtoms, globalAtoms, classAtoms;
    uintptr_t nextHandle = 0x10000;
    HWND desktop = nullptr;
    // Queue
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;
    bool lastQuitWasPosted = false;
    DWORD lastMessageTime = 0;
    POINT lastMessagePt{};
    std::vector<Timer> timers;
    uint64_t timerOrder = 0;
    UINT_PTR nextThreadTimer = 0x7FFF;
    lvIdleHandler idle = nullptr;
    void* idleContext = nullptr;
    lvMessageTracer tracer = nullptr;
    void* tracerContext = nullptr;
    int sendDepth = 0;
    // Input
    HWND focus = nullptr, active = nullptr, capture = nullptr;
    BYTE keys[256] = {};       // as of the last input message taken from the queue
    BYTE asyncKeys[256] = {};  // as injected
    POINT cursorPos{};
    HCURSOR cursor = nullptr;
    int cursorShowCount = 0;
    HWND trackLeave = nullptr;
    UINT doubleClickTime = 500;
    struct {
        UINT msg = 0;
        HWND hwnd = nullptr;
        POINT pt{};
        uint32_t time = 0;
        bool valid = false;
    } lastClick;
};

State& S();
// The window record of a handle, or null (and ERROR_INVALID_WINDOW_HANDLE).
Window* W(HWND hwnd);
// The same without touching the last error.
Window* Find(HWND hwnd);
WndClass* FindClass(LPCWSTR name, HINSTANCE instance);
void SetError(DWORD code);
// The calling thread's last error (GetLastError): each thread has its own.
DWORD& LastError();

// Geometry helpers (window.cpp)
void ComputeClient(Window* w);
POINT ClientOrigin(Window* w);  // client (0,0) in screen coordinates
bool Visible(Window* w);        // the window and all its ancestors have WS_VISIBLE
bool IsTopLevel(Window* w);
void SendSizeAfterFrameChange(HWND hwnd);

// Queue helpers (message.cpp)
void PurgeWindow(HWND hwnd);  // drops posted messages and timers of a window
void Trace(lvTraceKind kind, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Painting (paint.cpp)
void InvalidateClient(Window* w, const RECT* rc, bool erase);  // client coords; null = all
bool NeedsPaint(Window* w);
void InvalidateTree(Window* w);  // the window and all its visible descendants, erasing
void ResizeSurface(Window* w);
void FreePaintState(Window* w);
// Invalidates the area a child covers (parent client coordinates) in its parent.
void InvalidateParentArea(Window* w, const RECT& rcInParent);

// Input (input.cpp)
void ForgetWindowInput(HWND hwnd);  // focus, capture, activation of a dying or hidden window
void FocusLost(HWND hwnd);          // the window (tree) can no longer keep the focus
// Updates the keyboard state as an input message is taken from the queue.
void ApplyInputMessage(const MSG& m);

// Controls (controls.cpp)
void RegisterSystemClasses();
LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
void TrackWindowBar(HWND hwnd, int bar, POINT screen);
// A mouse message of a thumb drag that outlasted the queue: handled (true)
// or not part of one.
bool ContinueThumbDrag(const MSG& m);
// WM_COMMAND with the code to a child control's parent.
void NotifyParent(HWND hwnd, WORD code);
// True when a mouse message's client point (lp) lies in the window's client area.
bool InClient(const Window* w, LPARAM lp);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);  // edit_control.cpp
LRESULT MaskEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);  // mask_edit.cpp
LRESULT MaskCalendarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);  // mask_calendar.cpp
// The edit control's look (edit_paint.cpp): painting, and the character
// nearest a client point and where a character shows, as painted.
void PaintEdit(HWND hwnd);
// The look of buttons and static texts (control_paint.cpp).
void PaintButton(HWND hwnd);
void PaintStatic(HWND hwnd);
// Selects the font a control draws its text in into dc (the one WM_SETFONT
// gave it, else the default GUI font); answers the font it replaced.
HGDIOBJ SelectControlFont(HDC dc, const Window* w);
// A one-pixel frame just inside r in two system colours: topLeft along the
// top and left edges, bottomRight along the bottom and right ones.
void FrameEdges(HDC dc, const RECT& r, int topLeft, int bottomRight);
// A combo box's field: the selected item and the button of its list.
void PaintComboField(HWND hwnd);
// List boxes, combo boxes and a combo box's drop-down list
// (list_control.cpp, combo_control.cpp).
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ComboListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
int EditCharFromPoint(HWND hwnd, POINT at);
POINT EditPosFromChar(HWND hwnd, int at);
// A top-level window's owned windows (and theirs) stay above it in the
// z-order: those that lie below it move to just above it.
void KeepOwnedAbove(HWND owner);
// Puts the system caret of a focused edit control where its caret shows.
void PlaceEditCaret(HWND hwnd);
constexpr ATOM kDialogClassAtom = 0x8002;

// System settings (sysmetrics.cpp)
void ResetSysBrushes();

// The parts of a scroll bar of that length (scroll.cpp): the arrow
// buttons' length and where the thumb lies along the bar.
struct BarParts {
    int arrow;
    int thumbStart, thumbLength;
};
BarParts MeasureBarParts(const ScrollBar& bar, int length, bool vertical);

// Screen damage (screen.cpp): changed pixels a desktop shell must show
// again; nothing is kept while tracking is off.
void DamageClient(Window* w, const RECT& clientRect);  // client coordinates
void DamageWindow(Window* w);                          // the window rectangle
void DamageFrame(Window* w);                           // the frame around the client area
void DamageInParent(Window* w, const RECT& rectInParent);  // parent client coordinates

}  // namespace lv::win
