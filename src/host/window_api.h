// The window-handle functions: a flat layer keyed by a report window's
// handle beneath the interface objects. Each finds the report behind the
// handle (only a live report counts) and forwards to one operation of the
// report; a handle that is no report window gives -5 (or 0 or null where a
// function says so). None of them is exported.
//
// Where the host's form of a function took a caller's buffer without its
// size, these take the capacity in characters and cut the text to fit.
#pragma once

#include <cstdint>

#include "core/instance.h"
#include "platform/win/types.h"

struct LXInstance;
struct LXHostContext;
struct LXEventArgs;
struct shTransaction;
struct RetrievalArgList;

// A handle that is no live report window gives lxBadHandle (core/instance.h).

// Describe: the answers as a text of the report's pool, or null.
char16_t* lxDescribe(HWND window, const char16_t* request);
// Modify: the error text of the first refused request, or null.
char16_t* lxModify(HWND window, const char16_t* request);
// Frees a text that lxDescribe or lxModify handed out for the report;
// nothing for another handle or any other pointer, which is never read.
void lxFreeString(HWND window, char16_t* text);
// A live instance wins over the window's; 0 or -5.
int lxSetActionCode(HWND window, int32_t code, LXInstance* instance);
int lxSetEventMasks(HWND window, uint32_t mask1, uint32_t mask2, LXInstance* instance);
int lxSetNotifyCallback(LXInstance* instance, intptr_t callback);
// The event argument block of the window's report (of the instance when the
// window is null), or null.
LXEventArgs* lxGetEventArgs(HWND window, LXInstance* instance);
void lxDestroyRuntime(LXInstance* instance);
int lxSetPictureOption(HWND window, int32_t value);
int lxSetFontOption(HWND window, int32_t flag);

int lxCancelRetrieve(HWND window);
int lxRetrieve(HWND window, int32_t interactive, RetrievalArgList* args);
int lxResetTransObject(HWND window);
int lxSetTransObject(HWND window, shTransaction* transaction);

int lxGetColumnNumber(HWND window, const char16_t* name);
// The number of the table column of that name (without case), 0 when none.
int ColumnNumberOf(LXInstance* instance, const char16_t* name);
int lxGetColumnType(HWND window, int32_t column);
// Typed reads: type 2 number (double), 3 date-time, 10 decimal.
int lxGetItemTyped(HWND window, int32_t row, int32_t column, void* value, int type, int32_t buffer,
                   int32_t original);
int lxGetItemString(HWND window, int32_t row, int32_t column, char16_t* text, int32_t capacity, int32_t buffer,
                    int32_t original);
int lxGetItemStatus(HWND window, int32_t row, int32_t column, int32_t buffer);
int lxSetItemStatus(HWND window, int32_t row, int32_t column, int32_t buffer, int32_t status);
// Type 1 string, 2 number, 3 date-time, 10 decimal, 11 real, 12 long,
// 13 unsigned long, in the primary buffer.
int lxSetItem(HWND window, int32_t row, int32_t column, int type, const void* value);
// Null by the column's type: strings and timestamps as type 1, numbers as
// type 12, dates and times as type 3; other types answer 1 unchanged.
int lxSetItemNull(HWND window, int32_t row, int32_t column);

// The connection texts 1-8 of the report.
int lxGetTransParam(HWND window, int index, char16_t* text, int32_t capacity);
int lxGetTransParamLength(HWND window, int index);
int lxSetTransParam(HWND window, int index, const char16_t* text);
// The last database error: its code, with the text into the buffer.
int lxGetDBErrorText(HWND window, char16_t* text, int32_t capacity);
int lxGetDBErrorTextLength(HWND window);
// The statement of the SQL preview (0 also for a bad handle).
const char16_t* lxGetSQLPreview(HWND window);
int lxSetSQLPreview(HWND window, const char16_t* text);
// Where the mouse pointer is, as text into the buffer: the band and the row
// ("detail\t%ld" ...) or the object ("%ld\t%s\t%ld\t%ld", or for a
// rich-text report the field and the page). 1 when written; -5 for a handle
// that is no report window or a null buffer.
int lxGetBandAtPointer(HWND window, char16_t* text, int32_t capacity);
int lxGetObjectAtPointer(HWND window, char16_t* text, int32_t capacity);
// The rich-text report window's answers to these queries.
constexpr UINT lxRichTextPageMessage = 3096;
constexpr UINT lxRichTextFieldMessage = 3098;
constexpr UINT lxRichTextPartMessage = 3113;

// 0 when the text compiles as an expression of the report, -7 when not.
int lxCheckExpression(HWND window, const char16_t* text);

// Changed rows: the next row after the 1-based start of the buffer with the
// modified mark (0 none; -5 also for a bad start or buffer code), and
// forgetting the pending changes (0).
int lxGetNextModified(HWND window, int32_t start, int32_t buffer);
int lxResetUpdate(HWND window);
// The changes blob of the report's data: its length with *data a new block
// of the window's report's pool (the caller frees it) and *rowCount the rows
// written, or -1 nothing changed, -8; applying one: 0 or the changes codes.
int32_t lxGetChanges(HWND window, void** data, intptr_t unused, int32_t* rowCount);
int32_t lxSetChanges(HWND window, const void* data, intptr_t length, intptr_t unused);
// Lets the report of the second window show this report's rows; ends
// sharing. 0, -5 for a handle that is no report window.
int lxShareData(HWND window, HWND secondary);
int lxShareDataOff(HWND window);
// Rows start..end (1-based) get a detail height (report units) of their
// own: 0, -1 bad range, -5 (also when the detail band sizes itself).
int lxSetDetailHeight(HWND window, int32_t start, int32_t end, int32_t height);

// Moves a named object into a named band (at the head of its list with
// atHead, else at the tail): 0, or -5 also for an unknown object.
int lxMoveObjectToBand(HWND window, const char16_t* object, const char16_t* band, int32_t atHead);
// Activates the OLE object of a table blob item: 0, -1 bad row, -2 bad
// column or no table blob, -5 no object (also for a bad handle).
int lxOleActivate(HWND window, int32_t row, int32_t column, int32_t verb);

// ---- Rows, searches and the current item (host/window_items.cpp) ----
int lxFindRow(HWND window, const char16_t* expression, int32_t start, int32_t end);
int lxFindGroupChange(HWND window, int32_t row, int32_t level);
// The first missing required value from *row, *column on: 0 with the row
// (0 none) and column, and the object's name into the buffer.
int lxFindRequired(HWND window, int32_t buffer, int32_t* row, int32_t* column, char16_t* name, int32_t capacity,
                   int32_t modifiedOnly);
int lxGroupCalc(HWND window);
int lxGetColumnExpression(HWND window, int32_t column, char16_t* text, int32_t capacity);
int lxGetColumnExpressionLength(HWND window, int32_t column);
int lxSetColumnExpression(HWND window, int32_t column, const char16_t* text);
int lxGetValidationRule(HWND window, int32_t column, char16_t* text, int32_t capacity);
int lxGetValidationRuleLength(HWND window, int32_t column);
int lxSetValidationRule(HWND window, int32_t column, const char16_t* text);
int lxGetCodeTableValue(HWND window, int32_t column, int32_t index, char16_t* text, int32_t capacity);
int lxGetCodeTableValueLength(HWND window, int32_t column, int32_t index);
int lxSetCodeTableValue(HWND window, int32_t column, int32_t index, const char16_t* value);
int lxClearCodeTable(HWND window, int32_t column);
// The in-place editor's text (or the text under validation).
int lxGetText(HWND window, char16_t* text, int32_t capacity);
int lxGetTextLength(HWND window);
int lxSetText(HWND window, const char16_t* text);
// The buffer and row of the database notification in progress.
int lxGetEventBuffer(HWND window);
int lxGetEventRow(HWND window);
// The current column number; its object's name as a pool text (null for
// another handle or without a current item).
int lxGetCurrentColumn(HWND window);
char16_t* lxGetCurrentColumnName(HWND window);
int lxGetCurrentRowColumn(HWND window, int32_t* row, int32_t* column);
int lxSetRowColumn(HWND window, int32_t row, int32_t column);
// The item's value size: a string's length, else the bytes of its type.
int lxGetItemValue(HWND window, int32_t row, int32_t column, int32_t buffer, int32_t original);
int lxGetItemType(HWND window, int32_t column);
int lxRowsCopyMove(HWND window, int32_t start, int32_t end, int32_t sourceBuffer, HWND target, int32_t before,
                   int32_t targetBuffer, int32_t move);
int lxRowsDiscard(HWND window, int32_t start, int32_t end, int32_t buffer);
// The full state: its length with *bytes a block of the report's pool, or
// -1; a new report from full-state bytes (the window's report, when there
// is one, is compared with it): the load's result.
int32_t lxGetFullState(HWND window, void** bytes);
int32_t lxSetFullState(HWND window, const void* bytes, int32_t length, LXHostContext* hostContext,
                       LXInstance** created);
// The notification's text as a pool text, or null for another handle.
char16_t* lxGetMessageText(HWND window);
int lxGetRowIdFromRow(HWND window, int32_t row, int32_t buffer);
int lxGetRowFromRowId(HWND window, int32_t id, int32_t buffer);
// The Modify Expression dialog over the report: 0 after OK (*text the new
// text), -9 cancelled.
int lxEditExpression(HWND window, HWND parent, char16_t** text, int32_t emptyAllowed);
int lxEditBoolExpression(HWND window, HWND parent, char16_t** text, int32_t emptyAllowed);
// Offers a value with the host's context to the accept-all predicate of
// the definition walks (its answer is not used): 0, or -5.
int lxAcceptAll(HWND window, void* value);
// Replaces the creation style; a change of the scroll-bar or split bits
// sets up the split scroll bars again. 0 or -5.
int lxChangeStyle(HWND window, uint32_t style);

// ---- Hit tests and object rectangles (host/window_hits.cpp) ----
// The row and object under a window point: 1 with the row (1-based) and
// the object's number (a column's column number, a computed field's number,
// else 0) when a row was hit, else 0; the recorded hit is reset.
int lxHitTest(HWND window, int32_t x, int32_t y, int32_t* row, int16_t* object);
// The same with the object's name into the buffer: 0 or -5.
int lxHitTestObjectName(HWND window, int32_t x, int32_t y, char16_t* name, int32_t capacity, int32_t* row);
// 1 when a focusable item lies under the point, else 0 (also for a bad
// handle).
int lxHitTestItem(HWND window, int32_t x, int32_t y);
// The named object's rectangle for a row (1-based; limited to the row
// count, 1 when not positive), made relative to the object's window place:
// on entry the first two values may carry a window point, which comes back
// relative to the object; the last two become the object's width and
// height. 0, -6 unknown object, -5.
int lxGetObjectRect(HWND window, const char16_t* name, RECT* rect, int32_t row);
// Sizes a column (or computed field) to its widest display text over the
// first rows (on the printer's device context when asked), plus the width
// of an extra text: applied through Modify "#n.width=...". 0, -2 bad
// column, -5.
int lxAutoSizeColumn(HWND window, int32_t column, int32_t rows, int32_t printer, const char16_t* extra);

// The report-keyed forms that the interface slots share.
int32_t ChangesOf(LXInstance* instance, void** data, int32_t* rowCount);
int32_t ApplyChanges(LXInstance* instance, const void* data, intptr_t length);
int SetItemNullByType(LXInstance* instance, int32_t row, int32_t column);
int CopyItemString(LXInstance* instance, int32_t row, int32_t column, char16_t* text, int32_t capacity,
                   int32_t buffer, int32_t original);

// Copies text into a caller's buffer of capacity characters: cut to
// capacity - 1 (one less where that would split a surrogate pair) and
// terminated; nothing for a null buffer or capacity < 1.
void CopyToBuffer(const char16_t* text, char16_t* buffer, int32_t capacity);
