// The rows of the engine's older full-state block: every row of the primary,
// filter and delete buffers with its status, and for each stored column the
// row's value and, when saved, its original value, each in the value's
// exact stored form (numbers as their binary64 bits, date-times with their
// fraction, decimals with all their digits), read and put into a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LXInstance;
struct TableData;
struct shByteReader;

// A value as the state carries it: absent for null; else the bytes of its
// stored form (texts: UTF-16 code units little-endian; blobs: the bytes).
struct StateValue {
    bool present = false;
    std::vector<uint8_t> bytes;
};

struct StateItem {
    StateValue current;
    bool originalSaved = false;
    StateValue original;  // present only when saved and not null
};

struct StateRow {
    uint16_t status = 0;
    std::vector<StateItem> items;  // one per carried column, in column order
};

// The rows of the three buffers, by buffer code (0 primary, 1 delete, 2
// filter).
struct StateRows {
    std::vector<StateRow> buffers[3];
};

// True when the column's items travel in the state (computed columns are
// computed again by the loading report).
bool StateCarriesColumn(const TableData* table, int column);

// Reads the rows written for columns of these types (one per carried
// column): every count and length is checked against the bytes, every
// fixed value against its type's ranges. False for anything that does not
// fit; *out is then incomplete.
bool ReadStateRows(shByteReader& in, const std::vector<uint8_t>& carriedTypes, StateRows* out);
// Appends the rows to the report's buffers (each row to the end of its
// buffer) with their values, originals and status. The report's carried
// columns must be those the rows were read for. False when memory ran out
// (the rows made so far stay).
bool InsertStateRows(LXInstance* instance, const StateRows& rows);
