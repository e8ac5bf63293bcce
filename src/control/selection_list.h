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

// The mouse gestures (x, y window pixels of the report window).
// A press: starts a selection, adds a range with Ctrl, extends the last
// range with Shift. Answers 1.
int StartSelection(LXInstance* instance, int32_t x, int32_t y);
// The mouse moved while selecting: the last range follows the point.
void ExtendSelection(LXInstance* instance, int32_t x, int32_t y);
// The release: a selection without objects (a click) selects nothing.
void EndSelection(LXInstance* instance);
// A click on a grid column's header selects the column over every row: on
// its own, added to the selection with Ctrl, or with Shift together with
// the columns from the first selected one (the first range then spans
// every row). A column without a name gets one first.
void SelectGridColumnByHeader(LXInstance* instance, GobDefinition* column);
