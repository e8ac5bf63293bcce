// Owner notifications: every event the engine raises to the host.
//
// A raiser sets the argument words (and the event text), checks its enable
// bit in one of the two event masks, calls NotifyOwner and interprets the
// answer. NotifyOwner delivers WM_COMMAND (event code in the high word of
// wParam, control id in the low word, report window in lParam) to the owner
// window, or calls the host callback with the same values and the host
// context; the host answers through SetActionCode.
//
// When the host destroys the report while it handles the event, NotifyOwner
// touches nothing of it afterwards: inside an entry (recovery armed) it
// throws LXReportDestroyed, which the entry turns into -1; outside any entry
// it answers -1 and the caller must not use the instance again.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/win/types.h"

struct LXInstance;

// Event codes.
enum : uint16_t {
    evItemChanged = 0x100,
    evItemSetByType = 0x102,
    evItemError = 0x200,
    evRetrieveStart = 0x300,
    evRetrieveEnd = 0x301,
    evRetrieveRow = 0x302,
    evUpdateStart = 0x400,
    evUpdateEnd = 0x401,
    evDoubleClicked = 0x500,
    evClicked = 0x501,
    evRightDoubleClicked = 0x502,
    evDbError = 0x600,
    evItemFocusChanged = 0x700,
    evRowFocusChanged = 0x800,
    evRowSelected = 0x801,
    evRowFocusChanging = 0x802,
    evNavigatePastEnd = 0x900,
    evNavigatePastStart = 0x901,
    evNavigatePastTop = 0x902,
    evNavigatePastBottom = 0x903,
    evEnterKey = 0x904,
    evLostFocus = 0x905,
    evGotFocus = 0x906,
    evMouseMove = 0x907,
    evLeftButtonUp = 0x909,
    evRightButtonDown = 0x90a,
    evRightButtonUp = 0x90b,
    evEditChanged = 0x90c,
    evScrolledHorizontally = 0x90d,
    evScrolledVertically = 0x90e,
    evSqlPreview = 0x90f,
    evResized = 0x910,
    evMoved = 0x911,
    evSystemChar = 0x912,
    evPrintStart = 0x913,
    evPrintPage = 0x914,
    evPrintEnd = 0x915,
    evKeyDown = 0x916,
    evDropDown = 0x917,
    evGraphDataReady = 0x918,
    evPrinterChanged = 0x919,
    evHitTest = 0x920,
    evNonClientRightDown = 0x921,
    evStatusText = 0x922,
    evNonClientLeftDown = 0x923,
    evNonClientLeftDoubleClick = 0x924,
    evTransactionNeeded = 0x925,
    evOleSiteEvent1 = 0x926,
    evOleSiteEvent2 = 0x927,
    evOleSiteEvent3 = 0x928,
    evOleSiteEvent4 = 0x929,
    evOleObjectEvent = 0x930,
    evDeactivated = 0x931,
    evActivated = 0x932,
    evButtonClicking = 0x933,
    evButtonClicked = 0x934,
    evLayoutChanged = 0x935,
    evGridLayoutChanged = 0x936,
    evWebAction = 0xc00,
    evTreeNodeExpanding = 0xc01,
    evTreeNodeCollapsing = 0xc02,
    evTreeNodeExpanded = 0xc03,
    evTreeNodeCollapsed = 0xc04,
    evTreeLevelChanging = 0xc05,
    evTreeLevelChanged = 0xc06,
};

// Where an event's enable bit lies: mask 1 or 2 and the bit; mask 0 means
// the event has no enable bit (raised whenever its raiser runs), mask 3 that
// creation style bit 0x04 enables it.
struct EventEnable {
    uint16_t code;
    uint8_t mask;
    uint32_t bit;
};

// The enable entry of an event code; {code, 0, 0} for codes without one.
EventEnable EventEnableOf(uint16_t code);
// True when the instance's masks (or creation style) enable the event.
bool IsEventEnabled(const LXInstance* instance, uint16_t code);

// Stores the two enable masks; returns 0.
int SetEventMasks(LXInstance* instance, uint32_t mask1, uint32_t mask2);
// The host's answer to the current notification; 0 or -5 without instance.
int SetActionCode(LXInstance* instance, int32_t code);

// Sets argument words 1.. of the current event (the rest become 0).
void SetEventArgs(LXInstance* instance, std::initializer_list<intptr_t> words);
// Gives the current event a text of its own (a pool copy, freed after
// delivery); returns the copy, whose address raisers pass as an argument.
char16_t* SetEventText(LXInstance* instance, const char16_t* text);

// Delivers the event; the host's answer. See the comment at the top.
int32_t NotifyOwner(LXInstance* instance, uint16_t code);

// The live report that a report window shows (window long 0 while the window
// is bound to it); null for any other window, a destroyed window or a report
// that has gone or moved to another window.
LXInstance* ReportOfWindow(HWND window);
// The host's relay: raises an event with a code of the host's choosing on
// the report of a window; 0 when the window shows no report.
int32_t NotifyOwnerOfWindow(HWND window, uint16_t code);
