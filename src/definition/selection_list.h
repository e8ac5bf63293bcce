// The object selection of a report: blocks of items marked by the user,
// each a range of rows crossed with column and computed-field objects. The
// list belongs to the instance (its pool); the host reads and sets it as a
// serialised text ("first/last/name/name;first/last/name", rows 1-based),
// the painter asks whether an object is selected in the row it paints, and
// the selected items copy out as tab-separated text.
#pragma once

#include <cstdint>
#include <string>

struct GobDefinition;
struct LXInstance;
struct shPool;

// One block: the rows between firstRow and currentRow (either order, 0-based)
// crossed with the objects. Points are in the report's scrolled pixels.
struct SelectionRange {
    int32_t anchorX;
    int32_t anchorY;
    int32_t currentX;
    int32_t currentY;
    int32_t firstRow;
    int32_t currentRow;
    GobDefinition** objects;  // report pool; null: none
    int32_t objectCount;
    int32_t objectCapacity;
    int16_t rightPane;  // 1: the range lies in the right pane of a split report
};

// The instance's selection: null when nothing is selected.
struct SelectionList {
    SelectionRange** ranges;  // report pool
    int32_t count;
    int32_t capacity;
};

// The lower and higher row of a range.
inline int32_t RangeLowRow(const SelectionRange& r) { return r.firstRow < r.currentRow ? r.firstRow : r.currentRow; }
inline int32_t RangeHighRow(const SelectionRange& r) { return r.firstRow < r.currentRow ? r.currentRow : r.firstRow; }

// Removes the selection: every selected object is repainted in its rows,
// the current item is repainted, and the instance has no selection.
void ResetSelectionList(LXInstance* instance);
// Drops ranges without objects, merges ranges over the same rows, drops
// repeated objects and puts each range's objects in tab order.
void NormaliseSelection(LXInstance* instance);
// The serialised text; empty when nothing is selected.
std::u16string GetSelectionListText(const LXInstance* instance);
// Sets the selection from its serialised text: 1 when applied (an empty or
// null text clears the selection), 0 when the text is refused (malformed, a
// row the primary buffer does not have, an unknown object name); a refused
// text leaves the selection as it was.
int SetSelectionListText(LXInstance* instance, const char16_t* text);
// The selected items as text: per row of every range, lowest row first, the
// row's selected objects separated by a tab; rows separated by CR LF.
std::u16string CopySelectionText(LXInstance* instance);
// True when a range over the row (0-based) holds the object: the painter
// draws it inverted.
bool IsObjectSelected(const LXInstance* instance, const GobDefinition* object, int32_t row);
// Lets go of an object that is being destroyed (ranges left without objects
// go; the selection goes when none is left).
void ForgetSelectedObject(LXInstance* instance, const GobDefinition* object);

// The records, for the report window's gestures that make ranges
// (control/selection_gestures.h); all in the report pool.
SelectionList* NewSelectionList(shPool* pool);
void FreeSelectionList(shPool* pool, SelectionList* list);
void FreeSelectionRange(shPool* pool, SelectionRange* range);
// Appends (growing the array); false when memory is short.
bool AppendSelectionRange(shPool* pool, SelectionList* list, SelectionRange* range);
bool AppendSelectionObject(shPool* pool, SelectionRange* range, GobDefinition* object);
// The range keeps its rows and loses its objects.
void DropSelectionObjects(shPool* pool, SelectionRange* range);
// Repaints each object of the range in each of its rows.
void RepaintSelectionRange(LXInstance* instance, const SelectionRange& range);
// Appends the name an object has in the serialised text ("#N" for a
// column without a name).
void AppendSelectionObjectName(std::u16string* out, const GobDefinition* object);
// Columns and computed fields are what a selection holds.
bool IsSelectableObject(const GobDefinition* object);
// The rows a selection can cover: the primary buffer's.
int32_t SelectionRowCount(const LXInstance* instance);
