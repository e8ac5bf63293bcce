// Item editing: the text typed for the current item (or handed over by the
// host) is checked against the column's type, edit style and validation
// rule, offered to the host as item-changed (0x100), and stored with change
// tracking; a refused text raises item-error (0x200) and, unless the host
// handles it, shows the column's validation message.
#pragma once

#include <cstdint>
#include <string>

struct LXInstance;
struct ColumnDefinition;

// The check that refused an item's text. The report keeps the last one
// (LXInstance::itemRefusal), set before the item error is raised, so that a
// host can say which check failed.
enum ItemRefusal : uint8_t {
    itemRefusalNone = 0,
    itemRefusalType,       // the text is no value of the column's type
    itemRefusalLength,     // longer than the column holds
    itemRefusalEditLimit,  // longer than the edit limit of the column object's editor
    itemRefusalCodeTable,  // not one of the code table's data values ("validatecode")
    itemRefusalRequired,   // no value for a required item
    itemRefusalRule,       // the column's validation rule
    itemRefusalHost,       // the host refused the value (item changed)
    itemRefusalCriterion,  // no criterion of the column (query mode)
    itemRefusalMask,       // a number that does not fit the column object's edit mask
};

// Answers of NotifyItemError.
enum : int {
    itemErrorShown = 0,        // the message was shown (or suppressed): refused
    itemErrorRejected = 1,     // the host refused it quietly
    itemErrorAccept = 2,       // the host accepts the value
    itemErrorRejectQuiet = 3,  // refused, but AcceptText succeeds
};

// True when two item values of a column type (null for a null value) are
// the same value, as an edit that changes nothing finds them.
bool SameItemValue(int type, const void* a, const void* b);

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

// The checks ValidateItemText makes once a text has its column's type: the
// value (the column's item form, null for a null) for a primary row
// (0-based) of the column against the column's length, the object's code
// table and required setting (object may be null) and the column's
// validation rule, which reads the value as the column's and the text as
// gettext(). A host that reads a posted value in its own form checks it
// here as the window checks a typed one. The first check that fails, or
// itemRefusalNone.
ItemRefusal CheckItemValue(LXInstance* instance, const char16_t* text, const void* value, int32_t row, int column,
                           const ColumnDefinition* object);

// A text given as typed into the column object's editor, which takes no more
// characters than its edit limit (where the text typed is the value):
// itemRefusalEditLimit when it has more, else itemRefusalNone.
ItemRefusal CheckTypedLength(const ColumnDefinition* object, const char16_t* text);

// A sentence that names the check that refused a text for a primary row
// (0-based) and column and says what was wrong; for the validation rule its
// own message (as NotifyItemError shows it). object: the column object the
// text was typed into (null: the column's first).
std::u16string ItemRefusalText(LXInstance* instance, ItemRefusal refusal, const char16_t* text, int32_t row,
                               int column, const ColumnDefinition* object);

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
