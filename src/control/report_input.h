// The report window's handlers of mouse, keyboard and focus input: which
// event the host sees for each input and in which order, when the current
// row and item change, and which drag a press starts and how it ends. The
// window procedure reaches them through the built-in report operations
// (core/report_workers.h). Points are client pixels of the report window.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct LXInstance;
struct GobDefinition;
struct ColumnDefinition;
struct ReportInputState;
struct TableData;

// ---- Mouse (report_mouse.cpp) ----
LRESULT ReportLeftButtonDown(LXInstance* instance, int x, int y, WPARAM keys);
LRESULT ReportLeftButtonUp(LXInstance* instance, int x, int y);
LRESULT ReportLeftDoubleClick(LXInstance* instance, int x, int y);
// A click event (0x90a, 0x90b, 0x502, 0x907) for the point with the row and
// the object under it; the host's answer.
LRESULT RaiseReportClickEvent(LXInstance* instance, uint16_t code, int x, int y);
LRESULT ReportMouseMove(LXInstance* instance, int x, int y, WPARAM keys);

// ---- Focus (report_input.cpp) ----
LRESULT ReportFocusChange(LXInstance* instance, bool gained, HWND other);
// Repaints what shows the focus: the current item, the frame of the row
// focus indicator and a drop-down item's arrow.
void RedrawCurrentItem(LXInstance* instance);

// ---- Keyboard (report_keys.cpp) ----
LRESULT ReportKeyDown(LXInstance* instance, WPARAM key);
LRESULT ReportChar(LXInstance* instance, WPARAM character, LPARAM data);
// A column, check box, radio value or button that the character marks:
// 1 when one took it, else 0.
int FocusColumnByAccelerator(LXInstance* instance, char16_t character);
// The character that a text marks with "&" (the last single one; "&&" is a
// literal "&"), or 0.
char16_t MarkedAccelerator(const char16_t* text);

// ---- Child controls (report_child.cpp) ----
// WM_COMMAND from a child control: the editor's text changed, or a child
// report could not move past its edge; 0 for notifications that are not
// the report's.
LRESULT ReportChildCommand(LXInstance* instance, WPARAM wParam, LPARAM lParam);
// WM_CTLCOLOR* (kind 1 editor, 2 list, 6 static): sets the DC's colours
// and answers the brush (null: the default procedure's).
HBRUSH ReportControlColour(LXInstance* instance, int kind, HDC dc);
// The RGB of a colour value as the editor shows it: the window, window
// text, workspace and button-face bits, a system colour index with
// 0x8000000 (128 and above fixed colours), else the low 24 bits.
COLORREF EditorColorToRGB(uint32_t color);

// ---- Shared by the handlers (report_input.cpp) ----
// The window's input state (a spare one for a report without a control
// object).
ReportInputState& InputStateOf(LXInstance* instance);
int32_t PrimaryRowCount(const LXInstance* instance);
// The current column object, or null.
ColumnDefinition* CurrentColumnObject(LXInstance* instance);
// True when the object is a column whose item in the row (0-based) takes
// the focus: a tab stop and not protected there.
bool IsEditableItem(LXInstance* instance, const GobDefinition* object, int32_t row);
// As IsEditableItem, and visible there too.
bool IsFocusableItem(LXInstance* instance, const ColumnDefinition* column, int32_t row);
// The tab-order list of the column objects: its length, the column at an
// index (null for another kind or out of range) and the current column's
// index (-1 none).
int TabCount(const TableData* table);
const ColumnDefinition* TabColumn(const TableData* table, int index);
int CurrentTabIndex(LXInstance* instance);
// The event text naming an object (an unnamed one gets a name), or the
// report ("lorvantine") for null; its address as an argument word.
intptr_t EventObjectName(LXInstance* instance, GobDefinition* object);
// Moves the focus to a column's item in a row (0-based) with the vetoable
// row change (0x802, then 0x800) and the item focus change (0x700): false
// when the host refused the row change.
bool MoveFocusToItem(LXInstance* instance, int32_t row, const ColumnDefinition* column);
// Makes a row (0-based) current through the vetoable row change.
bool MoveFocusToRow(LXInstance* instance, int32_t row);
void ResetClickState(LXInstance* instance);
