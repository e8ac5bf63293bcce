/*
 * Keeps a column's display/data pairs as an array of entries with two hashes over it, so that
 * either text leads to its entry without a scan. ColumnOf checks the column number, then TableOf
 * hands out the column's table, building it from the column's text or replacing one whose source
 * text no longer equals it. Lookups by text go through a hash to an entry index; reads by index go
 * straight to the array. A change goes through the array, the hashes, the column's text and the
 * repaint in that order, because the text is written from the entries.
 */
#include "data/code_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shr/code_table_text.h"
#include "data/default_formats.h"
#include "data/item_store.h"
#include "data/table_data.h"
#include "definition/column_dependencies.h"
#include "core/hashsize.h"
#include "core/instance.h"
#include "core/report_workers.h"
#include "platform/shr/datetime.h"
#include "platform/shr/format.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"

namespace {

struct CodeEntry {
    // Owned by the entry and freed with it; in a finished table it is not null.
    char16_t* display;
    char16_t* data;  // null: the entry has no data value of its own
};

// Kept in ColumnDesc::codeTable; every block lives in the report's pool.
struct CodeTableRuntime {
    char16_t* source;  // the code-table text the entries were read from
    int32_t count;
    int32_t capacity;
    CodeEntry* entries;
    shHash* byDisplay;  // display text -> entry index + 1
    shHash* byData;     // data value (or display text) -> entry index + 1
    bool dateTime;      // a datetime column: midnight values answer in a second form too
};

// The index is stored plus one because a hash lookup answers null for "not found": entry 0 is kept
// as 1, so it can't be mistaken for a miss.
void* IndexValue(int32_t i) {
    return reinterpret_cast<void*>(intptr_t(i) + 1);
}
int32_t IndexOf(void* value) {
    return int32_t(reinterpret_cast<intptr_t>(value)) - 1;
}

// Takes a view because callers pass parts of a longer text, such as the part before a TAB; the
// terminator is therefore added here. Null when the pool has no memory.
char16_t* Copy(LXInstance* instance, std::u16string_view text) {
    auto* p = static_cast<char16_t*>(shPoolAlloc(instance->pool, (text.size() + 1) * sizeof(char16_t)));
    if (p == nullptr) return nullptr;
    std::memcpy(p, text.data(), text.size() * sizeof(char16_t));
    p[text.size()] = 0;
    return p;
}

// Takes the pointer by reference and nulls it, so a second call on the same field does nothing.
void FreeText(LXInstance* instance, char16_t*& text) {
    if (text != nullptr) shPoolFree(instance->pool, text);
    text = nullptr;
}

// The key of an entry in byData. Insertion and removal must both use it, or an entry without a
// data value would stay in the hash under its display text.
const char16_t* DataKey(const CodeEntry& e) {
    return e.data != nullptr ? e.data : e.display;
}

void DestroyHashes(CodeTableRuntime* t) {
    if (t->byDisplay != nullptr) shHashDestroy(t->byDisplay);
    if (t->byData != nullptr) shHashDestroy(t->byData);
    t->byDisplay = nullptr;
    t->byData = nullptr;
}

// Also used on a half-built table, so each part may still be null. Only the first count entries
// are freed, which is why the builder must count an entry even when copying its texts failed.
void FreeRuntime(LXInstance* instance, CodeTableRuntime* t) {
    if (t == nullptr) return;
    DestroyHashes(t);
    for (int32_t i = 0; i < t->count; ++i) {
        FreeText(instance, t->entries[i].display);
        FreeText(instance, t->entries[i].data);
    }
    if (t->entries != nullptr) shPoolFree(instance->pool, t->entries);
    FreeText(instance, t->source);
    shPoolFree(instance->pool, t);
}

// A datetime data text at midnight, written as the report's default date
// shows it (or, when the text is written that way already, as its default
// date-time shows it): stored values then match the entry in either form.
// Empty for other texts.
std::u16string MidnightForm(LXInstance* instance, const char16_t* data) {
    shDateTime d{};
    // The text is given up only when both the parse and the check that follows it refuse it.
    if (shParseDateTime(&d, data, shDateKindDateTime) != 0 && shCheckDateTime(&d, data, shDateKindDateTime, 1) != 0)
        return std::u16string();
    const bool midnight = shTimeIsNull(d) || (d.hour == 0 && d.minute == 0 && d.second == 0 && d.fraction == 0);
    if (shDateIsNull(d) || !midnight || !MakeDefaultDisplayFormats(instance)) return std::u16string();
    // A date without a time counts as midnight; its time parts are set to zero so that the
    // date-time format has real values to write.
    if (shTimeIsNull(d)) d.hour = d.minute = d.second = 0, d.fraction = 0;
    char16_t out[128] = {};
    shFormatDateTime(out, 128, instance->dateFormat, &d, 0);
    // When the date form is the data text itself it would add no new key, so the date-time form is
    // used instead.
    if (std::u16string_view(out) == data) shFormatDateTime(out, 128, instance->dateTimeFormat, &d, 0);
    return out;
}

// Both hashes made anew over every entry, sized for the count.
bool RebuildHashes(LXInstance* instance, CodeTableRuntime* t) {
    DestroyHashes(t);
    uint32_t n = uint32_t(t->count);
    // The two formulas meet at 468 entries, where a quarter of the count is 117. So 100 entries
    // ask for at least 217 buckets, 468 for 585 and 1000 for 1250: small tables get a fixed
    // reserve, large ones a quarter more.
    uint32_t buckets = n < 468 ? NextHashSize(n + 117) : NextHashSize(n + n / 4);
    t->byDisplay = shHashCreate(instance->pool, buckets, nullptr, shHashExactKeys);
    t->byData = shHashCreate(instance->pool, buckets, nullptr, shHashExactKeys);
    // A failure here or below leaves the hashes partly filled, so the table can't be used for
    // lookups after a false result.
    if (t->byDisplay == nullptr || t->byData == nullptr) return false;
    for (int32_t i = 0; i < t->count; ++i) {
        const CodeEntry& e = t->entries[i];
        if (!shHashInsert(t->byDisplay, e.display, IndexValue(i)) || !shHashInsert(t->byData, DataKey(e), IndexValue(i)))
            return false;
    }
    // After every written data text, so that those come first.
    for (int32_t i = 0; t->dateTime && i < t->count; ++i) {
        const CodeEntry& e = t->entries[i];
        // Only a real data value gets a second form; a display text standing in for one is matched
        // just as written.
        if (e.data == nullptr) continue;
        const std::u16string other = MidnightForm(instance, e.data);
        if (!other.empty() && other != e.data && !shHashInsert(t->byData, other, IndexValue(i))) return false;
    }
    return true;
}

bool Reserve(LXInstance* instance, CodeTableRuntime* t, int32_t count) {
    if (count <= t->capacity) return true;
    // Growth doubles the capacity and adds four, so repeated appends seldom copy the array: a
    // first request for 1 entry gives room for 4, and a fifth entry then gives room for 12.
    int32_t capacity = std::max(count, t->capacity * 2 + 4);
    auto* grown = static_cast<CodeEntry*>(shPoolAllocZero(instance->pool, size_t(capacity) * sizeof(CodeEntry)));
    if (grown == nullptr) return false;
    // The text pointers move to the new array with their ownership, so only the old array is freed
    // and not its texts. References to entries taken before this call are no longer valid.
    if (t->count > 0) std::memcpy(grown, t->entries, size_t(t->count) * sizeof(CodeEntry));
    if (t->entries != nullptr) shPoolFree(instance->pool, t->entries);
    t->entries = grown;
    t->capacity = capacity;
    return true;
}

// The entries as the column's code-table text.
std::u16string WriteText(const CodeTableRuntime* t) {
    std::vector<CodeTablePair> pairs;
    for (int32_t i = 0; i < t->count; ++i) {
        const CodeEntry& e = t->entries[i];
        // The last member tells a missing data value from an empty one, as both are passed as an
        // empty text.
        pairs.push_back({e.display, e.data != nullptr ? e.data : u"", e.data != nullptr});
    }
    return WriteCodeTableText(pairs);
}

// The column's run-time table, made from its code-table text when missing
// or when the text changed since; null when the column has none (or memory
// ran out).
CodeTableRuntime* TableOf(LXInstance* instance, ColumnDesc& column) {
    auto* t = static_cast<CodeTableRuntime*>(column.codeTable);
    const char16_t* text = column.values;
    // The texts are compared by content, not by address, so a column text replaced by an equal one
    // keeps its table. This comparison runs on each call, and it is how a changed text is noticed.
    if (t != nullptr && text != nullptr && std::u16string_view(t->source) == text) return t;
    FreeRuntime(instance, t);
    // Cleared before anything can fail, so the column never points to the freed table.
    column.codeTable = nullptr;
    if (text == nullptr) return nullptr;
    t = static_cast<CodeTableRuntime*>(shPoolAllocZero(instance->pool, sizeof(CodeTableRuntime)));
    if (t == nullptr) return nullptr;
    t->dateTime = column.type == itemDateTime;
    std::vector<CodeTablePair> pairs = ParseCodeTableText(text);
    // An empty list of pairs is no failure: Reserve then has nothing to do and the table simply
    // has no entries.
    bool ok = (t->source = Copy(instance, text)) != nullptr && Reserve(instance, t, int32_t(pairs.size()));
    for (size_t i = 0; ok && i < pairs.size(); ++i) {
        CodeEntry& e = t->entries[i];
        e.display = Copy(instance, pairs[i].display);
        e.data = pairs[i].hasData ? Copy(instance, pairs[i].data) : nullptr;
        ok = e.display != nullptr && (!pairs[i].hasData || e.data != nullptr);
        // Counted even when a copy failed, so that FreeRuntime below also frees whichever of the
        // two texts was made.
        t->count = int32_t(i) + 1;
    }
    if (!ok || !RebuildHashes(instance, t)) {
        FreeRuntime(instance, t);
        return nullptr;
    }
    column.codeTable = t;
    return t;
}

// The column, or null for a bad number (code in *rc).
ColumnDesc* ColumnOf(LXInstance* instance, int column, int* rc) {
    TableData* table = instance != nullptr ? instance->tableData : nullptr;
    if (table == nullptr) {
        *rc = -5;
        return nullptr;
    }
    // Slot 0 is not a column number, so a slotCount of 5 allows columns 1 to 4.
    if (column < 1 || column >= table->slotCount) {
        *rc = -2;
        return nullptr;
    }
    return &table->columns[column];
}

// Makes the changed entries the column's code-table text again; false when
// memory ran out.
bool StoreText(LXInstance* instance, ColumnDesc& column, CodeTableRuntime* t) {
    std::u16string text = WriteText(t);
    // Two separate copies, since the column and the table each free their own. Both are made
    // before the old ones are freed, so running out of memory leaves the old texts in place.
    // Because they are equal, the next TableOf keeps this table instead of building it again.
    char16_t* values = Copy(instance, text);
    char16_t* source = Copy(instance, text);
    if (values == nullptr || source == nullptr) {
        if (values != nullptr) shPoolFree(instance->pool, values);
        if (source != nullptr) shPoolFree(instance->pool, source);
        return false;
    }
    FreeText(instance, column.values);
    FreeText(instance, t->source);
    column.values = values;
    t->source = source;
    return true;
}

void Repaint(LXInstance* instance, int column) {
    ColumnDesc& c = instance->tableData->columns[column];
    // A column without dependents recorded needs no repaint, but the workers are told in either
    // case.
    if (c.displayObjects != nullptr) RefreshColumnDependents(instance, c.displayObjects, -1);
    CurrentReportWorkers().CodeTableChanged(instance, column);
}

// The shared path of the indexed reads. The pointer it returns lies inside the entry array, so it
// must be used before the table grows or is rebuilt; a null result has its reason in *rc.
const CodeEntry* Entry(LXInstance* instance, int column, int32_t index, int* rc) {
    ColumnDesc* c = ColumnOf(instance, column, rc);
    if (c == nullptr) return nullptr;
    CodeTableRuntime* t = TableOf(instance, *c);
    if (t == nullptr) {
        *rc = -4;
        return nullptr;
    }
    if (index < 1 || index > t->count) {
        *rc = -15;
        return nullptr;
    }
    *rc = 0;
    return &t->entries[index - 1];
}

std::u16string EntryText(const CodeEntry& e) {
    std::u16string text = e.display;
    if (e.data != nullptr) {
        text += u'\t';
        text += e.data;
    }
    return text;
}

}  // namespace

const char16_t* CodeTableDisplayOf(LXInstance* instance, int column, const char16_t* data) {
    int rc = 0;
    ColumnDesc* c = ColumnOf(instance, column, &rc);
    // Null data is refused before TableOf, so such a call doesn't build a table.
    CodeTableRuntime* t = c != nullptr && data != nullptr ? TableOf(instance, *c) : nullptr;
    void* found = t != nullptr ? shHashFind(t->byData, data) : nullptr;
    return found != nullptr ? t->entries[IndexOf(found)].display : nullptr;
}

const char16_t* CodeTableDataOf(LXInstance* instance, int column, const char16_t* display) {
    int rc = 0;
    ColumnDesc* c = ColumnOf(instance, column, &rc);
    CodeTableRuntime* t = c != nullptr && display != nullptr ? TableOf(instance, *c) : nullptr;
    void* found = t != nullptr ? shHashFind(t->byDisplay, display) : nullptr;
    // DataKey makes an entry without a data value answer with its display text, mirroring how
    // byData was filled.
    return found != nullptr ? DataKey(t->entries[IndexOf(found)]) : nullptr;
}

int32_t CodeTableCount(LXInstance* instance, int column) {
    int rc = 0;
    ColumnDesc* c = ColumnOf(instance, column, &rc);
    CodeTableRuntime* t = c != nullptr ? TableOf(instance, *c) : nullptr;
    return t != nullptr ? t->count : 0;
}

int GetCodeTableValue(LXInstance* instance, int column, char16_t* buffer, int32_t capacity, int32_t index) {
    if (buffer == nullptr || capacity < 0) return -5;
    int rc = 0;
    const CodeEntry* e = Entry(instance, column, index, &rc);
    if (e == nullptr) {
        // Only a missing code table empties the buffer; for a bad column or index it is left as it
        // was.
        if (rc == -4 && capacity > 0) buffer[0] = 0;
        return rc;
    }
    // Never past the caller's capacity; the terminator only when it fits.
    std::u16string text = EntryText(*e);
    // "Yes", a TAB and "Y" are 5 characters: a capacity of 5 takes them all without a terminator,
    // and 6 adds it.
    size_t n = std::min(text.size(), size_t(capacity));
    std::memcpy(buffer, text.data(), n * sizeof(char16_t));
    if (n < size_t(capacity)) buffer[n] = 0;
    return 0;
}

// The terminator is not counted, so a buffer needs one character more than this to receive it.
int GetCodeTableValueLength(LXInstance* instance, int column, int32_t index) {
    int rc = 0;
    const CodeEntry* e = Entry(instance, column, index, &rc);
    return e == nullptr ? rc : int(EntryText(*e).size());
}

int SetCodeTableValue(LXInstance* instance, int column, const char16_t* text, int32_t index) {
    int rc = 0;
    ColumnDesc* c = ColumnOf(instance, column, &rc);
    if (c == nullptr) return rc;
    if (instance->presentationStyle == lxStyleCrosstab) return -2;
    if (text == nullptr) return -5;
    if (index < 1) return -15;
    CodeTableRuntime* t = TableOf(instance, *c);
    if (t == nullptr) return -4;
    std::u16string_view whole(text);
    size_t tab = whole.find(u'\t');
    std::u16string_view display = tab == std::u16string_view::npos ? whole : whole.substr(0, tab);
    // Without a TAB the whole text becomes the data value too, so an entry set here always has its
    // own data value, even an empty one after a trailing TAB.
    std::u16string_view data = tab == std::u16string_view::npos ? whole : whole.substr(tab + 1);
    char16_t* newDisplay = Copy(instance, display);
    char16_t* newData = Copy(instance, data);
    // An index past the end becomes the next free position: with 3 entries, index 10 gives
    // position 3, which is entry 4, and no gap arises.
    int32_t position = std::min(index - 1, t->count);
    // Both copies and the room are secured before the old entry is touched, so a failure here
    // changes nothing in the table's contents.
    if (newDisplay == nullptr || newData == nullptr || !Reserve(instance, t, position + 1)) {
        FreeText(instance, newDisplay);
        FreeText(instance, newData);
        return -5;
    }
    // Taken only after Reserve, which may have moved the array.
    CodeEntry& e = t->entries[position];
    if (position < t->count) {
        // Removal names the value as well as the key because several entries may share a text;
        // only this entry's record must go. It comes before the texts are freed, as they are the
        // keys to look for.
        shHashRemoveValue(t->byDisplay, e.display, IndexValue(position));
        shHashRemoveValue(t->byData, DataKey(e), IndexValue(position));
        FreeText(instance, e.display);
        FreeText(instance, e.data);
    } else {
        ++t->count;
    }
    e.display = newDisplay;
    e.data = newData;
    // A table much fuller than its hashes were sized for gets new ones.
    bool inserted = !t->dateTime && shHashBucketCount(t->byDisplay) >= uint32_t(t->count) &&
                    shHashInsert(t->byDisplay, e.display, IndexValue(position)) &&
                    shHashInsert(t->byData, DataKey(e), IndexValue(position));
    if (!inserted && !RebuildHashes(instance, t)) return -5;
    if (!StoreText(instance, *c, t)) return -5;
    Repaint(instance, column);
    return 0;
}

// The table itself is not touched: the next lookup finds in TableOf that the text differs and
// builds it anew.
void CodeTableTextChanged(LXInstance* instance, int column) {
    int rc = 0;
    if (ColumnOf(instance, column, &rc) != nullptr) Repaint(instance, column);
}

int ClearCodeTable(LXInstance* instance, int column) {
    int rc = 0;
    ColumnDesc* c = ColumnOf(instance, column, &rc);
    if (c == nullptr) return rc;
    if (instance->presentationStyle == lxStyleCrosstab) return -5;
    CodeTableRuntime* t = TableOf(instance, *c);
    if (t == nullptr) return -4;
    FreeRuntime(instance, t);
    // The table pointer and the column's text are both cleared, so a later TableOf finds no text
    // and reports no code table rather than building it again.
    c->codeTable = nullptr;
    FreeText(instance, c->values);
    Repaint(instance, column);
    return 0;
}
