// Lists of pointer-sized values with one built-in cursor.
//
// Positions count from 0. The cursor stands on one item or past the end
// (position == count). Walks go through the cursor: shListFirst, then
// shListNext until shListAtEnd. Values may be null; use shListAtEnd, not a
// null value, to end a walk.
//
// Nodes live in the given pool under the given owner (the global allocator
// when the pool is null). Operations that allocate report exhaustion with
// false and leave the list unchanged.
#pragma once

#include <cstddef>

struct shPool;
struct shPoolOwner;
struct shList;

shList* shListCreate(shPool* pool, shPoolOwner* owner = nullptr);
void shListDestroy(shList* list);  // frees the nodes, not the values
void shListClear(shList* list);    // removes every item; the cursor goes to the end
size_t shListCount(const shList* list);

// Adds a value at the end. The cursor keeps its item (a cursor past the end
// stays past the end).
bool shListAppend(shList* list, void* value);
// Inserts a value so that it gets the position (0 <= position <= count). The
// cursor keeps its item; false for a position beyond the count.
bool shListInsert(shList* list, size_t position, void* value);

// Cursor walk: each returns the value under the cursor, null at the end.
void* shListFirst(shList* list);
void* shListNext(shList* list);
void* shListCurrent(const shList* list);
bool shListAtEnd(const shList* list);
size_t shListGetPosition(const shList* list);
// Moves the cursor (position == count puts it past the end); false and no
// move for a position beyond the count.
bool shListSetPosition(shList* list, size_t position);
// The value at a position (moves the cursor there); null beyond the end.
void* shListGetAt(shList* list, size_t position);

// Removes the item under the cursor and returns its value; the cursor moves
// to the item that followed. Null (nothing removed) when past the end.
void* shListRemoveCurrent(shList* list);
