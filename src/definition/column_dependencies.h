// Column dependencies: per report, lists that tie each graphic object to what
// its expressions read (a column, the set of rows, the visible page, the
// current row, the time of day), so that a change repaints only the objects
// whose values can have changed.
#pragma once

#include <cstdint>

struct LXInstance;
struct GobDefinition;
struct ExprNode;

// One entry of a list (report pool, doubly linked; new entries go first).
struct ColumnDependency {
    ColumnDependency* next;
    ColumnDependency* previous;
    GobDefinition* object;
    int16_t column;  // a column object's own column while its computed expression was walked; else 0
    uint16_t flags;  // colDependencyOtherRow
};

enum : uint16_t {
    colDependencyOtherRow = 0x8000,  // the object reads the column of another row
};

// Enters the object at the head of a list; when the head already belongs to
// the object its flags are or-ed in instead. Null when memory is short.
ColumnDependency* AddDependency(ColumnDependency** head, GobDefinition* object, LXInstance* instance,
                                uint16_t flags, int16_t column = 0);
// Registers what one expression of the object reads.
void RegisterExprDependencies(LXInstance* instance, GobDefinition* object, const ExprNode* tree);
// Registers every expression of the object (and, for a column object, its
// column and the column's computed expression and validation rule).
void RegisterObjectDependencies(LXInstance* instance, GobDefinition* object);
// Removes every entry of the object from every list.
void UnregisterObjectDependencies(LXInstance* instance, GobDefinition* object);

// The list of a table column (1-based); null when there is none.
ColumnDependency** ColumnDependents(LXInstance* instance, int column);

// Invalidates the object's area for one row (row >= 0) or for the visible
// rows (-1); answers the row after the last one refreshed.
int32_t RefreshObjectForRow(LXInstance* instance, GobDefinition* object, int32_t row, bool border);
// Refreshes every object of the list for the row; nothing while redraw is
// off. Answers the number of objects refreshed.
int RefreshColumnDependents(LXInstance* instance, ColumnDependency* list, int32_t row);
// Refreshes every computed field of the report for the visible rows.
void RefreshComputedFields(LXInstance* instance);
