// The object selection of a report: its ranges in the report pool, the
// serialised text and its reader, normalising, copying and the painter's
// question. The mouse gestures that make ranges are the report window's
// (control/selection_gestures.cpp).
#include "definition/selection_list.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "data/buffer.h"
#include "data/item_text.h"
#include "data/table_data.h"
#include "definition/band_definition.h"
#include "definition/column_dependencies.h"
#include "definition/lorvantine.h"
#include "definition/object_names.h"
#include "expression/attr_eval.h"
#include "core/instance.h"
#include "definition/report_walk.h"
#include "objects/column.h"
#include "objects/compute.h"
#include "objects/gob.h"
#include "data/eval_row_scope.h"
#include "platform/shr/hash.h"
#include "platform/shr/pool.h"
#include "platform/win/paint.h"

// Twelve digits fit easily in the reader's long long, so the number cannot overflow while it is
// built up. It is compared with the row count before being narrowed to 32 bits.
constexpr int kRowDigits = 12;  // a longer row number is refused
constexpr int kNameChars = 41;  // a longer object name is refused

bool IsSelectableObject(const GobDefinition* object) {
    return object != nullptr && (object->kind == gobColumn || object->kind == gobCompute);
}

// Without table data the count is 0, so callers that use count - 1 as the last row get -1 and
// their row loops do not run.
int32_t SelectionRowCount(const LXInstance* instance) {
    return instance->tableData != nullptr ? GetRowCount(instance->tableData, bufferPrimary) : 0;
}

// ---- Pool records ----

void FreeSelectionRange(shPool* pool, SelectionRange* range) {
    // Frees the pointer array and the range record. The objects pointed at belong to the report's
    // definition and are left alone.
    if (range == nullptr) return;
    if (range->objects != nullptr) shPoolFree(pool, range->objects);
    shPoolFree(pool, range);
}

void FreeSelectionList(shPool* pool, SelectionList* list) {
    // Null is accepted because SetSelectionListText passes the instance's old selection without
    // checking that there is one.
    if (list == nullptr) return;
    for (int32_t i = 0; i < list->count; ++i) FreeSelectionRange(pool, list->ranges[i]);
    if (list->ranges != nullptr) shPoolFree(pool, list->ranges);
    shPoolFree(pool, list);
}

// The zero fill is what makes the list empty: count and capacity 0 and no array, the state from
// which Reserve makes the first block.
SelectionList* NewSelectionList(shPool* pool) {
    return static_cast<SelectionList*>(shPoolAllocZero(pool, sizeof(SelectionList)));
}

// Grows a pool array of pointers to hold one more; false when memory is short.
template <class T>
static bool Reserve(shPool* pool, T*** items, int32_t count, int32_t* capacity) {
    if (count < *capacity) return true;
    // Capacity goes 4, 8, 16 and so on, so appending one at a time seldom reallocates. The
    // caller's pointer and capacity change only once the new block is in hand.
    int32_t wanted = *capacity < 4 ? 4 : *capacity * 2;
    void* block = *items == nullptr ? shPoolAlloc(pool, sizeof(T*) * size_t(wanted))
                                    : shPoolRealloc(pool, *items, sizeof(T*) * size_t(wanted));
    if (block == nullptr) return false;
    *items = static_cast<T**>(block);
    *capacity = wanted;
    return true;
}

// On success the list owns the range and frees it with itself. On false the range still belongs to
// the caller, which has to free it.
bool AppendSelectionRange(shPool* pool, SelectionList* list, SelectionRange* range) {
    if (!Reserve(pool, &list->ranges, list->count, &list->capacity)) return false;
    list->ranges[list->count++] = range;
    return true;
}

// Duplicates are let in here; NormaliseSelection takes them out later.
bool AppendSelectionObject(shPool* pool, SelectionRange* range, GobDefinition* object) {
    if (!Reserve(pool, &range->objects, range->objectCount, &range->objectCapacity)) return false;
    range->objects[range->objectCount++] = object;
    return true;
}

// Empties the range but leaves it in its list. The capacity has to go to 0 with the pointer, or
// the next append would take the room for granted and write through null.
void DropSelectionObjects(shPool* pool, SelectionRange* range) {
    if (range->objects != nullptr) shPoolFree(pool, range->objects);
    range->objects = nullptr;
    range->objectCount = 0;
    range->objectCapacity = 0;
}

// Removes the range at index i (freed) and closes the gap.
static void RemoveRangeAt(shPool* pool, SelectionList* list, int32_t i) {
    FreeSelectionRange(pool, list->ranges[i]);
    // Overwrites the pointer just freed and keeps the order of the rest: with four ranges and i =
    // 1, those at 2 and 3 move to 1 and 2. The array keeps its capacity.
    std::copy(list->ranges + i + 1, list->ranges + list->count, list->ranges + i);
    --list->count;
}

// ---- Repainting ----

// Repaints each object of the range in each of its rows.
void RepaintSelectionRange(LXInstance* instance, const SelectionRange& range) {
    if (range.objectCount == 0) return;
    // Rows may have gone since the range was made, so the span is cut to the rows that exist. With
    // no rows, last is -1 and nothing is repainted.
    int32_t last = std::min(RangeHighRow(range), SelectionRowCount(instance) - 1);
    for (int32_t i = 0; i < range.objectCount; ++i) {
        for (int32_t row = std::max(RangeLowRow(range), 0); row <= last; ++row) {
            RefreshObjectForRow(instance, range.objects[i], row, true);
        }
    }
}

static void UpdateReportWindow(LXInstance* instance) {
    if (instance->window != nullptr) ::UpdateWindow(instance->window);
}

// ---- Tab order ----

// The tab position an object sorts by: a column's tab sequence (0 when it
// is no tab stop); a computed field has none.
static int32_t TabPosition(const GobDefinition* object) {
    if (object->kind != gobColumn) return 0;
    int16_t tab = static_cast<const ColumnDefinition*>(object)->tabSequence;
    return tab == colNoTabStop ? 0 : tab;
}

static int CompareObjectTabOrder(const GobDefinition* a, const GobDefinition* b) {
    if (!IsSelectableObject(a) || !IsSelectableObject(b)) return 0;
    // Tab positions are 16-bit values widened to 32 bits, so the subtraction cannot overflow.
    int32_t d = TabPosition(a) - TabPosition(b);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// ---- The text ----

static void AppendNumber(std::u16string* out, long long n) {
    for (char c : std::to_string(n)) out->push_back(char16_t(c));
}

// A column without a name is written by its number less one: column 3 becomes "#2".
void AppendSelectionObjectName(std::u16string* out, const GobDefinition* object) {
    if (object->name != nullptr && object->name[0] != 0) {
        out->append(object->name);
    } else if (object->kind == gobColumn) {
        out->push_back(u'#');
        AppendNumber(out, static_cast<const ColumnDefinition*>(object)->column - 1);
    } else {
        out->append(u"no name");
    }
}

static bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
static bool IsNameChar(char16_t c) { return IsAsciiLetter(c) || IsDigit(c) || c == u'$' || c == u'_'; }

// The object a name of the text stands for, or null.
static GobDefinition* FindNamedObject(const LXInstance* instance, std::u16string_view name) {
    const LXLorvantine* root = instance->root;
    if (root == nullptr || root->objectNames == nullptr) return nullptr;
    auto* gob = static_cast<LXGob*>(shHashFind(root->objectNames, name));
    return gob != nullptr ? gob->definition : nullptr;
}

// Reads a serialised selection into list (ranges made in the pool). False on
// a syntax error, an unknown name, a row the primary buffer does not have or
// memory running out.
static bool ReadSelectionText(LXInstance* instance, std::u16string_view text, SelectionList* list) {
    // The text has the form first row/second row/name/name, with ranges parted by semicolons.
    // "1/3/a/b;5/5/c" gives two ranges: the first has firstRow 0, currentRow 2 and objects a and
    // b, the second has both rows at 4 and object c.
    enum State { kFirstRow, kSecondRow, kName } state = kFirstRow;
    const int32_t rows = SelectionRowCount(instance);
    long long number = 0;
    int digits = 0;
    int32_t firstRow = 0;
    SelectionRange* range = nullptr;
    std::u16string name;
    const size_t n = text.size();
    // Runs one step past the last character, so that the end of the text closes the last name just
    // as a separator would.
    for (size_t i = 0; i <= n; ++i) {
        const bool end = i == n;
        const char16_t c = end ? 0 : text[i];
        const char16_t next = i + 1 < n ? text[i + 1] : 0;
        switch (state) {
        case kFirstRow:
        case kSecondRow:
            if (!end && IsDigit(c)) {
                if (++digits > kRowDigits) return false;
                number = number * 10 + (c - u'0');
                continue;
            }
            // Spaces are skipped only ahead of a first row's digits. After a semicolon the next
            // character must be a digit, so in effect they may stand only at the start of the
            // text.
            if (state == kFirstRow && !end && c == u' ' && digits == 0) continue;
            // Text of nothing but spaces succeeds with an empty list, which SetSelectionListText
            // treats as a request to clear the selection.
            if (state == kFirstRow && end && digits == 0) return true;
            // Rows count from 1 in the text and from 0 in a range. With 5 rows, "5/" is taken as
            // row 4, while "0/" and "6/" fail. The upper bound also makes the casts to 32 bits
            // below lossless.
            if (end || c != u'/' || digits == 0 || number < 1 || number > rows) return false;
            if (state == kFirstRow) {
                firstRow = int32_t(number - 1);
                state = kSecondRow;
            } else {
                // A letter must follow the second row, so each range in a text that reads
                // successfully has at least one object.
                if (!IsAsciiLetter(next)) return false;
                range = static_cast<SelectionRange*>(shPoolAllocZero(instance->pool, sizeof(SelectionRange)));
                if (range == nullptr) return false;
                range->firstRow = firstRow;
                range->currentRow = int32_t(number - 1);
                // Once appended, the range is freed with the list, so later failures can just
                // return false. Here the list has not taken it, so it is freed by hand.
                if (!AppendSelectionRange(instance->pool, list, range)) {
                    FreeSelectionRange(instance->pool, range);
                    return false;
                }
                name.clear();
                state = kName;
            }
            // Cleared for the next row number: the second row, or the first row of the range after
            // a semicolon.
            number = 0;
            digits = 0;
            continue;
        case kName:
            if (!end && IsNameChar(c)) {
                // A name of 41 characters is accepted; the next character makes the whole text
                // fail.
                if (name.size() >= size_t(kNameChars)) return false;
                name.push_back(c);
                continue;
            }
            if (!end && c != u'/' && c != u';') return false;
            {
                GobDefinition* object = FindNamedObject(instance, name);
                if (object == nullptr || !AppendSelectionObject(instance->pool, range, object)) return false;
            }
            if (end) return true;
            if (c == u';') {
                // Looking one character ahead refuses a trailing semicolon, as in "1/1/a;", which
                // would otherwise pass as a complete text.
                if (!IsDigit(next)) return false;
                state = kFirstRow;
            } else if (!IsAsciiLetter(next)) {
                return false;
            }
            name.clear();
            continue;
        }
    }
    return true;
}


void ResetSelectionList(LXInstance* instance) {
    if (instance == nullptr) return;
    SelectionList* list = instance->selection;
    // The selection is detached before anything is repainted, so IsObjectSelected already answers
    // false when the objects are drawn again. The list itself has to outlive the loop, which reads
    // its ranges.
    instance->selection = nullptr;
    if (list != nullptr) {
        for (int32_t i = 0; i < list->count; ++i) RepaintSelectionRange(instance, *list->ranges[i]);
        FreeSelectionList(instance->pool, list);
    }
    // The current item (drawn without the editor while a selection exists).
    if (TableData* table = instance->tableData) {
        // Checks the column index against the slot count before using it, and skips index 0 and
        // below as well as a negative row.
        if (table->currentColumn > 0 && table->currentColumn < table->slotCount && table->currentRow >= 0) {
            if (GobDefinition* object = table->columns[table->currentColumn].object)
                RefreshObjectForRow(instance, object, table->currentRow, true);
        }
    }
    // Has the window paint its pending areas now instead of waiting for a later paint message.
    UpdateReportWindow(instance);
}

// Works in three passes: empty ranges are dropped, ranges over the same rows are merged, then each
// range loses its duplicates and is sorted by tab order. Merging comes before removing duplicates
// because it can bring the same object in twice. The list stays in place even if no range is left.
void NormaliseSelection(LXInstance* instance) {
    if (instance == nullptr || instance->selection == nullptr) return;
    SelectionList* list = instance->selection;
    shPool* pool = instance->pool;
    for (int32_t i = 0; i < list->count;) {
        if (list->ranges[i]->objectCount == 0) {
            // The next range slides into index i, so i moves on only when nothing was removed.
            RemoveRangeAt(pool, list, i);
        } else {
            ++i;
        }
    }
    // Ranges over the same rows become one; the later one's objects follow.
    for (int32_t i = 0; i < list->count; ++i) {
        SelectionRange* keep = list->ranges[i];
        for (int32_t j = i + 1; j < list->count;) {
            SelectionRange* other = list->ranges[j];
            // Compares the low and high rows, not firstRow and currentRow, so the direction in
            // which a range was made does not matter. The earlier range keeps its own two row
            // values.
            if (RangeLowRow(*other) != RangeLowRow(*keep) || RangeHighRow(*other) != RangeHighRow(*keep)) {
                ++j;
                continue;
            }
            bool moved = true;
            for (int32_t k = 0; k < other->objectCount && moved; ++k) moved = AppendSelectionObject(pool, keep, other->objects[k]);
            if (!moved) break;  // memory short: the ranges stay apart
            RemoveRangeAt(pool, list, j);
        }
    }
    for (int32_t i = 0; i < list->count; ++i) {
        SelectionRange* range = list->ranges[i];
        GobDefinition** first = range->objects;
        GobDefinition** last = first + range->objectCount;
        for (GobDefinition** p = first; p != last; ++p) {
            // Drops later copies of the object at p and keeps the first: a, b, a, c becomes a, b,
            // c, and last moves back by one. The loop tests p against the shortened end, so
            // leftovers behind it are not visited.
            last = std::remove(p + 1, last, *p);
        }
        range->objectCount = int32_t(last - first);
        if (range->objectCount > 1) {
            // Objects with equal tab positions keep their order, which a plain sort would not
            // promise. Computed fields and columns without a tab stop count as 0, so tabs 20,
            // none, 10 end up as none, 10, 20.
            std::stable_sort(first, last, [](const GobDefinition* a, const GobDefinition* b) {
                return CompareObjectTabOrder(a, b) < 0;
            });
        }
    }
}

std::u16string GetSelectionListText(const LXInstance* instance) {
    std::u16string out;
    if (instance == nullptr || instance->selection == nullptr) return out;
    const SelectionList* list = instance->selection;
    for (int32_t i = 0; i < list->count; ++i) {
        const SelectionRange& range = *list->ranges[i];
        if (range.objectCount == 0) continue;
        if (!out.empty()) out.push_back(u';');
        // Rows go out counted from 1, in the order firstRow, currentRow, so the direction of the
        // range survives. The LL makes the addition 64-bit, which cannot overflow.
        AppendNumber(&out, range.firstRow + 1LL);
        out.push_back(u'/');
        AppendNumber(&out, range.currentRow + 1LL);
        for (int32_t k = 0; k < range.objectCount; ++k) {
            out.push_back(u'/');
            AppendSelectionObjectName(&out, range.objects[k]);
        }
    }
    return out;
}

// Returns 1 when the selection was set or cleared and 0 on failure. The text is read into a
// separate list first, so a bad text leaves the present selection as it was.
int SetSelectionListText(LXInstance* instance, const char16_t* text) {
    if (instance == nullptr) return 0;
    if (text == nullptr || text[0] == 0) {
        ResetSelectionList(instance);
        return 1;
    }
    SelectionList* list = NewSelectionList(instance->pool);
    if (list == nullptr) return 0;
    if (!ReadSelectionText(instance, text, list)) {
        FreeSelectionList(instance->pool, list);
        return 0;
    }
    if (list->count == 0) {
        FreeSelectionList(instance->pool, list);
        ResetSelectionList(instance);
        return 1;
    }
    FreeSelectionList(instance->pool, instance->selection);
    instance->selection = list;
    NormaliseSelection(instance);
    // The old ranges were freed without being repainted one by one, so the whole window is
    // invalidated to clear their marks and show the new ones.
    if (instance->window != nullptr) InvalidateRect(instance->window, nullptr, TRUE);
    return 1;
}

// Gives one line for each selected row, with tabs between objects. Ranges follow in list order, so
// a row covered by two ranges gives two lines. Line breaks go between lines, not after the last.
std::u16string CopySelectionText(LXInstance* instance) {
    std::u16string out;
    if (instance == nullptr || instance->selection == nullptr) return out;
    const SelectionList* list = instance->selection;
    const int32_t rows = SelectionRowCount(instance);
    bool firstLine = true;
    for (int32_t i = 0; i < list->count; ++i) {
        const SelectionRange& range = *list->ranges[i];
        if (range.objectCount == 0) continue;
        // Rows that went since the selection was made give no line.
        const int32_t high = std::min(RangeHighRow(range), rows - 1);
        for (int32_t row = std::max(RangeLowRow(range), 0); row <= high; ++row) {
            if (!firstLine) out.append(u"\r\n");
            firstLine = false;
            // Made afresh for each row and ended with it, so that the compute expressions below
            // are evaluated for this row.
            EvalRowScope scope(instance, row);
            for (int32_t k = 0; k < range.objectCount; ++k) {
                if (k > 0) out.push_back(u'\t');
                const GobDefinition* object = range.objects[k];
                if (object->kind == gobColumn) {
                    const auto* c = static_cast<const ColumnDefinition*>(object);
                    // The item's buffer row is offset by the column's place within the detail:
                    // with row 5 and rowInDetail 2, it is read from row 7.
                    out.append(GetItemDisplayText(instance, bufferPrimary, row + c->rowInDetail, c->column));
                } else if (object->kind == gobCompute) {
                    const auto* c = static_cast<const ComputeDefinition*>(object);
                    // The text comes from the instance's pool and has to be freed here once
                    // copied. A null result leaves the cell empty, but its tab has been written,
                    // so the later cells stay in place.
                    if (char16_t* value = EvalExprAsText(instance, c->expression)) {
                        out.append(value);
                        shPoolFree(instance->pool, value);
                    }
                }
            }
        }
    }
    return out;
}

bool IsObjectSelected(const LXInstance* instance, const GobDefinition* object, int32_t row) {
    if (instance == nullptr || instance->selection == nullptr || object == nullptr) return false;
    const SelectionList* list = instance->selection;
    for (int32_t i = 0; i < list->count; ++i) {
        const SelectionRange& range = *list->ranges[i];
        // Both ends of the range count as selected.
        if (row < RangeLowRow(range) || row > RangeHighRow(range)) continue;
        for (int32_t k = 0; k < range.objectCount; ++k) {
            if (range.objects[k] == object) return true;
        }
    }
    return false;
}

// Ranges hold bare pointers to objects, so an object has to be taken out of them before it is
// destroyed, or later painting and copying would follow a dangling pointer.
void ForgetSelectedObject(LXInstance* instance, const GobDefinition* object) {
    if (instance == nullptr || instance->selection == nullptr) return;
    SelectionList* list = instance->selection;
    for (int32_t i = 0; i < list->count; ++i) {
        SelectionRange* range = list->ranges[i];
        GobDefinition** last = std::remove(range->objects, range->objects + range->objectCount, object);
        range->objectCount = int32_t(last - range->objects);
    }
    // Removing the object may have emptied some ranges, and this drops them. If none is left, the
    // list goes too and the instance is back to having no selection.
    NormaliseSelection(instance);
    if (list->count == 0) {
        FreeSelectionList(instance->pool, list);
        instance->selection = nullptr;
    }
}
