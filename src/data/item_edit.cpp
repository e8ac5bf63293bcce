/*
 * Takes a text for an item through conversion, checks and host events into the primary buffer.
 * AcceptTextCore picks the text (its argument or the editor's), ValidateItemText turns it into a
 * typed value and has CheckItemValue judge it, and StoreAccepted asks the host before it writes.
 * In query mode AcceptCriteriaText does the same work for a criteria cell. A refusal is noted in
 * itemRefusal before NotifyItemError asks the host or shows a message, and that answer decides
 * what follows. The accept functions return 0 when the text is refused and otherwise mostly 1,
 * also when there was nothing to do.
 */
#include "data/item_edit.h"
#include "data/changed_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "data/buffer.h"
#include "platform/shr/code_table_text.h"
#include "data/current_item.h"
#include "data/db_context.h"
#include "data/entry.h"
#include "data/eval_source.h"
#include "data/group_compute.h"
#include "data/item_store.h"
#include "data/item_text.h"
#include "data/items.h"
#include "data/mask_fit.h"
#include "data/notify.h"
#include "data/query_mode.h"
#include "data/table_data.h"
#include "definition/column_dependencies.h"
#include "expression/attr_expr.h"
#include "expression/eval.h"
#include "core/instance.h"
#include "core/instance_services.h"
#include "core/msgtext.h"
#include "objects/column.h"
#include "platform/shr/datetime.h"
#include "platform/shr/decimal.h"
#include "platform/shr/pool.h"
#include "platform/shr/text16.h"

namespace {

// Style option bits of the edit-style word.
constexpr uint32_t kEditRequired = 0x00080000;    // edit, ink edit
constexpr uint32_t kEditNilIsNull = 0x00100000;   // edit, ink edit
constexpr uint32_t kEditValidateCode = 0x00400000;
// The same bit as kEditValidateCode: what 0x00400000 means depends on the style code, so the style
// has to be tested before the bit.
constexpr uint32_t kListRequired = 0x00400000;    // drop-down list and report
constexpr uint32_t kListNilIsNull = 0x00800000;
constexpr uint32_t kMaskRequired = 0x80000000;    // edit mask
// State bits that make AcceptText a no-op: query mode being switched, read only.
constexpr uint32_t kAcceptOff = 0x01 | lxFlag2ReadOnly;
// The in-place editor's text changed since it was shown (the window's
// lxState2EditChanged, control/report_window.h).
constexpr uint32_t kEditTextChanged = 0x08000000;

// Gives 0 for no object; the callers compare the code with a style first and read the object's
// editStyle only after a match.
uint32_t StyleCode(const ColumnDefinition* object) {
    return object != nullptr ? object->editStyle & colStyleMask : 0;
}

// Tells whether an emptied entry means null and not an empty text. The bit lies elsewhere for
// edits than for drop-down lists, and other styles never turn empty into null.
bool NilIsNull(const ColumnDefinition* object) {
    uint32_t style = StyleCode(object);
    if (style == colStyleEdit || style == colStyleInkEdit) return (object->editStyle & kEditNilIsNull) != 0;
    if (style == colStyleDdlb || style == colStyleDdlx) return (object->editStyle & kListNilIsNull) != 0;
    return false;
}

// The case does not matter, so NULL! and Null! count too.
bool IsNullWord(const char16_t* text) {
    return text != nullptr && text16::EqualNoCase(text, u"null!");
}

// The text under test, readable by the host and by gettext() while set.
class PendingText {
public:
    // The former text is kept and put back at the end, so scopes may nest, as when a message is
    // worded during a check. Only the pointer is stored: the text must outlive the scope.
    PendingText(LXInstance* instance, const char16_t* text) : instance_(instance), saved_(instance->pendingItemText) {
        instance->pendingItemText = text;
    }
    ~PendingText() { instance_->pendingItemText = saved_; }
    PendingText(const PendingText&) = delete;
    PendingText& operator=(const PendingText&) = delete;

private:
    LXInstance* instance_;
    const char16_t* saved_;
};

// The stored value of a primary item for reading.
class StoredValue {
public:
    StoredValue(LXInstance* instance, int32_t row, int column)
        : buffer_(ItemOwnerTable(instance)->primaryBuffer), row_(row), column_(column) {
        // What GetItem hands out goes back through ReleaseItemCopy with the same row and column,
        // so the pointer from Get() must not be used once the scope has ended.
        value_ = buffer_->GetItem(row, column);
    }
    ~StoredValue() { buffer_->ReleaseItemCopy(row_, column_, value_); }
    StoredValue(const StoredValue&) = delete;
    StoredValue& operator=(const StoredValue&) = delete;
    const void* Get() const { return value_; }

private:
    LXDataBuffer* buffer_;
    int32_t row_;
    int column_;
    void* value_;
};

// Two nulls are the same and a null differs from every value; the types' own rules apply only when
// both sides hold a value.
bool SameValue(int type, const void* a, const void* b) {
    if (a == nullptr || b == nullptr) return a == b;
    switch (type) {
    case itemString:
    case itemTimestamp: return std::u16string_view(static_cast<const char16_t*>(a)) ==
                               std::u16string_view(static_cast<const char16_t*>(b));
    case itemNumber: return *static_cast<const double*>(a) == *static_cast<const double*>(b);
    case itemDecimal: return shDecimalCompare(*static_cast<const shDecimal*>(a), *static_cast<const shDecimal*>(b)) == 0;
    case itemDateTime:
    case itemDate:
    case itemTime: {
        const auto* x = static_cast<const shDateTime*>(a);
        const auto* y = static_cast<const shDateTime*>(b);
        // Only the parts the type has are compared: two itemTime values of 08:30:00 are the same
        // even when their date fields differ.
        bool date = x->year == y->year && x->month == y->month && x->day == y->day;
        bool time = x->hour == y->hour && x->minute == y->minute && x->second == y->second &&
                    x->fraction == y->fraction;
        return type == itemDate ? date : type == itemTime ? time : date && time;
    }
    default: return std::memcmp(a, b, 4) == 0;
    }
}

// The text passes the column's type: the typed value (null for a valid
// null), or false.
bool TypeCheck(LXInstance* instance, const ColumnDesc& c, int column, const char16_t* text, void** value) {
    *value = nullptr;
    // No text is a valid null; whether the column may be null is decided later, in CheckItemValue.
    if (text == nullptr) return true;
    // Blanks are a legitimate value for the text and blob types only; elsewhere they are refused
    // before any conversion is tried.
    if (c.type != itemString && c.type != itemTimestamp && c.type != itemBlob && c.type != itemOle &&
        text16::IsAllSpace(text)) {
        return false;  // no number or date in it
    }
    if (NewItemFromText(instance, column, text, value) != 0) return false;
    // A number beyond the range of a 32-bit float, such as 1e39, can come out as infinity. It is
    // freed here and refused, so that no infinite value reaches the buffer.
    if (c.type == itemReal && *value != nullptr && !std::isfinite(*static_cast<float*>(*value))) {
        FreeItemValue(instance, *value);
        *value = nullptr;
        return false;
    }
    return true;
}

// The comparison is exact, case included. A pair that has no data part stands for its display
// text, so that text is what must match.
bool InCodeTable(const ColumnDesc& c, const char16_t* text) {
    for (const CodeTablePair& pair : ParseCodeTableText(c.values)) {
        if ((pair.hasData ? pair.data : pair.display) == text) return true;
    }
    return false;
}

// A boolean holder for a row: true only for a true value.
bool RulePasses(LXInstance* instance, const AttrExpr* rule, int32_t row) {
    // A rule without an expression tree is a constant; in both forms only the result 1 passes, and
    // any other result refuses the value.
    if (rule->tree == nullptr) return rule->boolConstant == 1;
    EvalContext ctx{instance, instance->tableData, row};
    return EvalExprBool(rule->tree, ctx) == 1;
}

// A text as a message quotes it: at most 80 characters of it.
std::u16string Quoted(const char16_t* text) {
    std::u16string shown = text != nullptr ? text : u"";
    if (shown.size() > 80) shown = shown.substr(0, 80) + u"...";
    return u"'" + shown + u"'";
}

// The values of a column type, in words.
const char16_t* TypeWords(int type) {
    switch (type) {
    case itemDateTime: return u"a date and time";
    case itemDate: return u"a date";
    case itemTime: return u"a time";
    case itemLong: return u"a whole number from -2147483648 to 2147483647";
    case itemULong: return u"a whole number from 0 to 4294967295";
    default: return u"a number";
    }
}

// The object's name comes before the column's. The result is never null, so its address can go
// straight into event arguments.
const char16_t* ObjectName(const ColumnDefinition* object, const ColumnDesc& c) {
    if (object != nullptr && object->name != nullptr) return object->name;
    return c.name != nullptr ? c.name : u"";
}

void ClearChanged(LXInstance* instance) {
    instance->SetFlag2(kEditTextChanged, false);
}

// Stores an accepted value (step 9 of AcceptText): item-changed first.
int StoreAccepted(LXInstance* instance, const ColumnDefinition* object, int32_t row, int column, void* value,
                  const char16_t* text) {
    TableData* table = ItemOwnerTable(instance);
    const ColumnDesc& c = table->columns[column];
    // The host may replace the data while it handles the event. A different count afterwards means
    // that row may no longer be the same item, and then nothing may be written.
    uint32_t generation = table->dataGeneration;
    int32_t answer = 0;
    // While a handler runs, an accept it triggers itself skips the event and stores directly;
    // without the flag the event could call itself without end.
    if (!instance->itemChangedRunning && IsEventEnabled(instance, evItemChanged)) {
        instance->itemChangedRunning = true;
        // The event arguments carry raw pointers, so the text is held in a local string that lives
        // until the host has answered.
        std::u16string shown = text != nullptr ? text : u"";
        {
            PendingText pending(instance, shown.c_str());
            // The host counts rows from 1, the buffer from 0: row 4 here is reported as 5.
            SetEventArgs(instance, {intptr_t(row + 1), reinterpret_cast<intptr_t>(ObjectName(object, c)),
                                    reinterpret_cast<intptr_t>(shown.c_str()), intptr_t(column)});
            answer = NotifyOwner(instance, evItemChanged);
        }
        instance->itemChangedRunning = false;
    }
    if (answer == 1) {
        // The item error shows the value as the column formats it, not the text as typed, so the
        // display text has to be made before the value is freed.
        char16_t* display = value != nullptr ? FormatItemText(instance, value, c.type, object) : nullptr;
        FreeItemValue(instance, value);
        instance->itemRefusal = itemRefusalHost;
        int error = NotifyItemError(object, instance, display, row, column, false);
        if (display != nullptr) shPoolFree(instance->pool, display);
        // Only a quiet rejection lets the caller go on; after any other answer the changed mark
        // stays set and the text is still pending.
        return error == itemErrorRejectQuiet ? 1 : 0;
    }
    // Answer 2 drops the new value without an error, and so does data replaced during the event:
    // the old item stays, the editor's text counts as dealt with, and the result is 1.
    if (answer == 2 || generation != table->dataGeneration) {
        FreeItemValue(instance, value);
        ClearChanged(instance);
        return 1;
    }
    // On failure the changed mark is left set, so the typed text is not taken for stored.
    if (table->primaryBuffer->SetItem(row, column, value) == 0) return 0;
    // Totals and groups follow the new value, and what shows them repaints.
    RegroupAndRefresh(instance);
    if (c.displayObjects != nullptr) RefreshColumnDependents(instance, c.displayObjects, row);
    ClearChanged(instance);
    return 1;
}

}  // namespace

// The rules by which ValidateItemText finds that a typed value changes nothing, for use outside.
bool SameItemValue(int type, const void* a, const void* b) {
    return SameValue(type, a, b);
}

uint32_t EditStyleOf(const ColumnDefinition* object) {
    return object != nullptr ? object->editStyle : 0;
}

// Each style group keeps the required bit in another place; without an object, or with a style not
// tested here, an item is never required.
bool IsItemRequired(const ColumnDefinition* object) {
    uint32_t style = StyleCode(object);
    if (style == colStyleEdit || style == colStyleInkEdit) return (object->editStyle & kEditRequired) != 0;
    if (style == colStyleDdlb || style == colStyleDdlx) return (object->editStyle & kListRequired) != 0;
    if (style == colStyleEditMask) return (object->editStyle & kMaskRequired) != 0;
    return false;
}

// The pointer is good only as long as the scope that set it, so a caller that needs the text later
// must copy it.
const char16_t* GetPendingItemText(LXInstance* instance) {
    return instance != nullptr ? instance->pendingItemText : nullptr;
}

// Words the message for a refused text from the first source that gives one: the fixed query mode
// message, the column's own message, then a general one. The string comes from the instance's pool
// and the caller frees it there. The column is not range-checked here.
char16_t* ItemErrorMessage(LXInstance* instance, const char16_t* text, int32_t row, int column, bool nullFlag) {
    if (instance->Flag2(lxFlag2QueryMode)) return FormatMessageById(instance->pool, nullptr, 101);
    TableData* table = instance->tableData;
    const ColumnDesc& c = table->columns[column];
    if (c.validationMsg != nullptr) {
        // Without a tree the message is constant: textConstant if there is one, else the message's
        // source text. An empty one falls through to the general messages.
        if (c.validationMsg->tree == nullptr) {
            const char16_t* constant = c.validationMsg->textConstant != nullptr ? c.validationMsg->textConstant
                                                                                : c.validationMsg->text;
            if (constant != nullptr && constant[0] != 0) return shPoolStrDup(instance->pool, constant);
        } else {
            // Worded for the value typed, as the rule judged it.
            PendingText pending(instance, text);
            LXDataBuffer* rows = ItemOwnerTable(instance)->primaryBuffer;
            void* typed = nullptr;
            // A null text counts as convertible and is judged as a null value. For a text that
            // does not convert there is no candidate, so the expression reads the item the row
            // holds.
            bool convertible = text == nullptr || NewItemFromText(instance, column, text, &typed) == 0;
            char16_t* message = nullptr;
            {
                // The block ends the candidate scope before typed is freed below; until then the
                // row reads as that value.
                std::optional<CandidateItemScope> candidate;
                if (convertible && rows != nullptr && row >= 0 && row < rows->rowCount)
                    candidate.emplace(rows->rows[row], column, typed);
                EvalContext ctx{instance, table, row};
                if (ExprString* s = EvalExprString(c.validationMsg->tree, ctx)) {
                    // The evaluator's string is released right after, so the message needs a copy
                    // of its own.
                    message = shPoolStrDup(instance->pool, ExprStringText(s));
                    ReleaseEvalString(ctx, s);
                }
            }
            FreeItemValue(instance, typed);
            // An expression that yields an empty text is treated as no message, and the general
            // wording below is used.
            if (message != nullptr && message[0] != 0) return message;
            if (message != nullptr) shPoolFree(instance->pool, message);
        }
    } else if (c.validationMsgText != nullptr && c.validationMsgText[0] != 0) {
        return shPoolStrDup(instance->pool, c.validationMsgText);
    }
    // A missing required value has no text worth quoting and gets its own message; otherwise the
    // text is quoted, cut to 80 characters, with null! in place of a null.
    if (nullFlag) return FormatMessageById(instance->pool, nullptr, 34);
    std::u16string shown = text != nullptr ? std::u16string(text).substr(0, 80) : std::u16string(u"null!");
    return FormatMessageById(instance->pool, nullptr, 62, {shown.c_str()});
}

// Lets the host answer a refusal and returns its answer; when the event is not enabled or the
// answer is outside the known range, the message box is shown and itemErrorShown returned. Callers
// set itemRefusal beforehand, so the reason is in place while the host runs.
int NotifyItemError(const ColumnDefinition* object, LXInstance* instance, const char16_t* text, int32_t row,
                    int column, bool nullFlag) {
    TableData* table = instance->tableData;
    if (IsEventEnabled(instance, evItemError)) {
        const ColumnDesc& c = table->columns[column];
        // The host gets an empty string for a null text; the last argument and the pending text,
        // which stays null, tell the two apart.
        std::u16string shown = text != nullptr ? text : u"";
        int32_t answer;
        {
            PendingText pending(instance, text);
            SetEventArgs(instance, {intptr_t(row + 1), reinterpret_cast<intptr_t>(object != nullptr ? ObjectName(object, c) : u""),
                                    reinterpret_cast<intptr_t>(shown.c_str()), intptr_t(column), nullFlag ? 1 : 0});
            answer = NotifyOwner(instance, evItemError);
        }
        if (answer >= itemErrorRejected && answer <= itemErrorRejectQuiet) return answer;
    }
    // The warning box (titled as database messages are) unless prompts are off.
    char16_t* message = ItemErrorMessage(instance, text, row, column, nullFlag);
    ShowDbErrorBox(instance, message, false);
    if (message != nullptr) shPoolFree(instance->pool, message);
    VerifyInstanceAlive(instance);
    return itemErrorShown;
}

// Returns the first reason found, in the order length, code table, required, rule, so the column's
// rule is evaluated only for a value that passed the rest. The row indexes the primary buffer
// unchecked and must be a valid one.
ItemRefusal CheckItemValue(LXInstance* instance, const char16_t* text, const void* value, int32_t row, int column,
                           const ColumnDefinition* object) {
    TableData* table = ItemOwnerTable(instance);
    const ColumnDesc& c = table->columns[column];
    // The width counts one place more than the text may fill: with a width of 11, 10 characters
    // pass and 11 are refused. A width of 1 or less sets no limit.
    if (text != nullptr && (c.type == itemString || c.type == itemTimestamp) && c.width > 1 &&
        text16::Length(text) > size_t(c.width - 1))
        return itemRefusalLength;
    if (object != nullptr) {
        if (text != nullptr && StyleCode(object) == colStyleEdit && (object->editStyle & kEditValidateCode) != 0 &&
            c.values != nullptr && !InCodeTable(c, text))
            return itemRefusalCodeTable;
        // The test is on the text, not the value: an empty text passes here unless the caller
        // turned it into null first.
        if (text == nullptr && IsItemRequired(object)) return itemRefusalRequired;
    }
    if (c.validation != nullptr) {
        // The rule judges the value typed: the column reads as it there.
        PendingText pending(instance, text);
        // The value stands in for the item only while the rule runs; once the scope closes the row
        // reads as stored again, whatever the outcome.
        CandidateItemScope candidate(table->primaryBuffer->rows[row], column, value);
        if (!RulePasses(instance, c.validation, row)) return itemRefusalRule;
    }
    return itemRefusalNone;
}

ItemRefusal CheckTypedLength(const ColumnDefinition* object, const char16_t* text) {
    // An edit that shows a code table's displays takes a display, not the value.
    constexpr uint32_t kEditCodeTable = 0x00800000u;
    // A limit of 0 or less means none, and a null text has no length to check.
    if (object == nullptr || text == nullptr || object->limit <= 0) return itemRefusalNone;
    const uint32_t style = StyleCode(object);
    if ((style != colStyleEdit && style != colStyleInkEdit) || !EditorLimitsTypedText(object->editStyle) ||
        (style == colStyleEdit && (object->editStyle & kEditCodeTable) != 0))
        return itemRefusalNone;
    // A text exactly as long as the limit passes: with a limit of 5, five characters are accepted
    // and six refused.
    return text16::Length(text) > size_t(object->limit) ? itemRefusalEditLimit : itemRefusalNone;
}

// Puts a refusal into a sentence that names the column and the limit or mask that was missed.
// Reasons without a wording of their own, such as a failed rule or criterion, take the text of
// ItemErrorMessage.
std::u16string ItemRefusalText(LXInstance* instance, ItemRefusal refusal, const char16_t* text, int32_t row,
                               int column, const ColumnDefinition* object) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr || column < 1 || column >= table->slotCount) return u"The value was not accepted.";
    const ColumnDesc& c = table->columns[column];
    // A column without a name is called by its number, for example #3.
    const std::u16string name = c.name != nullptr ? c.name : u"#" + text16::FromUtf8(std::to_string(column));
    const std::u16string length = text16::FromUtf8(std::to_string(text != nullptr ? text16::Length(text) : 0));
    switch (refusal) {
    case itemRefusalType:
        return Quoted(text) + u" is not " + TypeWords(c.type) + u", as the column " + name + u" takes.";
    case itemRefusalLength:
        // One less than the width, matching the limit that CheckItemValue applies.
        return u"The column " + name + u" holds at most " + text16::FromUtf8(std::to_string(c.width - 1)) +
               u" characters; the text has " + length + u".";
    case itemRefusalEditLimit: {
        // Callers may have no object at hand; the column's own one then supplies the limit, but
        // only if its kind shows that the cast is valid.
        if (object == nullptr && c.object != nullptr && c.object->kind == gobColumn)
            object = static_cast<const ColumnDefinition*>(c.object);
        const std::u16string limit = text16::FromUtf8(std::to_string(object != nullptr ? object->limit : 0));
        return u"The column " + name + u" has an edit limit of " + limit + u" characters; the text has " + length +
               u".";
    }
    case itemRefusalCodeTable: return Quoted(text) + u" is not one of the values of the column " + name + u".";
    case itemRefusalMask: {
        if (object == nullptr && c.object != nullptr && c.object->kind == gobColumn)
            object = static_cast<const ColumnDefinition*>(c.object);
        return Quoted(text) + u" does not fit the edit mask " + NumberEditMaskOf(instance, object, row) +
               u" of the column " + name + u".";
    }
    case itemRefusalRequired: return u"A value is required for the column " + name + u".";
    case itemRefusalHost: return u"The report's host refused the value of the column " + name + u".";
    default: break;
    }
    // The rule's own message (or the criterion's).
    char16_t* message = ItemErrorMessage(instance, text, row, column, false);
    std::u16string out = message != nullptr ? message : u"The value was not accepted.";
    if (message != nullptr) shPoolFree(instance->pool, message);
    return out;
}

// Returns a new value to store, which the caller then owns, or null when there is none. ok tells
// the nulls apart: 1 means the text is settled (unchanged, a valid null, or dropped by the host),
// 0 that it was refused.
void* ValidateItemText(LXInstance* instance, const char16_t* text, int32_t row, int column,
                       const ColumnDefinition* object, int* ok, bool) {
    *ok = 0;
    TableData* table = ItemOwnerTable(instance);
    const ColumnDesc& c = table->columns[column];
    void* value = nullptr;
    // A number must also fit the edit mask it was typed into; one that does
    // not is refused for that, whether or not it reads as a plain number.
    const bool fits = TypedTextFitsMask(instance, object, row, text, false);
    // A text that converts but misses the mask is refused for the mask. One that does not convert
    // is refused for its type, unless it is written as a number and misses the mask, where the
    // mask is the more useful reason.
    ItemRefusal refusal = itemRefusalType;
    if (TypeCheck(instance, c, column, text, &value))
        refusal = fits ? CheckItemValue(instance, text, value, row, column, object) : itemRefusalMask;
    else if (!fits && WrittenAsNumber(text))
        refusal = itemRefusalMask;
    const bool valid = refusal == itemRefusalNone;
    const bool nullFlag = refusal == itemRefusalRequired;
    if (!valid) {
        instance->itemRefusal = refusal;
        int answer = NotifyItemError(object, instance, text, row, column, nullFlag);
        // A quiet rejection sets ok although no value is returned: AcceptTextCore then clears the
        // changed mark and lets the user move on, with the old item kept.
        if (answer == itemErrorRejectQuiet) *ok = 1;
        // Only itemErrorAccept overrules the refusal and carries the converted value on to the
        // comparison below.
        if (answer != itemErrorAccept) {
            FreeItemValue(instance, value);
            return nullptr;
        }
        if (value == nullptr && text != nullptr) {
            // Accepted by the host although it is no value of the type: kept as it was.
            *ok = 1;
            return nullptr;
        }
    }
    *ok = 1;
    // Typing 5 over a stored 5 returns null with ok set, so no item-changed event is raised and
    // the row is not marked modified. A null text ends here too; whether a null has to be stored
    // is left to the caller.
    StoredValue stored(instance, row, column);
    if (value == nullptr || SameValue(c.type, value, stored.Get())) {
        FreeItemValue(instance, value);
        return nullptr;
    }
    return value;
}

// Accepts a text for the current item, or the editor's text when none is given. Returns 0 when the
// text was refused or could not be stored, otherwise 1, which also covers no current item, a
// deleted row or nothing typed.
int AcceptTextCore(LXInstance* instance, const char16_t* text) {
    if (instance == nullptr || (instance->flags2 & kAcceptOff) != 0) return 1;
    TableData* table = instance->tableData;
    if (table == nullptr || table->primaryBuffer == nullptr || table->currentColumn < 1 ||
        table->currentColumn >= table->slotCount || table->currentRow < 0) {
        return 1;
    }
    const ColumnDefinition* object = GetCurrentColumnObject(instance);
    int column = table->currentColumn;
    // A detail band can show several rows at once; the object's rowInDetail is the offset to its
    // own. With current row 4 and an offset of 2 the item is in row 6, which may lie past the last
    // row, hence the next check.
    int32_t row = table->currentRow + (object != nullptr && object->rowInDetail > 0 ? object->rowInDetail : 0);
    if (row >= table->primaryBuffer->rowCount) return 1;
    if (instance->Flag2(lxFlag2QueryMode)) {
        if (text == nullptr && !instance->Flag2(kEditTextChanged)) return 1;
        // Without a text the criteria are the editor's.
        std::u16string criteria;
        bool isNull = false;
        if (text == nullptr && Services().editorText(instance, true, &criteria, &isNull) && !isNull)
            text = criteria.c_str();
        return AcceptCriteriaText(instance, row, column, text);
    }
    ItemSlot* block = table->primaryBuffer->rows[row];
    // A row marked deleted takes no more input; its text is passed over without an error.
    if ((RowHeaderOf(block)->status & rowStatusDeleted) != 0) return 1;
    const ColumnDesc& c = table->columns[column];
    // A text passed in counts as a change by itself; only the editor's text depends on the changed
    // mark.
    bool changed = text != nullptr || instance->Flag2(kEditTextChanged);
    // Without a text the in-place editor's is accepted: the value it
    // stands for (a code table's data, null for an empty nil-is-null entry).
    std::u16string typed;
    if (text == nullptr && changed) {
        bool isNull = false;
        if (!Services().editorText(instance, true, &typed, &isNull)) {
            // No editor holds a text for the item: nothing was typed for it.
            ClearChanged(instance);
            changed = false;
        } else if (!isNull) {
            // text now points into typed, which is declared outside this block so that it stays
            // valid to the end.
            text = typed.c_str();
        }
    }
    // From here on a null text means a null value. This has to come before the checks, so that
    // null! or an emptied nil-is-null entry in a required column is refused as missing.
    if (text != nullptr && (IsNullWord(text) || (text[0] == 0 && NilIsNull(object)))) text = nullptr;
    bool storedNull;
    {
        // The block gives the stored value back at once; the events further down may change the
        // row while it would still be held.
        StoredValue stored(instance, row, column);
        storedNull = stored.Get() == nullptr;
    }
    bool required = IsItemRequired(object);
    // Nothing was typed, yet leaving a required item that is still null is an error. If the host
    // accepts the null, the item stays as it is and the result is 1.
    if (!changed) {
        if (required && storedNull) {
            instance->itemRefusal = itemRefusalRequired;
            int answer = NotifyItemError(object, instance, nullptr, row, column, true);
            if (answer == itemErrorShown || answer == itemErrorRejected) return 0;
            if (answer == itemErrorRejectQuiet) return 1;
        }
        return 1;
    }
    // An emptied mask over a decimal column means null and skips ValidateItemText. If null is
    // stored already or the column is required, the item stays as it is and only the changed mark
    // goes.
    if (c.type == itemDecimal && StyleCode(object) == colStyleEditMask && text != nullptr && text[0] == 0) {
        if (storedNull || required) {
            ClearChanged(instance);
            return 1;
        }
        return StoreAccepted(instance, object, row, column, nullptr, nullptr);
    }
    // The events raised below run host code that could alter the memory the caller's text lies in,
    // so a copy is tested and stored.
    std::u16string copy = text != nullptr ? text : u"";
    const char16_t* tested = text != nullptr ? copy.c_str() : nullptr;
    int ok = 0;
    void* value = ValidateItemText(instance, tested, row, column, object, &ok, false);
    // No value can also stand for a valid null, which ValidateItemText cannot hand back as
    // something to store. The next test stores that null if the item held a value and the column
    // is not required.
    if (value != nullptr) return StoreAccepted(instance, object, row, column, value, tested);
    // A rejected null is never stored.
    if (tested == nullptr && !storedNull && !required && ok != 0) {
        return StoreAccepted(instance, object, row, column, nullptr, nullptr);
    }
    // After a refusal the mark stays set, so the next accept tries the same text again.
    if (ok != 0) ClearChanged(instance);
    return ok;
}

// Sets the criterion of one cell in query mode, then asks the host as StoreAccepted does. Returns
// 0 when the text or the host's refusal stands; a row or column out of range is passed over with
// 1.
int AcceptCriteriaText(LXInstance* instance, int32_t row, int column, const char16_t* text) {
    if (instance == nullptr || instance->Flag2(lxFlag2QueryModeSwitching)) return 1;
    TableData* table = instance->tableData;
    if (table == nullptr || table->primaryBuffer == nullptr || column < 1 || column >= table->slotCount || row < 0 ||
        row >= table->primaryBuffer->rowCount) {
        return 1;
    }
    const GobDefinition* gob = table->columns[column].object;
    const auto* object = gob != nullptr && gob->kind == gobColumn ? static_cast<const ColumnDefinition*>(gob) : nullptr;
    // A null item empties the cell.
    std::u16string typed = text != nullptr && !IsNullWord(text) ? text : u"";
    // The grammar's own words typed alone are values.
    for (const char16_t* word : {u"and", u"or", u"in", u"like"}) {
        // Typing like alone becomes 'like', a value to look for and not an unfinished condition.
        // The quoted text matches none of the remaining words, so it is quoted once at most.
        if (text16::EqualNoCase(typed, word)) typed = u"'" + typed + u"'";
    }
    CriteriaCell* cell = CriteriaCellAt(instance, column, row);
    if (cell == nullptr) return 1;
    // A copy, because SetCriteriaCell writes to the cell before the host has had its say.
    CriteriaCell kept = *cell;
    int rc = SetCriteriaCell(instance, column, row, typed);
    // Tried only after the text failed as it stands: with a comma as decimal separator, 1,5 is
    // read again as 1.5. A text that parsed at first keeps its commas.
    if (rc != 0 && CriteriaClassOf(table->columns[column].type) == criteriaNumeric &&
        instance->decimalSeparator != 0 && instance->decimalSeparator != u'.' &&
        typed.find(instance->decimalSeparator) != std::u16string::npos) {
        std::u16string neutral = typed;
        std::replace(neutral.begin(), neutral.end(), instance->decimalSeparator, u'.');
        rc = SetCriteriaCell(instance, column, row, neutral);
    }
    if (rc != 0) {
        instance->itemRefusal = itemRefusalCriterion;
        int answer = NotifyItemError(object, instance, typed.c_str(), row, column, false);
        if (answer == itemErrorShown || answer == itemErrorRejected) return 0;
        // Taken anyway: a text that is no criterion selects nothing by itself.
        cell = CriteriaCellAt(instance, column, row);
        // After an accepted error the typed text stays as the item while its cell is emptied;
        // after a quiet rejection the text is emptied as well.
        if (cell != nullptr) cell->clear();
        if (answer == itemErrorRejectQuiet) typed.clear();
    }
    uint32_t generation = table->dataGeneration;
    int32_t answer = 0;
    if (!instance->itemChangedRunning && IsEventEnabled(instance, evItemChanged)) {
        instance->itemChangedRunning = true;
        {
            PendingText pending(instance, typed.c_str());
            SetEventArgs(instance, {intptr_t(row + 1), reinterpret_cast<intptr_t>(ObjectName(object, table->columns[column])),
                                    reinterpret_cast<intptr_t>(typed.c_str()), intptr_t(column)});
            answer = NotifyOwner(instance, evItemChanged);
        }
        instance->itemChangedRunning = false;
    }
    // Refused or overtaken: the cell goes back to what the row shows.
    auto restore = [&] {
        // The cell is looked up again because the host ran in between and the earlier pointer may
        // no longer be good.
        if (CriteriaCell* again = CriteriaCellAt(instance, column, row)) *again = kept;
    };
    if (answer == 1) {
        restore();
        instance->itemRefusal = itemRefusalHost;
        int error = NotifyItemError(object, instance, typed.c_str(), row, column, false);
        return error == itemErrorRejectQuiet ? 1 : 0;
    }
    if (answer == 2 || generation != table->dataGeneration) {
        // With replaced data the kept criterion belongs to rows that are gone, so it is put back
        // only if the data is still the same.
        if (generation == table->dataGeneration) restore();
        ClearChanged(instance);
        return 1;
    }
    // The item gets the text as typed, with the user's own decimal separator, even when the cell
    // was read from the version with points.
    StoreCriteriaItem(instance, row, column, typed);
    if (table->columns[column].displayObjects != nullptr) {
        RefreshColumnDependents(instance, table->columns[column].displayObjects, row);
    }
    ClearChanged(instance);
    return 1;
}

// Replaces an item and, in a row that is not new, can set the original value kept beside it. No
// check, event or regrouping takes place here. Returns 1 when stored and -1 for a bad row or
// column or when the change record cannot be made.
int SetItemWithOriginal(LXInstance* instance, int buffer, int32_t row, int column, void* value, void* original) {
    if (buffer < 0 || buffer > 2) return buffer - 2;
    TableData* table = ItemOwnerTable(instance);
    LXDataBuffer* b = GetBuffer(table, buffer);
    if (b == nullptr || row < 0 || row >= b->rowCount || column < 1 || column >= table->slotCount) return -1;
    ItemSlot* block = b->rows[row];
    RowHeader* header = RowHeaderOf(block);
    bool isNew = RowIsNew(block);
    // A changed key column is marked on its own, and only in rows that are not new.
    if (!isNew && (table->columns[column].flags & colFlagKey) != 0) {
        header->status |= rowStatusKeyChanged;
        NoteRowChanged(table, block, buffer, row);
    }
    RowChanges* changes = EnsureRowChanges(block);
    // Originals are created while the old item is still in the block; if that fails, the item has
    // not been touched.
    if (changes == nullptr || (!isNew && changes->originals == nullptr && !b->CreateOriginalValues(row))) return -1;
    int mode = table->itemStoreMode;
    if (!isNew && original != nullptr) {
        ItemSlot* originals = changes->originals;
        // Neither the not-saved marker nor 0 is a pointer to a value, so only a real earlier
        // original is freed.
        if (originals[column] != kOriginalNotSaved && originals[column] != 0) {
            FreeItemValue(instance, reinterpret_cast<void*>(originals[column]));
        }
        // The originals now hold this value, and a later call for the same item frees it, so the
        // caller must not.
        originals[column] = reinterpret_cast<ItemSlot>(original);
        FreeStoredItem(instance, column, mode, block[column]);
    } else {
        FreeStoredItem(instance, column, mode, block[column]);
    }
    // The slot is emptied as soon as its value is freed, so nothing called before StoreItem can
    // find the old pointer in it.
    block[column] = 0;
    header->status |= rowStatusModified;
    NoteRowChanged(table, block, buffer, row);
    StoreItem(instance, mode, block, column, value);
    ++changes->changeCounter;
    return 1;
}
