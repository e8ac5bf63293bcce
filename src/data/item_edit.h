// Item editing: the text typed for the current item (or handed over by the
// host) is checked against the column's type, edit style and validation
// rule, offered to the host as item-changed (0x100), and stored with change
// tracking; a refused text raises item-error (0x200) and, unless the host
// handles it, shows the column's validation message.
#pragma once

#include <cstdint>

struct LXInstance;
struct ColumnDefinition;

// Answers of NotifyItemError.
enum : int {
    itemErrorShown = 0,        // the message was shown (or suppressed): refused
    itemErrorRejected = 1,     // the host refused it quietly
    itemErrorAccept = 2,       // the host accepts the value
    itemErrorRejectQuiet = 3,  // refused, but AcceptText succeeds
};

// AcceptText: the text (null: the in-place editor's text) for the current
// item. 1 accepted or nothing to do, 0 refused.
int AcceptTextCore(LXInstance* instance, const char16_t* text);

// The query-mode form of AcceptText for a criteria row (0-based) and column:
// the text (null or "null!": an empty cell) checked as a criterion, offered
// as item-changed and stored as the row's item. 1 stored or nothing to do,
// 0 refused (the item and the cell stay as they were).
int AcceptCriteriaText(LXInstance* instance, int32_t row, int column, const char16_t* text);

// Checks a text for an item of a primary row (0-based) and column. With ok
// set: a new value block (the typed value) when it differs from the stored
// one, else null (unchanged, or a valid null when *isNull). object may be
// null (no edit-style checks).
void* ValidateItemText(LXInstance* instance, const char16_t* text, int32_t row, int column,
                       const ColumnDefinition* object, int* ok, bool neutralNumbers);

// Raises the item error for a text (null: a null value) and, unless the host
// answers, shows the message: the column's validation message, else 34
// ("Value required for this item.") for a null, else 62 ("Item '%s' does not
// pass validation test."); 101 in query mode. The event's words: row + 1,
// the object's name, the text, the column and the null flag. Answers
// itemError....
int NotifyItemError(const ColumnDefinition* object, LXInstance* instance, const char16_t* text, int32_t row,
                    int column, bool nullFlag);

// The message NotifyItemError shows (a new report-pool text).
char16_t* ItemErrorMessage(LXInstance* instance, const char16_t* text, int32_t row, int column, bool nullFlag);

// Stores a value and its original into a row of buffer 0, 1 or 2 (changes
// from another report); other codes answer code - 2.
int SetItemWithOriginal(LXInstance* instance, int buffer, int32_t row, int column, void* value, void* original);

// The text under test while item-changed, item-error or a validation rule
// runs (null outside them).
const char16_t* GetPendingItemText(LXInstance* instance);

// The edit style word of a column object (0 without object).
uint32_t EditStyleOf(const ColumnDefinition* object);
bool IsItemRequired(const ColumnDefinition* object);
