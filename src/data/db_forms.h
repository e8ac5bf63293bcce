// Values as the database gave them. When the database layer cannot convert
// a fetched value into its column's type without a change (a date-time in
// another ISO form, a REAL read into a 4-byte real, a number past double
// precision), it hands out the stored value's own form as well. The report
// keeps that form beside the row for as long as the row's value for the
// column is the one that was fetched, and the update finds the row by it, so
// a row that nobody changed never looks changed. The forms live beside the
// rows, keyed by row block; only values that need one cost anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/buffer.h"

struct LXInstance;
struct TableData;
struct shResultColumn;

struct DbForm {
    uint8_t kind = 0;  // shDbForm... of the transaction layer
    std::string_view bytes;
};

// Keeps the form of a value fetched into a row of the table (the data
// owner's table); value is the converted value the row received (null for
// none). False when memory ran out.
bool KeepDbForm(TableData* table, const ItemSlot* row, int column, uint8_t kind, const void* bytes, size_t n,
                const void* value);
// After a fetched value was stored into the row's column: keeps the form
// the result column carries for it, if any. False when memory ran out.
bool KeepFetchedForm(LXInstance* instance, const ItemSlot* row, int column, const shResultColumn* result);
// The form that stands for `value` (the value an update compares: the saved
// original, else the current value) of the row's column: found only when
// that value is still the one the form was fetched as (a null value: a
// value the report could not hold read as null).
bool FindDbForm(const TableData* table, const ItemSlot* row, int column, const void* value, DbForm* out);
// Hands the forms of one row to another that stands for the same database
// row (the first row's forms go).
void MoveDbForms(TableData* table, const ItemSlot* from, const ItemSlot* to);
// Forgets the forms of a row: of one column, or of all with column 0.
void DropDbForms(TableData* table, const ItemSlot* row, int column = 0);
// Forgets every form of the table.
void FreeDbForms(TableData* table);
// The form stores alive in the process: every report lets its store go when
// it is destroyed, so this falls back once they are.
int LiveDbFormStores();
