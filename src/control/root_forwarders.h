// The report root's one-line forwarders to the run-time service objects of
// the control: the scroll manager, the control object's window and the
// presenters of the check-box, radio-button and drop-down edit styles. Each
// answers 0 (or null, or does nothing) when the report has no such service
// object. The editor and print services are not made in this build.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct LXInstance;
struct PageRecord;
struct ColumnDefinition;

// ---- Scroll manager ----
// Scrolls to a row (1-based); the scroll manager's answer.
int RootScrollToRow(LXInstance* instance, int32_t row);
// A navigation move action (lxMove..., control/report_window.h).
int RootMoveFocus(LXInstance* instance, int action, int column);
// By the report window's message number: next row, prior row, next page,
// prior page, first row, last row; 0 for any other number.
int RootMoveByMessage(LXInstance* instance, UINT message);
void RootOnHScroll(LXInstance* instance, HWND bar, int position, int code);
void RootOnVScroll(LXInstance* instance, HWND bar, int position, int code);
// At a pixel position; 0 or less removes the split.
void RootSetHorizontalSplit(LXInstance* instance, int position);
// The page record whose rows hold a row (0-based), or null.
const PageRecord* RootFindPageOfRow(LXInstance* instance, int32_t row);
// The page (1-based) of the current row; 0 without page records or a
// current row.
int32_t RootGetPageOfCurrentRow(LXInstance* instance);

// ---- Control object ----
// Repaints the report's window now.
void RootRedrawControl(LXInstance* instance);
// The object selection from its serialised text (empty: reset); 1 applied.
int RootSetSelectionList(LXInstance* instance, const char16_t* text);
void RootResetSelectionList(LXInstance* instance);

// ---- Edit-style presenters ----
// A click at (x, y), or a key ((-1, -1)), on the current check-box item.
int RootCheckBoxInput(LXInstance* instance, int32_t x, int32_t y);
// A click or key on the current radio-button item ((-1, -1) previous,
// (-2, -2) next, (-3, k) entry k).
int RootRadioButtonsInput(LXInstance* instance, int32_t x, int32_t y);
// A click on the current drop-down item, toggling its popup.
int RootDropDownMouseInput(LXInstance* instance, int32_t x, int32_t y, HWND popup, HWND editor);
// The editor's area of a drop-down item in a row (the item less its arrow).
int RootDropDownHitTest(LXInstance* instance, int32_t row, const ColumnDefinition* object, RECT* rect,
                        int32_t minimumHeight);
